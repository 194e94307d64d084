#include "view/console/screen_console.h"

#include <vector>

#include "common/dos_text.h"
#include "common/sjis.h"

namespace kvt {
namespace {

constexpr char kCtrlD = 0x04;
constexpr unsigned char kScanF6 = 0x40;

// The pick that typed key c stands for while the reply is empty, or none.
const std::string* picked(const std::vector<std::string>& picks, const std::string& reply,
                          const std::string& c) {
  if (!reply.empty() || c.size() != 1 || c[0] < '1' || c[0] > '9') return nullptr;
  const auto n = static_cast<size_t>(c[0] - '1');
  return n < picks.size() ? &picks[n] : nullptr;
}

}  // namespace

void ScreenConsole::advance() {
  Screen& s = video_->screen();
  if (s.cursor_x() + 1 < s.cols()) {
    s.set_cursor(s.cursor_x() + 1, s.cursor_y());
    return;
  }
  int y = s.cursor_y() + 1;
  if (y >= s.rows()) {
    s.scroll(0, s.rows() - 1, 1);
    y = s.rows() - 1;
  }
  s.set_cursor(0, y);
}

void ScreenConsole::cell(uint8_t byte) {
  Screen& s = video_->screen();
  s.put(s.cursor_x(), s.cursor_y(), Cell{byte, attr_});
  advance();
}

void ScreenConsole::erase_to_end() {
  Screen& s = video_->screen();
  for (int x = s.cursor_x(); x < s.cols(); ++x) s.put(x, s.cursor_y(), Cell{' ', attr_});
}

void ScreenConsole::print(std::string_view sjis) {
  for (char c : sjis) cell(static_cast<uint8_t>(c));
}

std::optional<std::string> ScreenConsole::gets(size_t max_bytes, Input kind,
                                               const std::vector<std::string>& picks) {
  struct Echoed {
    int x, y;          // where the character's first cell stands
    int pad_x, pad_y;  // where the cursor stood before it (a blank was left at a row's end)
    std::string bytes;
  };
  std::string reply;
  std::vector<Echoed> echoed;
  auto echo = [&](const std::string& c) {
    const Screen& s = video_->screen();
    Echoed e{s.cursor_x(), s.cursor_y(), s.cursor_x(), s.cursor_y(), c};
    if (c.size() == 2 && e.x == s.cols() - 1) {
      // A double-byte character does not start in a row's last cell.
      cell(' ');
      e.x = s.cursor_x();
      e.y = s.cursor_y();
    }
    print(c);
    echoed.push_back(std::move(e));
  };
  // On a new screen the layers below have drawn the prompt again, and the
  // cursor stands behind it: the reply is echoed anew from there.
  const Video::Layer layer(*video_, [&](const Screen&) {
    const uint8_t attr = attr_;
    std::vector<Echoed> typed = std::move(echoed);
    echoed.clear();
    set_attr(input_attr_);
    for (const Echoed& e : typed) echo(e.bytes);
    set_attr(attr);
  });
  input_attr_ = attr_;
  for (;;) {
    const Key k = video_->next_key();
    if (!k.typed) {
      const std::string_view d = k.dos;
      if (d == "\r" || d == "\n") return reply;
      const bool decline = d == std::string_view(&kCtrlD, 1) || d == std::string_view(&kCtrlZ, 1) ||
                           d == std::string({'\0', static_cast<char>(kScanF6)});
      if ((decline && reply.empty()) || (kind == Input::kSearch && d == "\x1b"))
        return std::nullopt;
      if (d == std::string_view(&kCtrlZ, 1)) {
        video_->suspend();
        continue;
      }
      if (d == "\b" && !echoed.empty()) {
        const Echoed e = echoed.back();
        echoed.pop_back();
        reply.resize(reply.size() - e.bytes.size());
        Screen& s = video_->screen();
        for (size_t i = 0; i < e.bytes.size(); ++i)
          s.put(e.x + static_cast<int>(i), e.y, Cell{' ', attr_});
        if (e.pad_y != e.y) s.put(e.pad_x, e.pad_y, Cell{' ', attr_});
        s.set_cursor(e.pad_x, e.pad_y);
        continue;
      }
      video_->device().bell();
      continue;
    }
    const std::string& c = k.dos;
    if (const std::string* pick = picked(picks, reply, c); pick != nullptr) {
      for (size_t at = 0; at < pick->size();) {
        const size_t n = is_sjis_lead(static_cast<unsigned char>((*pick)[at])) ? 2 : 1;
        const std::string one = pick->substr(at, n);
        if (reply.size() + one.size() > max_bytes) break;
        echo(one);
        reply += one;
        at += n;
      }
      continue;
    }
    const bool sign = kind == Input::kEntry && (c == ":" || c == "=");
    const bool refused = c.empty() || sign || static_cast<unsigned char>(c[0]) < 0x20 ||
                         c[0] == 0x7F || reply.size() + c.size() > max_bytes;
    if (refused) {
      video_->device().bell();
      continue;
    }
    echo(c);
    reply += c;
  }
}

}  // namespace kvt

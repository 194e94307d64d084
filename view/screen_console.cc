#include "view/screen_console.h"

#include <vector>

#include "common/dos_text.h"

namespace kvt {
namespace {

constexpr char kCtrlD = 0x04;
constexpr unsigned char kScanF6 = 0x40;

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

std::optional<std::string> ScreenConsole::gets(size_t max_bytes) {
  struct Echoed {
    int x, y;          // where the character's first cell stands
    int pad_x, pad_y;  // where the cursor stood before it (a blank was left at a row's end)
    size_t bytes;
  };
  std::string reply;
  std::vector<Echoed> echoed;
  Screen& s = video_->screen();
  for (;;) {
    const Key k = video_->next_key();
    if (!k.typed) {
      const std::string_view d = k.dos;
      if (d == "\r" || d == "\n") return reply;
      const bool decline = d == std::string_view(&kCtrlD, 1) || d == std::string_view(&kCtrlZ, 1) ||
                           d == std::string({'\0', static_cast<char>(kScanF6)});
      if (decline && reply.empty()) return std::nullopt;
      if (d == "\b" && !echoed.empty()) {
        const Echoed e = echoed.back();
        echoed.pop_back();
        reply.resize(reply.size() - e.bytes);
        for (size_t i = 0; i < e.bytes; ++i)
          s.put(e.x + static_cast<int>(i), e.y, Cell{' ', attr_});
        if (e.pad_y != e.y) s.put(e.pad_x, e.pad_y, Cell{' ', attr_});
        s.set_cursor(e.pad_x, e.pad_y);
        continue;
      }
      video_->device().bell();
      continue;
    }
    const std::string& c = k.dos;
    const bool refused = c.empty() || c == ":" || c == "=" ||
                         static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7F ||
                         reply.size() + c.size() > max_bytes;
    if (refused) {
      video_->device().bell();
      continue;
    }
    Echoed e{s.cursor_x(), s.cursor_y(), s.cursor_x(), s.cursor_y(), c.size()};
    if (c.size() == 2 && e.x == s.cols() - 1) {
      // A double-byte character does not start in a row's last cell.
      cell(' ');
      e.x = s.cursor_x();
      e.y = s.cursor_y();
    }
    print(c);
    reply += c;
    echoed.push_back(e);
  }
}

}  // namespace kvt

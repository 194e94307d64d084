// The viewer's console, its row output and the renderer: any bytes printed
// on the screen, any reply typed, and the terminal output that shows them.
#include <clocale>
#include <string>
#include <string_view>

#include "common/sjis.h"
#include "fuzz/check.h"
#include "view/console/fake_device.h"
#include "view/console/screen_console.h"
#include "view/terminal/glyphs.h"
#include "view/terminal/renderer.h"
#include "view/terminal/term_caps.h"

namespace kvt {
namespace {

// The terminal output without the control sequences the renderer makes
// (ESC [ parameters and a final byte): what the terminal shows as text.
std::string shown_text(std::string_view out) {
  std::string text;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != '\x1b') {
      text.push_back(out[i]);
      continue;
    }
    FUZZ_CHECK(i + 1 < out.size() && out[i + 1] == '[', "an Escape that starts no sequence");
    i += 2;
    while (i < out.size() && out[i] >= 0x20 && out[i] <= 0x3F) ++i;
    FUZZ_CHECK(i < out.size() && out[i] >= 0x40 && out[i] <= 0x7E, "a sequence without its end");
  }
  return text;
}

void check_shown(std::string_view out, bool utf8) {
  const std::string text = shown_text(out);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    FUZZ_CHECK(c >= 0x20 && c != 0x7F, "a control byte reaches the terminal");
    // C1 controls in UTF-8 are U+0080 to U+009F.
    FUZZ_CHECK(!utf8 || c != 0xC2 || i + 1 == text.size() ||
                   static_cast<unsigned char>(text[i + 1]) >= 0xA0,
               "a C1 control reaches the terminal");
  }
}

void check_reply(const std::optional<std::string>& reply, size_t max, ScreenConsole::Input kind) {
  if (!reply) return;
  FUZZ_CHECK(reply->size() <= max, "the reply is longer than allowed");
  FUZZ_CHECK(first_non_sjis(*reply) == std::string_view::npos, "the reply is no Shift-JIS");
  for (char c : *reply) {
    FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "the reply holds a control");
  }
  if (kind != ScreenConsole::Input::kEntry) return;
  // A colon or '=' as a byte of its own: a trail byte may be either.
  for (size_t i = 0; i < reply->size(); ++i) {
    if (is_sjis_lead(static_cast<unsigned char>((*reply)[i]))) {
      ++i;
      continue;
    }
    FUZZ_CHECK((*reply)[i] != ':' && (*reply)[i] != '=', "an entry reply holds a colon or '='");
  }
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 3);
  const uint8_t shape = take_byte(&parts[0]);
  const uint8_t attr = take_byte(&parts[0]);
  const int cols = 1 + shape % 40, rows = 2 + (shape >> 4) % 8;
  FakeVideo f(cols, rows);
  ScreenConsole con(&f.video);
  con.print(attr, parts[0]);
  const TermCaps caps = TermCaps::ansi();
  const bool utf8 = (shape & 1) == 0;
  // The tables are large and only a cache: made once, as a viewer makes them.
  static GlyphTable convert(GlyphTable::Mode::kConvert);
  static GlyphTable shift_jis(GlyphTable::Mode::kShiftJis);
  Renderer renderer(caps, utf8 ? &convert : &shift_jis);
  std::string out;
  renderer.update(f.video.screen(), cols, rows, &out);
  check_shown(out, utf8);

  const size_t max = 1 + attr % 80;
  const auto kind = (attr & 0x80) ? ScreenConsole::Input::kSearch : ScreenConsole::Input::kEntry;
  f.device.type(std::string(parts[1]));
  try {
    check_reply(con.gets(max, kind), max, kind);
  } catch (const TerminalClosed&) {
  } catch (const Interrupted&) {
  }
  con.print(parts[2]);
  out.clear();
  // A terminal of another size than the screen's.
  renderer.update(f.video.screen(), cols - (shape >> 7), rows, &out);
  check_shown(out, utf8);
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}

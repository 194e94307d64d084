// Console output and line input on the viewer's screen.
//
// Output goes into the screen model at the cursor, which moves on; at the end
// of a row it continues at the start of the next one. Every byte is one cell
// in the attribute in force, which stays in force across calls and cursor
// moves until set_attr changes it; no byte is ever taken for a control.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "view/console/video.h"

namespace kvt {

class ScreenConsole {
 public:
  explicit ScreenConsole(Video* video) : video_(video) {}

  // The attribute of the cells written from now on.
  void set_attr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }
  // Writes Shift-JIS bytes at the cursor, each byte one cell as it stands.
  void print(std::string_view sjis);
  // Sets attr, which stays in force, and prints sjis.
  void print(uint8_t attr, std::string_view sjis) {
    set_attr(attr);
    print(sjis);
  }
  // Blanks the cursor's row from the cursor to its end in the attribute in
  // force; the cursor stays.
  void erase_to_end();

  enum class Input {
    kEntry,   // the Japanese side of a dictionary entry
    kSearch,  // a text to search for
  };
  // Reads the user's reply at the cursor, echoed as it is typed, and returns
  // it in Shift-JIS without its line end. Backspace removes the whole last
  // character; Enter ends. A character that would make the reply longer
  // than max_bytes, a control character and a character without a
  // Shift-JIS form are refused with the bell; so are, in an entry, a colon
  // and an '=' (a line that ends in a capital and '=' reads as a section
  // header, and the trail byte of many a double-byte character is a
  // capital). Returns nothing when the user declines: Ctrl-D, Ctrl-Z or F6 on
  // an empty reply, and Escape in a search. Ctrl-Z on a reply that is
  // not empty suspends the viewer. When the screen is laid out again the
  // reply is echoed again behind the prompt that the layers below redraw.
  // On an empty reply a digit from 1 to the number of picks stands for that
  // pick (picks[0] for 1): it is echoed and taken as if typed, and may be
  // edited on; any other digit, and a digit behind other characters, is typed.
  std::optional<std::string> gets(size_t max_bytes, Input kind = Input::kEntry,
                                  const std::vector<std::string>& picks = {});

 private:
  // Writes a cell at the cursor and moves on.
  void cell(uint8_t byte);
  void advance();

  Video* video_;
  uint8_t attr_ = kNormalAttr;
  uint8_t input_attr_ = kNormalAttr;  // the attribute of the reply being read
};

}  // namespace kvt

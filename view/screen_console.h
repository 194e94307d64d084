// Console output and line input on the viewer's screen.
//
// Output goes into the screen model at the cursor, which moves on; at the end
// of a row it continues at the start of the next one. The viewer's own
// fragments may hold the colour sequences ESC[...m (0 normal, 30-37
// foreground, 40-47 background) and ESC[K (erase to the end of the row in the
// colours in force, the cursor staying); colours stay in force across calls
// and cursor moves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "view/video.h"

namespace kvt {

class ScreenConsole {
 public:
  explicit ScreenConsole(Video* video) : video_(video) {}

  // Prints a fragment of the viewer's own, interpreting its sequences.
  void print(std::string_view fragment);
  // Prints text from a file or from the user: every byte is one cell as it
  // stands; nothing in it is taken for a sequence.
  void text(std::string_view bytes);

  // Reads the user's reply at the cursor, echoed as it is typed, and returns
  // it in Shift-JIS without its line end. Backspace removes the whole last
  // character; Enter ends. A character that would make the reply longer
  // than max_bytes, a colon, an '=' (a line that ends in a capital and '='
  // reads as a section header, and the trail byte of many a double-byte
  // character is a capital), a control character and a character without a
  // Shift-JIS form are refused with the bell. Returns nothing when the user
  // declines: Ctrl-D, Ctrl-Z or F6 on an empty reply.
  std::optional<std::string> gets(size_t max_bytes);

  uint8_t attr() const { return attr_; }

 private:
  // Writes a cell at the cursor and moves on.
  void cell(uint8_t byte);
  // A byte of a fragment: a newline moves to the next row, any other byte is a cell.
  void put(uint8_t byte);
  void advance();
  void sgr(std::string_view params);
  void erase_to_end();

  Video* video_;
  uint8_t attr_ = kNormalAttr;
};

}  // namespace kvt

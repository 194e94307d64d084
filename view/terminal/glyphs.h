// How the cells of a screen row look on the terminal.
//
// Every cell is exactly one terminal column. A lead byte followed by a trail
// byte is one full-width character over its two cells; a half-width katakana
// byte is one half-width character. Control bytes get a visible one-column
// glyph, the newline that ends a stored line shows as a blank, and a byte that
// does not decode as '?'. No cell byte is ever written to the terminal raw
// unless it is printable ASCII or, where Shift-JIS passes through to the
// terminal unchanged (sjis_passes_through()), a whole Shift-JIS character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "view/terminal/screen.h"

namespace kvt {

class Recoder;

// One piece of a row as the terminal draws it.
struct Glyph {
  int x = 0;      // first cell
  int width = 1;  // 1 or 2 cells
  uint8_t attr = kNormalAttr;
  std::string bytes;  // what to write, in the terminal's encoding
  // The terminal may draw it one column or two (an ambiguous-width symbol):
  // its cells are blanked first and the cursor is placed explicitly after it.
  bool pinned = false;
};

class GlyphTable {
 public:
  enum class Mode {
    kConvert,   // recode from CP932 to the terminal's encoding
    kShiftJis,  // the terminal takes Shift-JIS bytes as they are
  };
  // For the current locale (setlocale must have run): kShiftJis exactly when
  // sjis_passes_through().
  static Mode mode_for_locale();
  explicit GlyphTable(Mode mode);
  ~GlyphTable();
  GlyphTable(const GlyphTable&) = delete;
  GlyphTable& operator=(const GlyphTable&) = delete;

  // Splits cells[0..cols) into glyphs, left to right, covering every cell.
  void layout(const Cell* cells, int cols, std::vector<Glyph>* out);

 private:
  struct Entry {
    uint8_t state = 0;  // 0 not looked at yet, 1 drawn, 2 drawn and pinned, 3 does not decode
    std::string bytes;
  };
  const Entry& pair(uint8_t lead, uint8_t trail);
  const Entry& single(uint8_t byte);
  void decode(std::string_view sjis, int cells, Entry* e);

  Mode mode_;
  std::unique_ptr<Recoder> to_terminal_;
  std::vector<Entry> pairs_;    // 65536, by lead * 256 + trail
  std::vector<Entry> singles_;  // 256
};

}  // namespace kvt

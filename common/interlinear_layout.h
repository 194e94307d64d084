// How the interlinear format lays out one line of the text: the English in
// units, each unit's gloss starting in the column where the unit starts, and
// the pair of lines wrapped at a width.
//
// A unit is what a gloss belongs to: today a word, later perhaps a phrase of
// several words. The text between glossed units (blanks, punctuation, words
// without a gloss) is kept as it is. The conversion pass has expanded the
// text's tabs already; any tab that still comes becomes blanks to the next
// tab stop (kTabWidth), as both lines must count columns alike.
//
// The columns rule:
// - a gloss starts in the column where its unit starts, in both lines;
// - a gloss wider than the room before the next glossed unit pushes that unit
//   right, one blank beyond the gloss's end; the blanks that make the room go
//   into the English line's last blank run since the previous glossed unit
//   (so "an, (an)" keeps "(an)" together), or, without one, in front of the
//   unit;
// - a pair of lines wraps at a blank run: when a run of non-blank text (with
//   its glosses) would reach beyond the width in either line, it begins the
//   next pair of lines, the blank run before it dropped. A run wider than the
//   width stands alone on its pair and reaches beyond it. Width 0 never wraps.
// No line ends with blanks that the layout made; the text's own stay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_width.h"

namespace kvt {

// One pair of output lines: the English and, under it, the glosses.
struct InterlinearRow {
  std::string text;
  std::string glosses;
};

// Collects the pieces of one text line in the order they come, then lays
// them out.
class InterlinearLine {
 public:
  explicit InterlinearLine(TextEncoding encoding) : encoding_(encoding) {}

  // Text without a gloss: blanks, punctuation, words without a rendering.
  // Pieces may cut characters anywhere; they are measured whole.
  void add_text(std::string_view bytes) { text_ += bytes; }
  // A unit and its gloss (not empty); tabs in the gloss count as blanks.
  void add_unit(std::string_view text, std::string_view gloss);
  // The rows of the line at width (0: one row), in order; at least one, an
  // empty one for an empty line. Leaves the line empty for the next one.
  std::vector<InterlinearRow> lay_out(size_t width);
  // The same into *rows, whose first rows' room it fills again (a writer of
  // many lines keeps it); returns how many rows the line has.
  size_t lay_out(size_t width, std::vector<InterlinearRow>* rows);

 private:
  // A piece of the line: its text is text_ from its start up to the next
  // piece's start (or text_'s end), its gloss one of glosses_.
  struct Piece {
    size_t start = 0;
    size_t width = 0;  // display columns of its text (unused for a blank run)
    size_t gloss_start = 0;
    size_t gloss_size = 0;  // 0: no gloss
    size_t gloss_width = 0;
    bool blank = false;  // a run of blanks and tabs, where the rows may wrap
  };
  // Splits the text added since the last piece into blank runs and other text.
  void flush_text();
  // The text of piece i.
  std::string_view text_of(size_t i) const;

  TextEncoding encoding_;
  std::string text_;     // the line's text, the pieces' one behind the other
  size_t flushed_ = 0;   // the bytes of text_ that pieces hold
  std::string glosses_;  // the glosses, one behind the other
  std::vector<Piece> pieces_;
};

}  // namespace kvt

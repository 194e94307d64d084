// The gloss line: under a shown text line, the glosses of its words and
// phrases that the dictionary has and the reader does not know, each starting
// in the column where its word (a phrase's first) starts. The pair is laid out as the interlinear
// format lays out a line (common/interlinear_layout.h) without wrapping: where a gloss is wider
// than the room before the next glossed word, the text line is widened with blanks, so that the
// shown text's columns are no longer its bytes' offsets. A GlossedLine maps between the two.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/english_words.h"

namespace kvt {

// The gloss of a word as the text spells it (letters in any case), or of a
// phrase (its words so, one blank between two), or null when there is none;
// valid until the next call.
using GlossOf = std::function<const std::string*(std::string_view word)>;
// Whether the reader knows a word or phrase as the text spells it: a known
// one gets no gloss.
using ReaderKnows = std::function<bool(std::string_view word)>;

// A shown line laid out with its glosses, as far as the screen can show it.
class GlossedLine {
 public:
  GlossedLine() = default;
  // Lays out line (Shift-JIS, as shown) with the words in it (at their
  // offsets, left to right), glossing each that gloss_of has a gloss for and
  // knows (when set) does not know. At each word the longest phrase that
  // gloss_of has (up to kLongestPhrase words one blank apart in the line, as
  // the converter joins them within a line) is one unit instead, its gloss
  // under its first word spanning its words. Only the bytes before reach are
  // laid out, and a word or phrase that begins before it whole: what lies
  // behind lands in a column at or behind reach.
  GlossedLine(std::string_view line, const std::vector<EnglishWord>& words, const GlossOf& gloss_of,
              const ReaderKnows& knows, size_t reach);

  // The line widened where a gloss needs the room.
  const std::string& text() const { return text_; }
  // The glosses, each from the column where its word starts in text().
  const std::string& glosses() const { return glosses_; }
  // The column of text() where the line's byte at (any offset) is shown.
  size_t column_of(size_t at) const;
  // The offset of the byte shown in column, or of the last byte left of it
  // when the layout's blanks fill column; 0 left of the first byte.
  size_t offset_at(size_t column) const;

 private:
  std::string text_;
  std::string glosses_;
  std::vector<uint32_t> columns_;  // the column of each byte laid out
};

}  // namespace kvt

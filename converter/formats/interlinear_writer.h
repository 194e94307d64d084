// interlinear: each line of the text, then a gloss line that holds the
// rendering of each found word starting in the column where its word starts,
// laid out by InterlinearLine: the English line is widened with blanks where
// a rendering needs the room, and the pair wraps at the width. Every line of
// the output pairs up: a reader, or a tool, takes them two by two, a text
// line that wraps giving several pairs, an empty one an empty pair. A last
// text line without a line end gets its gloss line, which ends without one
// too.
//
// The class stands here, final, so that the conversion pass calls it
// directly, each call inlined, where no reading stage stands before it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/interlinear_layout.h"
#include "converter/formats/column_counter.h"
#include "converter/formats/gloss_writer.h"

namespace kvt {

class InterlinearWriter final : public GlossWriter {
 public:
  InterlinearWriter(OutputStream* out, TextEncoding encoding, size_t width)
      : out_(out), width_(width), columns_(encoding), line_(encoding) {}

  void other(std::string_view bytes) override {
    line_open_ = true;
    columns_.add(bytes);
    line_.add_text(bytes);
  }
  void word(std::string_view word, const std::string_view* rendering) override {
    // A word token that begins inside a double-byte character is part of it.
    if (rendering && !rendering->empty() && !columns_.after_lead_byte()) {
      line_.add_unit(word, *rendering);
    } else {
      line_.add_text(word);
    }
    columns_.add_word(word);
    line_open_ = true;
  }
  void line_end() override {
    write_rows();
    out_->line_end();
  }
  void finish() override {
    if (line_open_) write_rows();
  }

 private:
  // Writes the rows of the text line; the last gloss line without its line end.
  void write_rows();

  OutputStream* out_;
  size_t width_;
  ColumnCounter columns_;  // only to know where a word token begins inside a character
  InterlinearLine line_;
  std::vector<InterlinearRow> rows_;  // the rows of the lines laid out, their room kept
  bool line_open_ = false;            // the text line has had bytes since the last line end
};

}  // namespace kvt

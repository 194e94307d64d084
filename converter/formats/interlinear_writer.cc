// interlinear: each line of the text, then a gloss line that holds the
// rendering of each found word in the column where its word begins. A
// rendering wider than the room before the next one's column pushes the next
// one right, with one blank between them. Every text line gets its gloss line,
// an empty one when the line has no found word, so that the lines pair up: a
// reader, or a tool, takes them two by two. A last text line without a line
// end gets its gloss line, which ends without one too.
#include <algorithm>
#include <string>

#include "converter/formats/column_counter.h"
#include "converter/formats/writers.h"

namespace kvt {

namespace {

class InterlinearWriter final : public GlossWriter {
 public:
  InterlinearWriter(OutputStream* out, TextEncoding encoding)
      : out_(out), encoding_(encoding), columns_(encoding) {}

  // The text line goes out as it comes; only its gloss line waits for its end.
  void other(std::string_view bytes) override {
    line_open_ = true;
    columns_.add(bytes);
    out_->write(bytes);
  }
  void word(std::string_view word, const std::string_view* rendering) override {
    if (rendering && !rendering->empty() && !columns_.after_lead_byte()) {
      const size_t column =
          gloss_line_.empty() ? columns_.columns() : std::max(columns_.columns(), glossed_ + 1);
      gloss_line_.append(column - glossed_, ' ');
      const size_t begin = gloss_line_.size();
      gloss_line_ += *rendering;
      // A tab would put the renderings behind it out of their columns.
      std::replace(gloss_line_.begin() + static_cast<std::ptrdiff_t>(begin), gloss_line_.end(),
                   '\t', ' ');
      glossed_ = column + display_width(*rendering, encoding_);
    }
    columns_.add_word(word);
    line_open_ = true;
    out_->write(word);
  }
  void line_end() override {
    end_text_line();
    out_->line_end();
  }
  void finish() override {
    if (line_open_) end_text_line();
  }

 private:
  // Ends the text line, writes its gloss line and starts the next line.
  void end_text_line() {
    out_->line_end();
    out_->write(gloss_line_);
    gloss_line_.clear();
    glossed_ = 0;
    columns_.new_line();
    line_open_ = false;
  }

  OutputStream* out_;
  TextEncoding encoding_;
  ColumnCounter columns_;
  bool line_open_ = false;  // the text line has had bytes since the last line end
  std::string gloss_line_;  // the gloss line of the text line so far
  size_t glossed_ = 0;      // the columns that it takes
};

}  // namespace

std::unique_ptr<GlossWriter> make_interlinear_writer(OutputStream* out, TextEncoding encoding) {
  return std::make_unique<InterlinearWriter>(out, encoding);
}

}  // namespace kvt

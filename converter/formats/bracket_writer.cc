// bracket: the text as it stands, each found word followed by its rendering
// in parentheses: morning(朝). A word whose rendering is empty (the
// dictionary's way to drop a word) stands alone, without empty parentheses,
// like an unknown word.
#include "converter/formats/column_counter.h"
#include "converter/formats/writers.h"

namespace kvt {

namespace {

class BracketWriter final : public GlossWriter {
 public:
  BracketWriter(OutputStream* out, TextEncoding encoding) : out_(out), columns_(encoding) {}

  void other(std::string_view bytes) override {
    columns_.add(bytes);
    out_->write(bytes);
  }
  void word(std::string_view word, const std::string_view* rendering) override {
    if (!rendering || rendering->empty() || columns_.after_lead_byte()) {
      other(word);
      return;
    }
    out_->write(word);
    out_->write("(");
    out_->write(*rendering);
    out_->write(")");
  }
  // As a found word goes out, without its rendering.
  void known(std::string_view word) override {
    if (columns_.after_lead_byte()) {
      other(word);
      return;
    }
    out_->write(word);
  }
  void line_end() override {
    columns_.new_line();
    out_->line_end();
  }
  void finish() override {}

 private:
  OutputStream* out_;
  ColumnCounter columns_;  // only for the characters that a word token may cut
};

}  // namespace

std::unique_ptr<GlossWriter> make_bracket_writer(OutputStream* out, TextEncoding encoding) {
  return std::make_unique<BracketWriter>(out, encoding);
}

}  // namespace kvt

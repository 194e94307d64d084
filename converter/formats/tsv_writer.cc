// tsv: one row per word token, for other tools: the line (from 1), the column
// where the word begins (from 1, in the display columns of the line as an
// editor counts them), the word as it stands in the text, and its rendering,
// empty when the dictionary lacks the word or drops it. A header row names the
// fields. A tab in a rendering becomes a blank, so that every row has four
// fields.
#include <algorithm>
#include <charconv>
#include <string>

#include "converter/formats/column_counter.h"
#include "converter/formats/writers.h"

namespace kvt {

namespace {

class TsvWriter final : public GlossWriter {
 public:
  TsvWriter(OutputStream* out, TextEncoding encoding) : out_(out), columns_(encoding) {
    out_->write("line\tcolumn\tword\trendering\tknown");
    out_->line_end();
  }

  void other(std::string_view bytes) override { columns_.add(bytes); }
  void word(std::string_view word, const std::string_view* rendering) override {
    row(word, rendering, false);
  }
  void known(std::string_view word) override { row(word, nullptr, true); }
  void line_end() override {
    ++line_;
    row_ = std::to_string(line_) + '\t';
    line_field_ = row_.size();
    columns_.new_line();
  }
  void finish() override {}

 private:
  void row(std::string_view word, const std::string_view* rendering, bool known) {
    if (!columns_.after_lead_byte()) {
      row_.resize(line_field_);
      char column[24];
      const auto end = std::to_chars(column, column + sizeof column, columns_.columns() + 1).ptr;
      row_.append(column, end);
      row_ += '\t';
      row_ += word;
      row_ += '\t';
      if (rendering) {
        const size_t begin = row_.size();
        row_ += *rendering;
        std::replace(row_.begin() + static_cast<std::ptrdiff_t>(begin), row_.end(), '\t', ' ');
      }
      row_ += known ? "\t1" : "\t";
      out_->write(row_);
      out_->line_end();
    }
    columns_.add_word(word);
  }

  OutputStream* out_;
  ColumnCounter columns_;
  size_t line_ = 1;
  std::string row_ = "1\t";  // the row being made, which begins with the line's field
  size_t line_field_ = 2;    // its length
};

}  // namespace

std::unique_ptr<GlossWriter> make_tsv_writer(OutputStream* out, TextEncoding encoding) {
  return std::make_unique<TsvWriter>(out, encoding);
}

}  // namespace kvt

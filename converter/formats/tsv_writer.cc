#include "converter/formats/tsv_writer.h"

#include "converter/formats/writers.h"

namespace kvt {

TsvWriter::TsvWriter(OutputStream* out, TextEncoding encoding, size_t first_line)
    : out_(out), columns_(encoding), line_(first_line) {
  set_line_field();
  if (first_line != 1) return;
  out_->write("line\tcolumn\tword\trendering\tknown");
  out_->line_end();
}

void TsvWriter::write_row(std::string_view word, std::string_view gloss, bool known) {
  std::string row(line_field_size_ + 21 + word.size() + gloss.size() + 4, '\0');
  row.resize(fill(row.data(), PaddedView::exact(word), PaddedView::exact(gloss), known));
  out_->write(row);
  out_->line_end();
}

std::unique_ptr<GlossWriter> make_tsv_writer(OutputStream* out, TextEncoding encoding,
                                             size_t first_line) {
  return std::make_unique<TsvWriter>(out, encoding, first_line);
}

}  // namespace kvt

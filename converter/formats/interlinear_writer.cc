#include "converter/formats/interlinear_writer.h"

#include "converter/formats/writers.h"

namespace kvt {

void InterlinearWriter::write_rows() {
  const size_t rows = line_.lay_out(width_, &rows_);
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0) out_->line_end();
    out_->write(rows_[i].text);
    out_->line_end();
    out_->write(rows_[i].glosses);
  }
  columns_.new_line();
  line_open_ = false;
}

std::unique_ptr<GlossWriter> make_interlinear_writer(OutputStream* out, TextEncoding encoding,
                                                     size_t width) {
  return std::make_unique<InterlinearWriter>(out, encoding, width);
}

}  // namespace kvt

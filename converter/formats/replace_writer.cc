// replace: each found word becomes its rendering, every other byte stays as
// it stands. The same bytes as the conversion pass's own path for the default.
#include "converter/formats/writers.h"

namespace kvt {

namespace {

class ReplaceWriter final : public GlossWriter {
 public:
  explicit ReplaceWriter(OutputStream* out) : out_(out) {}

  void other(std::string_view bytes) override { out_->write(bytes); }
  void word(std::string_view word, const std::string_view* rendering) override {
    out_->write(rendering ? *rendering : word);
  }
  void line_end() override { out_->line_end(); }
  void finish() override {}

 private:
  OutputStream* out_;
};

}  // namespace

std::unique_ptr<GlossWriter> make_replace_writer(OutputStream* out) {
  return std::make_unique<ReplaceWriter>(out);
}

}  // namespace kvt

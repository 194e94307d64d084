// The conversion pass's sink for one writer of a known type, where no
// reading stage stands between the pass and the writer: for a writer of a
// final class every call is a direct one the compiler may inline (for
// GlossWriter itself they are virtual, as GlossSink's).
#pragma once

#include <cstddef>
#include <string_view>

#include "common/padded_view.h"

namespace kvt {

template <typename Writer>
class WriterSink {
 public:
  explicit WriterSink(Writer* writer) : writer_(writer) {}
  // A writer that can use the bytes readable behind a piece (padded_other,
  // padded_word) gets them; written is the rendering when there is one.
  void other(PaddedView bytes) {
    if constexpr (requires { writer_->padded_other(bytes); }) {
      writer_->padded_other(bytes);
    } else {
      writer_->other(bytes.bytes());
    }
  }
  void word(std::string_view word, const std::string_view* rendering, PaddedView written,
            PaddedView word_bytes) {
    if constexpr (requires { writer_->padded_word(word_bytes, rendering, written); }) {
      writer_->padded_word(word_bytes, rendering, written);
    } else {
      writer_->word(word, rendering);
    }
  }
  char* room(size_t) { return nullptr; }
  void commit(size_t) {}
  void line_end() { writer_->line_end(); }
  void finish() { writer_->finish(); }

 private:
  Writer* writer_;
};

}  // namespace kvt

// bracket: the text as it stands, each found word followed by its rendering
// in parentheses: morning(朝). A word whose rendering is empty (the
// dictionary's way to drop a word) stands alone, without empty parentheses,
// like an unknown word.
//
// The class stands here, final, so that the conversion pass calls it
// directly, each call inlined, where no reading stage stands before it.
#pragma once

#include <cstring>
#include <string_view>

#include "converter/formats/column_counter.h"
#include "converter/formats/gloss_writer.h"

namespace kvt {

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
    // The word and its gloss in one move each where the output has room.
    const size_t size = word.size() + rendering->size() + 2;
    if (char* room = size <= kBlockSize ? out_->room(size) : nullptr) {
      std::memcpy(room, word.data(), word.size());
      room[word.size()] = '(';
      std::memcpy(room + word.size() + 1, rendering->data(), rendering->size());
      room[size - 1] = ')';
      out_->commit(size);
      return;
    }
    out_->write(word);
    out_->write("(");
    out_->write(*rendering);
    out_->write(")");
  }
  // The same calls, for bytes behind which kWideCopy bytes may be readable:
  // a short word or rendering goes out in one move of them.
  void padded_other(PaddedView bytes) {
    columns_.add(bytes.bytes());
    out_->write_padded(bytes);
  }
  void padded_word(PaddedView word, const std::string_view* rendering, PaddedView written) {
    if (rendering && !rendering->empty() && !columns_.after_lead_byte() &&
        word.size() <= kWideCopy && written.size() <= kWideCopy &&
        word.readable(word.data(), kWideCopy) && written.readable(written.data(), kWideCopy)) {
      if (char* room = out_->room(2 * kWideCopy + 2)) {
        kernel::copy_wide(room, word.data());
        room[word.size()] = '(';
        kernel::copy_wide(room + word.size() + 1, written.data());
        room[word.size() + written.size() + 1] = ')';
        out_->commit(word.size() + written.size() + 2);
        return;
      }
    }
    this->word(word.bytes(), rendering);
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

}  // namespace kvt

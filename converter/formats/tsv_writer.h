// tsv: one row per word token, for other tools: the line (from 1), the column
// where the word begins (from 1, in the display columns of the line as an
// editor counts them), the word as it stands in the text, and its rendering,
// empty when the dictionary lacks the word or drops it. A header row names the
// fields. A tab in a rendering becomes a blank, so that every row has four
// fields.
//
// The class stands here, final, so that the conversion pass calls it
// directly, each call inlined, where no reading stage stands before it.
#pragma once

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "converter/formats/column_counter.h"
#include "converter/formats/gloss_writer.h"

namespace kvt {

class TsvWriter final : public GlossWriter {
 public:
  // first_line: the number of the first line given; the header row goes
  // out for line 1 only.
  TsvWriter(OutputStream* out, TextEncoding encoding, size_t first_line = 1);

  void other(std::string_view bytes) override { columns_.add(bytes); }
  void word(std::string_view word, const std::string_view* rendering) override {
    row(word, rendering, false);
  }
  void known(std::string_view word) override { row(word, nullptr, true); }
  // The same calls, for bytes behind which kWideCopy bytes may be readable.
  void padded_other(PaddedView bytes) { columns_.add(bytes.bytes()); }
  void padded_word(PaddedView word, const std::string_view* rendering, PaddedView written) {
    row(word, rendering ? written : PaddedView::exact({}), false);
  }
  void line_end() override {
    ++line_;
    set_line_field();
    columns_.new_line();
  }
  void finish() override {}

 private:
  // The row of a word token, unless it begins inside a character.
  void row(std::string_view word, const std::string_view* rendering, bool known) {
    row(PaddedView::exact(word), PaddedView::exact(rendering ? *rendering : std::string_view()),
        known);
  }
  // gloss: the rendering, empty without one.
  void row(PaddedView word, PaddedView gloss, bool known) {
    if (!columns_.after_lead_byte()) {
      // The fields: the line's, up to 20 digits and a tab, the word, a tab,
      // the rendering, a tab and the known mark, the line end; and what a
      // wide move writes behind the word and the rendering.
      const size_t most = line_field_size_ + 21 + word.size() + gloss.size() + 6 + kWideCopy;
      if (char* room = most <= kBlockSize ? out_->room(most) : nullptr) {
        char* const end = room + fill(room, word, gloss, known);
        // LF or CR LF: two bytes written either way, the second one of LF
        // overwritten by the next row.
        const std::string_view line_end = out_->line_end_bytes();
        end[0] = line_end[0];
        end[1] = line_end.back();
        out_->commit(static_cast<size_t>(end - room) + line_end.size());
      } else {
        write_row(word.bytes(), gloss.bytes(), known);
      }
    }
    columns_.add_word(word.bytes());
  }
  // Writes the row's fields at room; returns their length.
  size_t fill(char* room, PaddedView word, PaddedView gloss, bool known) const {
    char* at = room;
    if (line_field_size_ <= kWideCopy) {
      kernel::copy_wide(at, line_field_);
    } else {
      std::memcpy(at, line_field_, line_field_size_);
    }
    at += line_field_size_;
    at = std::to_chars(at, at + 20, columns_.columns() + 1).ptr;
    *at++ = '\t';
    at = put(at, word);
    *at++ = '\t';
    at = put(at, gloss);
    blank_tabs(at - gloss.size(), gloss.size());
    *at++ = '\t';
    if (known) *at++ = '1';
    return static_cast<size_t>(at - room);
  }
  // A tab in a rendering becomes a blank; renderings are short.
  static void blank_tabs(char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (bytes[i] == '\t') bytes[i] = ' ';
    }
  }
  // Copies bytes to at: in one wide move when they are short and it may read that far.
  static char* put(char* at, PaddedView bytes) {
    if (bytes.size() <= kWideCopy && bytes.readable(bytes.data(), kWideCopy)) {
      kernel::copy_wide(at, bytes.data());
    } else if (bytes.size() > 0) {  // an empty rendering may have no bytes at all
      std::memcpy(at, bytes.data(), bytes.size());
    }
    return at + bytes.size();
  }
  // The line's field of the rows, from line_.
  void set_line_field() {
    const auto end = std::to_chars(line_field_, line_field_ + sizeof line_field_ - 1, line_).ptr;
    *end = '\t';
    line_field_size_ = static_cast<size_t>(end - line_field_) + 1;
  }
  // The row where the output has no room for it in place.
  void write_row(std::string_view word, std::string_view gloss, bool known);

  OutputStream* out_;
  ColumnCounter columns_;
  size_t line_;
  char line_field_[24];  // the line's field of the rows, with its tab
  size_t line_field_size_ = 0;
};

}  // namespace kvt

#include "converter/formats/column_counter.h"

#include "common/sjis.h"

namespace kvt {

void ColumnCounter::add_sjis(std::string_view bytes) {
  // English text is mostly ASCII, a column a byte.
  if (!sjis_lead_) {
    size_t ascii = 0;
    while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
    columns_ += ascii;
    bytes.remove_prefix(ascii);
  }
  for (const char byte : bytes) {
    if (sjis_lead_) {
      // Whatever follows a lead byte is its second byte: the pair takes two columns.
      sjis_lead_ = false;
      columns_ += 2;
    } else if (is_sjis_lead(static_cast<unsigned char>(byte))) {
      sjis_lead_ = true;
    } else {
      ++columns_;
    }
  }
}

void ColumnCounter::add_utf8(std::string_view bytes) {
  if (!held_.empty()) {
    // The sequence that the last piece cut goes on with the first bytes of this one.
    const size_t wanted = utf8_sequence_length(static_cast<unsigned char>(held_[0])) - held_.size();
    size_t taken = 0;
    while (taken < wanted && taken < bytes.size() &&
           is_utf8_continuation(static_cast<unsigned char>(bytes[taken]))) {
      ++taken;
    }
    held_.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
    if (taken < wanted && bytes.empty()) return;
    columns_ += display_width(held_, TextEncoding::kUtf8);
    held_.clear();
  }
  // Hold back a sequence that this piece cuts; one is at most 4 bytes long.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (is_utf8_continuation(c)) continue;
    if (utf8_sequence_length(c) > back) {
      held_.assign(bytes.substr(bytes.size() - back));
      bytes.remove_suffix(back);
    }
    break;
  }
  // No byte of a multi-byte sequence is ASCII, so the text falls into ASCII
  // runs, a column a byte, and runs of whole sequences.
  size_t i = 0;
  while (i < bytes.size()) {
    size_t j = i;
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) < 0x80) ++j;
    columns_ += j - i;
    i = j;
    while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x80) ++j;
    if (j > i) columns_ += display_width(bytes.substr(i, j - i), TextEncoding::kUtf8);
    i = j;
  }
}

}  // namespace kvt

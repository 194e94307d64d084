#include "converter/io/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/byte_kernels.h"
#include "common/sjis.h"

namespace kvt {

std::optional<TextEncoding> parse_encoding(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "utf-8" || n == "utf8") return TextEncoding::kUtf8;
  if (n == "shift-jis" || n == "shift_jis" || n == "sjis" || n == "cp932") {
    return TextEncoding::kShiftJis;
  }
  return std::nullopt;
}

const char* iconv_name(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? "UTF-8" : "CP932";
}

bool iconv_reads(const std::string& name) { return Recoder(name, "UTF-8").ok(); }

void Utf8Detector::feed(std::string_view piece) {
  if (!valid_) return;
  for (size_t i = 0; i < piece.size(); ++i) {
    // The ASCII stretches between the sequences are passed over many bytes a step.
    if (pending_ == 0) {
      i += kernel::first_high_byte(piece.data() + i, piece.size() - i);
      if (i == piece.size()) return;
    }
    const auto c = static_cast<unsigned char>(piece[i]);
    if (pending_ > 0) {
      if (!utf8_continues(static_cast<unsigned char>(first_), static_cast<size_t>(seen_) + 1, c)) {
        valid_ = false;
        return;
      }
      --pending_;
      ++seen_;
      continue;
    }
    multibyte_ = true;
    first_ = c;
    seen_ = 0;
    const size_t length = utf8_valid_lead_length(c);
    if (length == 0) {
      valid_ = false;
      return;
    }
    pending_ = static_cast<int>(length) - 1;
  }
}

}  // namespace kvt

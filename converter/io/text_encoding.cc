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

namespace {

struct Range {
  char32_t first, last;
};

// East Asian wide and full-width blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};
// Combining marks and a byte order mark, which take no column of their own.
constexpr Range kCombining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};

bool in(const Range* begin, const Range* end, char32_t cp) {
  return std::any_of(begin, end, [cp](const Range& r) { return cp >= r.first && cp <= r.last; });
}

}  // namespace

size_t display_width(std::string_view text, TextEncoding encoding) {
  size_t width = 0;
  if (encoding == TextEncoding::kShiftJis) {
    for (size_t i = 0; i < text.size(); ++i) {
      const bool pair = is_sjis_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
      width += pair ? 2 : 1;
      if (pair) ++i;
    }
    return width;
  }
  for (size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++width;
      ++i;
      continue;
    }
    const char32_t cp = next_code_point(text, &i);
    if (cp < 0x300) {
      ++width;
      continue;
    }
    if (in(std::begin(kCombining), std::end(kCombining), cp)) continue;
    width += in(std::begin(kWide), std::end(kWide), cp) ? 2 : 1;
  }
  return width;
}

}  // namespace kvt

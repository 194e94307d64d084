#include "view/text.h"

#include "common/sjis.h"
#include "common/utf8.h"

namespace kvt {
namespace {

constexpr size_t kSniffBytes = 64 * 1024;
constexpr std::string_view kWideReplacement = "\x81\xac";  // "〓"
constexpr uint32_t kByteOrderMark = 0xFEFF;

// Whether the sample is UTF-8 with at least one character beyond ASCII; a
// character cut by the sample's end counts as decoding.
bool looks_utf8(std::string_view sample) {
  bool beyond_ascii = false;
  for (size_t at = 0; at < sample.size();) {
    const Utf8Char c = decode_utf8(sample, at);
    if (c.length == 0) return sample.size() - at < 4 && beyond_ascii;
    beyond_ascii = beyond_ascii || c.code >= 0x80;
    at += c.length;
  }
  return beyond_ascii;
}

// Whether the terminal gives the character two columns (East Asian wide and
// full-width ranges).
bool is_wide(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

bool starts_character(std::string_view line, size_t at) {
  size_t i = 0;
  while (i < at)
    i += is_sjis_lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
  return i == at;
}

Text::Text(LineStore& lines) : lines_(lines) {
  std::string sample;
  for (size_t i = 0; sample.size() < kSniffBytes && lines_.has(i); ++i)
    sample += lines_.line(i).substr(0, kSniffBytes - sample.size());
  utf8_ = looks_utf8(sample);
  if (utf8_) {
    to_sjis_ = std::make_unique<Recoder>("UTF-8", "CP932");
    from_sjis_ = std::make_unique<Recoder>("CP932", "UTF-8");
  }
}

Text::~Text() = default;

const std::string& Text::character(uint32_t code) {
  auto [at, added] = shown_.try_emplace(code);
  if (added) {
    std::string utf8;
    append_utf8(code, &utf8);
    bool exact = false;
    std::string sjis = to_sjis_->convert(utf8, "", &exact);
    if (!exact || sjis.empty()) sjis = is_wide(code) ? kWideReplacement : "?";
    at->second = std::move(sjis);
  }
  return at->second;
}

void Text::convert(std::string_view raw_bytes, bool first, std::string* out) {
  for (size_t at = 0; at < raw_bytes.size();) {
    const Utf8Char c = decode_utf8(raw_bytes, at);
    if (c.length == 0) {
      out->push_back('?');
    } else if (c.code < 0x80) {
      out->push_back(static_cast<char>(c.code));
    } else if (!(first && at == 0 && c.code == kByteOrderMark)) {
      out->append(character(c.code));
    }
    at += c.length == 0 ? 1 : c.length;
  }
}

std::string_view Text::line(size_t i) {
  const std::string_view raw_line = lines_.line(i);
  if (!utf8_) return raw_line;
  scratch_.clear();
  convert(raw_line, i == 0, &scratch_);
  return scratch_;
}

std::string Text::encode(std::string_view sjis) const {
  if (!utf8_) return std::string(sjis);
  bool exact = false;
  std::string out = from_sjis_->convert(sjis, "", &exact);
  return exact ? out : std::string();
}

size_t Text::shown_size(std::string_view raw_bytes, bool first_line) {
  if (!utf8_) return raw_bytes.size();
  std::string shown;
  convert(raw_bytes, first_line, &shown);
  return shown.size();
}

}  // namespace kvt

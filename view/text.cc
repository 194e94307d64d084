#include "view/text.h"

#include <algorithm>

#include "common/sjis.h"
#include "common/text_recoding.h"
#include "common/utf8.h"

namespace kvt {
namespace {

constexpr size_t kSniffBytes = 64 * 1024;
constexpr std::string_view kWideReplacement = "\x81\xac";  // "〓"
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

bool is_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The encoding the converter reads a text in that is no UTF-8 and holds a
// byte from 0x80 on: empty for Shift-JIS (or when the file cannot be read).
constexpr size_t kDetectBytes = size_t{4} << 20;

std::string eight_bit_encoding(int fd, size_t bytes) {
  EightBitVerdict verdict;
  if (!detect_eight_bit(fd, bytes, &verdict) || verdict.sjis()) return std::string();
  return verdict.encoding;
}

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

std::string_view eight_bit_as_utf8(const Recoder& to_utf8, std::string_view line,
                                   std::string* scratch) {
  if (to_utf8.passes_through() || is_ascii(line)) return line;
  *scratch = to_utf8.convert(line, kReplacement);
  return *scratch;
}

Text::Text(LineStore& lines, int fd, size_t bytes) : lines_(lines) {
  std::string sample;
  for (size_t i = 0; sample.size() < kSniffBytes && lines_.has(i); ++i)
    sample += lines_.line(i).substr(0, kSniffBytes - sample.size());
  utf8_ = looks_utf8(sample);
  // kvt weighs the whole text; the viewer its first kDetectBytes, so that
  // the first page of a large Japanese text does not wait for a full read.
  if (!utf8_ && fd >= 0 && !is_ascii(sample)) {
    eight_bit_ = eight_bit_encoding(fd, std::min(bytes, kDetectBytes));
  }
  if (!eight_bit_.empty()) {
    from_eight_bit_ = std::make_unique<Recoder>(eight_bit_, "UTF-8");
    if (!from_eight_bit_->ok()) eight_bit_.clear();
  }
  if (recoded()) {
    to_sjis_ = std::make_unique<Recoder>("UTF-8", "CP932");
    from_sjis_ = std::make_unique<Recoder>("CP932", utf8_ ? "UTF-8" : eight_bit_);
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

std::string_view Text::as_utf8(std::string_view raw_bytes) {
  if (eight_bit_.empty()) return raw_bytes;
  return eight_bit_as_utf8(*from_eight_bit_, raw_bytes, &utf8_scratch_);
}

void Text::convert(std::string_view utf8, bool first, std::string* out) {
  for (size_t at = 0; at < utf8.size();) {
    const Utf8Char c = decode_utf8(utf8, at);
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
  if (!recoded()) return raw_line;
  scratch_.clear();
  convert(as_utf8(raw_line), i == 0, &scratch_);
  return scratch_;
}

std::string Text::encode(std::string_view sjis) const {
  if (!recoded()) return std::string(sjis);
  bool exact = false;
  std::string out = from_sjis_->convert(sjis, "", &exact);
  return exact ? out : std::string();
}

size_t Text::shown_size(std::string_view raw_bytes, bool first_line) {
  if (!recoded()) return raw_bytes.size();
  std::string shown;
  convert(as_utf8(raw_bytes), first_line, &shown);
  return shown.size();
}

std::vector<EnglishWord> Text::words(size_t i) {
  std::vector<EnglishWord> out;
  const std::string_view raw_line = lines_.line(i);
  if (!recoded()) {
    for_each_english_word(raw_line, WordBytes::kShiftJis, [&](EnglishWord w) { out.push_back(w); });
    return out;
  }
  // The words are ASCII, shown as they stand: only the gaps before them
  // change their length.
  const std::string utf8(as_utf8(raw_line));
  size_t raw_at = 0;
  size_t shown_at = 0;
  for_each_english_word(utf8, WordBytes::kUtf8, [&](EnglishWord w) {
    gap_.clear();
    convert(std::string_view(utf8).substr(raw_at, w.at - raw_at), i == 0 && raw_at == 0, &gap_);
    shown_at += gap_.size();
    raw_at = w.at + w.length;
    out.push_back(EnglishWord{shown_at, w.length, w.glued});
    shown_at += w.length;
  });
  return out;
}

}  // namespace kvt

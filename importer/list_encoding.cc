#include "importer/list_encoding.h"

#include <algorithm>
#include <utility>

#include "common/console.h"
#include "common/sjis.h"
#include "common/utf8.h"

namespace kvt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// The byte that ends the text of a DOS text file: nothing behind it is read.
constexpr char kCtrlZ = '\x1a';

// The encoding that the byte-order mark at the start of bytes names, and its
// length; kDetect when there is none.
ListEncoding bom_encoding(std::string_view bytes, size_t* length) {
  for (auto [bom, encoding] :
       {std::pair{kUtf8Bom, ListEncoding::kUtf8}, std::pair{kUtf16LeBom, ListEncoding::kUtf16Le},
        std::pair{kUtf16BeBom, ListEncoding::kUtf16Be}}) {
    if (bytes.starts_with(bom)) {
      *length = bom.size();
      return encoding;
    }
  }
  *length = 0;
  return ListEncoding::kDetect;
}

// The length of the Shift-JIS character at s[i], 0 when none starts there.
size_t sjis_length(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) return 1;
  const bool pair =
      is_sjis_lead(c) && i + 1 < s.size() && is_sjis_trail(static_cast<unsigned char>(s[i + 1]));
  return pair ? 2 : 0;
}

size_t sjis_wanted(unsigned char lead) { return is_sjis_lead(lead) ? 2 : 1; }

std::string described(const BadByte& b) {
  return strprintf("line %zu, byte %zu: 0x%02X", b.line, b.column, static_cast<unsigned>(b.value));
}

}  // namespace

EncodingCheck EncodingCheck::utf8() { return {utf8_length_at, utf8_valid_lead_length}; }

EncodingCheck EncodingCheck::shift_jis() { return {sjis_length, sjis_wanted}; }

void EncodingCheck::feed(std::string_view s) {
  if (bad_) return;
  std::string joined;
  if (!held_.empty()) {
    joined = held_ + std::string(s);
    held_.clear();
    s = joined;
  }
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      column_ = c == '\n' ? 0 : column_ + 1;
      line_ += c == '\n' ? 1 : 0;
      ++i;
      continue;
    }
    non_ascii_ = true;
    if (i + wanted_(c) > s.size()) {
      held_.assign(s.substr(i));
      return;
    }
    const size_t n = length_(s, i);
    if (n == 0) {
      bad_ = BadByte{line_, column_ + 1, c};
      return;
    }
    i += n;
    column_ += n;
  }
}

void EncodingCheck::finish() {
  if (!bad_ && !held_.empty())
    bad_ = BadByte{line_, column_ + 1, static_cast<unsigned char>(held_[0])};
}

void EncodingSniffer::feed(std::string_view piece) {
  if (!marked_) {
    const size_t take = std::min(kUtf8Bom.size() - head_.size(), piece.size());
    head_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (head_.size() < kUtf8Bom.size()) return;
    take_mark();
  }
  check(piece);
}

void EncodingSniffer::take_mark() {
  marked_ = true;
  const ListEncoding by_mark = bom_encoding(head_, &mark_length_);
  const bool named = named_ != ListEncoding::kDetect;
  // A named encoding skips a mark of its own only.
  if (named && encoding_ != by_mark) mark_length_ = 0;
  if (!named) encoding_ = by_mark;
  check(std::string_view(head_).substr(mark_length_));
}

// Counts the lines of bytes behind the mark and, unless the encoding is
// known, checks them.
void EncodingSniffer::check(std::string_view bytes) {
  if (ended_) return;
  if (encoding_ != ListEncoding::kDetect) {
    lines_ += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    return;
  }
  const size_t end = bytes.find(kCtrlZ);
  if (end != std::string_view::npos) {
    bytes = bytes.substr(0, end);
    ended_ = true;
  }
  lines_ += static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  utf8_.feed(bytes);
  sjis_.feed(bytes);
}

Status EncodingSniffer::finish(const std::string& path) {
  if (!marked_) take_mark();
  decided_ = named_ == ListEncoding::kDetect && mark_length_ > 0;
  if (encoding_ != ListEncoding::kDetect) return {};
  utf8_.finish();
  sjis_.finish();
  if (utf8_.bad() && sjis_.bad()) {
    return Status::error("cannot read", path,
                         "neither UTF-8 (" + described(*utf8_.bad()) + ") nor Shift-JIS (" +
                             described(*sjis_.bad()) + "); name its encoding with --list-encoding");
  }
  encoding_ = utf8_.bad() ? ListEncoding::kShiftJis : ListEncoding::kUtf8;
  decided_ = utf8_.non_ascii();
  return {};
}

}  // namespace kvt

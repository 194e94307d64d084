#include "common/letter_index.h"

#include <fcntl.h>

#include <charconv>

#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/regular_file.h"

namespace kvt {

LetterIndex build_index(std::string_view raw) {
  constexpr uint64_t kUnset = UINT64_MAX;
  std::array<uint64_t, kLetters> found;
  found.fill(kUnset);
  DictScanner scanner(raw);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.header >= 0) found[line.header] = line.end;
  }
  LetterIndex index;
  index[kLetters] = raw.size();
  for (int k = kLetters - 1; k >= 0; --k) {
    index[k] = found[k] == kUnset ? index[k + 1] : found[k];
  }
  return index;
}

std::string format_index(const LetterIndex& index) {
  std::string out;
  for (uint64_t slot : index) {
    out += std::to_string(slot);
    out += ' ';
  }
  return out;
}

static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool parse_index(std::string_view raw, LetterIndex* index) {
  // Read as DOS text: a CR is dropped wherever it stands, even inside a number.
  std::string text(raw.substr(0, text_length(raw)));
  std::erase(text, '\r');
  size_t pos = 0;
  for (uint64_t& slot : *index) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    if (pos == text.size() || *begin < '0' || *begin > '9') return false;
    uint32_t value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc()) return false;
    slot = value;
    pos = static_cast<size_t>(stop - text.data());
    if (pos < text.size() && !is_space(text[pos])) return false;
  }
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos == text.size();
}

IndexRead read_index(const std::string& path, LetterIndex* index, std::string* err) {
  UniqueFd fd;
  const Status opened = open_regular(path, O_RDONLY, &fd);
  if (!opened.ok()) {
    if (err) *err = opened.cause();
    return IndexRead::kMissing;
  }
  uint64_t size = 0;
  const Status fits =
      size_within(fd.get(), path, kMaxIndexFile,
                  "an index of 27 numbers needs (" + std::to_string(kMaxIndexFile) + ")", &size);
  if (!fits.ok()) {
    if (err) *err = fits.cause() + "; run kvtidx";
    return IndexRead::kMalformed;
  }
  std::string text, reason;
  if (!read_all(fd.get(), &text, &reason)) {
    if (err) *err = reason;
    return IndexRead::kMissing;
  }
  if (parse_index(text, index)) return IndexRead::kOk;
  if (err) *err = kNot27Numbers;
  return IndexRead::kMalformed;
}

}  // namespace kvt

#include "common/letter_index.h"

#include <cerrno>
#include <charconv>

#include "common/dos_text.h"

namespace kvt {

int header_letter(std::string_view line) {
  // CRs are never seen by a reader, so the two bytes that count are the last
  // two that are not CR.
  char last[2] = {0, 0};
  int seen = 0;
  for (size_t i = line.size(); i > 0 && seen < 2; --i) {
    if (line[i - 1] != '\r') last[seen++] = line[i - 1];
  }
  return seen == 2 && last[0] == '=' && last[1] >= 'A' && last[1] <= 'Z' ? last[1] - 'A' : -1;
}

LetterIndex build_index(std::string_view raw) {
  constexpr int64_t kUnset = -1;
  std::array<int64_t, kLetters> found;
  found.fill(kUnset);
  std::string_view text = raw.substr(0, text_length(raw));
  // A header counts only with its line end; the slot points just behind it.
  for (size_t start = 0, lf; (lf = text.find('\n', start)) != std::string_view::npos;
       start = lf + 1) {
    int letter = header_letter(text.substr(start, lf - start));
    if (letter >= 0) found[letter] = static_cast<int64_t>(lf + 1);
  }
  LetterIndex index;
  index[kLetters] = static_cast<uint32_t>(raw.size());
  for (int k = kLetters - 1; k >= 0; --k) {
    index[k] = found[k] == kUnset ? index[k + 1] : static_cast<uint32_t>(found[k]);
  }
  return index;
}

std::string format_index(const LetterIndex& index) {
  std::string out;
  for (uint32_t slot : index) {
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
  for (uint32_t& slot : *index) {
    while (pos < text.size() && is_space(text[pos])) ++pos;
    const char* begin = text.data() + pos;
    const char* end = text.data() + text.size();
    if (pos == text.size() || *begin < '0' || *begin > '9') return false;
    auto [stop, ec] = std::from_chars(begin, end, slot);
    if (ec != std::errc()) return false;
    pos = static_cast<size_t>(stop - text.data());
    if (pos < text.size() && !is_space(text[pos])) return false;
  }
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos == text.size();
}

IndexRead read_index(const std::string& path, LetterIndex* index) {
  std::string text, err;
  if (!read_file(path, &text, &err)) return IndexRead::kMissing;
  return parse_index(text, index) ? IndexRead::kOk : IndexRead::kMalformed;
}

}  // namespace kvt

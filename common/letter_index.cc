#include "common/letter_index.h"

#include <cerrno>
#include <charconv>

#include "common/atomic_file.h"
#include "common/dos_text.h"

namespace kvt {

namespace {

// The header recogniser: a line is a section header when its last two
// characters before the line end are an upper-case letter and '='.
class HeaderRecogniser {
 public:
  // Feeds one character of the text. Returns the letter (0..25) of a header
  // that ends with it, or -1.
  int feed(unsigned char c) {
    if (c >= 'A' && c <= 'Z') {
      pending_ = c - 'A';
      state_ = 1;
    } else if (state_ == 1 && c == '=') {
      state_ = 2;
    } else if (state_ == 2 && c == '\n') {
      state_ = 0;
      return pending_;
    } else {
      state_ = 0;
    }
    return -1;
  }

 private:
  int state_ = 0;
  int pending_ = 0;
};

}  // namespace

LetterIndex build_index(std::string_view raw) {
  constexpr int64_t kUnset = -1;
  std::array<int64_t, kLetters> found;
  found.fill(kUnset);
  HeaderRecogniser recogniser;
  std::string_view text = raw.substr(0, text_length(raw));
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') continue;
    int letter = recogniser.feed(c);
    if (letter >= 0) found[letter] = static_cast<int64_t>(i + 1);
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

bool write_index(const std::string& path, const LetterIndex& index, std::string* err) {
  std::unique_ptr<AtomicFile> file = AtomicFile::create(path, err);
  if (!file) return false;
  DosWriter out(file->fd());
  out.write(format_index(index));
  if (!out.flush()) {
    *err = out.error();
    return false;
  }
  return file->commit(err);
}

}  // namespace kvt

#include "common/dictionary.h"

#include <algorithm>
#include <cstdlib>

#include "common/dos_text.h"

namespace kvt {

std::string kvt_prefix() {
  const char* value = std::getenv("KVT");
  return value ? value : "";
}

std::string dictionary_path() { return kvt_prefix() + std::string(kDictionaryName); }
std::string index_path() { return kvt_prefix() + std::string(kIndexName); }

std::string prefix_hint() {
  const std::string prefix = kvt_prefix();
  if (prefix.empty() || prefix.back() == '/') return "";
  return "KVT is put in front of the file name: a folder needs its trailing /";
}

void lower_ascii(std::string* word) {
  for (char& c : *word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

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

bool can_be_looked_up(std::string_view english) {
  auto lower_word_char = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  return !english.empty() && english[0] >= 'a' && english[0] <= 'z' &&
         std::all_of(english.begin(), english.end(), lower_word_char);
}

bool is_phrase_key(std::string_view english) {
  size_t words = 0;
  for (size_t start = 0;; ++words) {
    const size_t blank = english.find(' ', start);
    if (!can_be_looked_up(english.substr(start, blank - start))) return false;
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  return words + 1 >= 2 && words + 1 <= kLongestPhrase;
}

bool is_sense_key(std::string_view english) {
  return english.size() > 2 && english[english.size() - 2] == '/' &&
         kSenseLetters.find(english.back()) != std::string_view::npos &&
         can_be_looked_up(english.substr(0, english.size() - 2));
}

DictScanner::DictScanner(std::string_view raw, uint64_t from)
    : text_(raw.substr(0, text_length(raw))), pos_(from) {}

// Returns piece without the bytes in drop, using *scratch only when a byte must go.
static std::string_view without(std::string_view piece, std::string_view drop,
                                std::string* scratch) {
  size_t first = piece.find_first_of(drop);
  if (first == std::string_view::npos) return piece;
  if (first + 1 == piece.size() && piece[first] == '\r') return piece.substr(0, first);
  scratch->assign(piece.substr(0, first));
  for (char c : piece.substr(first)) {
    if (drop.find(c) == std::string_view::npos) scratch->push_back(c);
  }
  return *scratch;
}

bool DictScanner::next(DictLine* line) {
  if (pos_ >= text_.size()) return false;
  std::string_view rest = text_.substr(pos_);
  size_t lf = rest.find('\n');
  std::string_view raw = rest.substr(0, lf);
  line->start = pos_;
  line->has_line_end = lf != std::string_view::npos;
  line->end = line->has_line_end ? pos_ + lf + 1 : text_.size();
  pos_ = line->end;
  line->text = without(raw, "\r", &whole_);
  line->header = line->has_line_end ? header_letter(raw) : -1;
  size_t colon = raw.find(':');
  line->is_entry = colon != std::string_view::npos;
  if (!line->is_entry) {
    line->english = line->text;
    line->japanese = {};
    return true;
  }
  line->english = without(raw.substr(0, colon), "\r", &english_);
  line->japanese = without(raw.substr(colon + 1), "\r:", &japanese_);
  return true;
}

std::optional<FoundEntry> find_from_slot(std::string_view raw, const LetterIndex& index,
                                         std::string_view word) {
  const int slot = word.empty() ? -1 : letter_slot(static_cast<unsigned char>(word[0]));
  if (slot < 0) return std::nullopt;
  DictScanner scanner(raw, index[slot]);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_entry && line.english == word) {
      return FoundEntry{line.start, line.end, std::string(line.japanese)};
    }
  }
  return std::nullopt;
}

}  // namespace kvt

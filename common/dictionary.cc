#include "common/dictionary.h"

#include <cstdlib>

#include "common/dos_text.h"

namespace kvt {

std::string kvt_prefix() {
  const char* value = std::getenv("KVT");
  return value ? value : "";
}

std::string dictionary_path() { return kvt_prefix() + std::string(kDictionaryName); }
std::string index_path() { return kvt_prefix() + std::string(kIndexName); }

void lower_ascii(std::string* word) {
  for (char& c : *word) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

DictScanner::DictScanner(std::string_view raw, size_t from)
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
  line->end = lf == std::string_view::npos ? text_.size() : pos_ + lf + 1;
  pos_ = line->end;
  size_t colon = raw.find(':');
  line->is_entry = colon != std::string_view::npos;
  if (!line->is_entry) {
    line->english = without(raw, "\r", &english_);
    line->japanese = {};
    return true;
  }
  line->english = without(raw.substr(0, colon), "\r", &english_);
  line->japanese = without(raw.substr(colon + 1), "\r:", &japanese_);
  return true;
}

}  // namespace kvt

#include "view/candidates.h"

#include <algorithm>

#include "common/base_forms.h"
#include "common/dictionary.h"

namespace kvt {
namespace {

// The mark between a word and its part-of-speech letter on a sense line;
// "word/*" records the main rendering and is no sense.
constexpr char kSenseMark = '/';
constexpr char kMainSense = '*';

class Collector {
 public:
  Collector(std::string_view shown, size_t max_bytes) : shown_(shown), max_bytes_(max_bytes) {}
  void add(std::string_view rendering) {
    const bool unfit = rendering.empty() || rendering.size() > max_bytes_ ||
                       rendering.find_first_of(":=") != std::string_view::npos;
    if (unfit || rendering == shown_ || full()) return;
    if (std::find(found_.begin(), found_.end(), rendering) != found_.end()) return;
    found_.emplace_back(rendering);
  }
  bool full() const { return found_.size() >= kMaxCandidates; }
  std::vector<std::string> take() { return std::move(found_); }

 private:
  std::string_view shown_;
  size_t max_bytes_;
  std::vector<std::string> found_;
};

// The sense lines of word from its letter's slot on, that of reading first.
void add_senses(const CandidateSources& s, std::string_view word, Collector* out) {
  const int slot = letter_slot(static_cast<unsigned char>(word[0]));
  if (slot < 0 || s.index == nullptr) return;
  std::vector<std::pair<char, std::string>> senses;
  DictScanner scanner(s.dictionary, (*s.index)[slot]);
  DictLine line;
  while (scanner.next(&line)) {
    const std::string_view e = line.english;
    if (!line.is_entry || e.size() != word.size() + 2 || !e.starts_with(word) ||
        e[word.size()] != kSenseMark || e.back() == kMainSense)
      continue;
    senses.emplace_back(e.back(), std::string(line.japanese));
  }
  std::stable_partition(senses.begin(), senses.end(),
                        [&](const auto& sense) { return sense.first == s.reading; });
  for (const auto& sense : senses) out->add(sense.second);
}

// The rendering of word's first live line in the import record.
void add_recorded(std::string_view record, std::string_view word, Collector* out) {
  DictScanner scanner(record);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_entry && !line.is_retired() && line.english == word) {
      out->add(line.japanese);
      return;
    }
  }
}

// The entries of word's base forms; a phrase's are those of its first word's
// base forms followed by its other words.
void add_base_forms(const CandidateSources& s, std::string_view word, Collector* out) {
  if (s.index == nullptr) return;
  const size_t blank = std::min(word.find(' '), word.size());
  for (const std::string& base : base_forms(word.substr(0, blank))) {
    const std::string form = base + std::string(word.substr(blank));
    if (const std::optional<FoundEntry> found = find_from_slot(s.dictionary, *s.index, form))
      out->add(found->japanese);
  }
}

}  // namespace

std::vector<std::string> candidate_renderings(const CandidateSources& sources,
                                              std::string_view word, std::string_view shown,
                                              size_t max_bytes) {
  Collector out(shown, max_bytes);
  if (word.empty()) return out.take();
  add_senses(sources, word, &out);
  add_recorded(sources.record, word, &out);
  add_base_forms(sources, word, &out);
  return out.take();
}

}  // namespace kvt

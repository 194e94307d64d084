#include "importer/english_lexicon.h"

#include "importer/entry_word.h"
#include "importer/text_lines.h"

namespace kvt {

namespace {

// The adverb's bit lies beside the inflecting classes.
constexpr unsigned kAdverb = 8;

unsigned part_bits(std::string_view part) {
  if (part == "noun") return kNoun;
  if (part == "verb") return kVerb;
  if (part == "adj") return kAdjective;
  if (part == "adv") return kAdverb;
  return 0;
}

}  // namespace

void EnglishLexicon::add_wordnet_index(std::string_view part, std::string_view text) {
  const unsigned bits = part_bits(part);
  std::string_view line;
  while (take_line(&text, &line)) {
    if (line.empty() || line[0] == ' ') continue;
    std::string_view lemma = line.substr(0, line.find(' '));
    if (is_entry_word(lemma)) words_[std::string(lemma)] |= bits;
  }
}

void EnglishLexicon::add_word_list(std::string_view text) {
  std::string_view line;
  while (take_line(&text, &line)) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_entry_word(line)) {
      words_.try_emplace(std::string(line), 0);
    } else if (line.size() > 1 && line[0] >= 'A' && line[0] <= 'Z') {
      std::string name(line);
      name[0] = static_cast<char>(name[0] | 0x20);
      if (is_entry_word(name)) names_.insert(std::move(name));
    }
  }
}

WordClasses EnglishLexicon::classes(std::string_view word) const {
  auto it = words_.find(std::string(word));
  return it == words_.end() ? 0 : it->second & kAnyClass;
}

bool EnglishLexicon::is_adverb(std::string_view word) const {
  auto it = words_.find(std::string(word));
  return it != words_.end() && (it->second & kAdverb) != 0;
}

}  // namespace kvt

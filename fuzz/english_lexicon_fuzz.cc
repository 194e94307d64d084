// The English lexicon: any WordNet index files and any word list, read in
// any order and in any number of pieces, and the entries the words of it
// derive from a few renderings.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/entry_line.h"
#include "importer/english_lexicon.h"
#include "importer/entry_builder.h"
#include "importer/entry_word.h"
#include "importer/text_lines.h"

namespace kvt {
namespace {

constexpr std::string_view kParts[] = {"noun", "verb", "adj", "adv"};

// Renderings of the shapes that derivations start from, given to the first
// words of the word list in turn.
const GapFill kRenderings[] = {
    {"自動的な", kAdjective}, {"正しい", kAdjective}, {"典型的", kAdjective},
    {"圧縮する", kVerb},      {"定義", kVerb},        {"本", kNoun},
};
constexpr size_t kWordsRendered = 8;

struct Sources {
  std::string_view indexes[4];
  std::string_view word_list;
};

// Every word with its classes, in order of the words.
std::vector<std::pair<std::string, WordClasses>> words_of(const EnglishLexicon& lexicon) {
  std::vector<std::pair<std::string, WordClasses>> words;
  lexicon.for_each([&](const std::string& w) { words.emplace_back(w, lexicon.classes(w)); });
  std::sort(words.begin(), words.end());
  return words;
}

// The lexicon of sources, the word list first when list_first, each text
// read in two pieces cut at the line that cut picks.
EnglishLexicon read(const Sources& s, bool list_first, size_t cut) {
  auto in_two = [cut](std::string_view text, auto add) {
    const size_t nl = text.empty() ? std::string_view::npos : text.rfind('\n', cut % text.size());
    const size_t at = nl == std::string_view::npos ? 0 : nl + 1;
    add(text.substr(0, at));
    add(text.substr(at));
  };
  EnglishLexicon lexicon;
  auto list = [&] { in_two(s.word_list, [&](std::string_view t) { lexicon.add_word_list(t); }); };
  if (list_first) list();
  for (size_t i = 0; i < 4; ++i) {
    in_two(s.indexes[i], [&](std::string_view t) { lexicon.add_wordnet_index(kParts[i], t); });
  }
  if (!list_first) list();
  return lexicon;
}

void check_derivations(const EnglishLexicon& lexicon, std::string_view word_list) {
  std::unordered_map<std::string, GapFill> fills;
  for (std::string_view rest = word_list, line; take_line(&rest, &line);) {
    if (fills.size() == kWordsRendered) break;
    if (is_entry_word(line))
      fills.emplace(line, kRenderings[fills.size() % std::size(kRenderings)]);
  }
  EntryBuilder builder;
  builder.add_gap_fills(fills);
  builder.add_function_words();
  builder.add_lexicon_classes(lexicon);
  builder.add_forms({});
  builder.add_derivations(lexicon);
  const std::vector<ImportEntry> entries = builder.entries();
  check_entries(entries);
  FUZZ_CHECK(builder.counts().derived <= words_of(lexicon).size(),
             "more words derived than the lexicon holds");
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 5);
  const uint8_t choice = take_byte(&parts[0]);
  const Sources sources{{parts[0], parts[1], parts[2], parts[3]}, parts[4]};

  const EnglishLexicon whole = read(sources, false, 0);
  const auto words = words_of(whole);
  for (const auto& [word, classes] : words) {
    FUZZ_CHECK(is_entry_word(word) && whole.has(word), "a word of the lexicon is no entry word");
    FUZZ_CHECK((classes & ~kAnyClass) == 0, "a word of no inflecting class");
  }
  FUZZ_CHECK(words_of(read(sources, true, choice * 131u)) == words,
             "the order of the files or their cutting into pieces changes the lexicon");
  check_derivations(whole, sources.word_list);
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}

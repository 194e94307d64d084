#include "importer/entry_builder.h"

#include <algorithm>
#include <unordered_set>

#include "common/dictionary.h"
#include "importer/entry_word.h"
#include "importer/function_words.h"

namespace kvt {

EntryBuilder::EntryBuilder() : to_sjis_("UTF-8", "CP932") {}

void EntryBuilder::add_database(const DictdDatabase& db, const Progress& progress) {
  // The bodies of each headword, headwords in index order; an index may list
  // a headword several times (once per part of speech) and in any case.
  std::vector<std::pair<std::string, std::vector<ParsedBody>>> headwords;
  std::unordered_map<std::string, size_t> position;
  for (const DictdEntry& entry : db.entries()) {
    if (is_dictd_meta_headword(entry.headword)) continue;
    std::string word = entry.headword;
    lower_ascii(&word);
    auto [it, added] = position.try_emplace(word, headwords.size());
    if (added) headwords.emplace_back(word, std::vector<ParsedBody>());
    ParsedBody body = parse_body(db.body(entry));
    // A phrase or a word with punctuation ("a.m.", "B-movie") whose index
    // headword lost its punctuation is not this word.
    std::string spelling = body.spelling;
    lower_ascii(&spelling);
    if (!spelling.empty() && spelling != word) continue;
    headwords[it->second].second.push_back(std::move(body));
  }
  counts_.headwords += headwords.size();
  size_t done = 0;
  for (const auto& [word, bodies] : headwords) {
    if (progress && ++done % 1024 == 0) progress(done, headwords.size());
    if (!is_entry_word(word) || bodies.empty()) {
      ++counts_.not_a_word;
    } else if (words_.count(word) != 0) {
      ++counts_.earlier_source;
    } else {
      import_word(word, bodies);
    }
  }
  if (progress) progress(headwords.size(), headwords.size());
}

void EntryBuilder::import_word(const std::string& english, const std::vector<ParsedBody>& bodies) {
  std::string_view agreeing;
  if (edict_) {
    auto fill = edict_->find(english);
    if (fill != edict_->end()) agreeing = fill->second.japanese;
  }
  std::vector<std::string> ranked =
      rank_renderings(bodies, frequency_ && !frequency_->empty() ? frequency_ : nullptr, agreeing);
  if (ranked.empty()) {
    ++counts_.no_japanese;
    return;
  }
  bool converted = false;
  for (const std::string& term : ranked) {
    bool exact = true;
    std::string sjis = to_sjis_.convert(term, "?", &exact);
    if (!exact) continue;
    converted = true;
    if (english.size() + 1 + sjis.size() > kMaxEntryLine) continue;
    // Ordinary entries decide the inflections; names and affixes only when
    // the word has nothing else.
    bool any_ordinary =
        std::any_of(bodies.begin(), bodies.end(), [](const ParsedBody& b) { return !b.secondary; });
    WordClasses classes = 0;
    for (const ParsedBody& body : bodies) {
      if (!body.secondary || !any_ordinary) classes |= word_classes(body.part_of_speech);
    }
    words_.emplace(english, Word{std::move(sjis), classes});
    bases_.push_back(english);
    ++counts_.imported;
    return;
  }
  ++(converted ? counts_.too_long : counts_.no_shift_jis);
}

bool EntryBuilder::enter(const std::string& english, const std::string& japanese,
                         WordClasses classes) {
  bool exact = true;
  std::string sjis = to_sjis_.convert(japanese, "?", &exact);
  if (!exact || english.size() + 1 + sjis.size() > kMaxEntryLine) return false;
  words_.emplace(english, Word{std::move(sjis), classes});
  bases_.push_back(english);
  return true;
}

void EntryBuilder::add_gap_fills(const std::unordered_map<std::string, GapFill>& fills) {
  // A regular form of a word the databases gave reads as that word, not as
  // EDICT's entry for the form ("systems" is a system's plural, no name).
  std::unordered_set<std::string> forms;
  for (const auto& [english, word] : words_) {
    for (std::string& form : regular_forms(english, word.classes)) forms.insert(std::move(form));
  }
  std::vector<const std::pair<const std::string, GapFill>*> sorted;
  for (const auto& fill : fills) {
    if (words_.count(fill.first) == 0 && forms.count(fill.first) == 0) sorted.push_back(&fill);
  }
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* fill : sorted) {
    if (enter(fill->first, fill->second.japanese, fill->second.classes)) ++counts_.gap_fills;
  }
}

void EntryBuilder::add_function_words() {
  for (const FunctionWord& word : function_words()) {
    std::string english(word.english);
    auto [it, added] = words_.try_emplace(english);
    if (added) bases_.push_back(english);
    it->second = Word{to_sjis_.convert(word.japanese, "?"), word.classes};
    ++counts_.function_words;
    // A form the data has as a headword of its own ("looks" ルックス) reads
    // as the table's word in running text.
    for (const std::string& form : regular_forms(english, word.classes)) {
      auto source = words_.find(form);
      if (source != words_.end()) source->second.japanese = it->second.japanese;
    }
  }
}

bool EntryBuilder::add_form(const std::string& form, const std::string& base) {
  if (words_.count(form) != 0 || forms_.count(form) != 0) return false;
  const std::string& japanese = words_.at(base).japanese;
  if (form.size() + 1 + japanese.size() > kMaxEntryLine) return false;
  forms_.emplace(form, japanese);
  return true;
}

void EntryBuilder::add_forms(const std::vector<IrregularForm>& irregular) {
  for (const IrregularForm& entry : irregular) {
    auto base = std::find_if(entry.bases.begin(), entry.bases.end(),
                             [&](const std::string& b) { return words_.count(b) != 0; });
    if (base != entry.bases.end() && add_form(entry.form, *base)) ++counts_.irregular_forms;
  }
  for (const std::string& base : bases_) {
    for (const std::string& form : regular_forms(base, words_.at(base).classes)) {
      if (add_form(form, base)) ++counts_.regular_forms;
    }
  }
}

std::vector<ImportEntry> EntryBuilder::entries() const {
  std::vector<ImportEntry> all;
  all.reserve(words_.size() + forms_.size());
  for (const auto& [english, word] : words_) all.push_back({english, word.japanese});
  for (const auto& [english, japanese] : forms_) all.push_back({english, japanese});
  std::sort(all.begin(), all.end(),
            [](const ImportEntry& a, const ImportEntry& b) { return a.english < b.english; });
  return all;
}

}  // namespace kvt

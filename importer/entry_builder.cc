#include "importer/entry_builder.h"

#include <algorithm>
#include <unordered_set>

#include "common/dictionary.h"
#include "importer/entry_word.h"
#include "importer/function_words.h"
#include "importer/phrases.h"

namespace kvt {

namespace {

// Whether every body of the headword phrase marks it as a remark of speech
// (see is_saying).
bool only_sayings(std::string_view phrase, const std::vector<ParsedBody>& bodies) {
  return std::all_of(bodies.begin(), bodies.end(),
                     [phrase](const ParsedBody& b) { return is_saying(phrase, b.part_of_speech); });
}

}  // namespace

EntryBuilder::EntryBuilder() : to_sjis_("UTF-8", "CP932"), from_sjis_("CP932", "UTF-8") {}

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
    if (body.part_of_speech == "adj") shape_adjective(&body, is_phrase_key(word));
    headwords[it->second].second.push_back(std::move(body));
  }
  counts_.headwords += headwords.size();
  size_t done = 0;
  for (const auto& [word, bodies] : headwords) {
    if (progress && ++done % 1024 == 0) progress(done, headwords.size());
    if (is_importable_phrase(word) && !bodies.empty() && !only_sayings(word, bodies)) {
      import_phrase(word, bodies);
    } else if (!is_entry_word(word) || bodies.empty()) {
      ++counts_.not_a_word;
    } else if (words_.count(word) != 0) {
      ++counts_.earlier_source;
    } else {
      import_word(word, bodies);
    }
  }
  if (progress) progress(headwords.size(), headwords.size());
}

void EntryBuilder::shape_adjective(ParsedBody* body, bool phrase) const {
  if (!endings_) return;
  for (WeightedTerm& term : body->terms) {
    if (!is_kanji_word(term.text)) continue;
    auto ending = endings_->find(term.text);
    if (ending != endings_->end()) {
      term.text += ending->second;
    } else if (phrase) {
      term.text += "の";
    }
  }
}

std::string EntryBuilder::first_fitting(const std::string& english,
                                        const std::vector<std::string>& ranked,
                                        bool* converted) const {
  for (const std::string& term : ranked) {
    bool exact = true;
    std::string sjis = to_sjis_.convert(term, "?", &exact);
    if (!exact) continue;
    *converted = true;
    if (english.size() + 1 + sjis.size() <= kMaxEntryLine) return sjis;
  }
  return "";
}

std::vector<std::string> EntryBuilder::ranked_renderings(
    const std::string& english, const std::vector<ParsedBody>& bodies) const {
  std::string_view agreeing;
  if (edict_) {
    auto fill = edict_->find(english);
    if (fill != edict_->end()) agreeing = fill->second.japanese;
  }
  const WordFrequency* frequency = frequency_ && !frequency_->empty() ? frequency_ : nullptr;
  std::vector<std::string> ranked = rank_renderings(bodies, frequency, agreeing);
  if (commonest_) prefer_commonest_sense(*commonest_, english, bodies, &ranked);
  if (common_glosses_) prefer_common_gloss(*common_glosses_, english, &ranked);
  return ranked;
}

std::string EntryBuilder::counted_fitting(const std::string& english,
                                          const std::vector<std::string>& ranked) {
  bool converted = false;
  std::string sjis = first_fitting(english, ranked, &converted);
  if (sjis.empty()) ++(converted ? counts_.too_long : counts_.no_shift_jis);
  return sjis;
}

void EntryBuilder::import_word(const std::string& english, const std::vector<ParsedBody>& bodies) {
  const std::vector<std::string> ranked = ranked_renderings(english, bodies);
  if (ranked.empty()) {
    ++counts_.no_japanese;
    return;
  }
  // A letter by itself is a letter of code, a list or a name in running
  // text, seldom the note or the grade that the data renders.
  if (english.size() == 1) {
    ++counts_.single_letters;
    return;
  }
  std::string sjis = counted_fitting(english, ranked);
  if (sjis.empty()) return;
  // Ordinary entries decide the inflections; names and affixes only when
  // the word has nothing else.
  bool any_ordinary =
      std::any_of(bodies.begin(), bodies.end(), [](const ParsedBody& b) { return !b.secondary; });
  Word word{std::move(sjis), 0, 0, {}};
  for (const ParsedBody& body : bodies) {
    if (!body.secondary || !any_ordinary) word.classes |= word_classes(body.part_of_speech);
  }
  // A form reads as its own part of speech: "kinds" as the noun 種類, not
  // the adjective 親切, "changing" as the verb 変える.
  for (size_t i = 0; i < kInflectingClasses.size(); ++i) {
    const WordClasses c = kInflectingClasses[i];
    if ((word.classes & c) == 0) continue;
    std::vector<ParsedBody> of_class;
    for (const ParsedBody& body : bodies) {
      if (!body.part_of_speech.empty() && (word_classes(body.part_of_speech) & c) != 0 &&
          (!body.secondary || !any_ordinary)) {
        of_class.push_back(body);
      }
    }
    if (of_class.size() == bodies.size()) continue;
    bool converted = false;
    std::string own = first_fitting(english, ranked_renderings(english, of_class), &converted);
    if (own != word.japanese) word.by_class[i] = std::move(own);
  }
  words_.emplace(english, std::move(word));
  bases_.push_back(english);
  ++counts_.imported;
}

bool EntryBuilder::enter(const std::string& english, const std::string& japanese,
                         WordClasses classes) {
  bool exact = true;
  std::string sjis = to_sjis_.convert(japanese, "?", &exact);
  if (!exact || english.size() + 1 + sjis.size() > kMaxEntryLine) return false;
  words_.emplace(english, Word{std::move(sjis), classes, 0, {}});
  bases_.push_back(english);
  return true;
}

std::unordered_set<std::string> EntryBuilder::regular_forms_of_words() const {
  std::unordered_set<std::string> forms;
  for (const auto& [english, word] : words_) {
    for (std::string& form : regular_forms(english, word.classes)) forms.insert(std::move(form));
  }
  return forms;
}

void EntryBuilder::add_gap_fills(const std::unordered_map<std::string, GapFill>& fills) {
  // A regular form of a word the databases gave reads as that word, not as
  // EDICT's entry for the form ("systems" is a system's plural, no name).
  const std::unordered_set<std::string> forms = regular_forms_of_words();
  std::vector<const std::pair<const std::string, GapFill>*> sorted;
  for (const auto& fill : fills) {
    if (words_.count(fill.first) == 0 && forms.count(fill.first) == 0) sorted.push_back(&fill);
  }
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
  for (const auto* fill : sorted) {
    if (is_phrase_key(fill->first)) {
      // Its forms are made when WordNet knows it as a verb (add_phrasal_verbs).
      const bool known =
          fill->second.by_shape || (phrase_lexicon_ && phrase_lexicon_->count(fill->first) != 0);
      if (known && is_importable_phrase(fill->first) && phrases_.count(fill->first) == 0 &&
          enter_phrase(fill->first, fill->second.japanese, false)) {
        ++counts_.phrases;
      }
    } else if (enter(fill->first, fill->second.japanese, fill->second.classes)) {
      ++counts_.gap_fills;
    }
  }
}

namespace {

// The English nouns that name the action of a verb, likeliest first.
std::vector<std::string> action_nouns(const std::string& verb) {
  if (verb.ends_with("ify")) return {verb.substr(0, verb.size() - 1) + "ication"};
  if (verb.ends_with('e')) {
    std::string stem = verb.substr(0, verb.size() - 1);
    return {stem + "ion", stem + "ation"};
  }
  return {verb + "ion", verb + "ation"};
}

}  // namespace

void EntryBuilder::add_action_verbs(
    const EnglishLexicon& lexicon,
    const std::unordered_map<std::string, std::string>& action_verbs) {
  if (action_verbs.empty()) return;
  const std::unordered_set<std::string> forms = regular_forms_of_words();
  std::vector<std::string> verbs;
  lexicon.for_each([&](const std::string& word) {
    if ((lexicon.classes(word) & kVerb) != 0 && words_.count(word) == 0 && forms.count(word) == 0) {
      verbs.push_back(word);
    }
  });
  std::sort(verbs.begin(), verbs.end());
  for (const std::string& verb : verbs) {
    for (const std::string& noun : action_nouns(verb)) {
      auto it = action_verbs.find(noun);
      if (it == action_verbs.end()) continue;
      if (enter(verb, it->second, kVerb)) ++counts_.derived;
      break;
    }
  }
}

void EntryBuilder::add_lexicon_classes(const EnglishLexicon& lexicon) {
  for (auto& [english, word] : words_) {
    word.lexicon_classes = lexicon.classes(english) & ~word.classes;
  }
}

std::string EntryBuilder::utf8_rendering(const std::string& english, WordClasses of_class) const {
  auto it = words_.find(english);
  if (it == words_.end() || ((it->second.classes | it->second.lexicon_classes) & of_class) == 0) {
    return "";
  }
  const Word& word = it->second;
  for (size_t i = 0; i < kInflectingClasses.size(); ++i) {
    if (kInflectingClasses[i] == of_class && !word.by_class[i].empty()) {
      return from_sjis_.convert(word.by_class[i], "?");
    }
  }
  return from_sjis_.convert(word.japanese, "?");
}

namespace {

// japanese with the ending old replaced by ending new, "" when it lacks old.
std::string reshaped(std::string_view japanese, std::string_view old, std::string_view ending) {
  if (japanese.size() <= old.size() || !japanese.ends_with(old)) return "";
  return std::string(japanese.substr(0, japanese.size() - old.size())) + std::string(ending);
}

// The adverb of an adjective's rendering: 自動的な 自動的に, 正しい 正しく, 典型的 典型的に.
std::string adverb_of(std::string_view adjective) {
  if (adjective.ends_with("的")) return std::string(adjective) + "に";
  std::string adverb = reshaped(adjective, "な", "に");
  return adverb.empty() ? reshaped(adjective, "い", "く") : adverb;
}

// The adjectives an -ly adverb may come from, likeliest first.
std::vector<std::string> adjectives_of(std::string_view adverb) {
  std::vector<std::string> bases;
  if (!adverb.ends_with("ly") || adverb.size() < 5) return bases;
  std::string_view stem = adverb.substr(0, adverb.size() - 2);
  bases.emplace_back(stem);                                                       // correct-ly
  if (stem.ends_with("al")) bases.emplace_back(stem.substr(0, stem.size() - 2));  // automatic-ally
  if (stem.ends_with('i')) bases.push_back(std::string(stem.substr(0, stem.size() - 1)) + "y");
  if (stem.ends_with("b") || stem.ends_with("p") || stem.ends_with("t")) {
    bases.push_back(std::string(stem) + "le");  // possib-ly, simp-ly, gent-ly
  }
  if (stem.ends_with("l")) bases.push_back(std::string(stem) + "l");  // ful-ly
  return bases;
}

// The verbs a past participle may come from: compress-ed, us-ed, stopp-ed.
std::vector<std::string> verbs_of(std::string_view participle) {
  std::vector<std::string> bases;
  if (!participle.ends_with("ed") || participle.size() < 4) return bases;
  std::string_view stem = participle.substr(0, participle.size() - 2);
  bases.emplace_back(stem);
  bases.push_back(std::string(stem) + "e");
  if (stem.size() > 2 && stem.back() == stem[stem.size() - 2]) {
    bases.emplace_back(stem.substr(0, stem.size() - 1));
  }
  if (stem.ends_with('i')) bases.push_back(std::string(stem.substr(0, stem.size() - 1)) + "y");
  return bases;
}

}  // namespace

std::string EntryBuilder::verbal_noun(const std::string& verb) const {
  std::string japanese = utf8_rendering(verb, kVerb);
  std::string noun = reshaped(japanese, "する", "");
  return noun.empty() && is_kanji_word(japanese) ? japanese : noun;
}

std::string EntryBuilder::derive(const std::string& word) const {
  for (const std::string& adjective : adjectives_of(word)) {
    std::string adverb = adverb_of(utf8_rendering(adjective, kAdjective));
    if (!adverb.empty()) return adverb;
  }
  if (word.starts_with("un")) {
    for (const std::string& verb : verbs_of(std::string_view(word).substr(2))) {
      std::string noun = verbal_noun(verb);
      if (!noun.empty()) return "未" + noun + "の";
    }
  }
  if (word.starts_with("re") && word.size() > 4) {
    std::string noun = verbal_noun(word.substr(2));
    if (!noun.empty() && !noun.starts_with("再")) return "再" + noun + "する";
  }
  return "";
}

void EntryBuilder::add_derivations(const EnglishLexicon& lexicon) {
  std::vector<std::string> words;
  lexicon.for_each([&](const std::string& word) {
    if (words_.count(word) == 0 && forms_.count(word) == 0) words.push_back(word);
  });
  std::sort(words.begin(), words.end());
  std::vector<std::pair<std::string, std::string>> derived;
  for (const std::string& word : words) {
    std::string japanese = derive(word);
    if (!japanese.empty()) derived.emplace_back(word, std::move(japanese));
  }
  // Entered after all are derived, so that no derived word derives another.
  for (const auto& [word, japanese] : derived) {
    if (enter(word, japanese, 0)) ++counts_.derived;
  }
}

size_t EntryBuilder::add_table(std::span<const FunctionWord> table) {
  for (const FunctionWord& word : table) {
    std::string english(word.english);
    auto [it, added] = words_.try_emplace(english);
    if (added) bases_.push_back(english);
    it->second = Word{to_sjis_.convert(word.japanese, "?"), word.classes, 0, {}};
    table_words_.insert(english);
    // A form the data has as a headword of its own ("looks" ルックス) reads
    // as the table's word in running text.
    for (const std::string& form : regular_forms(english, word.classes)) {
      auto source = words_.find(form);
      if (source != words_.end()) source->second.japanese = it->second.japanese;
    }
  }
  return table.size();
}

bool EntryBuilder::add_form(const std::string& form, const std::string& base,
                            WordClasses of_class) {
  if (words_.count(form) != 0 || forms_.count(form) != 0) return false;
  const Word& word = words_.at(base);
  const std::string* japanese = &word.japanese;
  for (size_t i = 0; i < kInflectingClasses.size(); ++i) {
    if ((kInflectingClasses[i] & of_class) != 0 && !word.by_class[i].empty()) {
      japanese = &word.by_class[i];
      break;
    }
  }
  if (form.size() + 1 + japanese->size() > kMaxEntryLine) return false;
  forms_.emplace(form, *japanese);
  return true;
}

void EntryBuilder::add_forms(const std::vector<IrregularForm>& irregular) {
  for (const IrregularForm& entry : irregular) {
    auto base = std::find_if(entry.bases.begin(), entry.bases.end(),
                             [&](const std::string& b) { return words_.count(b) != 0; });
    if (base != entry.bases.end() && add_form(entry.form, *base, entry.classes)) {
      ++counts_.irregular_forms;
    }
  }
  add_phrase_forms(irregular);
  // The classes of the sources first, then those only the lexicon gives;
  // the plural before the verb's -s.
  for (bool lexicon : {false, true}) {
    for (const std::string& base : bases_) {
      const Word& word = words_.at(base);
      const WordClasses classes = lexicon ? word.lexicon_classes : word.classes;
      // A form of two parts of speech ("grants", "does") reads as the word
      // itself.
      const std::vector<std::string> verb_forms =
          (classes & kVerb) != 0 ? regular_forms(base, kVerb) : std::vector<std::string>();
      for (WordClasses c : kInflectingClasses) {
        if ((classes & c) == 0) continue;
        for (const std::string& form : regular_forms(base, c)) {
          bool shared = c == kNoun &&
                        std::find(verb_forms.begin(), verb_forms.end(), form) != verb_forms.end();
          if (add_form(form, base, shared ? 0 : c)) ++counts_.regular_forms;
        }
      }
    }
  }
}

std::vector<ImportEntry> EntryBuilder::entries() const {
  std::vector<ImportEntry> all;
  all.reserve(words_.size() + forms_.size() + phrases_.size() + phrase_forms_.size() +
              senses_.size());
  for (const auto& [english, word] : words_) all.push_back({english, word.japanese});
  for (const auto& [english, japanese] : forms_) all.push_back({english, japanese});
  for (const auto& [english, phrase] : phrases_) all.push_back({english, phrase.japanese});
  for (const auto& [english, japanese] : phrase_forms_) all.push_back({english, japanese});
  all.insert(all.end(), senses_.begin(), senses_.end());
  std::sort(all.begin(), all.end(),
            [](const ImportEntry& a, const ImportEntry& b) { return a.english < b.english; });
  return all;
}

void EntryBuilder::import_phrase(const std::string& english,
                                 const std::vector<ParsedBody>& bodies) {
  if (phrases_.count(english) != 0) {
    ++counts_.earlier_source;
    return;
  }
  const std::vector<std::string> ranked = ranked_renderings(english, bodies);
  if (ranked.empty()) {
    ++counts_.no_japanese;
    return;
  }
  std::string sjis = counted_fitting(english, ranked);
  if (sjis.empty()) return;
  const bool verb = std::any_of(bodies.begin(), bodies.end(),
                                [](const ParsedBody& b) { return b.part_of_speech == "v"; });
  phrases_.emplace(english, Phrase{std::move(sjis), verb});
  ++counts_.phrases;
}

bool EntryBuilder::enter_phrase(const std::string& english, const std::string& japanese,
                                bool verb) {
  bool exact = true;
  std::string sjis = to_sjis_.convert(japanese, "?", &exact);
  if (!exact || english.size() + 1 + sjis.size() > kMaxEntryLine) return false;
  phrases_.insert_or_assign(english, Phrase{std::move(sjis), verb});
  return true;
}

void EntryBuilder::drop_phrases_read_as_words() {
  std::vector<std::string> words;
  std::vector<std::string_view> renderings;
  for (auto phrase = phrases_.begin(); phrase != phrases_.end();) {
    words.clear();
    for (size_t start = 0; start <= phrase->first.size();) {
      const size_t blank = std::min(phrase->first.find(' ', start), phrase->first.size());
      const auto word = words_.find(phrase->first.substr(start, blank - start));
      words.push_back(word != words_.end() ? from_sjis_.convert(word->second.japanese, "?") : "");
      start = blank + 1;
    }
    renderings.assign(words.begin(), words.end());
    if (reads_as_its_words(from_sjis_.convert(phrase->second.japanese, "?"), renderings)) {
      phrase = phrases_.erase(phrase);
      --counts_.phrases;
    } else {
      ++phrase;
    }
  }
}

void EntryBuilder::add_own_phrases() {
  for (const FunctionWord& p : own_phrases()) {
    const bool added = phrases_.count(std::string(p.english)) == 0;
    if (enter_phrase(std::string(p.english), std::string(p.japanese), (p.classes & kVerb) != 0) &&
        added) {
      ++counts_.phrases;
    }
  }
}

void EntryBuilder::add_phrasal_verbs(const std::vector<std::string>& verbs) {
  for (const std::string& verb : verbs) {
    auto phrase = phrases_.find(verb);
    if (phrase != phrases_.end()) phrase->second.verb = true;
  }
}

void EntryBuilder::add_phrase_forms(const std::vector<IrregularForm>& irregular) {
  std::unordered_map<std::string, std::vector<std::string>> irregular_of;
  for (const IrregularForm& entry : irregular) {
    if ((entry.classes & kVerb) == 0) continue;
    for (const std::string& base : entry.bases) irregular_of[base].push_back(entry.form);
  }
  std::vector<const std::pair<const std::string, Phrase>*> verbs;
  for (const auto& phrase : phrases_) {
    if (phrase.second.verb) verbs.push_back(&phrase);
  }
  // In the order of the phrases, so that of two phrases with a form alike
  // the same one wins in every run.
  std::sort(verbs.begin(), verbs.end(), [](auto* a, auto* b) { return a->first < b->first; });
  static const std::vector<std::string> kNone;
  for (const auto* verb : verbs) {
    const std::string head = verb->first.substr(0, verb->first.find(' '));
    const auto found = irregular_of.find(head);
    for (std::string& form :
         phrase_forms(verb->first, found != irregular_of.end() ? found->second : kNone)) {
      if (phrases_.count(form) != 0 ||
          form.size() + 1 + verb->second.japanese.size() > kMaxEntryLine) {
        continue;
      }
      if (phrase_forms_.try_emplace(std::move(form), verb->second.japanese).second) {
        ++counts_.phrase_forms;
      }
    }
  }
}

}  // namespace kvt

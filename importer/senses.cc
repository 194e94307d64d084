#include "importer/senses.h"

#include <algorithm>
#include <map>

#include "importer/entry_builder.h"
#include "importer/rendering_choice.h"

namespace kvt {

char sense_letter(WordClasses of_class) {
  return of_class == kNoun ? 'n' : of_class == kVerb ? 'v' : 'a';
}

char verb_form_letter(std::string_view form) {
  if (form.ends_with("ing")) return 'g';
  if (form.ends_with("s")) return 'v';
  return 'd';
}

bool reads_as_verb(std::string_view japanese) {
  // A Sino-Japanese word or a loanword names the action (提供, スポンサー).
  if (is_kanji_word(japanese) || is_katakana_word(japanese)) return true;
  // The endings of a verb's dictionary form (見つける, 去る, 結婚する) and of an
  // adjective that renders one (欲しい): a noun's (喜び, 左) is none of them.
  constexpr std::string_view kEndings[] = {"う", "く", "ぐ", "す", "ず", "つ",
                                           "ぬ", "ぶ", "む", "ゆ", "る", "い"};
  for (std::string_view ending : kEndings) {
    if (japanese.ends_with(ending)) return true;
  }
  return false;
}

std::string sense_key(std::string_view word, char letter) {
  std::string key(word);
  key += '/';
  key += letter;
  return key;
}

const std::string& EntryBuilder::verb_rendering(const Word& word) {
  for (size_t i = 0; i < kInflectingClasses.size(); ++i) {
    if (kInflectingClasses[i] == kVerb && !word.by_class[i].empty()) return word.by_class[i];
  }
  return word.japanese;
}

const std::string* EntryBuilder::entry_rendering(const std::string& english) const {
  if (const auto word = words_.find(english); word != words_.end()) return &word->second.japanese;
  if (const auto form = forms_.find(english); form != forms_.end()) return &form->second;
  return nullptr;
}

void EntryBuilder::add_senses(const std::vector<IrregularForm>& irregular,
                              const EnglishLexicon& lexicon,
                              const std::unordered_map<std::string, std::string>& technical) {
  std::map<std::string, std::string> lines;
  // A sense that reads as the entry says nothing, and a line too long for
  // the viewer is never written.
  auto add = [&](const std::string& word, char letter, const std::string& japanese) {
    const std::string* own = entry_rendering(word);
    // A table's rendering was chosen for every context.
    if (!own || japanese.empty() || japanese == *own || table_words_.count(word) != 0) return;
    std::string key = sense_key(word, letter);
    if (key.size() + 1 + japanese.size() > kMaxEntryLine) return;
    lines.emplace(std::move(key), japanese);
  };
  for (const auto& [english, word] : words_) {
    for (size_t i = 0; i < kInflectingClasses.size(); ++i) {
      add(english, sense_letter(kInflectingClasses[i]), word.by_class[i]);
    }
  }
  // A form that is a headword of its own reads, as a form, as its base.
  auto add_form_sense = [&](const std::string& form, const std::string& base) {
    const auto b = words_.find(base);
    if (b == words_.end() || ((b->second.classes | b->second.lexicon_classes) & kVerb) == 0) return;
    // A base that the sources render by a noun only ("delight" 喜び) says
    // less of its forms than their own entries do ("delighted" 喜ぶ).
    const std::string& verb = verb_rendering(b->second);
    if (reads_as_verb(from_sjis_.convert(verb, "?"))) add(form, verb_form_letter(form), verb);
  };
  for (const IrregularForm& entry : irregular) {
    if ((entry.classes & kVerb) == 0 || words_.count(entry.form) == 0) continue;
    for (const std::string& base : entry.bases) {
      if (words_.count(base) != 0) {
        add_form_sense(entry.form, base);
        break;
      }
    }
  }
  for (const std::string& base : bases_) {
    for (const std::string& form : regular_forms(base, kVerb)) {
      if (words_.count(form) != 0) add_form_sense(form, base);
    }
  }
  // The rules make no form of a verb of two letters ("be" gives no
  // "being"): such a form is its base with the ending added as it stands.
  for (const auto& [english, word] : words_) {
    for (std::string_view ending : {"ing", "ed"}) {
      if (english.size() == ending.size() + 2 && english.ends_with(ending)) {
        add_form_sense(english, english.substr(0, 2));
      }
    }
  }
  // The computing noun, where it converts to Shift-JIS whole, and its
  // plural, which reads as it ("packages" パッケージ).
  for (const auto& [english, utf8] : technical) {
    const std::string sjis = to_sjis_.convert(utf8, "?");
    if (sjis.find('?') != std::string::npos) continue;
    add(english, 'c', sjis);
    for (const std::string& plural : regular_forms(english, kNoun)) add(plural, 'c', sjis);
  }
  // A word that is a name as well stays as it stands where it is one.
  for (const auto& [english, word] : words_) {
    if (lexicon.is_name(english) && table_words_.count(english) == 0) {
      lines.emplace(sense_key(english, 'p'), "");
    }
  }
  std::string last;
  for (const auto& [key, japanese] : lines) {
    const std::string word = key.substr(0, key.size() - 2);
    if (word != last) senses_.push_back({sense_key(word, '*'), *entry_rendering(word)});
    senses_.push_back({key, japanese});
    last = word;
  }
}

}  // namespace kvt

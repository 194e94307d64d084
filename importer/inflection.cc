#include "importer/inflection.h"

#include <algorithm>
#include <span>

#include "common/dos_text.h"
#include "importer/entry_word.h"
#include "importer/text_lines.h"

namespace kvt {

namespace {

// One row of an inflection's rule table. The ending is matched against the end
// of the word: lower-case letters stand for themselves, C for any consonant,
// V for a vowel (a e i o u), D for a consonant that doubles (not w, x or y).
// The rule strips that many letters and appends add, in which % repeats the
// last letter left. A rule may be limited to words of one syllable (a short
// final vowel doubles the consonant only there: stop, stopped; visit, visited;
// WordNet lists the stressed exceptions such as admitted). A rule marked also
// adds its form and lets the next fitting rule add another.
struct Rule {
  std::string_view ending;
  size_t strip;
  std::string_view add;
  bool one_syllable = false;
  bool also = false;
};

constexpr Rule kPlural[] = {
    // woman, women; a word that only ends in "man" (human) keeps -s as well.
    {"man", 2, "en", false, true},
    {"s", 0, "es"},
    {"x", 0, "es"},
    {"z", 0, "es"},
    {"ch", 0, "es"},
    {"sh", 0, "es"},
    {"Cy", 1, "ies"},
    {"Co", 0, "es", false, true},
    {"", 0, "s"},
};
constexpr Rule kPast[] = {
    {"e", 0, "d"},
    {"Cy", 1, "ied"},
    {"CVD", 0, "%ed", true},
    {"", 0, "ed"},
};
constexpr Rule kParticiple[] = {
    {"ie", 2, "ying"}, {"ee", 0, "ing"},         {"oe", 0, "ing"}, {"ye", 0, "ing"},
    {"e", 1, "ing"},   {"CVD", 0, "%ing", true}, {"", 0, "ing"},
};
constexpr Rule kComparative[] = {
    {"e", 0, "r"},
    {"Cy", 1, "ier"},
    {"CVD", 0, "%er", true},
    {"", 0, "er"},
};
constexpr Rule kSuperlative[] = {
    {"e", 0, "st"},
    {"Cy", 1, "iest"},
    {"CVD", 0, "%est", true},
    {"", 0, "est"},
};

struct Inflection {
  WordClasses classes;
  std::span<const Rule> rules;
};

// The plural of nouns and the third person of verbs follow the same rules.
constexpr Inflection kInflections[] = {
    {kNoun | kVerb, kPlural},   {kVerb, kPast}, {kVerb, kParticiple}, {kAdjective, kComparative},
    {kAdjective, kSuperlative},
};

struct PartOfSpeech {
  std::string_view marker;
  WordClasses classes;
};
constexpr PartOfSpeech kPartsOfSpeech[] = {
    {"", kAnyClass},
    {"n", kNoun},
    {"v", kVerb},
    {"adj", kAdjective},
};

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

bool fits(char pattern, char c) {
  switch (pattern) {
    case 'C':
      return is_letter(c) && !is_vowel(c);
    case 'V':
      return is_vowel(c);
    case 'D':
      return is_letter(c) && !is_vowel(c) && c != 'w' && c != 'x' && c != 'y';
    default:
      return pattern == c;
  }
}

bool ends_with_pattern(std::string_view word, std::string_view ending) {
  if (ending.size() > word.size()) return false;
  std::string_view tail = word.substr(word.size() - ending.size());
  for (size_t i = 0; i < ending.size(); ++i) {
    if (!fits(ending[i], tail[i])) return false;
  }
  return true;
}

// Vowel groups, y counting as a vowel after the first letter.
int syllables(std::string_view word) {
  int count = 0;
  bool in_vowel = false;
  for (size_t i = 0; i < word.size(); ++i) {
    bool vowel = is_vowel(word[i]) || (i > 0 && word[i] == 'y');
    if (vowel && !in_vowel) ++count;
    in_vowel = vowel;
  }
  return count;
}

std::string apply(std::string_view base, const Rule& rule) {
  std::string form(base.substr(0, base.size() - rule.strip));
  for (char c : rule.add) {
    if (c == '%') {
      form += form.back();
    } else {
      form += c;
    }
  }
  return form;
}

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t start = line.find_first_not_of(" \t\r", pos);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t\r", start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(start, end - start));
    pos = end;
  }
  return words;
}

}  // namespace

WordClasses word_classes(std::string_view part_of_speech) {
  for (const PartOfSpeech& p : kPartsOfSpeech) {
    if (p.marker == part_of_speech) return p.classes;
  }
  return 0;
}

std::vector<std::string> regular_forms(std::string_view base, WordClasses classes) {
  std::vector<std::string> forms;
  if (base.empty()) return forms;
  bool one_syllable = syllables(base) <= 1;
  for (const Inflection& inflection : kInflections) {
    if ((inflection.classes & classes) == 0) continue;
    for (const Rule& rule : inflection.rules) {
      if (rule.strip >= base.size() || !ends_with_pattern(base, rule.ending)) continue;
      if (rule.one_syllable && !one_syllable) continue;
      std::string form = apply(base, rule);
      if (form != base && std::find(forms.begin(), forms.end(), form) == forms.end()) {
        forms.push_back(std::move(form));
      }
      if (!rule.also) break;
    }
  }
  return forms;
}

bool read_exception_list(const std::string& path, WordClasses classes,
                         std::vector<IrregularForm>* forms, std::string* err) {
  std::string text;
  if (!read_file(path, &text, err)) {
    *err = path + ": " + *err;
    return false;
  }
  std::string_view rest(text);
  size_t line_number = 0;
  std::string_view line;
  while (take_line(&rest, &line)) {
    ++line_number;
    std::vector<std::string_view> words = split_words(line);
    if (words.empty()) continue;
    if (words.size() < 2) {
      *err = path + ":" + std::to_string(line_number) + ": not \"form base ...\"";
      return false;
    }
    if (!is_entry_word(words[0])) continue;
    IrregularForm entry{std::string(words[0]), {}, classes};
    for (size_t i = 1; i < words.size(); ++i) {
      if (is_entry_word(words[i]) && words[i] != words[0]) entry.bases.emplace_back(words[i]);
    }
    if (!entry.bases.empty()) forms->push_back(std::move(entry));
  }
  return true;
}

}  // namespace kvt

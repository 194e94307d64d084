// The inflected forms of English words: the regular rules of English
// inflection, and the irregular forms of WordNet's exception lists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvt {

// Which inflections a word takes, as a set of bits.
using WordClasses = unsigned;
constexpr WordClasses kNoun = 1;       // plural
constexpr WordClasses kVerb = 2;       // -s, -ed, -ing
constexpr WordClasses kAdjective = 4;  // -er, -est
constexpr WordClasses kAnyClass = kNoun | kVerb | kAdjective;
// Each class by itself, in the order their forms are made: a plural before a
// verb's -s when they are spelled alike.
constexpr std::array<WordClasses, 3> kInflectingClasses = {kNoun, kVerb, kAdjective};

// The classes named by a part-of-speech marker of FreeDict data ("n", "v",
// "adj"). An empty marker (the data gives none) may be any class; every other
// marker (names, adverbs, prepositions...) names words that do not inflect.
WordClasses word_classes(std::string_view part_of_speech);

// The regular inflected forms of base, a lower-case word, for the given
// classes: each inflection's rule table is tried in order, the first rule
// whose ending fits gives the form. The base itself is never among them;
// no form appears twice.
std::vector<std::string> regular_forms(std::string_view base, WordClasses classes);

// One line of an exception list: an irregular form and the base words it
// belongs to ("went go", "better good well").
struct IrregularForm {
  std::string form;
  std::vector<std::string> bases;
  WordClasses classes = 0;  // the part of speech of the list it comes from
};

// Reads a WordNet exception file (adj.exc, noun.exc, verb.exc, adv.exc) and
// appends its lines to *forms in file order. Lines whose form is not a single
// entry word (see is_entry_word), bases that are not, and bases equal to the
// form are left out. Returns false and sets *err when the file cannot be read
// or a line holds fewer than two words.
// classes is the part of speech of the list's forms (kVerb for verb.exc).
bool read_exception_list(const std::string& path, WordClasses classes,
                         std::vector<IrregularForm>* forms, std::string* err);

}  // namespace kvt

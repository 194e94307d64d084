#include "converter/reading/phrase_words.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kvt {

namespace {

// Whether word, compared in lower case, is one of words.
template <size_t N>
bool among(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(),
                     [word](std::string_view w) { return same_lower(w, word); });
}

constexpr std::array<std::string_view, 10> kObjectPronouns = {
    "her", "him", "it", "me", "them", "these", "this", "those", "us", "you"};

constexpr std::array<std::string_view, 20> kParticles = {
    "about", "across",  "along", "apart", "around", "aside", "away", "back",  "by",      "down",
    "forth", "forward", "in",    "off",   "on",     "out",   "over", "round", "through", "up"};

constexpr std::array<std::string_view, 26> kDeterminers = {
    "a",       "all", "an",  "another", "any",  "both", "each",  "either", "enough",
    "every",   "few", "his", "its",     "many", "more", "most",  "much",   "my",
    "neither", "no",  "our", "several", "some", "the",  "their", "your"};

constexpr std::array<std::string_view, 56> kClauseWords = {
    "about", "am",    "and",   "are",   "as",   "at",   "be",    "been", "but",    "by",
    "can",   "could", "did",   "do",    "does", "for",  "from",  "had",  "has",    "have",
    "he",    "how",   "i",     "if",    "in",   "into", "is",    "it",   "may",    "might",
    "must",  "nor",   "not",   "of",    "on",   "or",   "shall", "she",  "should", "so",
    "than",  "that",  "then",  "there", "they", "to",   "was",   "we",   "were",   "what",
    "when",  "where", "which", "who",   "will", "would"};

constexpr std::array<std::string_view, 8> kBeForms = {"am",    "are", "be",  "been",
                                                      "being", "is",  "was", "were"};

}  // namespace

bool same_lower(std::string_view lower, std::string_view word) {
  return lower.size() == word.size() &&
         std::equal(lower.begin(), lower.end(), word.begin(), [](char a, char b) {
           return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
         });
}

bool is_object_pronoun(std::string_view word) { return among(word, kObjectPronouns); }
bool is_particle(std::string_view word) { return among(word, kParticles); }
bool makes_prepositional_verb(std::string_view word) {
  return among(word, std::array<std::string_view, 1>{"with"});
}
bool is_determiner(std::string_view word) { return among(word, kDeterminers); }
bool is_clause_word(std::string_view word) { return among(word, kClauseWords); }
bool is_be_form(std::string_view word) {
  // Most words are longer than any form of be: asked of nearly every word.
  return word.size() >= 2 && word.size() <= 5 && among(word, kBeForms);
}
bool ends_with_lower(std::string_view word, std::string_view suffix) {
  return word.size() >= suffix.size() &&
         same_lower(suffix, word.substr(word.size() - suffix.size()));
}

}  // namespace kvt

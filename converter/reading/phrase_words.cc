#include "converter/reading/phrase_words.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kvt {

namespace {

// Whether word, compared in lower case, is one of words.
template <size_t N>
bool among(std::string_view word, const std::array<std::string_view, N>& words) {
  const auto same = [word](std::string_view w) {
    return w.size() == word.size() &&
           std::equal(w.begin(), w.end(), word.begin(), [](char a, char b) {
             return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
  };
  return std::any_of(words.begin(), words.end(), same);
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

}  // namespace

bool is_object_pronoun(std::string_view word) { return among(word, kObjectPronouns); }
bool is_particle(std::string_view word) { return among(word, kParticles); }
bool makes_prepositional_verb(std::string_view word) {
  return among(word, std::array<std::string_view, 1>{"with"});
}
bool is_determiner(std::string_view word) { return among(word, kDeterminers); }
bool is_clause_word(std::string_view word) { return among(word, kClauseWords); }

}  // namespace kvt

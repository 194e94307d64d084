#include "importer/phrases.h"

#include <algorithm>
#include <array>
#include <optional>

#include "common/dictionary.h"

namespace kvt {

namespace {

constexpr FunctionWord kOwnPhrases[] = {
    {"about to", "しようとして"},
    {"according to", "によれば"},
    {"after all", "結局"},
    {"as for", "については"},
    {"as if", "まるで"},
    {"as long as", "する限り"},
    {"as soon as", "するとすぐに"},
    {"as well", "もまた"},
    {"as well as", "と同様に"},
    {"at all", "全く"},
    {"at first", "最初は"},
    {"at last", "ついに"},
    {"at least", "少なくとも"},
    {"at once", "すぐに"},
    {"because of", "のために"},
    {"by the way", "ところで"},
    {"each other", "お互い"},
    {"even if", "たとえ"},
    {"even though", "にもかかわらず"},
    {"find out", "見つけ出す", kVerb},
    {"for example", "例えば"},
    {"give up", "諦める", kVerb},
    {"go on", "続ける", kVerb},
    {"have to", "しなければならない"},
    {"in front of", "の前に"},
    {"in order to", "するために"},
    {"in spite of", "にもかかわらず"},
    {"instead of", "の代わりに"},
    {"look after", "世話をする", kVerb},
    {"look for", "探す", kVerb},
    {"not at all", "全然"},
    {"of course", "もちろん"},
    {"pick up", "拾い上げる", kVerb},
    {"put off", "延期する", kVerb},
    {"so that", "するように"},
    {"such as", "のような"},
    {"take care of", "の世話をする", kVerb},
    {"turn off", "消す", kVerb},
    {"turn on", "つける", kVerb},
};

// The function words of English, in alphabetical order.
constexpr std::array<std::string_view, 72> kEnglishFunctionWords = {
    "a",     "about",  "after", "all",   "an",    "and",  "any", "are",   "as",   "at",   "be",
    "been",  "but",    "by",    "can",   "could", "did",  "do",  "does",  "for",  "from", "had",
    "has",   "have",   "he",    "her",   "him",   "his",  "i",   "if",    "in",   "into", "is",
    "it",    "its",    "may",   "me",    "my",    "no",   "not", "of",    "on",   "or",   "our",
    "she",   "should", "so",    "some",  "than",  "that", "the", "their", "them", "then", "there",
    "these", "they",   "this",  "those", "to",    "up",   "us",  "was",   "we",   "were", "what",
    "which", "who",    "will",  "with",  "would", "you"};

template <size_t N>
bool among(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The subjects that begin a clause: a key that starts with one is a saying
// ("you know", "i see", "i wish"), which running text mostly uses word for
// word ("as you know the rules").
constexpr std::array<std::string_view, 7> kSubjects = {"he", "i", "it", "she", "they", "we", "you"};

// Words that make a noun phrase of the one word behind them, which glosses no
// better than that word ("the sun", "this morning"), and "to" before a verb
// ("to go").
constexpr std::array<std::string_view, 18> kSingleWordMakers = {
    "a",   "an",   "any",  "each", "every", "her",   "his",  "its",   "my",
    "our", "some", "that", "the",  "their", "these", "this", "those", "to"};

// Whether phrase, which begins with first, is an article that makes a
// determiner of the quantity word behind it: "a few", "a little" ("a few
// books" are some, "few books" hardly any). A noun behind it ("a lot", "a
// bit") makes a noun phrase like any other.
bool is_quantifier(std::string_view first, std::string_view phrase) {
  return first == "a" && (phrase == "a few" || phrase == "a little");
}

// The words of numbers: "five thousand" reads as its words do.
constexpr std::array<std::string_view, 32> kNumberWords = {
    "and",      "eight",  "eighteen",  "eighty",  "eleven",  "fifteen", "fifty",    "five",
    "forty",    "four",   "fourteen",  "hundred", "million", "nine",    "nineteen", "ninety",
    "one",      "seven",  "seventeen", "seventy", "six",     "sixteen", "sixty",    "ten",
    "thirteen", "thirty", "thousand",  "three",   "twelve",  "twenty",  "two",      "zero"};

// Whether every word of phrase is one of words.
template <size_t N>
bool all_among(std::string_view phrase, const std::array<std::string_view, N>& words) {
  for (size_t start = 0;;) {
    const size_t blank = phrase.find(' ', start);
    if (!among(phrase.substr(start, blank - start), words)) return false;
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

// The prepositions that only lead an object: none of them makes a phrasal
// verb's particle.
constexpr std::array<std::string_view, 10> kObjectPrepositions = {
    "as", "at", "for", "from", "into", "of", "onto", "to", "upon", "with"};

// The prepositions that an adjective takes in a phrase of the two.
constexpr std::array<std::string_view, 7> kAdjectivePrepositions = {"about", "at", "for", "in",
                                                                    "of",    "on", "with"};

// The endings that make an adjective of a noun, longest first.
constexpr std::array<std::string_view, 3> kAdjectiveEndings = {"的な", "な", "の"};

// Whether rest begins with word, or with word less one of kAdjectiveEndings;
// the bytes of rest taken when it does.
std::optional<size_t> begins_with_word(std::string_view rest, std::string_view word) {
  if (rest.starts_with(word)) return word.size();
  for (std::string_view ending : kAdjectiveEndings) {
    if (word.size() > ending.size() && word.ends_with(ending) &&
        rest.starts_with(word.substr(0, word.size() - ending.size()))) {
      return word.size() - ending.size();
    }
  }
  return std::nullopt;
}

// The phrases that heads other than head make with rest behind them, each once.
std::vector<std::string> with_rest(const std::vector<std::string>& heads, std::string_view head,
                                   std::string_view rest) {
  std::vector<std::string> forms;
  for (const std::string& h : heads) {
    std::string form = h + std::string(rest);
    if (h != head && std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(std::move(form));
    }
  }
  return forms;
}

}  // namespace

std::span<const FunctionWord> own_phrases() { return kOwnPhrases; }

bool is_function_phrase(std::string_view phrase) {
  return all_among(phrase, kEnglishFunctionWords);
}

bool is_importable_phrase(std::string_view phrase) {
  if (!is_phrase_key(phrase) || is_function_phrase(phrase)) return false;
  const std::string_view first = phrase.substr(0, phrase.find(' '));
  const bool two_words = phrase.find(' ', first.size() + 1) == std::string_view::npos;
  if (two_words && among(first, kSingleWordMakers) && !is_quantifier(first, phrase)) return false;
  return !among(first, kSubjects) && !all_among(phrase, kNumberWords);
}

bool is_saying(std::string_view phrase, std::string_view part_of_speech) {
  if (part_of_speech == "interjection") return true;
  const size_t blank = phrase.find(' ');
  return part_of_speech == "phraseologicalUnit" && blank != std::string_view::npos &&
         phrase.find(' ', blank + 1) == std::string_view::npos;
}

bool is_word_and_preposition(std::string_view phrase) {
  const size_t blank = phrase.find(' ');
  return blank != std::string_view::npos && phrase.find(' ', blank + 1) == std::string_view::npos &&
         among(phrase.substr(blank + 1), kObjectPrepositions);
}

bool is_adjective_and_preposition(std::string_view phrase) {
  const size_t blank = phrase.find(' ');
  return blank != std::string_view::npos && blank > 0 &&
         phrase.find(' ', blank + 1) == std::string_view::npos &&
         among(phrase.substr(blank + 1), kAdjectivePrepositions);
}

bool reads_as_its_words(std::string_view japanese, std::span<const std::string_view> words) {
  if (words.empty()) return false;
  std::string_view rest = japanese;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const std::optional<size_t> taken =
        words[i].empty() ? std::nullopt : begins_with_word(rest, words[i]);
    if (!taken) return false;
    rest.remove_prefix(*taken);
  }
  return !words.back().empty() && rest == words.back();
}

std::vector<std::string> wordnet_phrases(std::string_view index_text) {
  std::vector<std::string> phrases;
  for (size_t start = 0; start < index_text.size();) {
    size_t end = index_text.find('\n', start);
    if (end == std::string_view::npos) end = index_text.size();
    // A line: the lemma, a blank, its part of speech...; the licence's lines
    // begin with blanks.
    std::string lemma(index_text.substr(start, index_text.find(' ', start) - start));
    start = end + 1;
    if (lemma.find('_') == std::string::npos) continue;
    std::replace(lemma.begin(), lemma.end(), '_', ' ');
    if (is_importable_phrase(lemma)) phrases.push_back(std::move(lemma));
  }
  return phrases;
}

std::vector<std::string> phrase_forms(std::string_view phrase,
                                      const std::vector<std::string>& irregular) {
  const size_t blank = phrase.find(' ');
  const std::string head(phrase.substr(0, blank));
  const std::string_view rest = phrase.substr(blank);
  std::vector<std::string> heads = irregular;
  if (head == "be") {
    // Its present and past are all irregular; only "being" is made regularly.
    heads.emplace_back("being");
    return with_rest(heads, head, rest);
  }
  for (std::string& form : regular_forms(head, kVerb)) {
    if (irregular.empty() || !form.ends_with("ed")) heads.push_back(std::move(form));
  }
  return with_rest(heads, head, rest);
}

}  // namespace kvt

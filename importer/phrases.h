// The phrase entries of an import: keys of two or more words ("give up",
// "as well as") that the converter glosses as one unit.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "importer/function_words.h"
#include "importer/inflection.h"

namespace kvt {

// The importer's own phrases: common ones that read wrongly word by word
// and that the free data lacks or renders badly, in alphabetical order. A
// phrasal verb has kVerb: its head's forms are entered too.
std::span<const FunctionWord> own_phrases();

// Whether every word of phrase is a function word ("of the", "by the",
// "in it"): such a key glosses nothing that its words do not, and would
// swallow words that begin other phrases. Never an entry.
bool is_function_phrase(std::string_view phrase);

// Whether phrase is a key that an import takes from the data: a phrase key
// (see is_phrase_key) that is no function phrase, nor a determiner or "to"
// before one word ("the sun", "this morning", "to go", which gloss no better
// than their words; "a few" and "a little" are quantities), nor a saying that begins with its
// subject ("you know", "i see": running text mostly means them word for word), nor a number of
// number words ("five thousand"). The own table holds the function phrases
// that read right ("at all", "so that").
bool is_importable_phrase(std::string_view phrase);

// Whether a dictionary's part of speech marks phrase as a remark of speech
// that running text mostly means word for word: an interjection ("good job",
// "go away", "very well"), or a saying of two words ("and how", "see you"),
// FreeDict's "interjection" and "phraseologicalUnit". A longer saying is a
// formula that stands only as itself ("all rights reserved", "and so forth").
bool is_saying(std::string_view phrase, std::string_view part_of_speech);

// Whether phrase is one word and a preposition behind it that only leads
// its object ("go to", "think of", "add to"), not a particle that makes a
// phrasal verb ("give up", "get over", "call on"). EDICT renders such a verb
// by the Japanese verb that takes the object ("go to" 出向く), which reads
// no better than the English words, and wrongly where the preposition leads
// something else ("going to be", "added to the list").
bool is_word_and_preposition(std::string_view phrase);

// Whether phrase has the shape of an adjective and the preposition that it
// takes ("aware of", "interested in", "responsible for"): two words, the
// second about, at, for, in, of, on or with. Whether the first is an
// adjective the caller knows. "to" is left out: "likely to", "used to" lead
// a verb as often as an object; "by" and "from" lead a passive's agent or a
// source ("caused by", "apart from").
bool is_adjective_and_preposition(std::string_view phrase);

// Whether japanese, a phrase's rendering, is only its words' renderings
// one after the other (UTF-8, in the phrase's order), an adjective's ending
// (の, な, 的な) left off all but the last: "programming language"
// プログラミング言語 from プログラミング and 言語, "free trade" 自由貿易 from 自由な and
// 貿易. Such a phrase glosses nothing that its words do not. No rendering of a
// word (an empty one) makes no such phrase.
bool reads_as_its_words(std::string_view japanese, std::span<const std::string_view> words);

// The multi-word lemmas of a WordNet index file's text (index.verb),
// their underscores read as blanks, those that are importable phrases only,
// in file order.
std::vector<std::string> wordnet_phrases(std::string_view index_text);

// The forms of a phrasal verb whose head inflects: the head's verb forms
// with the phrase's other words behind them ("gave up", "given up", "gives
// up", "giving up" for "give up"). irregular holds the head's irregular
// verb forms (from verb.exc); when it holds any, the regular past (-ed) is
// left out, as no text spells "gived".
std::vector<std::string> phrase_forms(std::string_view phrase,
                                      const std::vector<std::string>& irregular);

}  // namespace kvt

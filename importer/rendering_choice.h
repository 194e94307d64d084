// Choosing one short Japanese rendering for an English headword from the
// entry bodies of a FreeDict English-Japanese dictd database.
//
// A body is UTF-8 text: a first line with the headword, its pronunciations
// and its part of speech in angle brackets ("run /rʌn/ <v>"), then the
// senses. A sense is a line of translations separated by ", " (numbered
// "1. " when the entry has several senses) followed by an English gloss line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importer/word_frequency.h"

namespace kvt {

// One translation of an entry and how much its entry makes of it.
struct WeightedTerm {
  std::string text;
  // Grows with the number of senses the translation stands for; senses of a
  // special field or register ("baseball: ...", "(slang) ...") count less,
  // and so do interjections and set phrases, while the senses of function
  // words (pronouns, prepositions...) count more.
  int weight = 0;
  // Of the first sense of its entry, where the data puts a word's main
  // meaning more often than not.
  bool first_sense = false;
  // The index of its sense in its body's glosses.
  size_t sense = 0;
};

// The English gloss of one sense of an entry.
struct SenseGloss {
  std::string text;      // its gloss lines, joined by blanks
  int lines = 0;         // how many gloss lines it has: how many uses it stands for
  bool special = false;  // it opens with a field or register label ("baseball: ...")
};

struct ParsedBody {
  // The headword as the body spells it: the index may have stripped its
  // punctuation ("a.m." stands there as "am").
  std::string spelling;
  std::string part_of_speech;  // the last <...> of the first line, "" when none
  // A proper noun, an affix, or a headword spelled with capitals (an acronym
  // or a name that the index lower-cased): used only when the word has no
  // ordinary entry.
  bool secondary = false;
  // The translations of every sense in order, cleaned (see clean_term), the
  // unusable ones left out.
  std::vector<WeightedTerm> terms;
  // The gloss of each sense, in order.
  std::vector<SenseGloss> glosses;
};

// Parses one entry body. A translation line stands for each gloss line that
// follows it up to the next translation line (FreeDict data writes a
// translation shared by several senses once, followed by their glosses, each
// further one opened by its number on a line of its own).
ParsedBody parse_body(std::string_view body);

// Cleans one translation: drops bracketed asides such as readings
// ("日本語 (にほんご)"), ellipses and wave dashes that stand for the rest of a
// phrase, and surrounding blanks. Returns "" when what is left is no usable
// rendering: it holds no kana or kanji, or holds a colon, an equals sign or a
// control character.
std::string clean_term(std::string_view term);

// Two or more kanji and nothing else (UTF-8): a Sino-Japanese word, which
// names the action when it renders a verb (圧縮 compress, 定義 define) and
// takes な or の when it renders an adjective.
bool is_kanji_word(std::string_view japanese);
// Katakana and nothing else (UTF-8), the long vowel mark and the middle dot
// among them: a loanword (スポンサー, カーネル).
bool is_katakana_word(std::string_view japanese);

// Ranks the renderings of one headword over all its entry bodies, best first:
// ordinary entries before secondary ones, terms without Latin letters or
// digits before others, then by the sum of a term's weights over all senses
// (a word's common meaning recurs across its senses and parts of speech),
// then, when frequency is given, the commoner Japanese word first (senses are
// listed in no order of use), then by its greatest single weight, ties in the order the data gives
// them. Every term appears once.
// A term that agrees with agreeing, the rendering another source gives the
// headword, comes before all others of its kind (two sources that chose the
// same word for it are seldom both wrong); endings that shape a word (な, の,
// に, する) do not count in the comparison.
std::vector<std::string> rank_renderings(const std::vector<ParsedBody>& bodies,
                                         const WordFrequency* frequency = nullptr,
                                         std::string_view agreeing = {});

}  // namespace kvt

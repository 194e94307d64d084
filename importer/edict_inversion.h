// English words from EDICT, the Japanese-English dictionary, read backwards:
// a gap-filler for the words that the English-Japanese data lacks.
//
// A line is "HEAD [READING] /gloss/gloss/.../(P)/" (UTF-8 here; the file is
// EUC-JP). Groups in brackets at a gloss's start set the part of speech
// ("(n,vs)", kept by later glosses until the next), open a sense ("(2)"), or
// tag its usage ("(uk)" kana usage, "(arch)", "(sl)", field tags such as
// "(comp)"). A trailing "(P)" marks a common entry.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "importer/english_lexicon.h"
#include "importer/inflection.h"
#include "importer/word_frequency.h"

namespace kvt {

// The ending that a Japanese word takes when it stands for an English
// adjective: な for an adjectival noun (重要な), の for a noun that takes the
// genitive (本来の). Keyed by the word as EDICT writes it.
using AdjectiveEndings = std::unordered_map<std::string, std::string_view>;

struct GapFill {
  std::string japanese;  // UTF-8, shaped by its part of speech
  WordClasses classes = 0;
  // A phrase that its gloss's shape makes one, whether WordNet lists it or
  // not: an adjective and its preposition from "to be aware of".
  bool by_shape = false;
};

// What else EDICT tells of Japanese words, besides the gap-fills.
struct EdictHints {
  AdjectiveEndings adjective_endings;
  // For an English noun that names an action ("modification"), the best
  // rendering among the Japanese nouns that take する, with する: the verb
  // the noun is made from reads so (modify 変更する).
  std::unordered_map<std::string, std::string> action_verbs;
};

// For each English entry word that a gloss names ("W", "W (aside)", or
// "to W" in a verb sense) the best rendering: common entries first (a (P)
// mark, then frequency), then the earlier sense, the earlier gloss, a part of
// speech that agrees with what lexicon knows of W, and the shorter
// rendering, entries with register, dialect, field or
// irregular-spelling tags last. "to be A P" in a verb sense, where A is an
// adjective of lexicon and P a preposition it takes
// (is_adjective_and_preposition), glosses the phrase "A P" (GapFill::by_shape;
// 知る "to be aware of"). A word is kept only when its best candidate
// ranks clearly: a common entry, or the word as the first gloss of the first
// sense. Short words that EDICT renders badly are never kept, nor a
// rendering that is empty or holds a control character, a colon or an
// equals sign.
// When hints is given, it receives the adjective ending of every head word
// whose entry is an adjectival noun or a noun that takes の, and the action
// verbs, ranked as the gap-fills are.
std::unordered_map<std::string, GapFill> invert_edict(std::string_view text,
                                                      const WordFrequency& frequency,
                                                      const EnglishLexicon& lexicon,
                                                      EdictHints* hints = nullptr);

}  // namespace kvt

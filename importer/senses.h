// The sense lines that kvtimport writes beside a word's entry, for the
// conversion that reads each word in its context (converter/reading/):
//
//   left:左          the entry, as the designed look-up reads it
//   left/*:左        the main rendering the senses were made beside
//   left/a:左の      the rendering in one part of speech (kSenseLetters)
//   left/d:去る      ... here as the past of "leave"
//   clay/p:          the word is a name too ("Mrs Clay"): as one it stays
//                    as it stands
//
// A word's own senses come from the parts of speech of its source entries
// (EntryBuilder keeps them per class); a verb form that is a headword of
// its own ("found", "left", "being", "wanted") reads, as that form, as its
// base verb does (find, leave, be, want): from WordNet's verb.exc and the
// regular rules of inflection, never from a list of such words. A word
// whose rendering a table of the importer gives (function words, own
// words) has none: that rendering was chosen for every context. A name is
// a word that the word list (wamerican) holds with a capital.
#pragma once

#include <string>
#include <string_view>

#include "importer/inflection.h"

namespace kvt {

// The sense letter of a class of kInflectingClasses: n, v or a.
char sense_letter(WordClasses of_class);
// The sense letter of a verb form: g for -ing, v for -s, d for the others
// (the past and the past participle).
char verb_form_letter(std::string_view form);
// Whether a rendering (UTF-8) reads as a verb: it ends as a verb's
// dictionary form does (去る, 見つける, 結婚する) or as an adjective (欲しい),
// or it is a word of kanji or of katakana, which names the action (提供,
// スポンサー).
bool reads_as_verb(std::string_view japanese);
// The key of the sense line of word for letter: "left/d".
std::string sense_key(std::string_view word, char letter);

}  // namespace kvt

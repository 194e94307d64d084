// Renderings of the commonest English function words.
//
// The free data lacks some of them (an, its, would, into...) and gives others
// a rendering that reads wrongly in running text (the letter name エー for
// "a", 缶 "tin" for "can"). A converted text is mostly made of these words,
// so the importer takes them from this table instead.
#pragma once

#include <span>
#include <string_view>

#include "importer/inflection.h"

namespace kvt {

struct FunctionWord {
  std::string_view english;
  std::string_view japanese;  // UTF-8; empty for a piece that adds nothing
  WordClasses classes = 0;    // the inflections its forms take, none for most
};

// The table, in alphabetical order.
std::span<const FunctionWord> function_words();

// The words the Debian sources render wrongly in running text, which the
// import of those sources takes from here in place of theirs: more function
// words, the pieces of contractions (see below), and a few words that
// neither FreeDict nor EDICT renders well; each group in alphabetical order.
// A contraction is split by kvt's word splitter at its apostrophe, and its
// pieces read in the sense of the whole: "can't" できる'ない.
std::span<const FunctionWord> own_words();

}  // namespace kvt

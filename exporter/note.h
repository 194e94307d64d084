// A card as the importer takes it: its fields in UTF-8 HTML.
#pragma once

#include <string>
#include <vector>

#include "exporter/card_collection.h"

namespace kvt {

// The tag of every card, so that the cards can be found together.
constexpr std::string_view kCardTag = "kvt";

struct Note {
  std::string word;
  std::string rendering;
  std::string sentence;  // the word marked with <b>; empty when the card has no place
  std::string source;    // "FILE:LINE"; empty when the card has no place
  std::vector<std::string> tags;
};

// The card's fields converted from Shift-JIS to UTF-8 (a byte sequence
// without a character becomes '?') and made HTML.
Note note_of(const Card& card);

}  // namespace kvt

// Renderings of the commonest English function words.
//
// The free data lacks some of them (an, its, would, into...) and gives others
// a rendering that reads wrongly in running text (the letter name エー for
// "a", 缶 "tin" for "can"). A converted text is mostly made of these words,
// so the importer takes them from this table instead.
#pragma once

#include <span>
#include <string_view>

namespace kvt {

struct FunctionWord {
  std::string_view english;
  std::string_view japanese;  // UTF-8
};

// The table, in alphabetical order.
std::span<const FunctionWord> function_words();

}  // namespace kvt

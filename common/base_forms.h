// The base forms that an inflected English word may come from: for the hint
// that the viewer's look-up shows when a word is missing, and for the known
// words, which cover their inflected forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvt {

// The words (lower case) that word, read as a plural, a verb form, a
// comparative, a superlative or an adverb in -ly, may be a form of, most
// likely first: "cities" gives "city", "running" "run", "stopped" "stop",
// "making" "make". Neither the word itself nor a word twice.
std::vector<std::string> base_forms(std::string_view word);

}  // namespace kvt

// What EDICT's common entries (those marked (P)) say of the English words
// that gloss them: for each word, the Japanese words (headwords and their
// readings) that it glosses in their first sense, and in any sense. A
// rendering that a common Japanese word's main sense gives the English word
// is seldom a rare sense of it ("friend": 友達 in EDICT's first sense, where
// FreeDict's first sense is 彼女 "girlfriend").
//
// A gloss counts as "W", "W (aside)" or "to W" in a verb's sense; for a
// first sense, only without an aside, which narrows it ("to grant (a
// request, wish)" 叶える), and outside a register such as (hon) or (arch)
// ("仰る /(hon) to tell/" is no main rendering of tell).
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvt {

struct CommonGlosses {
  std::unordered_set<std::string> first_sense;  // UTF-8
  std::unordered_set<std::string> any_sense;
};

// The common glosses of EDICT's text (UTF-8), keyed by the English word in
// lower case.
std::unordered_map<std::string, CommonGlosses> common_glosses(std::string_view edict);

// ranked (renderings in UTF-8, best first) with the first one that a common
// entry glosses as english in its first sense moved to the front, when no
// common entry glosses english as the first one in any sense. The endings
// that shape a word (な, の, に, する) do not count in the comparison.
void prefer_common_gloss(const std::unordered_map<std::string, CommonGlosses>& glosses,
                         const std::string& english, std::vector<std::string>* ranked);

}  // namespace kvt

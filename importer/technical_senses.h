// The renderings that words take in texts about computing, from the entries
// of EDICT marked (comp): a gloss of one word gives its headword
// ("カーネル /(n) (comp) kernel/"), and a gloss of several words whose
// headword has as many parts between its '・' gives each word its part
// ("アーカイブ・ライブラリ /(n) (comp) archive library/": library ライブラリ).
// A gloss with a capital (an acronym or a name) counts for no word.
// Each word takes the rendering given most often (a one-word gloss counts
// twice, a common word's entry once more), when given at least twice.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace kvt {

// The technical renderings (UTF-8) of the words (entry words, lower case)
// of EDICT's text, in UTF-8.
std::unordered_map<std::string, std::string> technical_renderings(std::string_view edict);

}  // namespace kvt

// The renderings that words take in texts about computing, from the senses
// of EDICT's entries marked (comp) (the mark holds for the glosses up to the
// next numbered sense: "けい線 /(n) (1) ruled line/rule/(n) (2) (comp)
// border/" gives border, not rule): a gloss of one word gives its headword
// ("カーネル /(n) (comp) kernel/"), and a sense's first gloss of several
// words whose headword has as many parts between its '・' gives each word
// its part ("アーカイブ・ライブラリ /(n) (comp) archive library/": library
// ライブラリ; the glosses after it name the same thing in other words).
// A gloss with a capital (an acronym or a name) counts for no word.
// Each word takes the rendering given most often (a one-word gloss counts
// twice, a common word's entry once more), when given at least twice; of
// renderings given as often, the only one in katakana, else none. A word
// of the commonest English words takes one only when it is a gloss by
// itself: "access time" アクセス・タイム says nothing of time alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/known_words.h"

namespace kvt {

// How many of the commonest English words (common/english_ranks.h) the
// importer gives to technical_renderings() as common.
constexpr size_t kCommonestEverydayWords = 500;

// The technical renderings (UTF-8) of the words (entry words, lower case)
// of EDICT's text, in UTF-8; common lists the commonest English words.
std::unordered_map<std::string, std::string> technical_renderings(std::string_view edict,
                                                                  const KnownWordList& common);

}  // namespace kvt

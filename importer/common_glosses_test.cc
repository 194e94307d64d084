#include "importer/common_glosses.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

const std::string kCommonEntries =
    "友達 [ともだち] /(n) friend/companion/(P)/\n"
    "彼女 [かのじょ] /(pn) (1) she/her/(n) (2) girlfriend/(P)/\n"
    "仰る [おっしゃる] /(v5aru,vt) (hon) to say/to tell/(P)/\n"
    "叶える [かなえる] /(v1,vt) to grant (request, wish)/(P)/\n"
    "友 [とも] /(n) (1) comrade/(n) (2) friend/(P)/\n"
    "糾す [ただす] /(v5s,vt) to verify/\n"  // no (P): counts for nothing
    "授与 [じゅよ] /(n,vs) conferment/award/(P)/\n";

TEST(CommonGlosses, TheFirstSensesAndEveryGlossOfCommonEntries) {
  const auto glosses = common_glosses(kCommonEntries);
  const struct {
    const char* word;
    const char* japanese;
    bool first;  // in first_sense
    bool any;    // in any_sense
  } cases[] = {
      {"friend", "友達", true, true},    {"friend", "ともだち", true, true},   // the reading too
      {"companion", "友達", true, true}, {"girlfriend", "彼女", false, true},  // a later sense
      {"she", "彼女", true, true},       {"tell", "仰る", false, true},        // honorific
      {"grant", "叶える", false, true},  // narrowed by an aside
      {"friend", "友", false, true},     {"award", "授与", true, true},
      {"verify", "糾す", false, false},
  };
  for (const auto& c : cases) {
    const auto it = glosses.find(c.word);
    const bool first = it != glosses.end() && it->second.first_sense.count(c.japanese) != 0;
    const bool any = it != glosses.end() && it->second.any_sense.count(c.japanese) != 0;
    EXPECT_EQ(first, c.first) << c.word << " " << c.japanese;
    EXPECT_EQ(any, c.any) << c.word << " " << c.japanese;
  }
}

TEST(CommonGlosses, AFirstRenderingNoEntryGivesYieldsToACommonEntrysMainSense) {
  const auto glosses = common_glosses(kCommonEntries);
  const struct {
    const char* english;
    std::vector<std::string> ranked;
    std::vector<std::string> expected;
  } cases[] = {
      // FreeDict's first sense of friend is "girlfriend"
      {"friend", {"彼女", "彼氏", "友達", "友人"}, {"友達", "彼女", "彼氏", "友人"}},
      // a rendering a common entry gives stays first
      {"friend", {"友", "友達"}, {"友", "友達"}},
      {"grant", {"授与", "叶える"}, {"授与", "叶える"}},  // no main sense to yield to
      {"award", {"賞", "授与する"}, {"授与する", "賞"}},  // shaped by する
      {"unknown", {"a", "b"}, {"a", "b"}},
      {"verify", {"糾す", "確かめる"}, {"糾す", "確かめる"}},  // no common entry to yield to
      {"friend", {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> ranked = c.ranked;
    prefer_common_gloss(glosses, c.english, &ranked);
    EXPECT_EQ(ranked, c.expected) << c.english;
  }
}

}  // namespace
}  // namespace kvt

#include "view/candidates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/letter_index.h"
#include "common/testing.h"

namespace kvt {
namespace {

struct Fixture {
  std::string raw;
  LetterIndex index;
  explicit Fixture(const std::vector<std::string>& entries)
      : raw(full_dictionary(entries)), index(build_index(raw)) {}
  std::vector<std::string> of(std::string_view word, std::string_view record = "",
                              std::optional<char> reading = std::nullopt,
                              std::string_view shown = "", size_t room = 70) const {
    return candidate_renderings({raw, &index, record, reading}, word, shown, room);
  }
};

using Strings = std::vector<std::string>;

TEST(CandidateRenderings, FromSensesRecordAndBaseForms) {
  const Fixture f({"run:R", "run/v:RV", "run/n:RN", "run/*:R", "runs/v:X", "ru/v:Y", "running:G",
                   "#running/v:OLD", "gave up:GU", "give up:GIVE", "stop:S", "stop/v:S",
                   "running/n:RUNNING"});
  struct Case {
    const char* what;
    std::string word;
    std::string record;
    std::optional<char> reading;
    std::string shown;
    Strings want;
  } const cases[] = {
      {"senses in their order, no main nor other word", "run", "", {}, "", {"RV", "RN"}},
      {"the reading's sense first", "run", "", 'n', "", {"RN", "RV"}},
      {"the shown entry is left out", "run", "", {}, "RV", {"RN"}},
      {"the record's line, after a retired one",
       "run",
       "# import\r\n#run:OLD\r\nrun:IMP\r\nrun:IMP2\r\n",
       {},
       "",
       {"RV", "RN", "IMP"}},
      {"a base form's entry", "running", "", {}, "G", {"RUNNING", "R"}},
      {"each once", "stopped", "stopped:S\r\n", {}, "", {"S"}},
      {"a phrase by its first word's base form", "gave up", "", {}, "GU", {}},
      {"a phrase by its first word's base form", "giving up", "", {}, "", {"GIVE"}},
      {"nothing for an empty word", "", "", {}, "", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.of(c.word, c.record, c.reading, c.shown), c.want) << c.what;
}

TEST(CandidateRenderings, UnfitRenderingsAreLeftOut) {
  const Fixture f({"fit/v:a=b", "fit/n:LONGER", "fit/a:OK"});
  EXPECT_EQ(f.of("fit", "fit:x=y\r\n", {}, "", 5), Strings{"OK"});
}

TEST(CandidateRenderings, NineAtMost) {
  std::vector<std::string> entries;
  for (char t = 'a'; t <= 'l'; ++t) entries.push_back(std::string("go/") + t + ":" + t);
  const Strings got = Fixture(entries).of("go");
  ASSERT_EQ(got.size(), kMaxCandidates);
  EXPECT_EQ(got.front(), "a");
  EXPECT_EQ(got.back(), "i");
}

}  // namespace
}  // namespace kvt

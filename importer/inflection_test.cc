/*
 * Checks regular inflection, the mapping from part-of-speech markers to classes, and the reading
 * of exception lists. The inflection cases run through one table and compare whole vectors, so the
 * order of the forms counts as much as their spelling. The list cases write small files into a
 * scratch folder, read them back and look at the forms, their bases or the error text. No test
 * depends on another.
 */
#include "importer/inflection.h"

#include <gtest/gtest.h>

#include "importer/test_files.h"

namespace kvt {
namespace {

TEST(RegularForms, FollowTheRulesOfEachClass) {
  struct Case {
    std::string_view base;
    WordClasses classes;
    std::vector<std::string> forms;
  };
  // The rules see spelling alone, so irregular verbs get regular forms here: "make" gives "maked"
  // and "see" gives "seed". As noun and verb, "cook" yields "cooks" once, though both classes form
  // it.
  const Case cases[] = {
      {"book", kNoun, {"books"}},
      {"box", kNoun, {"boxes"}},
      {"church", kNoun, {"churches"}},
      {"dish", kNoun, {"dishes"}},
      {"bus", kNoun, {"buses"}},
      {"city", kNoun, {"cities"}},
      {"day", kNoun, {"days"}},
      {"potato", kNoun, {"potatoes", "potatos"}},
      {"radio", kNoun, {"radios"}},
      {"woman", kNoun, {"women", "womans"}},
      {"walk", kVerb, {"walks", "walked", "walking"}},
      {"stop", kVerb, {"stops", "stopped", "stopping"}},
      {"make", kVerb, {"makes", "maked", "making"}},
      {"carry", kVerb, {"carries", "carried", "carrying"}},
      {"play", kVerb, {"plays", "played", "playing"}},
      {"die", kVerb, {"dies", "died", "dying"}},
      {"see", kVerb, {"sees", "seed", "seeing"}},
      {"go", kVerb, {"goes", "gos", "goed", "going"}},
      {"visit", kVerb, {"visits", "visited", "visiting"}},
      {"fix", kVerb, {"fixes", "fixed", "fixing"}},
      {"rain", kVerb, {"rains", "rained", "raining"}},
      {"big", kAdjective, {"bigger", "biggest"}},
      {"happy", kAdjective, {"happier", "happiest"}},
      {"late", kAdjective, {"later", "latest"}},
      {"long", kAdjective, {"longer", "longest"}},
      {"cook", kNoun | kVerb, {"cooks", "cooked", "cooking"}},
      {"red", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(regular_forms(c.base, c.classes), c.forms) << c.base;
  }
}

TEST(RegularForms, NeverGiveTheBaseOrADuplicate) {
  std::vector<std::string> forms = regular_forms("y", kAnyClass);
  EXPECT_EQ(std::count(forms.begin(), forms.end(), "y"), 0);
  for (const std::string& form : forms) EXPECT_EQ(std::count(forms.begin(), forms.end(), form), 1);
}

TEST(WordClasses, FollowThePartOfSpeech) {
  EXPECT_EQ(word_classes("n"), kNoun);
  EXPECT_EQ(word_classes("v"), kVerb);
  EXPECT_EQ(word_classes("adj"), kAdjective);
  EXPECT_EQ(word_classes(""), kAnyClass);
  EXPECT_EQ(word_classes("pn"), 0u);
  EXPECT_EQ(word_classes("preposition"), 0u);
}

TEST(ExceptionList, ReadsFormsAndTheirBases) {
  ScratchDir dir;
  // Of these seven lines three survive: the phrase, the hyphenated word, the form equal to its
  // base and the blank line drop out without an error. The last line ends in \r\n, and its base
  // must still come back as plain "man".
  write_bytes(dir.file("verb.exc"),
              "went go\n"
              "better good well\n"
              "allowed_for allow_for\n"  // phrases are no entry words
              "about-shipped about-ship\n"
              "is is\n"  // a form that is its own base adds nothing
              "\n"
              "men man\r\n");
  std::vector<IrregularForm> forms;
  std::string err;
  ASSERT_TRUE(read_exception_list(dir.file("verb.exc"), kVerb, &forms, &err)) << err;
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0].form, "went");
  EXPECT_EQ(forms[0].bases, std::vector<std::string>{"go"});
  EXPECT_EQ(forms[1].bases, (std::vector<std::string>{"good", "well"}));
  EXPECT_EQ(forms[2].form, "men");
  EXPECT_EQ(forms[2].bases, std::vector<std::string>{"man"});
}

TEST(ExceptionList, ReportsUnreadableAndMalformedFiles) {
  ScratchDir dir;
  std::vector<IrregularForm> forms;
  std::string err;
  EXPECT_FALSE(read_exception_list(dir.file("none.exc"), kVerb, &forms, &err));
  EXPECT_NE(err.find("none.exc: "), std::string::npos) << err;
  // The second line holds a form without a base, so the whole read fails and the message must
  // carry line number 2.
  write_bytes(dir.file("bad.exc"), "went go\nlonely\n");
  EXPECT_FALSE(read_exception_list(dir.file("bad.exc"), kVerb, &forms, &err));
  EXPECT_NE(err.find("bad.exc:2: "), std::string::npos) << err;
}

}  // namespace
}  // namespace kvt

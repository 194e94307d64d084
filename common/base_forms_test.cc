#include "common/base_forms.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvt {
namespace {

TEST(BaseForms, FormsLeadToTheirBase) {
  const struct {
    const char* form;
    const char* base;
  } cases[] = {
      {"cities", "city"},    {"books", "book"},   {"boxes", "box"},     {"walked", "walk"},
      {"stopped", "stop"},   {"used", "use"},     {"carried", "carry"}, {"running", "run"},
      {"making", "make"},    {"walking", "walk"}, {"lying", "lie"},     {"bigger", "big"},
      {"happiest", "happy"}, {"later", "late"},   {"quickly", "quick"}, {"easily", "easy"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> bases = base_forms(c.form);
    EXPECT_NE(std::find(bases.begin(), bases.end(), c.base), bases.end()) << c.form;
  }
}

TEST(BaseForms, LikeliestFirstAndNoStemTooShort) {
  EXPECT_EQ(base_forms("makes").front(), "make");
  EXPECT_EQ(base_forms("used").front(), "use");  // not "us"
  EXPECT_TRUE(base_forms("is").empty());
  EXPECT_TRUE(base_forms("red").empty());
}

}  // namespace
}  // namespace kvt

#include "converter/conversion_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

constexpr TextEncoding kSjis = TextEncoding::kShiftJis;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;

// The plan a Shift-JIS or a UTF-8 text gets with nothing asked for.
ConversionPlan sjis_plan(Format format = Format::kReplace) {
  ConversionPlan plan;
  plan.format = format;
  plan.glued = format == Format::kReplace ? GluedWords::kLookedUp : GluedWords::kSplit;
  plan.phrases = format != Format::kReplace;
  plan.context = format != Format::kReplace;
  return plan;
}
ConversionPlan utf8_plan(Format format = Format::kReplace) {
  ConversionPlan plan;
  plan.format = format;
  plan.encoding = kUtf8;
  plan.output = OutputForm{kUtf8, false};
  plan.tab_columns = TabColumns::kCharacters;
  plan.tabs = Tabs::kExpanded;
  plan.utf8 = true;
  plan.recoded_renderings = true;
  plan.phrases = format != Format::kReplace;
  plan.context = format != Format::kReplace;
  return plan;
}

template <typename Change>
ConversionPlan with(ConversionPlan plan, Change change) {
  change(&plan);
  return plan;
}

struct Case {
  std::string name;
  PlanRequest request;
  ConversionPlan expected;
};

TEST(ConversionPlanTest, ChoosesAsKvtAlwaysDid) {
  const std::vector<Case> cases = {
      {"Shift-JIS replace", {}, sjis_plan()},
      {"Shift-JIS text with LF ends: the output is CR LF still",
       {.text_crlf = false, .crlf = false},
       sjis_plan()},
      {"counted Shift-JIS replace leaves glued words uncounted",
       {.counting = true},
       with(sjis_plan(), [](ConversionPlan* p) { p->glued = GluedWords::kUncounted; })},
      {"the replacement goes on threads when there are some",
       {.threads = true},
       with(sjis_plan(), [](ConversionPlan* p) { p->on_threads = true; })},
      {"but not with phrases, which are joined on one thread",
       {.threads = true, .phrases = true},
       with(sjis_plan(), [](ConversionPlan* p) { p->phrases = true; })},
      {"--words glosses word by word",
       {.format = Format::kBracket, .phrases = false, .words = true},
       with(sjis_plan(Format::kBracket),
            [](ConversionPlan* p) {
              p->phrases = false;
              p->context = false;
            })},
      {"the other formats do not",
       {.format = Format::kBracket, .counting = true, .threads = true},
       sjis_plan(Format::kBracket)},
      {"Shift-JIS interlinear splits glued words",
       {.format = Format::kInterlinear},
       sjis_plan(Format::kInterlinear)},
      {"Shift-JIS tsv", {.format = Format::kTsv}, sjis_plan(Format::kTsv)},
      {"Shift-JIS text into UTF-8 keeps its LF ends",
       {.output_encoding = kUtf8},
       with(sjis_plan(),
            [](ConversionPlan* p) {
              p->output = OutputForm{kUtf8, false};
            })},
      {"Shift-JIS text with CR LF into UTF-8",
       {.output_encoding = kUtf8, .text_crlf = true},
       with(sjis_plan(),
            [](ConversionPlan* p) {
              p->output = OutputForm{kUtf8, true};
            })},
      {"html is UTF-8 whatever is asked",
       {.format = Format::kHtml, .output_encoding = kSjis},
       with(sjis_plan(Format::kHtml),
            [](ConversionPlan* p) {
              p->output = OutputForm{kUtf8, false};
            })},
      {"UTF-8 replace", {.encoding = kUtf8}, utf8_plan()},
      {"counted UTF-8 replace looks every word up and counts it",
       {.encoding = kUtf8, .counting = true},
       utf8_plan()},
      {"UTF-8 text with CR LF ends keeps them",
       {.encoding = kUtf8, .text_crlf = true},
       with(utf8_plan(), [](ConversionPlan* p) { p->output.crlf = true; })},
      {"UTF-8 output with CR LF asked for",
       {.encoding = kUtf8, .crlf = true},
       with(utf8_plan(), [](ConversionPlan* p) { p->output.crlf = true; })},
      {"UTF-8 text into Shift-JIS gets CR LF",
       {.encoding = kUtf8, .output_encoding = kSjis},
       with(utf8_plan(),
            [](ConversionPlan* p) {
              p->output = OutputForm{kSjis, true};
            })},
      {"UTF-8 bracket on threads",
       {.format = Format::kBracket, .encoding = kUtf8, .threads = true},
       utf8_plan(Format::kBracket)},
      {"UTF-8 html", {.format = Format::kHtml, .encoding = kUtf8}, utf8_plan(Format::kHtml)},
      {"--words takes bracket, interlinear and tsv onto the threads",
       {.format = Format::kInterlinear, .threads = true, .words = true},
       with(sjis_plan(Format::kInterlinear),
            [](ConversionPlan* p) {
              p->context = false;
              p->phrases = false;
              p->on_threads = true;
            })},
      {"but not html, whose figures open the page",
       {.format = Format::kHtml, .threads = true, .words = true},
       with(sjis_plan(Format::kHtml),
            [](ConversionPlan* p) {
              p->output = OutputForm{kUtf8, false};
              p->context = false;
              p->phrases = false;
            })},
      {"nor a format that leaves the known words out",
       {.format = Format::kTsv, .threads = true, .known_words = true, .words = true},
       with(sjis_plan(Format::kTsv),
            [](ConversionPlan* p) {
              p->context = false;
              p->phrases = false;
              p->known_words = true;
            })},
      {"--words looks the words of a gloss format up one by one",
       {.format = Format::kTsv, .words = true},
       with(sjis_plan(Format::kTsv),
            [](ConversionPlan* p) {
              p->context = false;
              p->phrases = false;
            })},
      {"--words leaves the replacement as it is",
       {.threads = true, .words = true},
       with(sjis_plan(), [](ConversionPlan* p) { p->on_threads = true; })},
      {"--context reads the replacement in context, its phrases joined, on one thread",
       {.threads = true, .context = true},
       with(sjis_plan(),
            [](ConversionPlan* p) {
              p->context = true;
              p->phrases = true;
            })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ConversionPlan plan = plan_for(c.request);
    EXPECT_EQ(plan.output, c.expected.output);
    EXPECT_EQ(plan.glued, c.expected.glued);
    EXPECT_EQ(plan.on_threads, c.expected.on_threads);
    EXPECT_TRUE(plan == c.expected);
  }
}

}  // namespace
}  // namespace kvt

#include "converter/reading/phrase_joiner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "converter/formats/gloss_writer.h"
#include "converter/line_converter.h"

namespace kvt {
namespace {

const std::string kDictionary = full_dictionary({
    "after all:AFTERALL",
    "all:ALL",
    "as:AS",
    "as well:ASWELL",
    "as well as:ASWELLAS",
    "at:AT",
    "at all:ATALL",
    "books:BOOKS",
    "by:BY",
    "gave:GAVE",
    "gave up:GAVEUP",
    "give:GIVE",
    "give up:GIVEUP",
    "given up:GIVENUP",
    "is used to:USEDTO",
    "in:IN",
    "in order:INORDER",
    "in order to:INORDERTO",
    "it:IT",
    "look:LOOK",
    "look after:LOOKAFTER",
    "makes it:MAKESIT",
    "of course:OFCOURSE",
    "one two three four five six:SIX",
    "one two:TWO",
    "passed:PASSED",
    "passed by:PASSEDBY",
    "pick up:PICKUP",
    "the:THE",
    "up:UP",
    "was:WAS",
    "with:WITH",
    "written in:WRITTENIN",
});

// text converted by the pass as a gloss format converts it, with the phrase
// joiner in front of format's writer. As the line reader does, the pass is
// given every line with its line end, a last one too; that one is taken off
// the output again.
std::string joined(std::string_view text, Format format = Format::kBracket,
                   PhraseRules rules = PhraseRules{}, size_t piece = 0) {
  const LookupTable table(kDictionary, build_index(kDictionary));
  std::string out;
  OutputStream stream(&out, TextEncoding::kShiftJis, TextEncoding::kShiftJis, false);
  const std::unique_ptr<GlossWriter> writer =
      make_gloss_writer(format, &stream, {"text", TextEncoding::kShiftJis, 0});
  PhraseJoiner joiner(&table, writer.get(), rules);
  GlossSink sink(&joiner);
  LineConverter<GlossSink> pass(&table, &sink, nullptr, GluedWords::kSplit);
  const std::string lines = std::string(text) + "\n";
  // Pieces of piece bytes at most when it is given, as a reader's blocks cut a line.
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start) + 1;
    if (piece > 0) end = std::min(end, start + piece);
    pass.convert(std::string_view(lines).substr(start, end - start));
    start = end;
  }
  sink.finish();
  stream.flush();
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST(PhraseJoinerTest, LongestPhraseWinsOverItsFirstWord) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"He gave up.", "He gave up(GAVEUP)."},
      {"as well as that", "as well as(ASWELLAS) that"},
      {"as well, then", "as well(ASWELL), then"},
      {"as well", "as well(ASWELL)"},
      {"in order to go", "in order to(INORDERTO) go"},
      {"in order for", "in order(INORDER) for"},
      {"In Order To", "In Order To(INORDERTO)"},  // compared in lower case
      {"as as well as", "as(AS) as well as(ASWELLAS)"},
      {"as in order", "as(AS) in order(INORDER)"},
      {"give up give up", "give up(GIVEUP) give up(GIVEUP)"},
      {"of course it", "of course(OFCOURSE) it(IT)"},  // an unknown word inside
      {"one two three four five six", "one two three four five six(SIX)"},
      {"one two three four five", "one two(TWO) three four five"},
      {"look after it", "look after(LOOKAFTER) it(IT)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, OnlyOneBlankOrALineEndInsideAParagraphJoins) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"gave  up", "gave(GAVE)  up(UP)"},
      {"gave-up", "gave(GAVE)-up(UP)"},
      {"gave\tup", "gave(GAVE)\tup(UP)"},
      {"he gave\nup hope", "he gave up(GAVEUP)\n hope"},
      {"he gave  \nup", "he gave up(GAVEUP)  \n"},
      {"he gave\n\nup hope", "he gave(GAVE)\n\nup(UP) hope"},
      {"he gave\n  up", "he gave(GAVE)\n  up(UP)"},
      {"as well\nas", "as well as(ASWELLAS)\n"},
      {"in order\nto\ngo", "in order to(INORDERTO)\n\ngo"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, PhraseEndingOpenStandsOnlyBeforeAClauseWord) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"look at all the books", "look(LOOK) at(AT) all(ALL) the(THE) books(BOOKS)"},
      {"not at all.", "not at all(ATALL)."},
      {"not at all", "not at all(ATALL)"},
      {"not at all and", "not at all(ATALL) and"},
      {"not at all\nto", "not at all(ATALL)\nto"},
      {"after all the books", "after all(ALL) the(THE) books(BOOKS)"},
      {"after all, it", "after all(AFTERALL), it(IT)"},
      {"that makes it possible", "that makes it(IT) possible"},  // an object pronoun too
      {"he makes it.", "he makes it(MAKESIT)."},
      {"he makes it to the books", "he makes it(MAKESIT) to the(THE) books(BOOKS)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, PhrasalVerbGivesWayToAPrepositionThatMakesAnotherVerb) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"he gave up with it", "he gave(GAVE) up(UP) with(WITH) it(IT)"},
      {"he gave up With it", "he gave(GAVE) up(UP) With(WITH) it(IT)"},
      {"he gave up in it", "he gave up(GAVEUP) in(IN) it(IT)"},
      {"gave up", "gave up(GAVEUP)"},
      {"look after with", "look after(LOOKAFTER) with(WITH)"},  // no particle at its end
      {"give it up with", "give(GIVE) it(IT) up(UP) with(WITH)"},
      {"give it up in it", "give it up(GIVEUP) in(IN) it(IT)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, BeAParticipleAndToStandOnlyBeforeAnObjectOfTo) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"he is used to the books", "he is used to(USEDTO) the(THE) books(BOOKS)"},
      {"he is used to giving up", "he is used to(USEDTO) giving up(UP)"},
      {"he is used to it", "he is used to(USEDTO) it(IT)"},
      {"he is used to.", "he is used to(USEDTO)."},
      {"it is used to file books", "it(IT) is used to file books(BOOKS)"},
      {"it is used to\nfile books", "it(IT) is used to\nfile books(BOOKS)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, ParticipleBehindBeIsThePassiveBeforeItsAgentOrAName) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"it was passed by the books", "it(IT) was(WAS) passed(PASSED) by(BY) the(THE) books(BOOKS)"},
      {"it was\npassed by", "it(IT) was(WAS)\npassed(PASSED) by(BY)"},
      {"it is written in C", "it(IT) is written in(IN) C"},  // a name behind
      {"it is written in the books", "it(IT) is written in(WRITTENIN) the(THE) books(BOOKS)"},
      {"it is written in", "it(IT) is written in(WRITTENIN)"},
      {"he passed by the books", "he passed by(PASSEDBY) the(THE) books(BOOKS)"},
      {"was, passed by", "was(WAS), passed by(PASSEDBY)"},       // the comma parts them
      {"was passing by", "was(WAS) passing by(BY)"},             // no phrase of passing
      {"it was given up", "it(IT) was(WAS) given up(GIVENUP)"},  // up leads no agent
      {"was the books passed by", "was(WAS) the(THE) books(BOOKS) passed by(PASSEDBY)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, CapitalisedPhraseInsideANameIsWords) {
  const struct {
    std::string_view text, bracket;
  } cases[] = {
      {"GNU Give Up Now", "GNU Give(GIVE) Up(UP) Now"},
      {"the GNU As Well As License", "the(THE) GNU As(AS) Well As(AS) License"},
      {"the Give Up Now", "the(THE) Give Up(GIVEUP) Now"},  // nothing capitalised in front
      {"GNU Give Up now", "GNU Give Up(GIVEUP) now"},       // nor behind
      {"GNU Give up Now", "GNU Give up(GIVEUP) Now"},       // a word in lower case
      {"GNU, Give Up Now", "GNU, Give Up(GIVEUP) Now"},     // the comma ends the name
      {"GNU\nGive Up Now", "GNU\nGive Up(GIVEUP) Now"},
      {"The Books Give Up Now", "The(THE) Books(BOOKS) Give(GIVE) Up(UP) Now"},
      {"GNU Give Up", "GNU Give Up(GIVEUP)"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(c.text), c.bracket) << c.text;
}

TEST(PhraseJoinerTest, AWordThatGoesOnNoPhraseBeginsItsOwn) {
  const struct {
    std::string_view text, joined;
  } cases[] = {
      {"give in order to go", "give(GIVE) in order to(INORDERTO) go"},
      {"as in order", "as(AS) in order(INORDER)"},
      {"look as well as up", "look(LOOK) as well as(ASWELLAS) up(UP)"},
      {"at as", "at(AT) as(AS)"},
      {"in give up", "in(IN) give up(GIVEUP)"},
      {"give the books up", "give(GIVE) the(THE) books(BOOKS) up(UP)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.text), c.joined) << c.text;
    // Cut into pieces of every size, as the reader's blocks may cut a line.
    for (size_t piece = 1; piece <= 4; ++piece) {
      EXPECT_EQ(joined(c.text, Format::kBracket, PhraseRules{}, piece), c.joined)
          << c.text << " in pieces of " << piece;
    }
  }
}

TEST(PhraseJoinerTest, ObjectPronounBetweenAPhrasalVerbsWords) {
  const struct {
    std::string_view text, with_pronoun, replaced;
  } cases[] = {
      {"pick it up now", "pick it up(PICKUP) now", "pick IT UP now"},
      {"Give it up", "Give it up(GIVEUP)", "GIVE IT UP"},
      {"give it", "give(GIVE) it(IT)", "GIVE IT"},
      {"give it the books", "give(GIVE) it(IT) the(THE) books(BOOKS)", "GIVE IT THE BOOKS"},
      {"give up it", "give up(GIVEUP) it(IT)", "GIVEUP IT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.text), c.with_pronoun) << c.text;
    EXPECT_EQ(joined(c.text, Format::kReplace, PhraseRules{false}), c.replaced) << c.text;
  }
}

TEST(PhraseJoinerTest, ReplacementPutsThePhraseWhereItsFirstWordStood) {
  const struct {
    std::string_view text, replaced;
  } cases[] = {
      {"he gave up hope", "he GAVEUP hope"},
      {"he gave\nup hope", "he GAVEUP\n hope"},
      {"as well as, at all.", "ASWELLAS, ATALL."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(joined(c.text, Format::kReplace, PhraseRules{false}), c.replaced) << c.text;
  }
}

TEST(PhraseJoinerTest, PiecesCutAnywhereJoinAsWholeLines) {
  const std::string text =
      "He gave  \nup, as well as\nin order to go; at all the books, give it up.\n\nas well";
  const std::string whole = joined(text);
  for (size_t piece = 1; piece <= 7; ++piece) {
    EXPECT_EQ(joined(text, Format::kBracket, PhraseRules{}, piece), whole) << piece;
  }
}

TEST(PhraseJoinerTest, TsvRowOfAPhraseStandsAtItsFirstWord) {
  EXPECT_EQ(joined("he gave up\n  in order to go", Format::kTsv),
            "line\tcolumn\tword\trendering\tknown\n"
            "1\t1\the\t\t\n"
            "1\t4\tgave up\tGAVEUP\t\n"
            "2\t3\tin order to\tINORDERTO\t\n"
            "2\t15\tgo\t\t");
}

}  // namespace
}  // namespace kvt

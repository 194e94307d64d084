#include "exporter/card_collection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

// A card as "word=rendering@file:line|sentence", "@-" for one without a place.
std::string shown(const Card& card) {
  std::string out = card.word + "=" + card.rendering + "@";
  if (!card.place) return out + "-";
  return out + card.place->file + ":" + std::to_string(card.place->line) + "|" +
         card.place->sentence;
}

std::vector<std::string> cards_of(const std::string& log, std::string_view since = "",
                                  std::vector<LogProblem>* problems = nullptr) {
  std::vector<LogProblem> ignored;
  CardCollection collection;
  collection.add_log(log, since, problems ? problems : &ignored);
  std::vector<std::string> out;
  for (const Card& card : collection.cards()) out.push_back(shown(card));
  return out;
}

constexpr std::string_view kStamp = "2026-12-20 13:05:12 ";

std::string line(std::string_view rest) { return std::string(kStamp) + std::string(rest) + "\r\n"; }

TEST(CardCollectionTest, AReadingSessionGivesACardForEachWordAndRendering) {
  // Three words looked up, hello twice; quokka missing and then registered;
  // hello given a second rendering.
  const std::string log = line("found hello : HELLO\tstory.txt\t12\t\"Hello,\" he said.") +
                          line("missing quokka\tstory.txt\t14\tA quokka smiled.") +
                          line("registered quokka : QUOKKA\tstory.txt\t14\tA quokka smiled.") +
                          line("found hello : HELLO\tstory.txt\t30\tHello again.") +
                          line("found world : WORLD\tstory.txt\t31\tThe world turned.") +
                          line("changed hello : YAA\tstory.txt\t30\tHello again.");
  EXPECT_EQ(cards_of(log), (std::vector<std::string>{
                               "hello=HELLO@story.txt:12|\"Hello,\" he said.",
                               "quokka=QUOKKA@story.txt:14|A quokka smiled.",
                               "world=WORLD@story.txt:31|The world turned.",
                               "hello=YAA@story.txt:30|Hello again.",
                           }));
}

TEST(CardCollectionTest, FollowsTheRulesOfEachKindOfLine) {
  const struct {
    const char* name;
    std::string log;
    std::vector<std::string> cards;
  } cases[] = {
      {"a missing word that is never registered gives no card",
       line("missing quokka\ts\t1\tA quokka."),
       {}},
      {"an empty Japanese side gives no card", line("found its : \ts\t1\tIts end."), {}},
      {"a registration without a place takes that of the missing look-up",
       line("missing quokka\ts\t4\tA quokka.") + line("registered quokka : Q"),
       {"quokka=Q@s:4|A quokka."}},
      {"a registration's own place wins",
       line("missing quokka\ts\t4\tA quokka.") + line("registered quokka : Q\tt\t9\tQuokka!"),
       {"quokka=Q@t:9|Quokka!"}},
      {"the last missing look-up's place is taken",
       line("missing quokka\ts\t4\tFirst.") + line("missing quokka\ts\t8\tSecond.") +
           line("registered quokka : Q"),
       {"quokka=Q@s:8|Second."}},
      {"a registered word's missing place is not lent to a later registration",
       line("missing quokka\ts\t4\tFirst.") + line("registered quokka : Q") +
           line("registered quokka : R"),
       {"quokka=Q@s:4|First.", "quokka=R@-"}},
      {"a change gives no place of a missing look-up",
       line("missing quokka\ts\t4\tFirst.") + line("changed quokka : Q"),
       {"quokka=Q@-"}},
      {"an old line's card takes the place of a later line",
       line("found hello : H") + line("found hello : H\ts\t2\tHello."),
       {"hello=H@s:2|Hello."}},
      {"a card keeps its first place",
       line("found hello : H\ts\t2\tOne.") + line("found hello : H\ts\t3\tTwo."),
       {"hello=H@s:2|One."}},
      {"the same rendering of two words is two cards",
       line("found big : OOKII") + line("found large : OOKII"),
       {"big=OOKII@-", "large=OOKII@-"}},
      {"LF line ends, blank lines and a last line without its end",
       "\n" + std::string(kStamp) + "found a : A\n  \n" + std::string(kStamp) + "found b : B",
       {"a=A@-", "b=B@-"}},
  };
  for (const auto& c : cases) EXPECT_EQ(cards_of(c.log), c.cards) << c.name;
}

TEST(CardCollectionTest, TakesTheLinesFromTheTimeGiven) {
  const std::string log =
      "2026-12-19 23:59:59 found a : A\n"
      "2026-12-20 00:00:00 found b : B\n"
      "2026-12-20 13:05:12 found c : C\n";
  EXPECT_EQ(cards_of(log, "2026-12-20 00:00:00"), (std::vector<std::string>{"b=B@-", "c=C@-"}));
  EXPECT_EQ(cards_of(log, "2026-12-20 13:05:13"), std::vector<std::string>{});
  EXPECT_EQ(cards_of(log, ""), (std::vector<std::string>{"a=A@-", "b=B@-", "c=C@-"}));
}

TEST(CardCollectionTest, PassesOverABadLineNamingIt) {
  const std::string log =
      line("found a : A") + "garbage\r\n" + line("looked b : B") + line("found c : C");
  std::vector<LogProblem> problems;
  EXPECT_EQ(cards_of(log, "", &problems), (std::vector<std::string>{"a=A@-", "c=C@-"}));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 2u);
  EXPECT_EQ(problems[0].cause, "no time stamp (YYYY-MM-DD HH:MM:SS) at its start");
  EXPECT_EQ(problems[1].line, 3u);
  EXPECT_EQ(problems[1].cause, "unknown event \"looked\"");
}

}  // namespace
}  // namespace kvt

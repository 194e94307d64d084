#include "exporter/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

bool parse(std::vector<std::string> args, ExportOptions* options, std::string* err) {
  args.insert(args.begin(), "kvtexport");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return parse_export_options(static_cast<int>(argv.size()), argv.data(), options, err);
}

TEST(ExportOptionsTest, ReadsEachOptionInBothForms) {
  const struct {
    std::vector<std::string> args;
    std::string since;
    std::string output;
    std::string deck;
    std::string anki_connect;
  } cases[] = {
      {{}, "", "", "", ""},
      {{"--since=2026-12-20"}, "2026-12-20 00:00:00", "", "", ""},
      {{"--since", "2026-12-20 13:05"}, "2026-12-20 13:05:00", "", "", ""},
      {{"--since=2026-12-20 13:05:12"}, "2026-12-20 13:05:12", "", "", ""},
      {{"--output=cards.txt"}, "", "cards.txt", "", ""},
      {{"-o", "cards.txt"}, "", "cards.txt", "", ""},
      {{"--output", "-"}, "", "-", "", ""},
      {{"--deck=English::Story time"}, "", "", "English::Story time", ""},
      {{"--deck", "=x"}, "", "", "=x", ""},
      {{"--ankiconnect"}, "", "", "", "http://127.0.0.1:8765"},
      {{"--ankiconnect="}, "", "", "", "http://127.0.0.1:8765"},
      {{"--ankiconnect=http://localhost:9000"}, "", "", "", "http://localhost:9000"},
      {{"--"}, "", "", "", ""},
  };
  for (const auto& c : cases) {
    ExportOptions options;
    std::string err;
    ASSERT_TRUE(parse(c.args, &options, &err)) << err;
    EXPECT_EQ(options.since, c.since);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.file.deck, c.deck);
    EXPECT_EQ(options.anki_connect, c.anki_connect);
  }
}

TEST(ExportOptionsTest, SetsTheFlags) {
  ExportOptions options;
  std::string err;
  ASSERT_TRUE(parse({"--csv", "--known", "--notetype=Study card"}, &options, &err)) << err;
  EXPECT_EQ(options.file.separator, Separator::kComma);
  EXPECT_TRUE(options.known);
  EXPECT_EQ(options.file.notetype, "Study card");
  EXPECT_FALSE(options.help || options.version);
  ExportOptions defaults;
  ASSERT_TRUE(parse({"--help", "--version"}, &defaults, &err));
  EXPECT_EQ(defaults.file.separator, Separator::kTab);
  EXPECT_FALSE(defaults.known);
  EXPECT_TRUE(defaults.help && defaults.version);
}

TEST(ExportOptionsTest, SaysWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"--csv=yes"}, "--csv takes no value"},
      {{"--output"}, "--output needs a value"},
      {{"--output="}, "--output needs a value"},
      {{"cards.txt"}, "kvtexport reads no file named on its command line: cards.txt"},
      {{"--", "cards.txt"}, "kvtexport reads no file named on its command line: cards.txt"},
      {{"--deck=a\nb"}, "--deck takes no line break"},
      {{"--since=2026-13-01"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-13-01"},
      {{"--since=2026-12-00"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-00"},
      {{"--since=2026-12-32"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-32"},
      {{"--since=2026-12-20 24:00"},
       "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-20 24:00"},
      {{"--since=2026-12-20 13:60"},
       "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-20 13:60"},
      {{"--since=2026-12-20 13:05:60"},
       "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-20 13:05:60"},
      {{"--since=2026-12-20T13:05"},
       "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-20T13:05"},
      {{"--since=2026-12-20 13"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026-12-20 13"},
      {{"--since=20261220"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 20261220"},
      {{"--since=yesterday"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: yesterday"},
      {{"--since=2026/12/20"}, "--since needs a date YYYY-MM-DD[ HH:MM[:SS]]: 2026/12/20"},
  };
  for (const auto& c : cases) {
    ExportOptions options;
    std::string err;
    EXPECT_FALSE(parse(c.args, &options, &err)) << c.args.front();
    EXPECT_EQ(err, c.err);
  }
}

}  // namespace
}  // namespace kvt

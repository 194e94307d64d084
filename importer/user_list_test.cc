#include "importer/user_list.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/testing.h"

namespace kvt {
namespace {

// 本 and 犬 in Shift-JIS.
const std::string kBook = "\x96\x7b";
const std::string kDog = "\x8c\xa2";

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries entries_of(const UserList& list) {
  Entries out;
  for (const ImportEntry& e : list.entries) out.emplace_back(e.english, e.japanese);
  return out;
}

TEST(UserList, ReadsEachFormatAndEncoding) {
  struct Case {
    std::string name;
    std::string bytes;
    ListFormat format;  // named, or kDetect
    ListEncoding encoding;
    Entries entries;
    size_t not_filled_in;
    std::vector<ListRefusal> refusals;
    ListFormat read_as;
    ListEncoding read_in;
  };
  const auto kDetect = ListFormat::kDetect;
  const auto kAny = ListEncoding::kDetect;
  const std::vector<Case> cases = {
      {"tab-separated, extra columns, comments, blank lines",
       "# mine\nbook\t本\tnoun\n\n  \nDog \t 犬\n",
       kDetect,
       kAny,
       {{"book", kBook}, {"dog", kDog}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf8},
      {"kvt --unknown's list, partly filled in",
       "# The words the dictionary lacks\n# Japanese (fill it in)\nbook\t本\t3\ndog\t\t2\ncat\t "
       "\t1\n",
       kDetect,
       kAny,
       {{"book", kBook}},
       2,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf8},
      {"comma-separated, CR LF, quoted fields",
       "book,本\r\n\"dog\",\"犬, \"\"inu\"\"\",more\r\n",
       kDetect,
       kAny,
       {{"book", kBook}, {"dog", kDog + ", \"inu\""}},
       0,
       {},
       ListFormat::kComma,
       ListEncoding::kUtf8},
      {"detected by the first line with a word",
       "dog,犬\nbook\t本\n",
       kDetect,
       kAny,
       {{"dog", kDog}},
       0,
       {{2, "book?" + kBook, "no comma after the word"}},
       ListFormat::kComma,
       ListEncoding::kUtf8},
      {"format named",
       "dog,犬\nbook\t本\n",
       ListFormat::kTab,
       kAny,
       {{"book", kBook}},
       0,
       {{1, "dog," + kDog, "no tab after the word"}},
       ListFormat::kTab,
       ListEncoding::kUtf8},
      {"UTF-8 byte-order mark",
       "\xEF\xBB\xBF"
       "book\t本\n",
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf8},
      {"UTF-16LE byte-order mark",
       std::string("\xFF\xFE"
                   "b\0o\0o\0k\0\t\0\x2c\x67\r\0\n\0",
                   18),
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf16Le},
      {"UTF-16BE byte-order mark",
       std::string("\xFE\xFF\0b\0o\0o\0k\0\t\x67\x2c", 14),
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf16Be},
      {"UTF-16LE named, without a mark",
       std::string("d\0o\0g\0,\0\xac\x72", 10),
       kDetect,
       ListEncoding::kUtf16Le,
       {{"dog", kDog}},
       0,
       {},
       ListFormat::kComma,
       ListEncoding::kUtf16Le},
      {"Shift-JIS when not valid UTF-8",
       "book\t" + kBook + "\r\nbad\t\x81\x20\r\n",
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {{2, "bad", "byte 0x81 is no Shift-JIS"}},
       ListFormat::kTab,
       ListEncoding::kShiftJis},
      {"an unpaired surrogate in UTF-16",
       std::string("\xFF\xFE"
                   "x\0\t\0\x00\xD8\n\0",
                   10),
       kDetect,
       kAny,
       {},
       0,
       {{1, "x", "no Shift-JIS form for U+FFFD"}},
       ListFormat::kTab,
       ListEncoding::kUtf16Le},
  };
  for (const Case& c : cases) {
    const UserList list = read_user_list(c.bytes, c.format, c.encoding);
    EXPECT_EQ(entries_of(list), c.entries) << c.name;
    EXPECT_EQ(list.not_filled_in, c.not_filled_in) << c.name;
    EXPECT_EQ(list.refusals, c.refusals) << c.name;
    EXPECT_EQ(list.format, c.read_as) << c.name;
    EXPECT_EQ(list.encoding, c.read_in) << c.name;
  }
}

TEST(UserList, NamesEveryLineThatCannotBecomeAnEntry) {
  std::string long_japanese;
  for (int i = 0; i < 40; ++i) long_japanese += "あ";
  const std::string text =
      "New York\tニューヨーク\n"
      "3d\t立体\n"
      "heart\t♥\n"
      "noon\t12:00\n"
      "tv\tTV=\n"
      "long\t" +
      long_japanese +
      "\n"
      "this is not a word at all, surely\n"
      "tab\tA\x01"
      "B\n"
      "ok\tOK\n";
  const std::vector<ListRefusal> refusals = {
      {1, "New York", "not a single word"},
      {2, "3d", "begins with a digit, so it is never looked up"},
      {3, "heart", "no Shift-JIS form for U+2665"},
      {4, "noon", "the Japanese holds a colon"},
      {5, "tv", "ends in \"V=\", which reads as a section header"},
      {6, "long", "too long for an entry line (85 bytes of 80)"},
      {7, "this is not a word at al...", "no tab after the word"},
      {8, "tab", "the Japanese holds a control character"},
  };
  const UserList list = read_user_list(text, ListFormat::kDetect, ListEncoding::kDetect);
  EXPECT_EQ(list.refusals, refusals);
  EXPECT_EQ(entries_of(list), (Entries{{"ok", "OK"}}));

  const UserList quoted = read_user_list("book,\"本\n", ListFormat::kDetect, ListEncoding::kDetect);
  EXPECT_EQ(quoted.refusals,
            (std::vector<ListRefusal>{{1, "book,\"" + kBook, "a quote is not closed"}}));
}

TEST(UserList, KnowsTheNamesOfFormatsAndEncodings) {
  EXPECT_EQ(list_format_named("CSV"), ListFormat::kComma);
  EXPECT_EQ(list_format_named("tsv"), ListFormat::kTab);
  EXPECT_EQ(list_format_named("txt"), std::nullopt);
  EXPECT_EQ(list_encoding_named("Shift_JIS"), ListEncoding::kShiftJis);
  EXPECT_EQ(list_encoding_named("utf8"), ListEncoding::kUtf8);
  EXPECT_EQ(list_encoding_named("utf-16"), std::nullopt);
}

TEST(UserList, NamesTheFileItCannotRead) {
  ScratchDir dir;
  UserList list;
  EXPECT_EQ(
      read_user_list_file(dir.file("none.tsv"), ListFormat::kDetect, ListEncoding::kDetect, &list)
          .message(),
      "cannot open " + dir.file("none.tsv") + ": No such file or directory");
}

}  // namespace
}  // namespace kvt

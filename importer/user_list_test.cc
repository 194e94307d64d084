#include "importer/user_list.h"

#include <gtest/gtest.h>

#include <utility>

#include "common/testing.h"
#include "importer/test_files.h"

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
       {{2, "book?本", "no comma after the word"}},
       ListFormat::kComma,
       ListEncoding::kUtf8},
      {"format named",
       "dog,犬\nbook\t本\n",
       ListFormat::kTab,
       kAny,
       {{"book", kBook}},
       0,
       {{1, "dog,犬", "no tab after the word"}},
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
       "book\t" + kBook + "\r\ndog\t" + kDog + "\xb1\r\n",
       kDetect,
       kAny,
       {{"book", kBook}, {"dog", kDog + "\xb1"}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kShiftJis},
      {"a line that is no Shift-JIS in a list named Shift-JIS",
       "book\t" + kBook + "\r\nbad\t\x81\x20\r\n",
       kDetect,
       ListEncoding::kShiftJis,
       {{"book", kBook}},
       0,
       {{2, "bad", "byte 0x81 is no Shift-JIS"}},
       ListFormat::kTab,
       ListEncoding::kShiftJis},
      // A Ctrl-Z ends the text in every format; what follows it is never read,
      // not even for the encoding.
      {"Ctrl-Z, tab-separated",
       "book\t本\r\n\x1a",
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf8},
      {"Ctrl-Z within a line, comma-separated",
       "book,本\r\ndog,犬\x1a\xff,\n",
       kDetect,
       kAny,
       {{"book", kBook}, {"dog", kDog}},
       0,
       {},
       ListFormat::kComma,
       ListEncoding::kUtf8},
      {"Ctrl-Z, slashes",
       "book /// 本\n\x1a\n\x1a",
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kSlashes,
       ListEncoding::kUtf8},
      {"Ctrl-Z, bullet, Shift-JIS",
       "\x81\xa1"
       "book : " +
           kBook + "\r\n\x1a\x81",
       kDetect,
       kAny,
       {{"book", kBook}},
       0,
       {},
       ListFormat::kBullet,
       ListEncoding::kShiftJis},
      {"Ctrl-Z in UTF-16",
       std::string("\xFF\xFE"
                   "a\0\t\0b\0\n\0\x1a\0c\0",
                   14),
       kDetect,
       kAny,
       {{"a", "b"}},
       0,
       {},
       ListFormat::kTab,
       ListEncoding::kUtf16Le},
      {"a character beside 0x1A in UTF-16 is no Ctrl-Z",
       std::string("\xFF\xFE"
                   "a\0\t\0\x1a\x30\n\0",
                   10),
       kDetect,
       kAny,
       {},
       0,
       {{1, "a", "no Shift-JIS form for U+301A"}},
       ListFormat::kTab,
       ListEncoding::kUtf16Le},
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
      "New-York\tニューヨーク\n"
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
      {1, "New-York", "not a single word"},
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
  EXPECT_EQ(quoted.refusals, (std::vector<ListRefusal>{{1, "book,\"本", "a quote is not closed"}}));
}

TEST(UserList, ShowsARefusedWordAsWrittenInUtf8) {
  const struct {
    const char* name;
    std::string text;
    ListEncoding encoding;
    std::string shown;
  } cases[] = {
      {"a letter Shift-JIS lacks", "caf\xc3\xa9\t\xe3\x82\xab\n", ListEncoding::kUtf8,
       "caf\xc3\xa9"},
      {"cut behind a whole character", "ééééééééééééééé\tA\n", ListEncoding::kUtf8,
       "éééééééééééé..."},
      {"a Shift-JIS list", "\x96\x7b\tbook\n", ListEncoding::kShiftJis, "\xe6\x9c\xac"},
      {"a lead byte without its trail", "z\x81\x7f\tA\n", ListEncoding::kShiftJis, "z??"},
      // U+009B would start a control sequence on a UTF-8 terminal.
      {"a C1 control character",
       "a\xc2\x9b"
       "2J\tA\n",
       ListEncoding::kUtf8, "a?2J"},
  };
  for (const auto& c : cases) {
    const UserList list = read_user_list(c.text, ListFormat::kTab, c.encoding);
    ASSERT_EQ(list.refusals.size(), 1u) << c.name;
    EXPECT_EQ(list.refusals[0].shown, c.shown) << c.name;
  }
}

TEST(UserList, ReadsTheOneLineFormatsOfDictionaryTools) {
  // 予約する and 猫 in Shift-JIS.
  const std::string kReserve = "\x97\x5c\x96\xf1\x82\xb7\x82\xe9";
  const std::string kCat = "\x94\x4c";
  struct Case {
    std::string name;
    std::string bytes;
    ListFormat format;
    Entries entries;
    std::vector<ListRefusal> refusals;
    ListFormat read_as;
    size_t later_senses = 0;
  };
  const std::vector<Case> cases = {
      {"slashes, first sense, marks and notes dropped",
       "# mine\nbook /// {名} 本、書物; {動} 予約する\nReserve///〔席を〕予約する ◆note\ncat ///\n",
       ListFormat::kDetect,
       {{"book", kBook}, {"reserve", kReserve}},
       {},
       ListFormat::kSlashes},
      {"slashes, its part-of-speech mark behind the word",
       "book  {名-1} /// 本、書物\ncat{名} ///猫\n",
       ListFormat::kDetect,
       {{"book", kBook}, {"cat", kCat}},
       {},
       ListFormat::kSlashes},
      {"slashes, lines that cannot become entries",
       "New-York /// ニューヨーク\nnoon /// 12:00、正午\nsee /// ＝<→look>\nbook 本\n",
       ListFormat::kDetect,
       {},
       {{1, "New-York", "not a single word"},
        {2, "noon", "the Japanese holds a colon"},
        {3, "see", "no rendering in the definition"},
        {4, "book 本", "no /// after the word"}},
       ListFormat::kSlashes},
      {"bullet, its part-of-speech mark behind the word",
       "■book {名-1} : 〔一冊の〕本、書物\n■book {動-1} : 予約する\n■cat : 猫 ■・The cat.\n",
       ListFormat::kDetect,
       {{"book", kBook}, {"cat", kCat}},
       {},
       ListFormat::kBullet,
       1},
      {"bullet, a sense that follows a refused one",
       "■book : 〔注〕\n■book : 本\n",
       ListFormat::kDetect,
       {{"book", kBook}},
       {{1, "book", "no rendering in the definition"}},
       ListFormat::kBullet},
      {"bullet, lines that cannot become entries",
       "■a-lot-of : たくさんの\n■dog 犬\ncat : 猫\n",
       ListFormat::kDetect,
       {},
       {{1, "a-lot-of", "not a single word"},
        {2, "dog 犬", "no \" : \" after the word"},
        {3, "cat : 猫", "no \x81\xa1 before the word"}},
       ListFormat::kBullet},
      {"bullet in Shift-JIS",
       "\x81\xa1"
       "book {\x96\xbc} : \x81\x6b\x88\xea\x8d\xfb\x81\x6c" +
           kBook + "\x81\x41\x8f\x91\r\n",
       ListFormat::kDetect,
       {{"book", kBook}},
       {},
       ListFormat::kBullet},
      {"slashes named over a tab",
       "book\t/// 本\n",
       ListFormat::kSlashes,
       {{"book", kBook}},
       {},
       ListFormat::kSlashes},
  };
  for (const Case& c : cases) {
    const UserList list = read_user_list(c.bytes, c.format, ListEncoding::kDetect);
    EXPECT_EQ(entries_of(list), c.entries) << c.name;
    EXPECT_EQ(list.refusals, c.refusals) << c.name;
    EXPECT_EQ(list.format, c.read_as) << c.name;
    EXPECT_EQ(list.later_senses, c.later_senses) << c.name;
  }
}

TEST(UserList, PhrasesAreEntries) {
  const UserList list = read_user_list(
      "Give Up\t\xe8\xab\xa6\xe3\x82\x81\xe3\x82\x8b\n"
      "give  up\tX\ngive-up\tX\n",
      ListFormat::kDetect, ListEncoding::kDetect);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].english, "give up");
  EXPECT_EQ(list.refused_lines(), 2u);
}

TEST(UserList, CountsEveryRefusalAndKeepsTheFirstOfEachKind) {
  std::string text;
  for (int i = 0; i < 5; ++i) text += "two-words\tX\n";
  text += "heart\t♥\nspade\t♠\nok\tOK\n";
  const UserList list = read_user_list(text, ListFormat::kDetect, ListEncoding::kDetect);
  EXPECT_EQ(list.refused_lines(), 7u);
  ASSERT_EQ(list.refused.size(), 2u);
  EXPECT_EQ(list.refused[0].reason, "not a single word");
  EXPECT_EQ(list.refused[0].count, 5u);
  EXPECT_EQ(list.refused[1].reason, "no Shift-JIS form");
  EXPECT_EQ(list.refused[1].count, 2u);
  std::vector<size_t> lines;
  for (const ListRefusal& r : list.refusals) lines.push_back(r.line);
  EXPECT_EQ(lines, (std::vector<size_t>{1, 2, 3, 6, 7}));
  EXPECT_EQ(list.refused[1].examples, (std::vector<size_t>{3, 4}));
  EXPECT_EQ(list.refusals[4].reason, "no Shift-JIS form for U+2660");
}

TEST(UserList, ReadsDictionaryFiles) {
  ScratchDir dir;
  const std::string stardict = write_stardict(
      dir.file("sd"),
      {{{"book", "本、書物"}, {"New-York", "ニューヨーク"}, {"Dog", "<b>犬</b>"}}, "h"});
  const std::string dictd =
      write_dictd(dir.file("dd"), {{"00databaseinfo", "test\n"},
                                   {"book", "book /bʊk/ <n>\n1. 本, 書籍\nbound sheets\n"},
                                   {"dog", "犬\n"},
                                   {"cat", "cat\n\n"},
                                   {"ice-cream", "アイスクリーム\n"}});
  struct Case {
    std::string path;
    ListFormat format;
    Entries entries;
    size_t not_filled_in;
    std::vector<ListRefusal> refusals;
    ListFormat read_as;
  };
  const std::vector<Case> cases = {
      {stardict,
       ListFormat::kDetect,
       {{"book", kBook}, {"dog", kDog}},
       0,
       {{2, "New-York", "not a single word"}},
       ListFormat::kStarDict},
      {dir.file("sd.dict"),
       ListFormat::kDetect,
       {{"book", kBook}, {"dog", kDog}},
       0,
       {{2, "New-York", "not a single word"}},
       ListFormat::kStarDict},
      {dictd,
       ListFormat::kDetect,
       {{"book", kBook}, {"dog", kDog}},
       1,
       {{4, "ice-cream", "not a single word"}},
       ListFormat::kDictd},
  };
  for (const Case& c : cases) {
    UserList list;
    Status status = read_user_list_file(c.path, c.format, ListEncoding::kDetect, &list);
    ASSERT_TRUE(status.ok()) << c.path << ": " << status.message();
    EXPECT_EQ(entries_of(list), c.entries) << c.path;
    EXPECT_EQ(list.not_filled_in, c.not_filled_in) << c.path;
    EXPECT_EQ(list.refusals, c.refusals) << c.path;
    EXPECT_EQ(list.format, c.read_as) << c.path;
    EXPECT_EQ(list.encoding, ListEncoding::kUtf8) << c.path;
  }
  UserList list;
  EXPECT_EQ(
      read_user_list_file(dir.file("x.txt"), ListFormat::kStarDict, ListEncoding::kDetect, &list)
          .message(),
      "cannot read " + dir.file("x.txt") +
          ": a StarDict dictionary is named by its .ifo, .idx or .dict file");
}

// text (ASCII, 本 and 𠮷 only) in UTF-16, behind its mark.
std::string utf16(std::string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with("本")) {
      unit(0x672C);
      i += 3;
    } else if (text.substr(i).starts_with("𠮷")) {
      unit(0xD842);
      unit(0xDFB7);
      i += 4;
    } else {
      unit(static_cast<unsigned char>(text[i++]));
    }
  }
  return out;
}

TEST(UserList, ReadsAFileInBlocksAsItReadsItWhole) {
  // The file is read a megabyte at a time: a comment line of padding puts
  // the boundary inside the character behind "book\t".
  constexpr size_t kBlock = 1 << 20;
  auto utf8_cut = [](std::string_view character, size_t before) {
    return "#" + std::string(kBlock - before - 7, 'p') + "\nbook\t" + std::string(character) + "\n";
  };
  const std::string utf16_text = "#" + std::string((kBlock - 4) / 2 - 7, 'p') + "\nbook\t𠮷\n";
  const std::vector<ListRefusal> no_sjis = {{2, "book", "no Shift-JIS form for U+20BB7"}};
  const struct {
    std::string name;
    std::string bytes;
    Entries entries;
    std::vector<ListRefusal> refusals;
  } cases[] = {
      {"UTF-8, 1 byte of 3 in the first block", utf8_cut("本", 1), {{"book", kBook}}, {}},
      {"UTF-8, 2 bytes of 3 in the first block", utf8_cut("本", 2), {{"book", kBook}}, {}},
      {"UTF-8, 3 bytes of 4 in the first block", utf8_cut("𠮷", 3), {}, no_sjis},
      {"UTF-16LE, a high surrogate last", utf16(utf16_text, false), {}, no_sjis},
      {"UTF-16BE, a high surrogate last", utf16(utf16_text, true), {}, no_sjis},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    write_bytes(dir.file("l.tsv"), c.bytes);
    UserList list;
    ASSERT_TRUE(
        read_user_list_file(dir.file("l.tsv"), ListFormat::kDetect, ListEncoding::kDetect, &list)
            .ok());
    EXPECT_EQ(entries_of(list), c.entries) << c.name;
    EXPECT_EQ(list.refusals, c.refusals) << c.name;
    EXPECT_NE(list.encoding, ListEncoding::kShiftJis) << c.name;
  }
}

TEST(UserList, ReadsAListInBlocksOfAnySizeAsItReadsItWhole) {
  // A block smaller than the byte-order mark cuts it, as it cuts a
  // character or a line.
  const struct {
    std::string name;
    std::string bytes;
    ListEncoding encoding;
    Entries entries;
  } cases[] = {
      {"a UTF-8 mark alone", "\xEF\xBB\xBF", ListEncoding::kUtf8, {}},
      {"a UTF-8 mark",
       "\xEF\xBB\xBF"
       "book\t本\n",
       ListEncoding::kUtf8,
       {{"book", kBook}}},
      {"a UTF-16LE mark", utf16("book\t本\n", false), ListEncoding::kUtf16Le, {{"book", kBook}}},
      {"a UTF-16BE mark, a surrogate pair",
       utf16("dog\t本\nbook\t𠮷\n", true),
       ListEncoding::kUtf16Be,
       {{"dog", kBook}}},
      {"no mark, UTF-8",
       "dog\t犬\r\nbook\t本",
       ListEncoding::kUtf8,
       {{"dog", kDog}, {"book", kBook}}},
      {"no mark, Shift-JIS", "book\t" + kBook + "\n", ListEncoding::kShiftJis, {{"book", kBook}}},
  };
  for (const auto& c : cases) {
    const UserList whole = read_user_list(c.bytes, ListFormat::kDetect, ListEncoding::kDetect);
    EXPECT_EQ(whole.encoding, c.encoding) << c.name;
    EXPECT_EQ(entries_of(whole), c.entries) << c.name;
    for (size_t block = 1; block <= c.bytes.size(); ++block) {
      const UserList cut =
          read_user_list(c.bytes, ListFormat::kDetect, ListEncoding::kDetect, block);
      EXPECT_EQ(cut.encoding, c.encoding) << c.name << ", blocks of " << block;
      EXPECT_EQ(entries_of(cut), c.entries) << c.name << ", blocks of " << block;
      EXPECT_EQ(cut.refusals, whole.refusals) << c.name << ", blocks of " << block;
    }
  }
}

// Everything a reading gives, for lists that must read the same.
void expect_same(const UserList& a, const UserList& b, const std::string& what) {
  EXPECT_EQ(a.format, b.format) << what;
  EXPECT_EQ(a.encoding, b.encoding) << what;
  EXPECT_EQ(a.decided, b.decided) << what;
  EXPECT_EQ(entries_of(a), entries_of(b)) << what;
  EXPECT_EQ(a.not_filled_in, b.not_filled_in) << what;
  EXPECT_EQ(a.later_senses, b.later_senses) << what;
  EXPECT_EQ(a.refusals, b.refusals) << what;
  ASSERT_EQ(a.refused.size(), b.refused.size()) << what;
  for (size_t k = 0; k < a.refused.size(); ++k) {
    EXPECT_EQ(a.refused[k].reason, b.refused[k].reason) << what;
    EXPECT_EQ(a.refused[k].count, b.refused[k].count) << what << ", " << a.refused[k].reason;
    EXPECT_EQ(a.refused[k].examples, b.refused[k].examples) << what << ", " << a.refused[k].reason;
  }
}

TEST(UserList, ReadsTheSameInRunsOfAnyLength) {
  std::string refusals;
  for (int i = 0; i < 5; ++i) {
    refusals += "a-b\t変\n1st\t一\nok\t良\ncolon\tあ:い\nempty\t\nctl\tあ\x01\n";
  }
  const struct {
    std::string name;
    std::string bytes;
    ListFormat format;
  } cases[] = {
      {"later senses, the same word on lines next to each other",
       "■book : 本\n■book : 書物\n■cat : 猫\n■cat : ネコ\n■cat : 三\n■dog : 犬\n",
       ListFormat::kDetect},
      {"later senses behind refused and empty lines",
       "■book : 本\n■2nd : 二\n■book : \n#c\n■book : 四\n■cat : \n■cat : 猫\n■cat : 二\n",
       ListFormat::kDetect},
      {"later senses of the slashes format", "cat /// 猫\ncat /// 二\ndog /// 犬\ndog /// \n",
       ListFormat::kSlashes},
      {"refusals of many kinds, more of each than are named", refusals, ListFormat::kDetect},
      {"comments before the first word, quoted fields",
       "#c\n\n# more\n\n\nbook,本\n\"cat\",\"猫\"\n\"open,x\n", ListFormat::kDetect},
      {"CR LF, a Ctrl-Z", "book\t本\r\ncat\t猫\r\ndog\t犬\x1arest\tx\n", ListFormat::kDetect},
      {"no line end at the end", "book\t本\ncat\t猫\ndog\t犬", ListFormat::kDetect},
      {"Shift-JIS", "book\t" + kBook + "\na-b\t" + kBook + "\nx\t" + kDog + "\ndog\t" + kDog,
       ListFormat::kDetect},
      {"UTF-16LE",
       std::string("\xFF\xFE"
                   "b\0o\0o\0k\0\t\0\x2C\x67\n\0c\0a\0t\0\t\0\x2C\x67\n\0",
                   26),
       ListFormat::kDetect},
  };
  for (const auto& c : cases) {
    const UserList whole = read_user_list(c.bytes, c.format, ListEncoding::kDetect);
    ASSERT_FALSE(whole.entries.empty()) << c.name;
    for (size_t run = 1; run <= c.bytes.size(); ++run) {
      expect_same(
          read_user_list(c.bytes, c.format, ListEncoding::kDetect, std::string_view::npos, run),
          whole, c.name + ", runs of " + std::to_string(run));
    }
  }
}

TEST(UserList, KnowsTheNamesOfFormatsAndEncodings) {
  EXPECT_EQ(list_format_named("Bullet"), ListFormat::kBullet);
  EXPECT_EQ(list_format_named("slashes"), ListFormat::kSlashes);
  EXPECT_EQ(list_format_named("stardict"), ListFormat::kStarDict);
  EXPECT_EQ(list_format_named("dictd"), ListFormat::kDictd);
  EXPECT_EQ(list_format_named("CSV"), ListFormat::kComma);
  EXPECT_EQ(list_format_named("tsv"), ListFormat::kTab);
  EXPECT_EQ(list_format_named("txt"), std::nullopt);
  EXPECT_EQ(list_encoding_named("Shift_JIS"), ListEncoding::kShiftJis);
  EXPECT_EQ(list_encoding_named("utf8"), ListEncoding::kUtf8);
  EXPECT_EQ(list_encoding_named("utf-16"), std::nullopt);
}

TEST(UserList, NamesTheFileItCannotRead) {
  constexpr size_t kBlock = 1 << 20;
  const std::string second_block = "#" + std::string(kBlock - 2, 'p') + "\n";
  const struct {
    std::string name;
    std::string bytes;  // none: no file
    std::string cause;
  } cases[] = {
      {"no file", "", "No such file or directory"},
      {"the same byte breaks both", "book\t\xe6\x9c\xac\nbad\t\xff\n",
       "neither UTF-8 (line 2, byte 5: 0xFF) nor Shift-JIS (line 2, byte 5: 0xFF); name its "
       "encoding with --list-encoding"},
      {"each breaks at its own place", "book\t" + kBook + "\nx\t\xe3\x81\x82\n",
       "neither UTF-8 (line 1, byte 6: 0x96) nor Shift-JIS (line 2, byte 5: 0x82); name its "
       "encoding with --list-encoding"},
      {"in the second block", second_block + "ok\tok\nx\t\x80\n",
       "neither UTF-8 (line 3, byte 3: 0x80) nor Shift-JIS (line 3, byte 3: 0x80); name its "
       "encoding with --list-encoding"},
      {"a character cut by the blocks",
       "#" + std::string(kBlock - 5, 'p') +
           "\nx\t\xe3"
           "A\xff\n",
       "neither UTF-8 (line 2, byte 3: 0xE3) nor Shift-JIS (line 2, byte 5: 0xFF); name its "
       "encoding with --list-encoding"},
      {"a character cut by the end", "x\t\xe3\x81\x82\ny\t\xe3",
       "neither UTF-8 (line 2, byte 3: 0xE3) nor Shift-JIS (line 1, byte 5: 0x82); name its "
       "encoding with --list-encoding"},
  };
  ScratchDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.file("l.tsv");
    std::filesystem::remove(path);
    if (!c.bytes.empty()) write_bytes(path, c.bytes);
    UserList list;
    const Status status =
        read_user_list_file(path, ListFormat::kDetect, ListEncoding::kDetect, &list);
    EXPECT_EQ(status.message(),
              (c.bytes.empty() ? "cannot open " : "cannot read ") + path + ": " + c.cause)
        << c.name;
    EXPECT_TRUE(list.entries.empty()) << c.name;
    // Named, the encoding is taken as it is named.
    if (!c.bytes.empty()) {
      EXPECT_TRUE(
          read_user_list_file(path, ListFormat::kDetect, ListEncoding::kShiftJis, &list).ok())
          << c.name;
    }
  }
}

TEST(UserList, SaysWhenItDecidedTheEncoding) {
  const struct {
    std::string bytes;
    ListEncoding named;
    bool decided;
  } cases[] = {
      {"book\t本\n", ListEncoding::kDetect, true},
      {"book\t" + kBook + "\n", ListEncoding::kDetect, true},
      {"\xEF\xBB\xBF"
       "book\tHON\n",
       ListEncoding::kDetect, true},
      // Plain ASCII reads the same in every encoding it could be.
      {"book\tHON\n", ListEncoding::kDetect, false},
      {"book\t本\n", ListEncoding::kUtf8, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_user_list(c.bytes, ListFormat::kDetect, c.named).decided, c.decided) << c.bytes;
  }
}

}  // namespace
}  // namespace kvt

#include "view/lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/testing.h"
#include "view/console/fake_device.h"
#include "view/console/frame.h"
#include "view/failure.h"
#include "view/lookup_log.h"

namespace kvt {
namespace {

const std::string kF5 = "\x1b[15~";
const std::string kF6 = "\x1b[17~";

// " 辞書の項目が変わっていました。何も書いていません。もう一度引いてください" and
// " 辞書が置き換えられていました。..." as the entry row shows them.
const std::string kEntryChangedNotice =
    " \x8e\xab\x8f\x91\x82\xcc\x8d\x80\x96\xda\x82\xaa\x95\xcf\x82\xed\x82\xc1\x82\xc4\x82\xa2\x82"
    "\xdc\x82\xb5\x82\xbd\x81"
    "B\x89\xbd\x82\xe0\x8f\x91\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81"
    "B\x82\xe0\x82\xa4\x88\xea\x93x\x88\xf8\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";
const std::string kReplacedNotice =
    " \x8e\xab\x8f\x91\x82\xaa\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe7\x82\xea\x82\xc4\x82\xa2\x82"
    "\xdc\x82\xb5\x82\xbd\x81"
    "B\x89\xbd\x82\xe0\x8f\x91\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81"
    "B\x82\xe0\x82\xa4\x88\xea\x93x\x88\xf8\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2";

constexpr uint8_t kYellowOnBlack = make_attr(Colour::kYellow, Colour::kBlack);

// raw with the line that starts with line retired, and tail behind it.
std::string retired(std::string raw, const std::string& line, const std::string& tail = "") {
  raw[raw.find(line)] = '#';
  return raw + tail;
}

// A dictionary in a folder of its own that KVT names, and the viewer's screen
// at 80 x 25: the entry row is 20, the question row 21.
class LookupTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    ::setenv("KVT", dir_.prefix().c_str(), 1);
  }
  void TearDown() override { ::unsetenv("KVT"); }

  std::string dic() const { return dir_.file("KVT.DIC"); }
  std::string idx() const { return dir_.file("KVT.IDX"); }
  // Writes the dictionary in place and an index built from it.
  void dictionary(const std::string& raw) {
    write_bytes(dic(), raw);
    write_bytes(idx(), format_index(build_index(raw)));
  }
  std::string contents() const { return read_bytes(dic()); }
  // Where the words looked up stand.
  const LogPlace place_{"story.txt", 12, "\"Hello,\" he said."};
  // Looks word up with the keys typed; returns the word afterwards.
  std::string look_up(std::string word, const std::string& keys) {
    f.device.type(keys);
    look_up_word(f.video, con, &word, place_);
    return word;
  }
  // The failure that the look-up of word ends in.
  ViewerFailure failure(const std::string& word, const std::string& keys = "") {
    try {
      look_up(word, keys);
    } catch (const ViewerFailure& e) {
      return e;
    }
    return ViewerFailure("no failure", "");
  }
  std::string row(int y) const {
    std::string r = f.row(y);
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }
  uint8_t attr(int x, int y) const { return f.video.screen().at(x, y).attr; }

  ScratchDir dir_;
  FakeVideo f;
  ScreenConsole con{&f.video};
};

TEST_F(LookupTest, FoundEntryIsShownAndF6LeavesIt) {
  const std::string raw = full_dictionary({"apple:\x82\xe8\x82\xf1\x82\xb2"});  // りんご
  dictionary(raw);
  f.device.type("\r;");  // keys other than F5 and F6 are passed over
  f.device.type_after(
      [this] {
        EXPECT_EQ(row(20), "apple : \x82\xe8\x82\xf1\x82\xb2");
        EXPECT_EQ(attr(0, 20), kInfoAttr);
        EXPECT_EQ(attr(2, 21), kHintAttr);  // the question
      },
      kF6);
  std::string word = "Apple";
  look_up_word(f.video, con, &word, place_);
  EXPECT_EQ(word, "apple");
  EXPECT_EQ(row(20), "apple : \x82\xe8\x82\xf1\x82\xb2");
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(contents(), raw);
}

TEST_F(LookupTest, TheLongestPhraseTheDictionaryHasIsShownUntilTheAnswer) {
  dictionary(retired(full_dictionary({"gave:G", "gave up:GU", "he gave:x"}), "he gave:x"));
  struct Case {
    std::vector<std::string> phrases;
    std::string row22;
  } const cases[] = {
      {{"so he gave up", "gave up", "he gave"}, "gave up : GU"},  // the first the dictionary has
      {{"he gave"}, ""},                                          // its line retired
      {{}, ""},
  };
  for (const Case& c : cases) {
    f.device.type_after([&] { EXPECT_EQ(row(22), c.row22); }, kF6);
    std::string word = "gave";
    look_up_word(f.video, con, &word, place_, WordContext{c.phrases, std::nullopt});
    EXPECT_EQ(row(22), "") << c.row22 << ": gone with the answer";
  }
}

TEST_F(LookupTest, TheCandidatesAreNumberedAndADigitTakesOne) {
  dictionary(full_dictionary({"run:R", "run/n:RN", "run/v:RV"}));
  write_bytes(dic() + ".imported", "# kvtimport\r\nrun:RI\r\n");
  f.device.type(kF5);
  f.device.type_after([this] { EXPECT_EQ(row(22), " 1 RV  2 RN  3 RI"); }, "3\r");
  std::string word = "run";
  look_up_word(f.video, con, &word, place_, WordContext{{}, 'v'});
  EXPECT_TRUE(contents().ends_with("run:RI\r\n")) << contents();
  EXPECT_EQ(row(22), "");
}

TEST_F(LookupTest, WithoutACandidateTheThirdLineStaysBlankAndADigitIsTyped) {
  dictionary(full_dictionary({"run:R"}));
  f.device.type(kF5);
  f.device.type_after([this] { EXPECT_EQ(row(22), ""); }, "1\r");
  std::string word = "run";
  look_up_word(f.video, con, &word, place_, WordContext{});
  EXPECT_TRUE(contents().ends_with("run:1\r\n")) << contents();
}

TEST_F(LookupTest, ChangeAppendsTheNewEntryAndRetiresTheOld) {
  const std::string raw = full_dictionary({"apple:old"});
  dictionary(raw);
  f.device.type(kF5);
  f.device.type_after([this] { EXPECT_EQ(attr(1, 21), kYellowOnBlack); }, "new\r");  // the prompt
  std::string word = "apple";
  look_up_word(f.video, con, &word, place_);
  EXPECT_EQ(contents(), retired(raw, "apple:old", "apple:new\r\n"));
  EXPECT_EQ(row(20), " apple : new");
  EXPECT_EQ(attr(0, 20), kNormalAttr);
  // The next look-up passes the retired line and finds the new one in the tail.
  look_up("apple", kF6);
  EXPECT_EQ(row(20), "apple : new");
}

TEST_F(LookupTest, QuestionsWaitForF5OrF6) {
  const std::string raw = full_dictionary({});
  dictionary(raw);
  look_up("ant", "\r\x1bOP\x1b[A;" + kF6);
  EXPECT_EQ(contents(), raw);
  EXPECT_EQ(row(20), "");
}

TEST_F(LookupTest, RegistrationAppendsOverACtrlZ) {
  const std::string raw = full_dictionary({});
  // The index counted the Ctrl-Z: a blank line keeps the entry behind the
  // indexed end, in the tail that kvt reads.
  dictionary(raw + "\x1a");
  look_up("ant", kF5 + "\xe8\x9f\xbb\r");  // 蟻
  EXPECT_EQ(contents(), raw +
                            "\r\nant:\x8b"
                            "a\r\n");
  EXPECT_EQ(row(20),
            " ant : \x8b"
            "a");
  // An empty reply writes the word and its colon.
  look_up("bee", kF5 + "\r");
  look_up("bee", kF6);
  EXPECT_EQ(row(20), "bee :");
}

TEST_F(LookupTest, TheQuestionForALongWordStaysOnItsRow) {
  dictionary(full_dictionary({}));
  const std::string word = "pneumonoultramicroscopicsilicovolcanoconiosisxx";
  // Declined, the question is erased; nothing of it is left on the row below.
  look_up(word, kF6);
  EXPECT_EQ(row(20), "");
  EXPECT_EQ(row(21), "");
}

TEST_F(LookupTest, RegistrationInAnEmptyDictionary) {
  write_bytes(dic(), "");
  write_bytes(idx(), format_index(LetterIndex{}));
  look_up("ant", kF5 + "x\r");
  EXPECT_EQ(contents(), "ant:x\r\n");
}

TEST_F(LookupTest, FirstEntryAtOrBehindTheSectionStartWinsAndAChangeRetiresEveryOne) {
  const std::string raw = full_dictionary({"ant:one", "ant:two"}) + "ant:three\r\n";
  dictionary(raw);
  look_up("ant", kF5 + "four\r");
  // Left live, "two" would win over the new entry.
  EXPECT_EQ(contents(), retired(retired(retired(raw, "ant:one", ""), "ant:two", ""), "ant:three",
                                "ant:four\r\n"));
}

TEST_F(LookupTest, EntryInALaterSectionIsFound) {
  std::string raw = full_dictionary({});
  raw.insert(raw.find("Z=") + 4, "ant:late\r\n");
  dictionary(raw);
  look_up("ant", kF6);
  EXPECT_EQ(row(20), "ant : late");
}

TEST_F(LookupTest, ReplyIsBoundToTheEntryLineLimit) {
  const std::string raw = full_dictionary({});
  dictionary(raw);
  const std::string word(70, 'a');
  look_up(word, kF5 + std::string(20, 'x') + "\r");
  // The word, its colon and 9 bytes make 80.
  EXPECT_EQ(contents(), raw + word + ":" + std::string(9, 'x') + "\r\n");
}

TEST_F(LookupTest, DecliningTheReplyWritesNothing) {
  const std::string raw = full_dictionary({"apple:old"});
  dictionary(raw);
  look_up("apple", kF5 + "\x04");
  look_up("ant", kF5 + "\x1a");
  EXPECT_EQ(contents(), raw);
  EXPECT_EQ(row(20), "");
}

TEST_F(LookupTest, TheQuestionNamesTheMissingWordAndABaseFormIsAHint) {
  dictionary(full_dictionary({"run:\x91\x96\x82\xe9"}));  // 走る
  f.device.type_after(
      [this] {
        EXPECT_EQ(row(20).substr(0, 20), " quokka : \x8e\xab\x8f\x91\x82\xc9\x97\x4c\x82\xe8");
        EXPECT_EQ(attr(1, 20), kInfoAttr);
        EXPECT_EQ(attr(11, 20), kHintAttr);
      },
      kF6);
  look_up("quokka", "");
  // The base's entry above the question; the reply is typed on the question's row.
  f.device.type(kF5);
  f.device.type_after(
      [this] {
        EXPECT_EQ(row(20), "run : \x91\x96\x82\xe9 \x81i\x8a\xee\x96{\x8c`\x81j");  // （基本形）
        EXPECT_EQ(row(21), " running :");
      },
      "x\r");
  std::string word = "running";
  EXPECT_TRUE(look_up_word(f.video, con, &word, place_).written);
  EXPECT_EQ(row(21), " running : x");
}

TEST_F(LookupTest, TheDictionaryLinesAreDrawnAgainOnANewScreen) {
  const std::string raw = full_dictionary({"apple:old"});
  dictionary(raw);
  f.device.resize(100, 30);  // while asking: the question moves down with the bottom row
  f.device.type_after([this] { EXPECT_EQ(row(25), "apple : old"); }, kF5 + "ne");
  f.device.resize(80, 25);  // while typing: the prompt and the reply so far come back
  f.device.type_after([this] { EXPECT_EQ(row(21), " apple : ne"); }, "w\r");
  look_up("apple", "");
  EXPECT_EQ(contents(), retired(raw, "apple:old", "apple:new\r\n"));
  EXPECT_EQ(row(20), " apple : new");
}

TEST_F(LookupTest, LookUpsAndChangesAreLogged) {
  dictionary(full_dictionary({"apple:old"}));
  look_up("apple", kF5 + "new\r");
  look_up("ant", kF6);
  const std::string log = read_bytes(dir_.file("KVT.LOG"));
  const std::string place = "\tstory.txt\t12\t\"Hello,\" he said.\r\n";
  EXPECT_NE(log.find(" found apple : old" + place), std::string::npos) << log;
  EXPECT_NE(log.find(" changed apple : new" + place), std::string::npos) << log;
  EXPECT_NE(log.find(" missing ant" + place), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
  ::setenv("KVTLOG", "off", 1);
  look_up("ant", kF6);
  ::unsetenv("KVTLOG");
  EXPECT_EQ(read_bytes(dir_.file("KVT.LOG")), log);
}

TEST_F(LookupTest, EmptyWordOpensNothing) {
  f.video.go_xy(0, 20);
  con.print("kept");
  EXPECT_EQ(look_up("", ""), "");
  EXPECT_EQ(row(20), "kept");
}

// What another program does to the dictionary while the user types the reply,
// and what the look-up then writes.
TEST_F(LookupTest, TheEntryIsLookedUpAgainBeforeItIsWritten) {
  const std::string apple = full_dictionary({"apple:old"});
  const std::string empty = full_dictionary({});
  const struct {
    const char* name;
    std::string before;
    std::string word;
    std::function<void(LookupTest*)> meanwhile;
    std::string notice;  // the entry row afterwards; empty when the change is written
    std::string after;   // the dictionary afterwards
  } cases[] = {
      {"another viewer changed the entry", apple, "apple",
       [&](LookupTest* t) { t->dictionary(retired(apple, "apple:old", "apple:other\r\n")); },
       kEntryChangedNotice, retired(apple, "apple:old", "apple:other\r\n")},
      {"an editor changed the entry in place", apple, "apple",
       [](LookupTest* t) { t->dictionary(full_dictionary({"apple:odd"})); }, kEntryChangedNotice,
       full_dictionary({"apple:odd"})},
      {"the word shown as missing has an entry now", empty, "ant",
       [&](LookupTest* t) { t->dictionary(empty + "ant:first\r\n"); }, kEntryChangedNotice,
       empty + "ant:first\r\n"},
      {"a line was inserted ahead: the entry moved, the change is written", apple, "apple",
       [](LookupTest* t) {
         t->dictionary(full_dictionary({"aardvark:x", "apple:old"}));
       },
       "", retired(full_dictionary({"aardvark:x", "apple:old"}), "apple:old", "apple:new\r\n")},
      {"kvtimport put a new file in place", apple, "apple",
       [](LookupTest* t) {
         write_bytes(t->dir_.file("new"), full_dictionary({"apple:imported"}));
         ASSERT_EQ(std::rename(t->dir_.file("new").c_str(), t->dic().c_str()), 0);
       },
       kReplacedNotice, full_dictionary({"apple:imported"})},
  };
  for (const auto& c : cases) {
    dictionary(c.before);
    f.device.type(kF5);
    f.device.type_after([&] { c.meanwhile(this); }, "new\r");
    std::string word = c.word;
    look_up_word(f.video, con, &word, place_);
    EXPECT_EQ(contents(), c.after) << c.name;
    if (c.notice.empty()) {
      EXPECT_EQ(row(20), " " + c.word + " : new") << c.name;
    } else {
      EXPECT_EQ(row(20), c.notice) << c.name;
      EXPECT_EQ(attr(1, 20), kYellowOnBlack) << c.name;
      EXPECT_EQ(row(21), "") << c.name;
    }
  }
}

TEST_F(LookupTest, FailuresEndTheViewerNamingTheFileAndTheCause) {
  const std::string dic_path = dic();
  const std::string idx_path = idx();
  const struct {
    const char* name;
    std::function<void(LookupTest*)> prepare;
    std::string keys;
    std::string message;    // the start of the viewer's message
    std::string diagnosis;  // the line for standard error
  } cases[] = {
      {"no dictionary", [](LookupTest*) {}, "", std::string(kDictNotOpen),
       "cannot open " + dic_path + ": No such file or directory"},
      {"no index",
       [](LookupTest* t) {
         t->dictionary(full_dictionary({}));
         std::remove(t->idx().c_str());
       },
       "", std::string(kIndexNotOpen), "cannot open " + idx_path + ": No such file or directory"},
      {"an index that is no index", [](LookupTest* t) { write_bytes(t->idx(), "1 2 3"); }, "",
       std::string(kIndexError), "cannot use " + idx_path + ": it does not hold 27 numbers"},
      {"a write that is refused",
       [](LookupTest* t) {
         t->dictionary(full_dictionary({}) +
                       "\x1a"
                       "ant:hidden\r\n");
       },
       kF5 + "x\r",
       "\x8e\xab\x8f\x91"
       "File write error!! text stands behind a Ctrl-Z",
       "cannot write " + dic_path + ": text stands behind a Ctrl-Z"},
      {"a folder in the dictionary's place",
       [](LookupTest* t) {
         std::remove(t->dic().c_str());
         ::mkdir(t->dic().c_str(), 0755);
       },
       "", std::string(kDictNotOpen), "cannot open " + dic_path + ": it is a folder"},
      {"a FIFO in the dictionary's place",
       [](LookupTest* t) {
         std::remove(t->dic().c_str());
         ::mkfifo(t->dic().c_str(), 0644);
       },
       "", std::string(kDictNotOpen), "cannot open " + dic_path + ": it is a FIFO"},
      {"a device in the dictionary's place",
       [](LookupTest* t) {
         std::remove(t->dic().c_str());
         ::symlink("/dev/null", t->dic().c_str());
       },
       "", std::string(kDictNotOpen), "cannot open " + dic_path + ": it is a device"},
      {"a FIFO in the index's place",
       [](LookupTest* t) {
         std::remove(t->dic().c_str());
         t->dictionary(full_dictionary({}));
         std::remove(t->idx().c_str());
         ::mkfifo(t->idx().c_str(), 0644);
       },
       "", std::string(kIndexNotOpen), "cannot open " + idx_path + ": it is a FIFO"},
      {"a dictionary longer than the index can describe",
       [](LookupTest* t) {
         std::remove(t->idx().c_str());
         t->dictionary(full_dictionary({}));
         std::filesystem::resize_file(t->dic(), 5ull << 30);
       },
       "",
       "\x8e\xab\x8f\x91"
       "File read error!! ",
       "cannot read " + dic_path + ": 5368709120 bytes, more than the index's numbers"},
  };
  // A FIFO that blocked an open would hang the test: the alarm ends it.
  ::alarm(20);
  // A failure leaves the dictionary's bytes (if it is a file) as they were.
  const auto bytes_now = [this] {
    if (!std::filesystem::is_regular_file(dic())) return std::string();
    // A sparse file of gigabytes is compared by its size.
    const uintmax_t size = std::filesystem::file_size(dic());
    return size > (1u << 20) ? std::to_string(size) : read_bytes(dic());
  };
  for (const auto& c : cases) {
    c.prepare(this);
    const std::string before = bytes_now();
    const ViewerFailure e = failure("ant", c.keys);
    EXPECT_EQ(e.message().substr(0, c.message.size()), c.message) << c.name;
    EXPECT_EQ(e.message().back(), '\n') << c.name;
    EXPECT_EQ(std::string(e.diagnosis()).substr(0, c.diagnosis.size()), c.diagnosis) << c.name;
    EXPECT_EQ(bytes_now(), before) << c.name;
  }
  ::alarm(0);
}

TEST_F(LookupTest, AWriteProtectedDictionaryIsNotOpened) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
  dictionary(full_dictionary({}));
  ::chmod(dic().c_str(), 0444);
  const ViewerFailure e = failure("ant");
  EXPECT_EQ(e.message(), kDictNotOpen);
  EXPECT_EQ(std::string(e.diagnosis()), "cannot open " + dic() + ": Permission denied");
}

TEST_F(LookupTest, AnotherUsersLinksInASharedKvtFolderAreNotWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's link needs root, to plant it as 65534";
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 01777), 0);
  ScratchDir victim;
  const std::string raw = full_dictionary({"apple:old"});
  write_bytes(victim.file("KVT.DIC"), raw);
  write_bytes(idx(), format_index(build_index(raw)));
  ASSERT_TRUE(plant_link(victim.file("KVT.DIC"), dic(), kNobody));
  const ViewerFailure e = failure("ant", kF5 + "x\r");
  EXPECT_EQ(e.message(), kDictNotOpen);
  EXPECT_EQ(std::string(e.diagnosis()), "cannot open " + dic() +
                                            ": it is a link of another user in a shared folder; "
                                            "remove it or name another file");
  EXPECT_EQ(read_bytes(victim.file("KVT.DIC")), raw);
  // The log's line is not written through such a link either.
  ASSERT_EQ(std::remove(dic().c_str()), 0);
  dictionary(raw);
  std::remove(dir_.file("KVT.LOG").c_str());
  ASSERT_TRUE(plant_link(victim.file("KVT.LOG"), dir_.file("KVT.LOG"), kNobody));
  look_up("apple", kF6);
  EXPECT_FALSE(std::filesystem::exists(victim.file("KVT.LOG")));
}

TEST_F(LookupTest, AFolderWithoutItsSlashIsPointedOut) {
  ::setenv("KVT", dir_.path().c_str(), 1);
  const ViewerFailure e = failure("ant");
  EXPECT_EQ(
      std::string(e.diagnosis()),
      "cannot open " + dir_.path() + "KVT.DIC: No such file or directory (" + prefix_hint() + ")");
  EXPECT_NE(prefix_hint(), "");
}

}  // namespace
}  // namespace kvt

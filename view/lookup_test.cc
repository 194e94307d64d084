#include "view/lookup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "view/fake_device.h"

namespace kvt {
namespace {

const std::string kF5 = "\x1b[15~";
const std::string kF6 = "\x1b[17~";

struct Failed {
  std::string message;
};

// A dictionary in a directory of its own that KVT names, and the viewer's
// screen at 80 x 25: the entry row is 20, the question row 21.
class LookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvt_lookup_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = std::string(tmpl) + "/";
    ::setenv("KVT", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::chmod((dir_ + "KVT.DIC").c_str(), 0644);
    std::remove((dir_ + "KVT.DIC").c_str());
    std::remove((dir_ + "KVT.IDX").c_str());
    ::rmdir(dir_.c_str());
    ::unsetenv("KVT");
  }
  // Writes the dictionary and an index built from it.
  void dictionary(const std::string& raw) {
    std::ofstream(dir_ + "KVT.DIC", std::ios::binary) << raw;
    std::ofstream(dir_ + "KVT.IDX", std::ios::binary) << format_index(build_index(raw));
  }
  std::string contents() {
    std::ifstream in(dir_ + "KVT.DIC", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Looks word up with the keys typed; returns the word afterwards.
  std::string look_up(std::string word, const std::string& keys) {
    f.device.type(keys);
    trans(f.video, con, fail, &word);
    return word;
  }
  std::string row(int y) {
    std::string r = f.row(y);
    return r.substr(0, r.find_last_not_of(' ') + 1);
  }

  std::string dir_;
  FakeVideo f;
  ScreenConsole con{&f.video};
  Failure fail = [](std::string_view m) { throw Failed{std::string(m)}; };
};

std::string headers(const std::string& a_section, const std::string& tail = "") {
  std::string raw = "A=\r\n" + a_section;
  for (char c = 'B'; c <= 'Z'; ++c) raw += std::string(1, c) + "=\r\n";
  return raw + tail;
}

TEST_F(LookupTest, FoundEntryIsShownAndF6LeavesIt) {
  dictionary(headers("apple:\x82\xe8\x82\xf1\x82\xb2\r\n"));  // りんご
  EXPECT_EQ(look_up("Apple", "\r;" + kF6), "apple");
  EXPECT_EQ(row(20), "apple : \x82\xe8\x82\xf1\x82\xb2");
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(contents(), headers("apple:\x82\xe8\x82\xf1\x82\xb2\r\n"));
}

TEST_F(LookupTest, ChangeAppendsTheNewEntryAndRetiresTheOld) {
  dictionary(headers("apple:old\r\n"));
  look_up("apple", kF5 + "new\r");
  EXPECT_EQ(contents(), headers("#pple:old\r\n", "apple:new\r\n"));
  EXPECT_EQ(row(20), " apple : new");
  EXPECT_EQ(f.video.screen().at(0, 20).attr, kNormalAttr);
  // The next look-up passes the retired line and finds the new one in the tail.
  look_up("apple", kF6);
  EXPECT_EQ(row(20), "apple : new");
}

TEST_F(LookupTest, QuestionsWaitForF5OrF6) {
  dictionary(headers(""));
  look_up("ant", "\r\x1bOP\x1b[A;" + kF6);
  EXPECT_EQ(contents(), headers(""));
  EXPECT_EQ(row(20), "");
}

TEST_F(LookupTest, RegistrationAppendsOverACtrlZ) {
  dictionary(headers("") + "\x1a");
  look_up("ant", kF5 + "\xe8\x9f\xbb\r");  // 蟻
  EXPECT_EQ(contents(), headers("",
                                "ant:\x8b"
                                "a\r\n"));
  EXPECT_EQ(row(20),
            " ant : \x8b"
            "a");
  // An empty reply writes the word and its colon.
  look_up("bee", kF5 + "\r");
  look_up("bee", kF6);
  EXPECT_EQ(row(20), "bee :");
}

TEST_F(LookupTest, RegistrationInAnEmptyDictionary) {
  std::ofstream(dir_ + "KVT.DIC", std::ios::binary);
  std::ofstream(dir_ + "KVT.IDX", std::ios::binary) << format_index(LetterIndex{});
  look_up("ant", kF5 + "x\r");
  EXPECT_EQ(contents(), "ant:x\r\n");
}

TEST_F(LookupTest, FirstEntryAtOrBehindTheSectionStartWins) {
  dictionary(headers("ant:one\r\nant:two\r\n", "ant:three\r\n"));
  look_up("ant", kF5 + "four\r");
  EXPECT_EQ(contents(), headers("#nt:one\r\nant:two\r\n", "ant:three\r\nant:four\r\n"));
}

TEST_F(LookupTest, EntryInALaterSectionIsFound) {
  std::string raw = headers("");
  raw.insert(raw.find("Z=") + 4, "ant:late\r\n");
  dictionary(raw);
  look_up("ant", kF6);
  EXPECT_EQ(row(20), "ant : late");
}

TEST_F(LookupTest, ReplyIsBoundToTheEntryLineLimit) {
  dictionary(headers(""));
  const std::string word(70, 'a');
  look_up(word, kF5 + std::string(20, 'x') + "\r");
  // The word, its colon and 9 bytes make 80.
  EXPECT_EQ(contents(), headers("", word + ":" + std::string(9, 'x') + "\r\n"));
}

TEST_F(LookupTest, DecliningTheReplyWritesNothing) {
  dictionary(headers("apple:old\r\n"));
  look_up("apple", kF5 + "\x04");
  look_up("ant", kF5 + "\x1a");
  EXPECT_EQ(contents(), headers("apple:old\r\n"));
  EXPECT_EQ(row(20), "");
}

TEST_F(LookupTest, EmptyWordOpensNothing) {
  f.video.go_xy(0, 20);
  con.print("kept");
  EXPECT_EQ(look_up("", ""), "");
  EXPECT_EQ(row(20), "kept");
}

TEST_F(LookupTest, MissingOrWriteProtectedFilesEndTheViewer) {
  const auto message = [this](const std::string& word) {
    try {
      look_up(word, "");
    } catch (const Failed& e) {
      return e.message;
    }
    return std::string("no failure");
  };
  EXPECT_EQ(message("ant"), kDictNotOpen);
  dictionary(headers(""));
  std::remove((dir_ + "KVT.IDX").c_str());
  EXPECT_EQ(message("ant"), kIndexNotOpen);
  std::ofstream(dir_ + "KVT.IDX") << "1 2 3";
  EXPECT_EQ(message("ant"), kIndexError);
  if (::geteuid() != 0) {
    ::chmod((dir_ + "KVT.DIC").c_str(), 0444);
    EXPECT_EQ(message("ant"), kDictNotOpen);
  }
}

}  // namespace
}  // namespace kvt

// kvtimport as a program: its files, its summary and its failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "importer/test_files.h"

namespace kvt {
namespace {

struct RunResult {
  int status;
  std::string output;
};

class KvtimportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.file("kvt"));
    std::filesystem::create_directory(dir_.file("wn"));
    database_ =
        write_dictd(dir_.file("words"),
                    {{"00databaseinfo", "test data\n"},
                     {"book", "book /bʊk/ <n>\n1. 本, 書籍\nbound sheets\n2. 帳簿\naccounts\n"},
                     {"go", "go /ɡəʊ/ <v>\n行く\nto move\n"},
                     {"good", "good /ɡʊd/ <adj>\n良い\nof high quality\n"},
                     {"ice cream", "ice cream <n>\nアイスクリーム\nfrozen dessert\n"},
                     {"stop", "stop /stɒp/ <v>\n止まる\nto cease moving\n"}});
    write_bytes(dir_.file("wn/verb.exc"), "went go\n");
    write_bytes(dir_.file("wn/noun.exc"), "");
    write_bytes(dir_.file("wn/adj.exc"), "better good well\n");
    write_bytes(dir_.file("wn/adv.exc"), "");
  }

  RunResult run(const std::string& args) {
    std::string command = "KVT='" + dir_.file("kvt") + "/' '" KVTIMPORT_PATH "' " + args + " >'" +
                          dir_.file("out") + "' 2>&1";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(dir_.file("out"))};
  }
  std::string with_sources() { return "--wordnet '" + dir_.file("wn") + "' '" + database_ + "'"; }
  std::string dic() { return read_bytes(dir_.file("kvt/KVT.DIC")); }
  std::string idx() { return read_bytes(dir_.file("kvt/KVT.IDX")); }

  ScratchDir dir_;
  std::string database_;
};

TEST_F(KvtimportTest, WritesAValidDictionaryAndItsIndex) {
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string text = dic();
  // 本 良い 行く 止まる in Shift-JIS.
  for (std::string_view line :
       {"B=\r\nbetter:\x97\xc7\x82\xa2\r\nbook:\x96\x7b\r\nbooks:\x96\x7b\r\nC=\r\n",
        "G=\r\ngo:\x8d\x73\x82\xad\r\n", "goes:\x8d\x73\x82\xad\r\n",
        "going:\x8d\x73\x82\xad\r\ngood:", "stopped:\x8e\x7e\x82\xdc\x82\xe9\r\nstopping:",
        "W=\r\nwent:\x8d\x73\x82\xad\r\nwill:",
        // The function word table fills in what the source lacks: an, ひとつの.
        "A=\r\na:\x82\xd0\x82\xc6\x82\xc2\x82\xcc\r\nan:"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(text.find("ice"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Z=\r\n"));
  EXPECT_EQ(idx(), format_index(build_index(text)));
  // Every entry stands in its letter's section, and within 80 bytes.
  LetterIndex index = build_index(text);
  for (int slot = 0; slot < kLetters; ++slot) {
    DictScanner scan(text, index[slot]);
    DictLine line;
    while (scan.next(&line) && line.start < index[slot + 1]) {
      if (!line.is_entry) continue;
      EXPECT_EQ(line.english[0], 'a' + slot) << line.english;
      EXPECT_LE(line.end - line.start - 2, 80u) << line.english;
    }
  }
  EXPECT_NE(r.output.find("words imported:          4"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("not a single word:     1"), std::string::npos) << r.output;
}

TEST_F(KvtimportTest, KeepsTheUsersDictionaryAndIsRepeatable) {
  // The user's own entry for book, and one appended by the viewer behind the indexed end.
  std::string indexed =
      "A=\r\nB=\r\nbook:MINE\r\nC=\r\nD=\r\nE=\r\nF=\r\nG=\r\nH=\r\nI=\r\nJ=\r\n"
      "K=\r\nL=\r\nM=\r\nN=\r\nO=\r\nP=\r\nQ=\r\nR=\r\nS=\r\nT=\r\nU=\r\nV=\r\n"
      "W=\r\nX=\r\nY=\r\nZ=\r\n";
  write_bytes(dir_.file("kvt/KVT.DIC"), indexed + "apple:RINGO\r\n");
  write_bytes(dir_.file("kvt/KVT.IDX"), format_index(build_index(indexed)));
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.output;
  std::string first = dic();
  EXPECT_EQ(first.find("A=\r\napple:RINGO\r\n"), 0u);
  EXPECT_NE(first.find("B=\r\nbook:MINE\r\nbetter:"), std::string::npos);
  EXPECT_NE(first.find("books:\x96\x7b"), std::string::npos);
  EXPECT_EQ(first.find("book:\x96\x7b"), std::string::npos);
  ASSERT_EQ(run(with_sources()).status, 0);
  EXPECT_EQ(dic(), first);
  EXPECT_EQ(idx(), format_index(build_index(first)));
}

TEST_F(KvtimportTest, FailsWithoutChangingTheDictionary) {
  const std::string old_dic = "A=\r\nant:ARI\r\n";
  const std::string old_idx = "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 14 ";
  struct Case {
    std::string name;
    std::function<void()> spoil;
    std::string args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"missing database", [] {},
       "--wordnet '" + dir_.file("wn") + "' '" + dir_.file("none.index") + "'",
       "none.index: no such file"},
      {"malformed database", [&] { write_bytes(dir_.file("words.index"), "book\tA\n"); },
       with_sources(), "words.index:1: "},
      {"missing exception list", [&] { std::filesystem::remove(dir_.file("wn/adj.exc")); },
       with_sources(), "adj.exc: "},
      {"headers out of order", [&] { write_bytes(dir_.file("kvt/KVT.DIC"), "B=\r\nA=\r\n"); },
       with_sources(), "out of order"},
      {"unknown option", [] {}, "--frobnicate", "unknown option --frobnicate"},
  };
  for (const Case& c : cases) {
    SetUp();
    write_bytes(dir_.file("kvt/KVT.DIC"), old_dic);
    write_bytes(dir_.file("kvt/KVT.IDX"), old_idx);
    c.spoil();
    std::string before = dic();
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ": " << r.output;
    EXPECT_EQ(dic(), before) << c.name;
    EXPECT_EQ(idx(), old_idx) << c.name;
    std::filesystem::remove(dir_.file("kvt/KVT.DIC"));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.file("kvt"))) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "temporary file left";
  }
}

TEST_F(KvtimportTest, UsesTheWordNetListsOnlyWhenAsked) {
  // Without --wordnet beside a named database, a missing folder means regular forms only.
  RunResult r = run("--no-forms '" + database_ + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(dic().find("books:"), std::string::npos);
  EXPECT_EQ(dic().find("went:"), std::string::npos);
}

TEST_F(KvtimportTest, ExplainsItself) {
  RunResult r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("usage: kvtimport"), std::string::npos);
  EXPECT_NE(r.output.find("FILE.index"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("kvt/KVT.DIC")));
}

}  // namespace
}  // namespace kvt

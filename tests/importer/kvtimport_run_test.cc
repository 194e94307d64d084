// kvtimport as a program: its files, its summary and its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "importer/rank_file.h"
#include "importer/test_files.h"

namespace kvt {
namespace {

struct RunResult {
  int status;
  std::string output;  // standard output
  std::string errors;  // standard error
};

// 本 書籍 行く 止まる in Shift-JIS.
const std::string kBook = "\x96\x7b";
const std::string kVolume = "\x8f\x91\x90\xd0";
const std::string kGo = "\x8d\x73\x82\xad";
const std::string kStop = "\x8e\x7e\x82\xdc\x82\xe9";

class KvtimportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.file("kvt"));
    std::filesystem::create_directory(dir_.file("wn"));
    std::filesystem::create_directory(dir_.file("empty"));
    write_database("1. 本, 書籍\nbound sheets\n2. 帳簿\naccounts\n");
    write_bytes(dir_.file("wn/verb.exc"), "went go\n");
    write_bytes(dir_.file("wn/noun.exc"), "");
    write_bytes(dir_.file("wn/adj.exc"), "better good well\n");
    write_bytes(dir_.file("wn/adv.exc"), "");
  }

  // The test database, with the given senses for book.
  void write_database(const std::string& book_senses) {
    database_ = write_dictd(dir_.file("words"),
                            {{"00databaseinfo", "test data\n"},
                             {"book", "book /bʊk/ <n>\n" + book_senses},
                             {"go", "go /ɡəʊ/ <v>\n行く\nto move\n"},
                             {"good", "good /ɡʊd/ <adj>\n良い\nof high quality\n"},
                             {"ice-cream", "ice-cream <n>\nアイスクリーム\nfrozen dessert\n"},
                             {"queen", "queen <n>\n女王\nfemale monarch\n"},
                             {"stop", "stop /stɒp/ <v>\n止まる\nto cease moving\n"}});
  }

  // The shell command that runs kvtimport in the scratch folder.
  std::string command(const std::string& args, const std::string& env = "") {
    return "cd '" + dir_.path() + "' && KVT='" + dir_.file("kvt") + "/' " + env + " '" +
           KVTIMPORT_PATH "' " + args + " >out 2>err";
  }
  RunResult result(int status) {
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_bytes(dir_.file("out")),
            read_bytes(dir_.file("err"))};
  }
  RunResult run(const std::string& args, const std::string& env = "") {
    return result(std::system(command(args, env).c_str()));
  }
  std::string with_sources() { return "--wordnet wn words.index"; }
  std::string dic_path() { return dir_.file("kvt/KVT.DIC"); }
  std::string record_path() { return dir_.file("kvt/KVT.DIC.imported"); }
  std::string dic() { return read_bytes(dic_path()); }
  std::string idx() { return read_bytes(dir_.file("kvt/KVT.IDX")); }
  bool has(const std::string& text, std::string_view line) {
    return text.find(line) != std::string::npos;
  }

  ScratchDir dir_;
  std::string database_;
};

TEST_F(KvtimportTest, WritesAValidDictionaryAndItsIndex) {
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string text = dic();
  // 良い
  for (std::string_view line :
       {"B=\r\nbetter:\x97\xc7\x82\xa2\r\nbook:" + kBook + "\r\nbooks:" + kBook + "\r\nC=\r\n",
        "G=\r\ngo:" + kGo + "\r\n", "goes:" + kGo + "\r\n", "going:" + kGo + "\r\ngood:",
        "stopped:" + kStop + "\r\nstopping:", "W=\r\nwent:" + kGo + "\r\nwill:",
        // The function word table fills in what the source lacks: an, ひとつの.
        std::string("A=\r\na:\x82\xd0\x82\xc6\x82\xc2\x82\xcc\r\nan:")}) {
    EXPECT_TRUE(has(text, line)) << line;
  }
  EXPECT_FALSE(has(text, "ice"));
  EXPECT_TRUE(text.ends_with("Z=\r\n"));
  EXPECT_EQ(idx(), format_index(build_index(text)));
  // Every entry stands in its letter's section, and within 80 bytes.
  LetterIndex index = build_index(text);
  size_t entries = 0;
  for (int slot = 0; slot < kLetters; ++slot) {
    DictScanner scan(text, index[slot]);
    DictLine line;
    while (scan.next(&line) && line.start < index[slot + 1]) {
      if (!line.is_entry) continue;
      ++entries;
      EXPECT_EQ(line.english[0], 'a' + slot) << line.english;
      EXPECT_LE(line.end - line.start - 2, 80u) << line.english;
    }
  }
  // The record lists each of those lines once, behind its comment.
  const std::string record = read_bytes(record_path());
  DictScanner scan(record);
  DictLine line;
  ASSERT_TRUE(scan.next(&line));
  EXPECT_EQ(line.text[0], '#');
  size_t recorded = 0;
  while (scan.next(&line)) {
    ++recorded;
    EXPECT_TRUE(line.has_line_end && has(text, "\n" + std::string(line.text) + "\r\n"))
        << line.text;
  }
  EXPECT_EQ(recorded, entries);
  EXPECT_TRUE(has(r.output, "words imported:          5")) << r.output;
  EXPECT_TRUE(has(r.output, "not a single word:     1")) << r.output;
  EXPECT_TRUE(has(r.output, strprintf("entries written:         %zu\n", entries))) << r.output;
  EXPECT_EQ(r.errors, "");
}

TEST_F(KvtimportTest, KeepsTheUsersDictionaryAndIsRepeatable) {
  // The user's own entry for book, and one appended by the viewer behind the indexed end.
  std::string indexed = full_dictionary({"book:MINE"});
  write_bytes(dic_path(), indexed + "apple:RINGO\r\n");
  write_bytes(dir_.file("kvt/KVT.IDX"), format_index(build_index(indexed)));
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string first = dic();
  EXPECT_EQ(first.find("A=\r\napple:RINGO\r\n"), 0u);
  EXPECT_TRUE(has(first, "B=\r\nbook:MINE\r\nbetter:"));
  EXPECT_TRUE(has(first, "books:" + kBook));
  EXPECT_FALSE(has(first, "book:" + kBook));
  EXPECT_TRUE(has(r.output, "moved into their sections: 1 (tail entries: a 1)\n")) << r.output;
  EXPECT_TRUE(has(r.output, "no record of an earlier import")) << r.output;
  ASSERT_EQ(run(with_sources()).status, 0);
  EXPECT_EQ(dic(), first);
  EXPECT_EQ(idx(), format_index(build_index(first)));
}

TEST_F(KvtimportTest, PutsTheRanksBesideTheDictionaryWhenTheyDiffer) {
  const std::string ranks = dir_.file("kvt/KVT.RNK");
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_bytes(ranks), english_ranks());
  EXPECT_TRUE(has(r.output, "KVT.RNK, the commonest English words that kvt --level reads\n"))
      << r.output;
  r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_FALSE(has(r.output, "KVT.RNK")) << r.output;
  write_bytes(ranks, "the\n");
  r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_bytes(ranks), english_ranks());
}

TEST_F(KvtimportTest, ReplacesItsOwnLinesAndKeepsTheOnesTheUserChanged) {
  ASSERT_EQ(run(with_sources()).status, 0);
  // The user edits go by hand and rebuilds the index; the viewer retires
  // stop and appends its new entry behind the indexed end. The data now
  // renders book as 書籍.
  std::string edited = dic();
  edited.replace(edited.find("go:" + kGo), 3 + kGo.size(), "go:IKU");
  write_bytes(dir_.file("kvt/KVT.IDX"), format_index(build_index(edited)));
  edited[edited.find("stop:")] = '#';
  write_bytes(dic_path(), edited + "stop:TOMARE\r\n");
  write_database("書籍\nbound sheets\n");

  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string text = dic();
  EXPECT_TRUE(
      has(text, "B=\r\nbetter:\x97\xc7\x82\xa2\r\nbook:" + kVolume + "\r\nbooks:" + kVolume))
      << text;
  EXPECT_FALSE(has(text, kBook));
  EXPECT_TRUE(has(text, "G=\r\ngo:IKU\r\n"));
  EXPECT_FALSE(has(text, "go:" + kGo));
  EXPECT_TRUE(has(text, "S=\r\n#top:" + kStop + "\r\nstop:TOMARE\r\nsaid:"));
  EXPECT_TRUE(has(text, "stopped:" + kStop));
  EXPECT_FALSE(has(text, "\nstop:" + kStop));
  for (std::string_view line :
       {"  word already yours:    2 (your entry is kept)\n", "entries written:         36\n",
        "earlier import's lines replaced: 36\n", "your lines kept:         3\n",
        "moved into their sections: 1 (tail entries: s 1)\n"}) {
    EXPECT_TRUE(has(r.output, line)) << line << r.output;
  }
  // The changed lines are the user's in the next import too.
  ASSERT_EQ(run(with_sources()).status, 0);
  EXPECT_EQ(dic(), text);
}

TEST_F(KvtimportTest, AnImportWithoutFormsRemovesTheFormsOfAnEarlierOne) {
  ASSERT_EQ(run(with_sources()).status, 0);
  RunResult r = run("--no-forms " + with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  for (std::string_view form : {"books:", "went:", "stopped:", "better:"}) {
    EXPECT_FALSE(has(dic(), form)) << form;
  }
  EXPECT_TRUE(has(dic(), "book:" + kBook));
  EXPECT_TRUE(has(r.output, "entries written:         25\n")) << r.output;
  EXPECT_TRUE(has(r.output, "earlier import's lines replaced: 38\n")) << r.output;
  EXPECT_TRUE(has(r.output, "your lines kept:         0\n")) << r.output;
}

TEST_F(KvtimportTest, ADictionaryWithoutItsRecordIsAllTheUsers) {
  ASSERT_EQ(run(with_sources()).status, 0);
  const std::string first = dic();
  std::filesystem::remove(record_path());
  RunResult r = run("--no-forms " + with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(dic(), first);
  EXPECT_TRUE(has(r.output, "word already yours:    25")) << r.output;
  EXPECT_TRUE(has(r.output, "entries written:         0\n")) << r.output;
  EXPECT_TRUE(has(r.output, "your lines kept:         38\n")) << r.output;
  EXPECT_FALSE(has(r.output, "earlier import's")) << r.output;
}

TEST_F(KvtimportTest, MovesStrandedEntriesAheadOfTheImportedOnes) {
  // Without its Q= header, the user's queen stood under P=, where no reader finds it.
  std::string no_q = full_dictionary({"pig:BUTA", "queen:KUIIN"});
  no_q.erase(no_q.find("Q=\r\n"), 4);
  write_bytes(dic_path(), no_q);
  write_bytes(dir_.file("kvt/KVT.IDX"), format_index(build_index(no_q)));
  RunResult r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(dic(), "P=\r\npig:BUTA\r\nQ=\r\nqueen:KUIIN\r\nqueens:")) << dic();
  EXPECT_TRUE(has(r.output,
                  "moved into their sections: 1 (entries standing under another letter's "
                  "header: q 1)\nmissing headers added:   Q=\n"))
      << r.output;
}

// The entry lines of a record file, behind its comment.
std::vector<std::string> recorded_lines(const std::string& record) {
  std::vector<std::string> lines;
  DictScanner scan(record);
  DictLine line;
  while (scan.next(&line)) {
    if (line.text[0] != '#') lines.emplace_back(line.text);
  }
  return lines;
}

TEST_F(KvtimportTest, ImportsTheUsersListsAsTheUsersEntries) {
  // シマウマ 女王様 キウイ 止まれ in Shift-JIS.
  const std::string zebra = "\x83\x56\x83\x7d\x83\x45\x83\x7d";
  const std::string queen = "\x8f\x97\x89\xa4\x97\x6c";
  const std::string kiwi = "\x83\x4c\x83\x45\x83\x43";
  const std::string halt = "\x8e\x7e\x82\xdc\x82\xea";
  // What kvt --unknown writes, partly filled in (UTF-8), and a line the user added.
  write_bytes(dir_.file("unknown.tsv"),
              "# The words the dictionary lacks, most frequent first: the word, a tab, its\n"
              "# Japanese (fill it in), a tab, how often the texts hold it.\n"
              "zebra\tシマウマ\t5\n"
              "queen\t女王様\t4\n"
              "apple\t\t2\n"
              "Kiwi\tキウイ\t1\n"
              "New-York\tニューヨーク\n");
  // Only a list named: no database is read.
  RunResult r = run("--list unknown.tsv");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(dic(), full_dictionary({"kiwi:" + kiwi, "queen:" + queen, "zebra:" + zebra}));
  EXPECT_EQ(idx(), format_index(build_index(dic())));
  EXPECT_EQ(recorded_lines(read_bytes(record_path())), std::vector<std::string>{});
  EXPECT_TRUE(has(
      r.output,
      "\nyour lists:              3 entries from unknown.tsv (read as UTF-8, 1 not filled in, 1 "
      "refused: line 7 \"New-York\": not a single word)\nyour lines kept:         0\n"))
      << r.output;
  EXPECT_FALSE(has(r.output, "headwords read")) << r.output;

  // A plain import keeps them: they are the user's, and queen wins over the data's.
  r = run(with_sources());
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(dic(), "Q=\r\nqueen:" + queen + "\r\nqueens:")) << dic();
  EXPECT_TRUE(has(dic(), "K=\r\nkiwi:" + kiwi + "\r\nL="));
  EXPECT_TRUE(dic().ends_with("Z=\r\nzebra:" + zebra + "\r\n"));
  EXPECT_TRUE(has(r.output, "your lines kept:         3\n")) << r.output;
  const std::vector<std::string> imported = recorded_lines(read_bytes(record_path()));

  // A Shift-JIS list on top of the import: the data's stop gives way, the
  // rest of the import stays as it is and stays the import's.
  write_bytes(dir_.file("more.csv"), "stop," + halt + "\r\nzebra,X\r\n");
  r = run("--list more.csv");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string with_lists = dic();
  EXPECT_TRUE(has(with_lists, "S=\r\nstop:" + halt + "\r\nsaid:")) << with_lists;
  EXPECT_FALSE(has(with_lists, "\nstop:" + kStop));
  EXPECT_TRUE(has(with_lists, "stopped:" + kStop));
  std::vector<std::string> kept = imported;
  std::erase(kept, "stop:" + kStop);
  EXPECT_EQ(recorded_lines(read_bytes(record_path())), kept);
  for (const std::string& line :
       {std::string("your lists:              1 entry from more.csv (read as Shift-JIS, 1 already "
                    "yours)\n"),
        strprintf("earlier import kept:     %zu entries (1 left out: the word is yours now)\n",
                  kept.size())}) {
    EXPECT_TRUE(has(r.output, line)) << line << r.output;
  }
  ASSERT_EQ(run(with_sources()).status, 0);
  EXPECT_EQ(dic(), with_lists);
}

TEST_F(KvtimportTest, ImportsEachFormatOfTheUsersDictionaries) {
  // 猫 in Shift-JIS.
  const std::string cat = "\x94\x4c";
  // UTF-16LE of "book\t本\ncat\t猫\nNew-York\tX\n" behind its mark.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("book\t_\ncat\t_\nNew-York\tX\n")) {
    utf16 += c == '_' ? (utf16.find("\x2c\x67") == std::string::npos ? "\x2c\x67" : "\x2b\x73")
                      : std::string{c, '\0'};
  }
  const struct {
    std::string name;
    std::function<std::string()> write;  // writes the file, returns the argument of --list
    std::string summary;
  } cases[] = {
      {"tab-separated in UTF-16",
       [&] {
         write_bytes(dir_.file("mine.tsv"), utf16);
         return std::string("mine.tsv");
       },
       "2 entries from mine.tsv (read as UTF-16LE, 1 refused: line 3 \"New-York\": not a single "
       "word)\n"},
      {"comma-separated in Shift-JIS",
       [&] {
         write_bytes(dir_.file("mine.csv"), "book," + kBook + "\r\ncat," + cat + "\r\n");
         return std::string("mine.csv");
       },
       "2 entries from mine.csv (read as Shift-JIS)\n"},
      {"slashes",
       [&] {
         write_bytes(dir_.file("mine.txt"), "book /// {名} 本、書物\ncat /// 猫; ネコ\n");
         return std::string("mine.txt");
       },
       "2 entries from mine.txt (read as UTF-8)\n"},
      {"bullet, several senses of a word",
       [&] {
         write_bytes(dir_.file("senses.txt"),
                     "■book {名-1} : 〔一冊の〕本、書物\n■book {動-1} : 予約する\n"
                     "■cat {名} : 猫\n■a-lot-of : たくさんの\n");
         return std::string("senses.txt");
       },
       "2 entries from senses.txt (read as UTF-8, 1 later sense of a word, 1 refused: line 4 \"a-"
       "lot-of\": not a "
       "single "
       "word)\n"},
      {"StarDict, gzip'd",
       [&] {
         write_stardict(dir_.file("sd"), {{{"book", "本"}, {"cat", "猫"}}, "m", 32, true});
         return std::string("sd.ifo");
       },
       "2 entries from sd.ifo (read as UTF-8)\n"},
      {"dictd",
       [&] {
         write_dictd(dir_.file("dd"), {{"book", "book\n本\n"}, {"cat", "cat <n>\n1. 猫\n"}});
         return std::string("dd.index");
       },
       "2 entries from dd.index (read as UTF-8)\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir_.file("kvt"));
    std::filesystem::create_directory(dir_.file("kvt"));
    RunResult r = run("--list " + c.write());
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.errors;
    EXPECT_TRUE(has(r.output, "your lists:              " + c.summary)) << c.name << r.output;
    write_bytes(dir_.file("text.txt"), "A book and a cat.\n");
    ASSERT_EQ(std::system(("cd '" + dir_.path() + "' && KVT='" + dir_.file("kvt") + "/' '" +
                           KVT_PATH "' text.txt >/dev/null 2>&1")
                              .c_str()),
              0)
        << c.name;
    EXPECT_EQ(read_bytes(dir_.file("text.jap")), "A " + kBook + " and a " + cat + ".\r\n")
        << c.name;
  }
}

TEST_F(KvtimportTest, ReadsAListFromAPipe) {
  // The pipe is read once, to its Ctrl-Z.
  const std::string piped =
      "printf 'cat\\t猫\\n\\032dog\\tX\\n' | (" + command("--list /dev/stdin") + ")";
  RunResult r = result(std::system(piped.c_str()));
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.output, "your lists:              1 entry from /dev/stdin (read as UTF-8)\n"))
      << r.output;
  EXPECT_EQ(dic(), full_dictionary({"cat:\x94\x4c"}));
}

TEST_F(KvtimportTest, ShowsTheWordsOfAListAsWrittenAndSaysWhenItWroteNoEntry) {
  const std::string refused =
      "refused: line 1 \"caf\xc3\xa9\": not a single word, line 2 \"New-York\": not a single "
      "word)\n";
  const struct {
    std::string name;
    std::string old_dic;  // empty: none
    std::string list;
    std::string locale;
    std::string shown;    // a line of the summary
    std::string nothing;  // the summary's line on no entry written, or ""
  } cases[] = {
      {"no dictionary before", "", "caf\xc3\xa9\tX\nNew-York\tX\n", "C.UTF-8",
       "0 entries from l.tsv (read as UTF-8, 2 " + refused,
       "no entry written: the dictionary holds its headers only\n"},
      {"a dictionary of the user's", "A=\r\nant:ARI\r\n", "caf\xc3\xa9\tX\nNew-York\tX\n",
       "C.UTF-8", "0 entries from l.tsv (read as UTF-8, 2 " + refused,
       "no entry written: the dictionary holds your lines only\n"},
      {"words yours already", "A=\r\nant:ARI\r\n", "ant\tX\n", "C.UTF-8",
       "0 entries from l.tsv (1 already yours)\n",
       "no entry written: the dictionary holds your lines only\n"},
      {"an entry written", "", "caf\xc3\xa9\tX\ncat\tX\n", "C.UTF-8",
       "1 entry from l.tsv (read as UTF-8, 1 refused: line 1 \"caf\xc3\xa9\": not a single word)\n",
       ""},
      {"a terminal that takes Shift-JIS", "", "caf\xc3\xa9\tX\ncat\tX\n", "C",
       "1 entry from l.tsv (read as UTF-8, 1 refused: line 1 \"caf?\": not a single word)\n", ""},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dic_path());
    std::filesystem::remove(record_path());
    if (!c.old_dic.empty()) write_bytes(dic_path(), c.old_dic);
    write_bytes(dir_.file("l.tsv"), c.list);
    const RunResult r = run("--list l.tsv", "LC_ALL=" + c.locale);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.errors;
    EXPECT_TRUE(has(r.output, "your lists:              " + c.shown)) << c.name << ": " << r.output;
    EXPECT_TRUE(c.nothing.empty() ? !has(r.output, "no entry written") : has(r.output, c.nothing))
        << c.name << ": " << r.output;
  }
}

TEST_F(KvtimportTest, NamesTheRefusedLinesOfALargeListByReason) {
  std::string list;
  for (int i = 0; i < 4; ++i) list += "a-phrase /// 句\n";
  list += "noon /// 12:00\nok /// OK\n";
  write_bytes(dir_.file("big.txt"), list);
  RunResult r = run("--list big.txt");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.output,
                  "your lists:              1 entry from big.txt (read as UTF-8, 5 refused: line 1 "
                  "\"a-phrase\": "
                  "not a single word, line 2 \"a-phrase\": not a single word, line 3 \"a-"
                  "phrase\": not a single word, 2 more)\n"
                  "                           4 not a single word: big.txt:1 \"a-phrase\", "
                  "big.txt:2 \"a-phrase\", big.txt:3 \"a-phrase\", ...\n"
                  "                           1 the Japanese holds a colon: big.txt:5 \"noon\"\n"))
      << r.output;
}

TEST_F(KvtimportTest, PhrasesWithTheirHeadsFormsAndTheUsersWinning) {
  const std::string go_on = "\x91\xb1\x82\xaf\x82\xe9";  // 続ける
  const std::string mine = "\x82\xe2\x82\xdf\x82\xe9";   // やめる
  write_dictd(dir_.file("phrases"), {{"go on", "go on <v>\n続ける\nto continue\n"},
                                     {"by the way", "by the way\nところで\n"},
                                     {"go", "go <v>\n行く\nto move\n"}});
  write_bytes(dir_.file("mine.tsv"), "Go On\t\xe3\x82\x84\xe3\x82\x81\xe3\x82\x8b\n");
  RunResult r = run("--wordnet wn phrases.index");
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string text = dic();
  for (const std::string& line : std::vector<std::string>{
           "by the way:", "go on:" + go_on + "\r\n", "goes on:" + go_on + "\r\n",
           "going on:" + go_on + "\r\n", "went on:" + go_on + "\r\n"}) {
    EXPECT_TRUE(has(text, line)) << line;
  }
  EXPECT_FALSE(has(text, "goed on"));  // go has an irregular past
  EXPECT_TRUE(has(r.output, "phrases imported:        2 (4 forms of phrasal verbs beside)"))
      << r.output;
  r = run("--list mine.tsv");
  ASSERT_EQ(r.status, 0) << r.errors;
  text = dic();
  EXPECT_TRUE(has(text, "G=\r\ngo on:" + mine + "\r\n")) << text;
  EXPECT_FALSE(has(text, "go on:" + go_on));
  EXPECT_EQ(idx(), format_index(build_index(text)));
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
      {"missing database", [] {}, "--wordnet wn none.index",
       "kvtimport: cannot open none.index: No such file or directory\n"},
      {"malformed database", [&] { write_bytes(dir_.file("words.index"), "book\tA\n"); },
       with_sources(), "kvtimport: words.index:1: "},
      {"missing exception list", [&] { std::filesystem::remove(dir_.file("wn/adj.exc")); },
       with_sources(), "wn/adj.exc: No such file or directory"},
      {"headers out of order", [&] { write_bytes(dic_path(), "B=\r\nA=\r\n"); }, with_sources(),
       "kvtimport: cannot import into " + dic_path() +
           ": line 2, \"A=\", reads as the header of A=, which is repeated or out of order "
           "there\nit is left as it was\n"},
      {"unreadable record", [&] { std::filesystem::create_directory(record_path()); },
       with_sources(), "kvtimport: cannot open " + record_path() + ": it is a folder\n"},
      {"cut record", [&] { write_bytes(record_path(), "# comment\r\nant:AR"); }, with_sources(),
       "kvtimport: the record of the last import, " + record_path() +
           ", is damaged (its last line is cut): remove it to count every line of the dictionary "
           "as yours, or restore it from a backup\nnothing was changed\n"},
      {"unknown option", [] {}, "--frobnicate", "kvtimport: unknown option --frobnicate\n"},
      {"missing list", [] {}, "--list none.tsv " + with_sources(),
       "kvtimport: cannot open none.tsv: No such file or directory\n"},
      {"broken StarDict", [&] { write_bytes(dir_.file("sd.ifo"), "version=2.4.2\n"); },
       "--list sd.ifo", "kvtimport: cannot read sd.ifo: no StarDict .ifo file"},
      {"list in no encoding", [&] { write_bytes(dir_.file("fb.tsv"), "book\t本\nbad\t\xff\n"); },
       "--list fb.tsv",
       "kvtimport: cannot read fb.tsv: neither UTF-8 (line 2, byte 5: 0xFF) nor Shift-JIS (line "
       "2, byte 5: 0xFF); name its encoding with --list-encoding\n"},
      {"list that is a folder", [] {}, "--list wn", "kvtimport: cannot read wn: Is a directory\n"},
      {"dictd data that is no gzip", [&] { write_bytes(dir_.file("words.dict.dz"), "book\n"); },
       with_sources(), "words.dict.dz: not a gzip file\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    write_bytes(dic_path(), old_dic);
    write_bytes(dir_.file("kvt/KVT.IDX"), old_idx);
    c.spoil();
    std::string before = dic();
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_TRUE(has(r.errors, c.message)) << c.name << ": " << r.errors;
    EXPECT_EQ(r.output, "") << c.name;
    EXPECT_EQ(dic(), before) << c.name;
    EXPECT_EQ(idx(), old_idx) << c.name;
    std::filesystem::remove(dic_path());
    std::filesystem::remove_all(record_path());
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.file("kvt"))) {
    EXPECT_EQ(entry.path().filename().string(), "KVT.IDX") << "file left behind";
  }
}

TEST_F(KvtimportTest, StopsWhenAConverterCannotBeLoaded) {
  const std::string old_dic = "A=\r\nant:ARI\r\n";
  const std::string refusing = "LD_PRELOAD='" REFUSE_ICONV_PATH
                               "' ASAN_OPTIONS=verify_asan_link_order=0 LC_ALL=C "
                               "KVT_REFUSED_ENCODING=";
  struct Case {
    std::string encoding;  // and the locale, when the terminal's is not ASCII
    std::string args;
    std::string message;
    std::string needs;  // a source that must be installed, or ""
  };
  const Case cases[] = {
      {"CP932", with_sources(),
       "kvtimport: cannot make the entries of " + dic_path() +
           ": no converter from UTF-8 to CP932 can be loaded (Invalid argument)\nnothing was "
           "changed\n",
       ""},
      {"CP932", "--list list.tsv",
       "kvtimport: cannot read list.tsv: no converter from UTF-8 to CP932 can be loaded "
       "(Invalid argument)\n",
       ""},
      {"CP932 LC_ALL=C.UTF-8", "--list list.tsv",
       "kvtimport: cannot write to the terminal in UTF-8: no converter from CP932 to UTF-8 can "
       "be loaded (Invalid argument)\n",
       ""},
      // The default import, which reads EDICT beside the Debian database.
      {"EUC-JP", "",
       "kvtimport: cannot read /usr/share/edict/edict: no converter from EUC-JP to UTF-8 can be "
       "loaded (Invalid argument)\n",
       "/usr/share/edict/edict"},
  };
  for (const Case& c : cases) {
    if (!c.needs.empty() && !std::filesystem::exists(c.needs)) continue;
    write_bytes(dic_path(), old_dic);
    write_bytes(dir_.file("list.tsv"), "book\t本\n");
    RunResult r = run(c.args, refusing + c.encoding + " WNSEARCHDIR=/usr/share/wordnet");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.errors, c.message) << c.args;
    EXPECT_EQ(dic(), old_dic) << c.args;
    EXPECT_FALSE(std::filesystem::exists(record_path())) << c.args;
  }
  // kvt cannot give a UTF-8 text its renderings without the table's converter.
  ASSERT_EQ(run(with_sources()).status, 0);
  write_bytes(dir_.file("text.txt"), "a book \xe2\x80\x94 read\n");
  ASSERT_EQ(std::system(("cd '" + dir_.path() + "' && KVT='" + dir_.file("kvt") + "/' " + refusing +
                         "CP932 '" KVT_PATH "' text.txt >out 2>err")
                            .c_str()),
            1 << 8);
  EXPECT_TRUE(has(read_bytes(dir_.file("err")),
                  "kvt: cannot convert the renderings of " + dir_.file("kvt") +
                      "/KVT.TBL: no converter from CP932 to UTF-8 can be loaded (Invalid "
                      "argument)\n"))
      << read_bytes(dir_.file("err"));
}

TEST_F(KvtimportTest, TakesTheRegularFormsOnlyWhenWordNetIsNotInstalled) {
  // The default folder, moved by WordNet's own variable, holds no lists: beside
  // a database named by hand that means regular forms only; named with
  // --wordnet, it is an error.
  const std::string nowhere = "WNSEARCHDIR=empty";
  RunResult r = run("words.index", nowhere);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.output, "WordNet's exception lists are not installed: regular forms only\n"))
      << r.output;
  EXPECT_TRUE(has(dic(), "books:"));
  EXPECT_FALSE(has(dic(), "went:"));
  EXPECT_FALSE(has(dic(), "better:"));

  std::filesystem::remove(dic_path());
  r = run("--wordnet empty words.index");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.errors, "empty/verb.exc: No such file or directory")) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(dic_path()));

  // With the lists in the default folder, the irregular forms come back.
  r = run("words.index", "WNSEARCHDIR=wn");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(dic(), "went:" + kGo));
}

TEST_F(KvtimportTest, WaitsForTheDictionarysLock) {
  const std::string old_dic = full_dictionary({"ant:ARI"});
  write_bytes(dic_path(), old_dic);
  // The lock a viewer holds while it registers a word. O_CLOEXEC keeps it
  // out of kvtimport, which must take its own.
  UniqueFd held(::open(dic_path().c_str(), O_RDWR | O_CLOEXEC));
  ASSERT_TRUE(held.valid());
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  const std::string shell = command(with_sources());
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  EXPECT_TRUE(wait_for_lock_waiter(dic_path(), pid)) << "kvtimport did not wait for the lock";
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "kvtimport did not wait for the lock";
  EXPECT_EQ(dic(), old_dic);
  EXPECT_FALSE(std::filesystem::exists(record_path()));

  held.reset();
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  RunResult r = result(status);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(dic(), "A=\r\nant:ARI\r\na:"));
  EXPECT_TRUE(has(dic(), "book:" + kBook));
}

TEST_F(KvtimportTest, ReportsRunningOutOfMemory) {
  const std::string limit = "ulimit -v 200000; ";
  if (std::system(("(" + limit + "'" KVTIMPORT_PATH "' --version) >/dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << "kvtimport does not run under an address-space limit (sanitizer build)";
  }
  // A sparse old dictionary larger than the limit; it costs no disk.
  const uintmax_t size = 400 * 1000 * 1000;
  write_bytes(dic_path(), "");
  std::filesystem::resize_file(dic_path(), size);
  RunResult r = result(std::system((limit + command(with_sources(), "LC_ALL=C")).c_str()));
  EXPECT_EQ(r.status, 1);
  // メモリ不足!! in Shift-JIS, which the C locale passes through.
  EXPECT_EQ(r.output, "\x83\x81\x83\x82\x83\x8a\x95s\x91\xab!!\n");
  EXPECT_EQ(std::filesystem::file_size(dic_path()), size);
  EXPECT_FALSE(std::filesystem::exists(record_path()));
}

TEST_F(KvtimportTest, ReadsItsArguments) {
  std::filesystem::copy_file(dir_.file("words.index"), dir_.file("-w.index"));
  std::filesystem::copy_file(dir_.file("words.dict.dz"), dir_.file("-w.dict.dz"));
  struct Case {
    std::string args;
    int status;
    std::string output;  // what standard output holds
    std::string errors;  // what standard error holds
  };
  write_bytes(dir_.file("l.csv"), "book," + kBook + "\n");
  const std::vector<Case> cases = {
      {"--help", 0, "usage: kvtimport", ""},
      {"--version", 0, "kvtimport " + std::string(kVersion) + "\n", ""},
      {"--no-forms -- -w.index", 0, "words imported:          5", ""},
      {"--no-forms -w.index", 1, "", "kvtimport: unknown option -w.index\nusage: kvtimport"},
      {"--wordnet", 1, "", "kvtimport: --wordnet needs a folder\n"},
      {"--list", 1, "", "kvtimport: --list needs a file\n"},
      {"--list-format xml --list a", 1, "",
       "kvtimport: unknown list format xml (tsv, csv, slashes, bullet, stardict, dictd)\n"},
      {"--list-encoding latin1 --list a", 1, "",
       "kvtimport: unknown list encoding latin1 (utf-8, utf-16le, utf-16be, shift-jis)\n"},
      {"mine.tsv", 1, "", "kvtimport: a word list is named with --list: mine.tsv\n"},
      {"--no-forms --wordnet=wn --list-format=csv --list-encoding=shift-jis --list=l.csv "
       "words.index",
       0, "1 entry from l.csv\n", ""},
      {"--list-format=xml --list=l.csv", 1, "",
       "kvtimport: unknown list format xml (tsv, csv, slashes, bullet, stardict, dictd)\n"},
      // Only the options that take a value take one behind '='.
      {"--no-forms=yes words.index", 1, "", "kvtimport: unknown option --no-forms=yes\n"},
      {"--list=", 1, "", "kvtimport: --list needs a file\n"},
      {"mine.ifo", 1, "", "kvtimport: a word list is named with --list: mine.ifo\n"},
  };
  for (const Case& c : cases) {
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_TRUE(has(r.output, c.output)) << c.args << ": " << r.output;
    EXPECT_TRUE(has(r.errors, c.errors)) << c.args << ": " << r.errors;
    if (c.args.starts_with("--help") || c.args.starts_with("--version")) {
      EXPECT_FALSE(std::filesystem::exists(dic_path())) << c.args;
    }
  }
}

// The default import of the installed Debian sources, where the reading of
// each source shows in a few words.
TEST_F(KvtimportTest, TheDebianSourcesReadRightInRunningText) {
  const std::string kSources[] = {"/usr/share/dictd/freedict-eng-jpn.index",
                                  "/usr/share/dictd/freedict-jpn-eng.dict.dz",
                                  "/usr/share/edict/edict", "/usr/share/wordnet/index.verb",
                                  "/usr/share/dict/american-english"};
  for (const std::string& source : kSources) {
    if (!std::filesystem::exists(source)) {
      GTEST_SKIP() << source << " is not installed (scripts/deps.sh data installs it)";
    }
  }
  RunResult r = run("", "WNSEARCHDIR=/usr/share/wordnet");
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(has(r.output, "gap-fills from EDICT:")) << r.output;
  EXPECT_TRUE(has(r.output, "derived words:")) << r.output;
  const std::string text = dic();
  const Recoder to_sjis("UTF-8", "CP932");
  struct Case {
    std::string_view english;
    std::string_view japanese;
  };
  const Case cases[] = {
      {"t", "ない"},                 // can't: a piece of a contraction
      {"looks", "見る"},             // the table's word with its forms, not ルックス
      {"kinds", "種類"},             // a plural reads as the noun, not 親切
      {"patent", "特許"},            // the common Japanese word, not 明らかな
      {"version", "バージョン"},     // a gap-fill from EDICT
      {"uncompressed", "未圧縮の"},  // derived from compress 圧縮
  };
  for (const Case& c : cases) {
    const std::string line = "\n" + std::string(c.english) + ":" + to_sjis.convert(c.japanese, "?");
    EXPECT_TRUE(has(text, line + "\r\n")) << c.english;
  }
  EXPECT_FALSE(has(text, "\nc:")) << "a letter stays a letter";
}

}  // namespace
}  // namespace kvt

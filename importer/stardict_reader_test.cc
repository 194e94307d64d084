#include "importer/stardict_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "importer/test_files.h"

namespace kvt {
namespace {

using Words = std::vector<std::pair<std::string, std::string>>;

Words words_of(const std::vector<StarDictWord>& words) {
  Words out;
  for (const StarDictWord& w : words) out.emplace_back(w.word, w.definition);
  return out;
}

TEST(StarDict, ReadsEachLayoutOfTheFiles) {
  using namespace std::string_literals;
  const struct {
    std::string name;
    StarDictFixture dict;
    Words words;
  } cases[] = {
      {"plain text, one type",
       {{{"book", "本、書物"}, {"cat", "猫"}}},
       {{"book", "本、書物"}, {"cat", "猫"}}},
      {"64-bit offsets, gzip'd", {{{"book", "本"}}, "m", 64, true}, {{"book", "本"}}},
      {"phonetic first, then text", {{{"book", "bʊk\0本"s}}, "tm"}, {{"book", "本"}}},
      {"types in the data",
       {{{"book", "tbʊk\0m本\0"s}, {"cat", "W\0\0\0\x02xym猫\0"s}}, ""},
       {{"book", "本"}, {"cat", "猫"}}},
      {"HTML", {{{"book", "<b>本</b>&amp;書物<br>帳簿"}}, "h"}, {{"book", "本&書物\n帳簿"}}},
      {"XDXF, its headword and transcription left out",
       {{{"book", "<k>book</k><tr>bʊk</tr>本"}}, "x"},
       {{"book", "本"}}},
      {"no text field", {{{"pic", "xyz"}}, "W"}, {{"pic", ""}}},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_stardict(dir.file("d"), c.dict);
    std::vector<StarDictWord> words;
    Status status = read_stardict(dir.file("d"), &words);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.message();
    EXPECT_EQ(words_of(words), c.words) << c.name;
  }
}

TEST(StarDict, NamesTheFileThatIsWrong) {
  ScratchDir dir;
  const std::string stem = dir.file("d");
  const struct {
    std::string name;
    std::function<void()> spoil;
    std::string message;
  } cases[] = {
      {"no .ifo", [&] { std::filesystem::remove(stem + ".ifo"); },
       "cannot open " + stem + ".ifo: No such file or directory"},
      {"no magic line", [&] { write_bytes(stem + ".ifo", "version=2.4.2\n"); },
       "cannot read " + stem +
           ".ifo: no StarDict .ifo file (its first line is not \"StarDict's dict ifo file\")"},
      {"unknown version",
       [&] { write_bytes(stem + ".ifo", "StarDict's dict ifo file\nversion=1.0\nwordcount=1\n"); },
       "cannot read " + stem + ".ifo: StarDict version \"1.0\" (2.4.2 and 3.0.0 are read)"},
      {"wrong idxfilesize",
       [&] {
         write_bytes(stem + ".ifo",
                     "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\nidxfilesize=99\n");
       },
       "cannot read " + stem + ".idx: it holds 13 bytes, " + stem + ".ifo says 99"},
      {"wrong wordcount",
       [&] {
         write_bytes(stem + ".ifo",
                     "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nidxfilesize=13\n");
       },
       "cannot read " + stem + ".idx: it holds 1 words, " + stem + ".ifo says 2"},
      {"cut short",
       [&] {
         write_bytes(stem + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\n");
         write_bytes(stem + ".idx", std::string("book\0\0\0", 7));
       },
       "cannot read " + stem + ".idx: entry 1 is cut short"},
      {"beyond the data", [&] { write_bytes(stem + ".dict", "x"); },
       "cannot read " + stem + ".idx: entry 1 (\"book\") lies beyond the end of " + stem + ".dict"},
      {"no data", [&] { std::filesystem::remove(stem + ".dict"); },
       "cannot read " + stem + ".dict: No such file or directory"},
      // Last: the .dict.dz stays for the cases behind it.
      {"compressed data that is no gzip",
       [&] {
         std::filesystem::remove(stem + ".dict");
         write_bytes(stem + ".dict.dz", "\xe6\x9c\xac\xe6\x9c\xac");
       },
       "cannot read " + stem + ".dict.dz: not a gzip file"},
  };
  for (const auto& c : cases) {
    write_stardict(stem, {{{"book", "本本"}}});
    c.spoil();
    std::vector<StarDictWord> words;
    EXPECT_EQ(read_stardict(stem, &words).message(), c.message) << c.name;
  }
}

TEST(StarDict, UnpacksNoMoreThanItsWordsName) {
  ScratchDir dir;
  write_stardict(dir.file("d"), {{{"book", "本"}, {"cat", "猫"}}, "m", 32, true});
  // A second gzip member of 256 MB of zeros behind the articles: a file of
  // a few hundred KB that no word names.
  constexpr size_t kBomb = 256u << 20;
  gzFile file = gzopen(dir.file("d.dict.dz").c_str(), "ab1");
  const std::string zeros(1 << 20, '\0');
  for (size_t written = 0; written < kBomb; written += zeros.size()) {
    gzwrite(file, zeros.data(), static_cast<unsigned>(zeros.size()));
  }
  gzclose(file);
  // The peak of a child's memory, against what it held before the read.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    std::vector<StarDictWord> words;
    const bool read = read_stardict(dir.file("d"), &words).ok() && words.size() == 2;
    ::getrusage(RUSAGE_SELF, &after);
    const long grown_kb = after.ru_maxrss - before.ru_maxrss;
    ::_exit(!read ? 2 : grown_kb > 64 * 1024 ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "the dictionary was not read";
  EXPECT_NE(WEXITSTATUS(status), 3) << "the read took more than 64 MB";
}

TEST(StarDict, KnowsItsFilesByTheirEndings) {
  for (const char* path : {"d.ifo", "d.idx", "d.idx.gz", "d.dict", "d.dict.dz"}) {
    EXPECT_EQ(stardict_stem(path), "d") << path;
  }
  for (const char* path : {"d.index", "d.txt", ".ifo"}) EXPECT_EQ(stardict_stem(path), "") << path;
}

}  // namespace
}  // namespace kvt

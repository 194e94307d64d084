#include "common/table_tail.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/lookup_table.h"
#include "common/sjis.h"
#include "common/testing.h"
#include "common/unique_fd.h"

namespace kvt {
namespace {

// A dictionary of several blocks: sixty entries in every section, a
// retired line in A and a word filed in the wrong section.
std::string base_dictionary() {
  std::string raw;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    raw += std::string(1, static_cast<char>(letter - 'a' + 'A')) + "=\r\n";
    if (letter == 'a') raw += "apple:one\r\n#pricot:old\r\n";
    if (letter == 'b') raw += "banana:two\r\nmisfiled:m\r\n";
    for (int i = 0; i < 60; ++i) {
      raw +=
          std::string(1, letter) + "word" + std::to_string(i) + ":v" + std::to_string(i) + "\r\n";
    }
  }
  return raw;
}

// The words whose answers are compared: every English part of either
// dictionary, with each first letter, and in upper case.
std::set<std::string> words_of(const std::vector<std::string>& dictionaries) {
  std::set<std::string> words = {"cherry", "durian", "apricot", "zebra", "misfiled"};
  for (const std::string& raw : dictionaries) {
    DictScanner scanner(raw);
    DictLine line;
    while (scanner.next(&line)) {
      if (!line.is_entry || line.english.empty()) continue;
      const std::string english(line.english);
      words.insert(english);
      for (char c = 'a'; c <= 'z'; ++c) words.insert(c + english.substr(1));
    }
  }
  std::set<std::string> cased = words;
  for (std::string word : words) {
    for (char& c : word) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    cased.insert(word);
  }
  return cased;
}

class Folder {
 public:
  Folder() { write(base_dictionary()); }
  void write(const std::string& bytes) const {
    write_bytes(dic_, bytes);
    write_bytes(idx_, format_index(build_index(bytes)));
  }
  // The viewer's registration or change of word.
  void registers(const std::string& word, const std::string& japanese) const {
    UniqueFd fd(::open(dic_.c_str(), O_RDWR));
    const std::string raw = read_bytes(dic_);
    const std::optional<FoundEntry> shown = find_from_slot(raw, build_index(raw), word);
    Status status;
    EXPECT_EQ(change_entry(fd.get(), dic_, idx_, word,
                           shown ? ShownEntry(shown->japanese) : ShownEntry(), japanese, &status),
              ChangeResult::kDone)
        << word << ": " << status.message();
  }
  // An editor's change of the bytes, the index left as it is.
  void edits(const std::function<void(std::string*)>& change) const {
    std::string raw = read_bytes(dic_);
    change(&raw);
    write_bytes(dic_, raw);
  }
  // What kvt loads: the table file, or one built now (and written).
  std::unique_ptr<LookupTable> load() const {
    UniqueFd fd(::open(dic_.c_str(), O_RDONLY));
    std::unique_ptr<LookupTable> out;
    EXPECT_TRUE(load_table(fd.get(), dic_, index(), table_, &out).ok());
    return out;
  }
  LetterIndex index() const {
    LetterIndex index;
    std::string why;
    EXPECT_EQ(read_index(idx_, &index, &why), IndexRead::kOk) << why;
    return index;
  }
  std::string dictionary() const { return read_bytes(dic_); }
  // KVT's value for this folder.
  std::string prefix() const { return dir_.path() + "/"; }
  std::string table_file() const { return read_bytes(table_); }

 private:
  ScratchDir dir_;
  std::string dic_ = dir_.file("KVT.DIC"), idx_ = dir_.file("KVT.IDX"),
              table_ = dir_.file("KVT.TBL");
};

using Step = std::function<void(const Folder&)>;

Step registers(std::string word, std::string japanese) {
  return [=](const Folder& f) { f.registers(word, japanese); };
}
Step edits(std::function<void(std::string*)> change) {
  return [=](const Folder& f) { f.edits(change); };
}
Step appends(std::string bytes) {
  return edits([=](std::string* raw) { *raw += bytes; });
}

TEST(TableTailTest, AnswersAreThoseOfAFreshTable) {
  struct Case {
    const char* what;
    std::vector<Step> before;  // before the table is built
    std::vector<Step> after;
    bool takes_tail;  // else the table is built afresh
  };
  const std::vector<Case> cases = {
      {"a new word registered", {}, {registers("cherry", "sakuranbo")}, true},
      {"a section's entry changed", {}, {registers("apple", "ringo")}, true},
      {"changed twice", {}, {registers("apple", "ringo"), registers("apple", "aka")}, true},
      {"a word of the tail changed",
       {registers("cherry", "a")},
       {registers("cherry", "b"), registers("cherry", "c")},
       true},
      {"a word filed in another section changed", {}, {registers("misfiled", "n")}, true},
      {"many words registered",
       {},
       {registers("aword3", "x"), registers("zword59", "y"), registers("kiwi", "z"),
        registers("bword0", "w")},
       true},
      {"an entry appended that its section has", {}, {appends("banana:tail\r\n")}, true},
      {"a retired line taken back, a line appended",
       {},
       {edits([](std::string* raw) { (*raw)[raw->find("#pricot")] = 'a'; }),
        appends("zebra:z\r\n")},
       true},
      {"a line's first letter changed, a line appended",
       {},
       {edits([](std::string* raw) { (*raw)[raw->find("bword7:")] = 'c'; }),
        appends("zebra:z\r\n")},
       true},
      {"registered over a trailing Ctrl-Z",
       {appends("\x1a")},
       {registers("cherry", "s"), registers("apple", "r")},
       true},
      {"registered behind a last line without its line end",
       {appends("durian:d")},
       {registers("durian", "e")},
       true},
      // A phrase's beginnings and a word's senses are answered beside its
      // slot: only a new table has them right.
      {"a phrase registered", {}, {registers("give up", "g")}, false},
      {"a phrase entry appended", {}, {appends("give in:y\r\n")}, false},
      {"a sense line appended", {}, {appends("left/v:l\r\n")}, false},
      {"a byte inside a line changed",
       {},
       {edits([](std::string* raw) { (*raw)[raw->find("banana:") + 2] = 'x'; }),
        appends("zebra:z\r\n")},
       false},
      {"a Ctrl-Z over a line's first byte",
       {},
       {edits([](std::string* raw) { (*raw)[raw->find("kword")] = '\x1a'; })},
       false},
      {"a line taken out of the last section",
       {},
       {edits([](std::string* raw) { raw->erase(raw->find("zword3:"), 10); })},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    for (const Step& step : c.before) step(folder);
    const std::string built_from = folder.dictionary();
    ASSERT_FALSE(folder.load()->takes_tail());
    const std::string table_file = folder.table_file();
    for (const Step& step : c.after) step(folder);
    const std::unique_ptr<LookupTable> table = folder.load();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->takes_tail(), c.takes_tail);
    // A table that takes the tail is not written again.
    if (c.takes_tail) {
      EXPECT_EQ(folder.table_file(), table_file);
    }
    const std::string now = folder.dictionary();
    const LookupTable fresh(now, folder.index());
    const std::unique_ptr<LookupTable> recoded = table->recoded(Recoder("CP932", "UTF-8"));
    for (const std::string& word : words_of({built_from, now})) {
      EXPECT_EQ(table->find(word), fresh.find(word)) << word;
      EXPECT_EQ(table->find(word, table->prepare(word)), fresh.find(word)) << word;
      EXPECT_EQ(recoded->find(word), fresh.find(word)) << word;
      if (const auto part = table->find(word)) {
        EXPECT_EQ(table->padded(*part).bytes(), *part);
      }
    }
  }
}

TEST(TableTailTest, TooManyWordsTouchedBuildTheTableAfresh) {
  Folder folder;
  folder.load();
  std::string added;
  for (size_t i = 0; i <= TailAnswers::kMostWords; ++i)
    added += "new" + std::to_string(i) + ":n\r\n";
  folder.edits([&](std::string* raw) { *raw += added; });
  const std::unique_ptr<LookupTable> table = folder.load();
  EXPECT_FALSE(table->takes_tail());
  EXPECT_EQ(table->find("new7"), "n");
}

TEST(TableTailTest, RefreshMakesATableThatTakesATailCurrent) {
  // kvtidx and kvtimport leave no table that compares sums at every start.
  Folder folder;
  ScopedEnv kvt("KVT", folder.prefix());
  ASSERT_TRUE(refresh_table_file().ok());
  folder.registers("cherry", "c");
  ASSERT_TRUE(folder.load()->takes_tail());
  ASSERT_TRUE(refresh_table_file().ok());
  const std::unique_ptr<LookupTable> table = folder.load();
  EXPECT_FALSE(table->takes_tail());
  EXPECT_EQ(table->find("cherry"), "c");
}

}  // namespace
}  // namespace kvt

#include "common/dictionary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>

#include "common/dictionary.h"
#include "common/file_system_testing.h"
#include "common/letter_index.h"
#include "common/testing.h"

namespace kvt {
namespace {

// Applies a plan to bytes in memory, so that a plan can be checked without a file.
std::string applied(std::string raw, const ChangePlan& plan) {
  raw.replace(plan.at, std::string::npos, plan.bytes);
  for (const auto& r : plan.retire) raw[r.at] = kRetiredMark;
  return raw;
}

TEST(ChangePlanTest, AppendsAtTheEndOfTheText) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"ends with CR LF", "A=\r\n", "A=\r\nant:x\r\n"},
      {"ends with Ctrl-Z", "A=\r\n\x1a", "A=\r\nant:x\r\n"},
      {"empty file", "", "ant:x\r\n"},
      {"no line end", "A=\r\nape:y", "A=\r\nape:y\r\nant:x\r\n"},
      {"no line end before Ctrl-Z", "A=\r\nape:y\x1a", "A=\r\nape:y\r\nant:x\r\n"},
      {"bare LF counts as a line end", "A=\n", "A=\nant:x\r\n"},
      {"line ends behind the Ctrl-Z", "A=\r\n\x1a\r\n\x1a", "A=\r\nant:x\r\n"},
  };
  for (const auto& c : cases) {
    const ChangePlan plan = plan_change(c.before, "ant:x", {});
    EXPECT_TRUE(plan.refusal.empty()) << c.name;
    EXPECT_EQ(applied(c.before, plan), c.after) << c.name;
  }
}

TEST(ChangePlanTest, TheEntryStartsBehindTheIndexedEnd) {
  // The index counted the trailing Ctrl-Z: an entry over it would begin one
  // byte before the tail, where kvt never reads it.
  const std::string raw = "A=\r\n\x1a";
  EXPECT_EQ(applied(raw, plan_change(raw, "ant:x", {}, raw.size())), "A=\r\n\r\nant:x\r\n");
  EXPECT_EQ(applied(raw, plan_change(raw, "ant:x", {}, 4)), "A=\r\nant:x\r\n");
  // An index claiming far more than the file holds adds no mass of blank lines.
  EXPECT_EQ(applied(raw, plan_change(raw, "ant:x", {}, 652555255)), "A=\r\n\r\nant:x\r\n");
}

TEST(ChangePlanTest, RetiresAtTheLineStartAndRefusesTextBehindCtrlZ) {
  const std::string raw = "A=\r\na:b:c\nant:old\r\nB=\r\n";
  EXPECT_EQ(applied(raw, plan_change(raw, "ant:new", {10})),
            "A=\r\na:b:c\n#nt:old\r\nB=\r\nant:new\r\n");
  // An index pointing into a line delivers its rest as a line: never marked.
  EXPECT_EQ(applied(raw, plan_change(raw, "b:new", {6})), raw + "b:new\r\n");
  EXPECT_NE(plan_change("A=\r\n\x1a"
                        "ape:y\r\n",
                        "ant:x", {})
                .refusal.find("Ctrl-Z"),
            std::string::npos);
}

// A file in memory whose n-th write, truncate or sync (counted together from 1) fails.
class FailingFile : public FileSeam {
 public:
  FailingFile(std::string bytes, int fail_at) : bytes_(std::move(bytes)), fail_at_(fail_at) {}
  bool write_at(std::string_view data, uint64_t offset) override {
    if (fails()) return false;
    if (bytes_.size() < offset + data.size()) bytes_.resize(offset + data.size());
    bytes_.replace(offset, data.size(), data);
    return true;
  }
  bool truncate(uint64_t size) override {
    if (fails()) return false;
    bytes_.resize(size);
    return true;
  }
  bool sync() override { return !fails(); }
  const std::string& bytes() const { return bytes_; }
  int calls() const { return calls_; }

 private:
  bool fails() {
    if (++calls_ != fail_at_) return false;
    errno = EIO;
    return true;
  }
  std::string bytes_;
  int fail_at_;
  int calls_ = 0;
};

TEST(ApplyChangeTest, EveryFailureLeavesTheFileAsItWas) {
  // A trailing Ctrl-Z and line ends are overwritten by a shorter entry, so the
  // plan writes, truncates, retires two lines and syncs: five steps that can fail.
  const std::string before = "A=\r\nant:old\r\nant:odd\r\nB=\r\n\x1a\r\n\r\n\r\n\r\n\r\n";
  const ChangePlan plan = plan_change(before, "ant:n", {4, 13});
  FailingFile healthy(before, 0);
  ASSERT_TRUE(apply_change(plan, &healthy, "KVT.DIC").ok());
  EXPECT_EQ(healthy.bytes(), "A=\r\n#nt:old\r\n#nt:odd\r\nB=\r\nant:n\r\n");
  for (int step = 1; step <= healthy.calls(); ++step) {
    FailingFile file(before, step);
    const Status s = apply_change(plan, &file, "KVT.DIC");
    EXPECT_FALSE(s.ok()) << "step " << step;
    EXPECT_NE(s.message().find("KVT.DIC"), std::string::npos);
    EXPECT_EQ(file.bytes(), before) << "step " << step;
  }
}

class ChangeEntryTest : public ::testing::Test {
 protected:
  // Writes the dictionary and its index and opens it as the viewer does.
  UniqueFd open(const std::string& raw) {
    write_bytes(dic_, raw);
    write_bytes(idx_, format_index(build_index(raw)));
    return UniqueFd(::open(dic_.c_str(), O_RDWR));
  }
  ChangeResult change(int fd, const std::string& word, const ShownEntry& shown,
                      std::string_view japanese) {
    return change_entry(fd, dic_, idx_, word, shown, japanese, &status_);
  }

  ScratchDir dir_;
  std::string dic_ = dir_.file("KVT.DIC");
  std::string idx_ = dir_.file("KVT.IDX");
  Status status_;
};

TEST_F(ChangeEntryTest, WritesOnlyWhatTheUserWasShown) {
  const std::string raw = full_dictionary({"smiles:old"});
  const struct {
    const char* name;
    ShownEntry shown;
    ChangeResult result;
  } cases[] = {
      {"the entry shown", "old", ChangeResult::kDone},
      {"another entry was shown", "older", ChangeResult::kEntryChanged},
      {"shown as missing, but has an entry", std::nullopt, ChangeResult::kEntryChanged},
  };
  for (const auto& c : cases) {
    UniqueFd fd = open(raw);
    EXPECT_EQ(change(fd.get(), "smiles", c.shown, "new"), c.result) << c.name;
    const std::string after = read_bytes(dic_);
    if (c.result == ChangeResult::kDone) {
      EXPECT_NE(after.find("#miles:old\r\n"), std::string::npos) << c.name;
      EXPECT_TRUE(after.ends_with("Z=\r\nsmiles:new\r\n")) << c.name;
    } else {
      EXPECT_EQ(after, raw) << c.name;
    }
  }
}

TEST_F(ChangeEntryTest, TwoViewersChangingOneWordLoseNothing) {
  UniqueFd a = open(full_dictionary({"smiles:old"}));
  UniqueFd b(::open(dic_.c_str(), O_RDWR));
  EXPECT_EQ(change(b.get(), "smiles", "old", "b"), ChangeResult::kDone);
  EXPECT_EQ(change(a.get(), "smiles", "old", "a"), ChangeResult::kEntryChanged);
  // Two registrations of one new word: the second finds the first.
  EXPECT_EQ(change(a.get(), "quokka", std::nullopt, "1"), ChangeResult::kDone);
  EXPECT_EQ(change(b.get(), "quokka", std::nullopt, "2"), ChangeResult::kEntryChanged);
  const std::string after = read_bytes(dic_);
  EXPECT_TRUE(after.ends_with("smiles:b\r\nquokka:1\r\n")) << after;
}

TEST_F(ChangeEntryTest, ANewEntryIsNeverHiddenByAnOlderOne) {
  // Two live entries for "cat" in its section: changing the first alone would
  // let the second win over the new one, in kvt and in the viewer.
  UniqueFd fd = open(full_dictionary({"cat:1", "cat:2"}) + "\x1a");
  EXPECT_EQ(change(fd.get(), "cat", "1", "3"), ChangeResult::kDone);
  const std::string after = read_bytes(dic_);
  EXPECT_NE(after.find("#at:1\r\n#at:2\r\n"), std::string::npos) << after;
  LetterIndex index;
  ASSERT_EQ(read_index(idx_, &index), IndexRead::kOk);
  EXPECT_EQ(find_from_slot(after, index, "cat")->japanese, "3");
  // The entry lies wholly in the tail, though the index counted the Ctrl-Z it overwrote.
  EXPECT_GE(find_from_slot(after, index, "cat")->start, index[kLetters]);
}

TEST_F(ChangeEntryTest, AReplacedFileIsNotWritten) {
  UniqueFd fd = open(full_dictionary({}));
  write_bytes(dic_ + ".new", "A=\r\nall:new\r\n");
  ASSERT_EQ(std::rename((dic_ + ".new").c_str(), dic_.c_str()), 0);
  EXPECT_EQ(change(fd.get(), "ant", std::nullopt, "x"), ChangeResult::kReplaced);
  EXPECT_EQ(read_bytes(dic_), "A=\r\nall:new\r\n");
}

TEST_F(ChangeEntryTest, FailuresNameTheFile) {
  UniqueFd fd = open(full_dictionary({}));
  ASSERT_EQ(std::remove(idx_.c_str()), 0);
  EXPECT_EQ(change(fd.get(), "ant", std::nullopt, "x"), ChangeResult::kFailed);
  EXPECT_NE(status_.message().find(idx_), std::string::npos) << status_.message();
}

TEST(OpenLockedTest, WaitsForTheLockAndTakesTheFileThatReplacedTheOld) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC");
  write_bytes(dic, "old\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t reader = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // A writer that replaces the file under the old one's lock, once the
    // reader waits for that lock; it ends without replacing when the reader
    // is never seen waiting.
    UniqueFd old(::open(dic.c_str(), O_RDONLY));
    ::flock(old.get(), LOCK_EX);
    (void)!::write(ready[1], "x", 1);
    if (!wait_for_lock_waiter(dic, reader)) ::_exit(3);
    write_bytes(dic + ".new", "new\r\n");
    std::rename((dic + ".new").c_str(), dic.c_str());
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  LockedDictionary locked;
  ASSERT_TRUE(open_locked(dic, O_RDONLY, LockMode::kShared, &locked).ok());
  EXPECT_EQ(locked.bytes, "new\r\n");
  int status;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader was not seen waiting";
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(ReplaceTogetherTest, ReplacesAllOrNothing) {
  ScratchDir dir;
  const std::string dic = dir.file("KVT.DIC"), idx = dir.file("KVT.IDX");
  write_bytes(dic, "old");
  ReplaceReport report;
  ASSERT_TRUE(replace_together({{dic, "dic"}, {idx, "idx"}}, &report).ok());
  EXPECT_EQ(report.replaced, std::vector<bool>({true, true}));
  EXPECT_EQ(read_bytes(dic), "dic");
  EXPECT_EQ(read_bytes(idx), "idx");
  // A folder in the index's place: nothing is renamed, the dictionary stays.
  ASSERT_EQ(std::remove(idx.c_str()), 0);
  ASSERT_EQ(::mkdir(idx.c_str(), 0755), 0);
  const Status s = replace_together({{dic, "new"}, {idx, "new"}}, &report);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find(idx), std::string::npos);
  EXPECT_EQ(report.replaced, std::vector<bool>({false, false}));
  EXPECT_EQ(read_bytes(dic), "dic");
}

// The last target's old file is never put back, so it is never linked: a
// set of one file (kvtidx's index) makes no link but its new file's name.
TEST(ReplaceTogetherTest, ASetOfOneKeepsNoOldFile) {
  ScratchDir dir;
  const std::string idx = dir.file("KVT.IDX");
  write_bytes(idx, "old");
  FailingFileSystem fs;
  ReplaceReport report;
  ASSERT_TRUE(replace_together({{idx, "new"}}, &report, &fs).ok());
  EXPECT_EQ(fs.calls(FailingFileSystem::kLink), 1u);
  EXPECT_EQ(read_bytes(idx), "new");
}

TEST(ReplaceTogetherTest, AFailureBeforeTheRenamesChangesNothing) {
  using FS = FailingFileSystem;
  // The second file's call of each kind fails.
  const struct {
    FS::Call call;
    std::string action;
  } cases[] = {
      {FS::kCreate, "cannot create a new file beside"},
      {FS::kWrite, "cannot write"},
      {FS::kSync, "cannot write"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string a = dir.file("a"), b = dir.file("b");
    write_bytes(a, "old a");
    write_bytes(b, "old b");
    FS fs;
    fs.fail(c.call, 2);
    ReplaceReport report;
    const Status s = replace_together({{a, "a"}, {b, "b"}}, &report, &fs);
    EXPECT_EQ(s.message(), c.action + " " + b + ": " + std::strerror(EIO)) << c.call;
    EXPECT_EQ(report.replaced, std::vector<bool>({false, false})) << c.call;
    EXPECT_EQ(read_bytes(a), "old a") << c.call;
    EXPECT_EQ(read_bytes(b), "old b") << c.call;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << c.call;
  }
}

TEST(ReplaceTogetherTest, EveryFailedRenameLeavesTheOldSetOrSaysWhatIsNew) {
  using Contents = std::optional<std::string>;  // none: no file
  struct Case {
    std::string name;
    FailingFileSystem fs;
    bool ok;
    std::vector<Contents> after;  // of a, b (new in this set) and c
    std::vector<bool> replaced;
    size_t kept;  // the file whose old one is kept hidden, or 3
  };
  const Contents a_old = "old a", c_old = "old c", none;
  auto failing = [](const std::set<size_t>& rename, const std::set<size_t>& link,
                    const std::set<size_t>& unlink, const std::set<size_t>& sync) {
    FailingFileSystem fs;
    for (size_t k : rename) fs.fail(FailingFileSystem::kRename, k);
    for (size_t k : link) fs.fail(FailingFileSystem::kLink, k);
    for (size_t k : unlink) fs.fail(FailingFileSystem::kUnlink, k);
    for (size_t k : sync) fs.fail(FailingFileSystem::kSyncFolder, k);
    return fs;
  };
  // The renames go a, b, c; putting back after a failure goes b (removed, as
  // it did not exist), then a.
  std::vector<Case> cases = {
      {"all renamed", failing({}, {}, {}, {}), true, {"a", "b", "c"}, {true, true, true}, 3},
      {"keeping the first old file fails",
       failing({}, {1}, {}, {}),
       false,
       {a_old, none, c_old},
       {false, false, false},
       3},
      {"first rename",
       failing({1}, {}, {}, {}),
       false,
       {a_old, none, c_old},
       {false, false, false},
       3},
      {"second rename",
       failing({2}, {}, {}, {}),
       false,
       {a_old, none, c_old},
       {false, false, false},
       3},
      {"third rename",
       failing({3}, {}, {}, {}),
       false,
       {a_old, none, c_old},
       {false, false, false},
       3},
      {"third rename, then removing the new b",
       failing({3}, {}, {1}, {}),
       false,
       {a_old, "b", c_old},
       {false, true, false},
       3},
      {"third rename, then putting back a",
       failing({3, 4}, {}, {}, {}),
       false,
       {"a", none, c_old},
       {true, false, false},
       0},
      {"the folder's sync",
       failing({}, {}, {}, {1}),
       false,
       {"a", "b", "c"},
       {true, true, true},
       3},
  };
  for (Case& c : cases) {
    ScratchDir dir;
    const std::string a = dir.file("a"), b = dir.file("b"), cc = dir.file("c");
    write_bytes(a, *a_old);
    write_bytes(cc, *c_old);
    ReplaceReport report;
    const Status s = replace_together({{a, "a"}, {b, "b"}, {cc, "c"}}, &report, &c.fs);
    EXPECT_EQ(s.ok(), c.ok) << c.name << ": " << s.message();
    EXPECT_EQ(report.replaced, c.replaced) << c.name;
    EXPECT_EQ(report.durable, c.ok) << c.name;
    const std::string paths[] = {a, b, cc};
    for (size_t i = 0; i < 3; ++i) {
      const Contents now =
          std::filesystem::exists(paths[i]) ? Contents(read_bytes(paths[i])) : Contents();
      EXPECT_EQ(now, c.after[i]) << c.name << ": " << paths[i];
      EXPECT_EQ(report.kept[i].empty(), i != c.kept) << c.name << ": " << paths[i];
    }
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      left += entry.path().filename().string().starts_with(".kvt-");
    }
    EXPECT_EQ(left, c.kept < 3 ? 1u : 0u) << c.name;
    if (c.kept < 3) {
      EXPECT_EQ(read_bytes(report.kept[c.kept]), *a_old) << c.name;
    }
  }
}

}  // namespace
}  // namespace kvt

#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/file_system_testing.h"
#include "common/testing.h"

namespace kvt {
namespace {

Status write_and_commit(const std::string& path, std::string_view bytes) {
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), bytes.data(), bytes.size())) return Status::from_errno("write", path);
  return file->commit();
}

size_t entries_in(const std::string& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(AtomicFileTest, KeepsTheModeAndReplacesALinksTarget) {
  ScratchDir dir;
  const std::string target = dir.file("target"), link = dir.file("link");
  write_bytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("target", link.c_str()), 0);
  ASSERT_TRUE(write_and_commit(link, "new").ok());
  struct stat st;
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(read_bytes(target), "new");
  EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(AtomicFileTest, RoomSetAsideIsCutBackToWhatWasWritten) {
  ScratchDir dir;
  const std::string target = dir.file("target");
  // Fewer bytes than expected, more, and none.
  for (const auto& [expected, bytes] : std::vector<std::pair<uint64_t, std::string>>{
           {1 << 20, "short"}, {3, std::string(100000, 'x')}, {4096, ""}}) {
    std::unique_ptr<AtomicFile> file;
    ASSERT_TRUE(AtomicFile::create(target, &file).ok());
    file->expect(expected);
    ASSERT_TRUE(write_all(file->fd(), bytes.data(), bytes.size()));
    ASSERT_TRUE(file->commit().ok());
    EXPECT_EQ(read_bytes(target), bytes) << expected;
  }
}

TEST(AtomicFileTest, RefusesAFolderAndLeavesNothingWithoutACommit) {
  ScratchDir dir;
  const Status s = write_and_commit(dir.path(), "x");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("folder"), std::string::npos) << s.message();
  {
    std::unique_ptr<AtomicFile> file;
    ASSERT_TRUE(AtomicFile::create(dir.file("never"), &file).ok());
    ASSERT_TRUE(write_all(file->fd(), "x", 1));
  }
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

TEST(AtomicFileTest, TheNewFileHasANameOnlyFromItsRenameOn) {
  ScratchDir dir;
  std::unique_ptr<AtomicFile> file;
  ASSERT_TRUE(AtomicFile::create(dir.file("target"), &file).ok());
  ASSERT_TRUE(write_all(file->fd(), "new", 3));
  ASSERT_TRUE(file->finish(AtomicFile::Sync::kDurable).ok());
  // A program killed here leaves nothing.
  EXPECT_EQ(entries_in(dir.path()), 0u);
  ASSERT_TRUE(file->rename(AtomicFile::Sync::kDurable).ok());
  EXPECT_EQ(read_bytes(dir.file("target")), "new");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(AtomicFileTest, EachFailureOfTheFileSystemLeavesTheTargetAndNothingElse) {
  using FS = FailingFileSystem;
  const struct {
    FS::Call call;
    std::string message;  // in front of the target's path
    bool replaced;
  } cases[] = {
      {FS::kCreate, "cannot create a new file beside ", false},
      {FS::kSync, "cannot write ", false},
      {FS::kLink, "cannot write ", false},
      {FS::kRename, "cannot replace ", false},
      {FS::kSyncFolder, "cannot sync the folder of ", true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string target = dir.file("target");
    write_bytes(target, "old");
    FS fs;
    fs.fail(c.call, 1);
    Status s;
    {
      std::unique_ptr<AtomicFile> file;
      s = AtomicFile::create(target, &file, &fs);
      if (s.ok() && !write_all(file->fd(), "new", 3)) s = Status::from_errno("write", target);
      if (s.ok()) s = file->commit();
    }
    EXPECT_EQ(s.message(), c.message + target + ": " + std::strerror(EIO)) << c.call;
    EXPECT_EQ(read_bytes(target), c.replaced ? "new" : "old") << c.call;
    EXPECT_EQ(entries_in(dir.path()), 1u) << c.call;
    EXPECT_EQ(fs.calls(c.call), 1u) << c.call;
  }
}

TEST(AtomicFileTest, ANewTargetIsNamedDirectlyUnlessOneAppearedMeanwhile) {
  using FS = FailingFileSystem;
  const struct {
    const char* name;
    bool appears;        // a file is put at the target between create and commit
    bool link_fails;     // the first link fails with EIO
    std::string result;  // the target's bytes after the commit
    size_t renames;
  } cases[] = {
      {"new target", false, false, "new", 0},
      {"target put there meanwhile", true, false, "new", 1},
      {"the link fails", false, true, "", 0},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string target = dir.file("target");
    FS fs;
    if (c.link_fails) fs.fail(FS::kLink, 1);
    Status s;
    {
      std::unique_ptr<AtomicFile> file;
      ASSERT_TRUE(AtomicFile::create(target, &file, &fs).ok()) << c.name;
      file->name_new_target();
      ASSERT_TRUE(write_all(file->fd(), "new", 3)) << c.name;
      if (c.appears) write_bytes(target, "other");
      s = file->commit();
    }
    EXPECT_EQ(s.ok(), !c.link_fails) << c.name << ": " << s.message();
    EXPECT_EQ(std::filesystem::exists(target) ? read_bytes(target) : "", c.result) << c.name;
    EXPECT_EQ(entries_in(dir.path()), c.result.empty() ? 0u : 1u) << c.name;
    EXPECT_EQ(fs.calls(FS::kRename), c.renames) << c.name;
  }
}

TEST(AtomicFileTest, SweptFoldersAreReadForDeadHiddenFilesOnce) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string left = ".kvt-" + std::to_string(child) + "-0";
  ScratchDir one, two;
  SweptFolders swept;
  std::unique_ptr<AtomicFile> file;
  ASSERT_TRUE(AtomicFile::create(one.file("a"), &file, nullptr, &swept).ok());
  // Left behind after the folder's first file: the run does not read it again.
  write_bytes(one.file(left), "x");
  write_bytes(two.file(left), "x");
  ASSERT_TRUE(AtomicFile::create(one.file("b"), &file, nullptr, &swept).ok());
  ASSERT_TRUE(AtomicFile::create(two.file("c"), &file, nullptr, &swept).ok());
  EXPECT_TRUE(std::filesystem::exists(one.file(left)));
  EXPECT_FALSE(std::filesystem::exists(two.file(left)));
}

TEST(AtomicFileTest, RemovesOnlyTheHiddenFilesOfDeadProcesses) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child), live = std::to_string(::getpid());
  ScratchDir dir;
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {".kvt-" + dead + "-0", false}, {".kvt-" + dead + "-17", false},
      {".kvt-" + live + "-0", true},  {".kvt-old-" + dead + "-0", true},
      {".kvt-" + dead + "-x", true},  {".kvt-" + dead, true},
      {"kvt-" + dead + "-0", true},   {"KVT.DIC", true},
  };
  for (const auto& c : cases) write_bytes(dir.file(c.name), "x");
  ASSERT_EQ(::mkdir(dir.file(".kvt-" + dead + "-1").c_str(), 0755), 0);  // no file: kept
  std::unique_ptr<AtomicFile> file;
  ASSERT_TRUE(AtomicFile::create(dir.file("target"), &file).ok());
  for (const auto& c : cases) {
    EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), c.kept) << c.name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file(".kvt-" + dead + "-1")));
}

}  // namespace
}  // namespace kvt

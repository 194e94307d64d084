#include "common/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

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

}  // namespace
}  // namespace kvt

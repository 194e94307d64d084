#include "indexer/commit_outcome.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/dictionary_file.h"
#include "common/file_system_testing.h"
#include "common/testing.h"

namespace kvt {
namespace {

TEST(CommitOutcomeTest, OnlyAFailureThatLeavesTheOldIndexIsAWriteError) {
  using FS = FailingFileSystem;
  const std::string eio = std::strerror(EIO);
  const struct {
    FS::Call call;  // kCalls: none fails
    int exit_code;
    std::string error;  // behind the index's path
    bool warning;
  } cases[] = {
      {FS::kCalls, 0, "", false},
      {FS::kWrite, 255, "cannot write", false},
      {FS::kSync, 255, "cannot write", false},
      {FS::kLink, 255, "cannot write", false},
      {FS::kRename, 255, "cannot replace", false},
      {FS::kSyncFolder, 0, "warning: cannot sync the folder of", true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string idx = dir.file("KVT.IDX");
    write_bytes(idx, "old");
    FS fs;
    if (c.call != FS::kCalls) fs.fail(c.call, 1);
    Replacing index(&fs);
    Status s = index.add(idx);
    ASSERT_TRUE(s.ok()) << s.message();
    s = index.write("new");
    ReplaceReport report;
    if (s.ok()) s = index.commit(&report);
    const CommitOutcome said =
        commit_outcome(s, !report.replaced.empty() && report.replaced.front());
    EXPECT_EQ(said.exit_code, c.exit_code) << c.call;
    EXPECT_EQ(said.out, c.exit_code == 0 ? ""
                                         : "\x8d\xf5\x88\xf8"
                                           "File write error!!\n")
        << c.call;
    EXPECT_EQ(said.error.message(), c.error.empty() ? "" : c.error + " " + idx + ": " + eio)
        << c.call;
    EXPECT_EQ(said.hint.empty(), !c.warning) << c.call;
    EXPECT_EQ(read_bytes(idx), c.exit_code == 0 ? "new" : "old") << c.call;
  }
}

}  // namespace
}  // namespace kvt

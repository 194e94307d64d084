#include "importer/replace_message.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "common/file_system_testing.h"
#include "common/testing.h"

namespace kvt {
namespace {

TEST(ReplaceMessageTest, SaysForEachFailureWhatStandsAtTheTargets) {
  using FS = FailingFileSystem;
  using Calls = std::set<std::pair<FS::Call, size_t>>;
  // The renames go dictionary, index, record; putting back goes index, then
  // dictionary. "" stands for "nothing was changed", "kept" for the index
  // new with its old file kept.
  const struct {
    std::string name;
    Calls failing;
    bool all_replaced;
    std::string hint;
  } cases[] = {
      {"making the record's new file", {{FS::kCreate, 3}}, false, ""},
      {"writing the index", {{FS::kWrite, 2}}, false, ""},
      {"syncing the dictionary", {{FS::kSync, 1}}, false, ""},
      {"keeping the old dictionary", {{FS::kLink, 1}}, false, ""},
      {"renaming the dictionary", {{FS::kRename, 1}}, false, ""},
      {"renaming the index", {{FS::kRename, 2}}, false, ""},
      {"renaming the record", {{FS::kRename, 3}}, false, ""},
      {"renaming the record, then putting back the index",
       {{FS::kRename, 3}, {FS::kRename, 4}},
       false,
       "kept"},
      {"syncing the folder", {{FS::kSyncFolder, 1}}, true, ""},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string dic = dir.file("KVT.DIC"), idx = dir.file("KVT.IDX"),
                      record = dir.file("KVT.REC");
    write_bytes(dic, "old dic");
    write_bytes(idx, "old idx");
    FS fs;
    for (const auto& [call, k] : c.failing) fs.fail(call, k);
    const std::vector<Replacement> files = {{dic, "dic"}, {idx, "idx"}, {record, "rec"}};
    ReplaceReport report;
    EXPECT_FALSE(replace_together(files, &report, &fs).ok()) << c.name;
    EXPECT_EQ(all_replaced(report), c.all_replaced) << c.name;
    if (c.all_replaced) continue;
    const std::string expected =
        c.hint.empty() ? "nothing was changed\n"
                       : "the old files could not all be put back:\nold: " + dic + "\nnew: " + idx +
                             " (its old file is kept as " + report.kept[1] + ": rename that to " +
                             idx + " to have the old set)\nold: " + record + "\n";
    EXPECT_EQ(failure_hint(files, report), expected) << c.name;
    EXPECT_EQ(read_bytes(dic), "old dic") << c.name;
  }
}

}  // namespace
}  // namespace kvt

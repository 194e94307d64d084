#include "indexer/commit_outcome.h"

namespace kvt {

// "索引File write error!!\n"
constexpr std::string_view kWriteError =
    "\x8d\xf5\x88\xf8"
    "File write error!!\n";

// A failure to write the finished index, as a failed close reports it.
constexpr int kWriteFailed = 255;

CommitOutcome commit_outcome(const Status& status, bool in_place) {
  if (status.ok()) return {};
  if (!in_place) return {kWriteFailed, kWriteError, status, {}};
  // The new index is in place: a folder that cannot be synced leaves it
  // there, not yet known to be on disk, which is a warning, not a failure.
  return {0,
          {},
          Status::error("warning: " + std::string(status.action()), status.path(), status.cause()),
          "the index was replaced, but is not yet known to be on disk"};
}

}  // namespace kvt

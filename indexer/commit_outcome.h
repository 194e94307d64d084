// What kvtidx says once it has tried to put its new index in place.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

struct CommitOutcome {
  int exit_code = 0;      // 0, or 255 when the index could not be written
  std::string_view out;   // for standard output, Shift-JIS; empty for none
  Status error;           // for the line on standard error; ok for none
  std::string_view hint;  // in brackets behind that line
};

// status is what writing and renaming the index gave, in_place whether the
// new index stands at its path. A failure that leaves the old index is a
// write error; one behind the rename (the folder's sync) is only a warning.
CommitOutcome commit_outcome(const Status& status, bool in_place);

}  // namespace kvt

#include "importer/replace_message.h"

#include <algorithm>

namespace kvt {

bool all_replaced(const ReplaceReport& report) {
  return std::find(report.replaced.begin(), report.replaced.end(), false) == report.replaced.end();
}

// What stands at the targets of a set whose old files could not all be put
// back, and how to get the old set again.
static std::string mixed_files(const std::vector<Replacement>& files, const ReplaceReport& report) {
  std::string out = "the old files could not all be put back:\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i].path;
    if (!report.replaced[i]) {
      out += "old: " + path + "\n";
    } else if (report.kept[i].empty()) {
      out += "new: " + path + " (it did not exist before: remove it to have the old set)\n";
    } else {
      out += "new: " + path + " (its old file is kept as " + report.kept[i] + ": rename that to " +
             path + " to have the old set)\n";
    }
  }
  return out;
}

std::string failure_hint(const std::vector<Replacement>& files, const ReplaceReport& report) {
  const bool none_new =
      std::find(report.replaced.begin(), report.replaced.end(), true) == report.replaced.end();
  return none_new ? "nothing was changed\n" : mixed_files(files, report);
}

}  // namespace kvt

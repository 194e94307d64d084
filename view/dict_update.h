// Changes the viewer makes to the dictionary: appending an entry and
// retiring the line that held the old one.
//
// Every change runs under an exclusive lock on the file, so that two viewers
// on one dictionary never mix their writes, and is synced before it returns.
// A change that fails leaves the file as it was before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// The line to retire: its physical start and its bytes, line end included,
// as the viewer read and showed them.
struct RetiredLine {
  size_t start = 0;
  std::string bytes;
};

enum class UpdateResult {
  kDone,
  // The line to retire no longer holds what was shown (another viewer
  // changed it meanwhile): the entry was appended, nothing was retired.
  kLineChanged,
  // Another program (kvtimport) has put a new file in place of the one that
  // fd reads: nothing was written.
  kReplaced,
  kFailed,
};

// Appends entry (a line without its line end) to the open dictionary fd, at
// the end of its text (its end, or its first Ctrl-Z, which is overwritten
// with whatever Ctrl-Z and line ends follow it), with CR LF behind it; a text
// that does not end with a line end gets one first. Fails, writing nothing,
// when other bytes stand behind that Ctrl-Z. Then, when retire is given and its
// line still holds the same bytes, writes '#' over its first byte. On failure
// sets *err and undoes what was written.
// path is the name fd was opened under.
UpdateResult update_dictionary(int fd, const std::string& path, std::string_view entry,
                               const RetiredLine* retire, std::string* err);

// Reads the whole open file fd under a shared lock. Returns false and sets
// *err on failure.
bool read_dictionary(int fd, std::string* raw, std::string* err);

}  // namespace kvt

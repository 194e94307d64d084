// Which symbolic links a program follows to the file it writes.
//
// In a folder that every user may write to and that keeps its entries to
// their owners (sticky and world-writable, like /tmp), anyone can plant a
// link named like the file another user is about to write, pointing at a
// file of that user's. So a link is followed only when it lies outside such
// a folder, or belongs to the caller (its effective user), or belongs to the
// folder's owner; any other link is refused, whoever may write the file it
// names.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

// The file that writing to path reaches: path itself when its last component
// is no link (or nothing at all), else the end of the chain of links that
// starts there, each link checked against the folder it lies in. A relative
// link is read from its own folder; the folders of a path are left to the
// kernel. A dangling link that may be followed ends at the file it names,
// which writing creates. Fails with action and the refused link when a link
// may not be followed, and with ELOOP's cause after too many links.
Status follow_links(const std::string& path, std::string_view action, std::string* end);

// open(2) of path, its links followed only as follow_links() allows, with
// O_CLOEXEC. The file reached is opened with O_NOFOLLOW, so that a link put
// in its place since the check is not followed. Failures name path and
// leave *fd invalid.
Status open_following(const std::string& path, int flags, mode_t mode, std::string_view action,
                      UniqueFd* fd);

// Opens path for writing as it is when it is a character device or a pipe
// (-o /dev/stdout), its links followed only as follow_links() allows; leaves
// *fd invalid when path is anything else (a file, or nothing), which is
// replaced whole instead, and on failure. Failures name path.
Status open_if_stream(const std::string& path, std::string_view action, UniqueFd* fd);

}  // namespace kvt

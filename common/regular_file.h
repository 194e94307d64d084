// Opening the system's own files (KVT.DIC, KVT.IDX, the import record) so
// that a FIFO, a folder or a device put in their place is refused at once
// instead of blocking a program or being read without end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

// Opens path (flags as for open(2), O_CLOEXEC and O_NOCTTY added) without
// waiting for a writer of a FIFO, and keeps it only when it is a regular
// file; the descriptor it leaves in *out blocks as usual. A failure names
// path and says what stands there ("it is a FIFO", "it is a folder", "it is
// a device", ...). When open(2) itself fails, errno is left as it set it (so
// that a caller can tell a missing file); otherwise it is 0.
Status open_regular(const std::string& path, int flags, UniqueFd* out);

// What the file of mode is, as a refusal says it: "it is a FIFO", ...; "" for
// a regular file.
std::string not_regular_cause(mode_t mode);

// The size of the open file fd, refused before anything is read (naming
// path) when it is no regular file or holds more than most bytes; limit says
// what most is: "N bytes, more than " + limit.
Status size_within(int fd, const std::string& path, uint64_t most, const std::string& limit,
                   uint64_t* size);

}  // namespace kvt

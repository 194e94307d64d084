// An anonymous file in memory that holds given bytes, for the readers that
// take a descriptor.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "common/unique_fd.h"

namespace kvt {

inline UniqueFd memory_file(std::string_view bytes) {
  UniqueFd fd(::memfd_create("kvt-fuzz", 0));
  if (fd.get() < 0) return fd;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::lseek(fd.get(), 0, SEEK_SET);
  return fd;
}

// The whole contents of the file fd.
inline std::string contents(int fd) {
  std::string out(static_cast<size_t>(::lseek(fd, 0, SEEK_END)), '\0');
  if (::pread(fd, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) out.clear();
  return out;
}

}  // namespace kvt

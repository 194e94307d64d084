#include "common/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace kvt {

std::string not_regular_cause(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a regular file";
}

Status open_regular(const std::string& path, int flags, UniqueFd* out) {
  out->reset();
  // O_NONBLOCK lets a FIFO open without a writer; regular files ignore it.
  UniqueFd fd(::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    const int reason = errno;
    Status failed = reason == EISDIR ? Status::error("cannot open", path, "it is a folder")
                                     : Status::from_errno("cannot open", path);
    errno = reason;
    return failed;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    Status failed = Status::from_errno("cannot open", path);
    errno = 0;
    return failed;
  }
  errno = 0;
  const std::string cause = not_regular_cause(st.st_mode);
  if (!cause.empty()) return Status::error("cannot open", path, cause);
  const int status_flags = ::fcntl(fd.get(), F_GETFL);
  if (status_flags < 0 || ::fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    Status failed = Status::from_errno("cannot open", path);
    errno = 0;
    return failed;
  }
  *out = std::move(fd);
  return Status();
}

Status size_within(int fd, const std::string& path, uint64_t most, const std::string& limit,
                   uint64_t* size) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return Status::from_errno("cannot read", path);
  const std::string cause = not_regular_cause(st.st_mode);
  if (!cause.empty()) return Status::error("cannot read", path, cause);
  *size = static_cast<uint64_t>(st.st_size);
  if (*size > most) {
    return Status::error("cannot read", path, std::to_string(*size) + " bytes, more than " + limit);
  }
  return Status();
}

}  // namespace kvt

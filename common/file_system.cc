#include "common/file_system.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "common/unique_fd.h"

namespace kvt {

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

int PosixFileSystem::create_temp(const std::string& folder, std::string* name) {
  name->clear();
  const int fd =
      ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Short, so that any target name that fits fits here too.
  *name = folder + ".kvt-XXXXXX";
  return ::mkostemp(name->data(), O_CLOEXEC);
}

bool PosixFileSystem::write(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}

bool PosixFileSystem::sync(int fd) { return ::fsync(fd) == 0; }

bool PosixFileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::link(const std::string& from, const std::string& to) {
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool PosixFileSystem::unlink(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool PosixFileSystem::sync_folder(const std::string& path) {
  const std::string dir = folder_of(path);
  const UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.valid() && ::fsync(fd.get()) == 0;
}

FileSystem& posix_file_system() {
  static PosixFileSystem system;
  return system;
}

}  // namespace kvt

#include "common/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvt {

constexpr const char* kTempPrefix = ".kvt-";

static mode_t current_umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& path, std::string* err) {
  // A link is followed, as opening it for writing would: the file it names is replaced.
  std::string target = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    ::free(real);
  }
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    *err = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return nullptr;
  }
  // A write-protected target is not replaced behind its owner's back.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // An unnamed file leaves nothing behind, however the program ends; where
  // the file system has none, a hidden name (short, so that any target name
  // that fits fits here too) stands in.
  std::string temp;
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    temp = dir + kTempPrefix + "XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    *err = std::strerror(errno);
    return nullptr;
  }
  // A replaced file keeps its permissions; a new one gets what creating it
  // directly would have given.
  ::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~current_umask()));
  return std::unique_ptr<AtomicFile>(new AtomicFile(target, temp, UniqueFd(fd)));
}

AtomicFile::AtomicFile(std::string target, std::string temp, UniqueFd fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}

AtomicFile::~AtomicFile() {
  fd_.reset();
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

// Gives the unnamed file a hidden name beside the target.
bool AtomicFile::name_temp() {
  size_t slash = target_.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
  for (unsigned attempt = 0;; ++attempt) {
    std::string temp =
        dir + kTempPrefix + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temp_ = temp;
      return true;
    }
    if (errno != EEXIST) return false;
  }
}

bool AtomicFile::commit(std::string* err, Sync sync) {
  const bool named = !temp_.empty();
  if ((sync == Sync::kData && ::fsync(fd_.get()) != 0) || (!named && !name_temp()) ||
      fd_.reset() != 0 || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  temp_.clear();
  return true;
}

}  // namespace kvt

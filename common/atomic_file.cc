#include "common/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/link_rule.h"

namespace kvt {

constexpr const char* kTempPrefix = ".kvt-";

static mode_t current_umask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// path with its folder resolved to the real one, its last component as it
// is: the rename replaces that entry, whatever is put there meanwhile.
static std::string in_real_folder(const std::string& path) {
  const std::string dir = folder_of(path);
  char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (!real) return path;
  std::string resolved =
      std::string(real) + (std::string_view(real) == "/" ? "" : "/") + path.substr(dir.size());
  ::free(real);
  return resolved;
}

bool SweptFolders::first_time(const std::string& folder) {
  std::lock_guard lock(mu_);
  return swept_.insert(folder).second;
}

Status AtomicFile::create(const std::string& path, std::unique_ptr<AtomicFile>* out, FileSystem* fs,
                          SweptFolders* swept) {
  std::string target;
  Status followed = follow_links(path, "cannot replace", &target);
  if (!followed.ok()) return followed;
  struct stat st;
  const bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists) target = in_real_folder(target);
  if (exists && !S_ISREG(st.st_mode)) {
    return Status::error("cannot replace", path,
                         S_ISDIR(st.st_mode) ? "it is a folder" : "it is no regular file");
  }
  // A write-protected target is not replaced behind its owner's back.
  if (exists && ::access(target.c_str(), W_OK) != 0) {
    return Status::from_errno("cannot replace", path);
  }
  const std::string dir = folder_of(target);
  if (!swept || swept->first_time(dir)) remove_dead_temps(dir);
  // An unnamed file leaves nothing behind, however the program ends; where
  // the file system has none, a hidden name stands in.
  if (!fs) fs = &posix_file_system();
  std::string temp;
  const int fd = fs->create_temp(dir, &temp);
  if (fd < 0) return Status::from_errno("cannot create a new file beside", path);
  out->reset(new AtomicFile(target, temp, UniqueFd(fd), fs, exists));
  // A replaced file keeps its permissions; a new one gets what creating it
  // directly would have given.
  if (::fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~current_umask())) != 0) {
    Status failed = Status::from_errno("cannot set the permissions of a new", path);
    out->reset();
    return failed;
  }
  return Status();
}

AtomicFile::AtomicFile(std::string target, std::string temp, UniqueFd fd, FileSystem* fs,
                       bool target_existed)
    : fs_(fs),
      target_(std::move(target)),
      temp_(std::move(temp)),
      fd_(std::move(fd)),
      target_existed_(target_existed) {}

AtomicFile::~AtomicFile() {
  fd_.reset();
  if (!temp_.empty()) fs_->unlink(temp_);
}

void AtomicFile::expect(uint64_t bytes) {
  if (bytes < kSmallestExpected || bytes > static_cast<uint64_t>(INT64_MAX)) return;
  expected_ = ::fallocate(fd_.get(), 0, 0, static_cast<off_t>(bytes)) == 0;
}

std::string link_hidden(const std::string& from, const std::string& folder, std::string_view kind,
                        FileSystem* fs) {
  const std::string prefix =
      folder + kTempPrefix + std::string(kind) + std::to_string(::getpid()) + "-";
  for (unsigned attempt = 0;; ++attempt) {
    std::string hidden = prefix + std::to_string(attempt);
    if (fs->link(from, hidden)) return hidden;
    if (errno != EEXIST) return "";
  }
}

// The pid in a hidden name .kvt-<pid>-<n>, or 0 when name is no such name.
static pid_t pid_of_temp(std::string_view name) {
  if (!name.starts_with(kTempPrefix)) return 0;
  name.remove_prefix(std::strlen(kTempPrefix));
  const size_t dash = name.find('-');
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == s.npos;
  };
  if (dash == name.npos || !digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

void remove_dead_temps(const std::string& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t pid = pid_of_temp(entry->d_name);
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

static std::string fd_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file a hidden name beside the target.
bool AtomicFile::name_temp() {
  temp_ = link_hidden(fd_path(fd_.get()), folder_of(target_), "", fs_);
  return !temp_.empty();
}

bool AtomicFile::name_target() {
  if (!fs_->link(fd_path(fd_.get()), target_)) return false;
  if (fd_.reset() == 0) return true;
  // The target holds the file now, but not its data.
  const int error = errno;
  fs_->unlink(target_);
  errno = error;
  return false;
}

Status AtomicFile::finish(Sync sync) {
  if (expected_) {
    const off_t written = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (written < 0 || ::ftruncate(fd_.get(), written) != 0) {
      return Status::from_errno("cannot write", target_);
    }
  }
  if (sync == Sync::kDurable && !fs_->sync(fd_.get())) {
    return Status::from_errno("cannot write", target_);
  }
  finished_ = true;
  return Status();
}

Status AtomicFile::rename(Sync sync) {
  if (!finished_) return Status::error("cannot replace", target_, "the new file is not finished");
  // A new target needs no rename, unless one was put there meanwhile.
  if (name_new_target_ && temp_.empty() && !target_existed_ && fd_.valid()) {
    if (name_target()) return synced_folder(sync);
    if (errno != EEXIST) return Status::from_errno("cannot write", target_);
  }
  if (temp_.empty() && !name_temp()) return Status::from_errno("cannot write", target_);
  if (fd_.valid() && fd_.reset() != 0) return Status::from_errno("cannot write", target_);
  if (!fs_->rename(temp_, target_)) return Status::from_errno("cannot replace", target_);
  temp_.clear();
  return synced_folder(sync);
}

Status AtomicFile::synced_folder(Sync sync) {
  if (sync == Sync::kDurable && !fs_->sync_folder(target_)) {
    return Status::from_errno("cannot sync the folder of", target_);
  }
  return Status();
}

Status AtomicFile::commit(Sync sync) {
  Status s = finish(sync);
  return s.ok() ? rename(sync) : s;
}

}  // namespace kvt

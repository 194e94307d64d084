#include "view/dict_update.h"

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/dos_text.h"

namespace kvt {
namespace {

// Holds a flock on fd while it lives.
class FileLock {
 public:
  FileLock(int fd, int how) : fd_(fd) {
    while ((ok_ = ::flock(fd_, how) == 0) == false && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (ok_) ::flock(fd_, LOCK_UN);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = false;
};

// Keeps the signals that end the viewer waiting while a change is written,
// so that none can end it halfway.
class SignalHold {
 public:
  SignalHold() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;

 private:
  sigset_t old_;
};

bool pwrite_all(int fd, std::string_view data, off_t at) {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
  return true;
}

bool pread_all(int fd, std::string* out, size_t size, off_t at) {
  out->resize(size);
  size_t have = 0;
  while (have < size) {
    const ssize_t n = ::pread(fd, out->data() + have, size - have, at + static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out->resize(have);
  return true;
}

std::string reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool read_dictionary(int fd, std::string* raw, std::string* err) {
  FileLock lock(fd, LOCK_SH);
  struct stat st;
  if (!lock.ok() || ::fstat(fd, &st) != 0 ||
      !pread_all(fd, raw, static_cast<size_t>(st.st_size), 0)) {
    *err = reason("read");
    return false;
  }
  return true;
}

UpdateResult update_dictionary(int fd, const std::string& path, std::string_view entry,
                               const RetiredLine* retire, std::string* err) {
  SignalHold hold;
  FileLock lock(fd, LOCK_EX);
  if (!lock.ok()) {
    *err = reason("lock");
    return UpdateResult::kFailed;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *err = reason("stat");
    return UpdateResult::kFailed;
  }
  // A writer that replaces the whole file (kvtimport) takes this lock on the
  // old one until its new one stands at the path.
  struct stat at_path;
  if (::stat(path.c_str(), &at_path) != 0 || at_path.st_ino != st.st_ino ||
      at_path.st_dev != st.st_dev) {
    return UpdateResult::kReplaced;
  }
  const auto size = static_cast<off_t>(st.st_size);
  std::string raw;
  if (!pread_all(fd, &raw, static_cast<size_t>(size), 0)) {
    *err = reason("read");
    return UpdateResult::kFailed;
  }
  // The entry goes where the text ends: at the end, or over the first Ctrl-Z.
  // What stands behind that Ctrl-Z is overwritten only when it is nothing but
  // Ctrl-Z and line ends; any other bytes there are left alone, and nothing
  // is written, since an entry behind them could never be read.
  const off_t at = static_cast<off_t>(text_length(raw));
  const std::string behind = raw.substr(static_cast<size_t>(at));
  if (behind.find_first_not_of("\x1a\r\n") != std::string::npos) {
    *err = "text stands behind a Ctrl-Z, where no program reads; remove the Ctrl-Z";
    return UpdateResult::kFailed;
  }

  bool retire_it = false;
  std::string before;
  if (retire != nullptr) {
    std::string now;
    if (!pread_all(fd, &now, retire->bytes.size(), static_cast<off_t>(retire->start))) {
      *err = reason("read");
      return UpdateResult::kFailed;
    }
    retire_it = !retire->bytes.empty() && now == retire->bytes;
  }

  std::string data;
  if (at > 0 && raw[static_cast<size_t>(at) - 1] != '\n') data = "\r\n";
  data.append(entry);
  data.append("\r\n");

  // Puts back what was there before: the retired byte, the old end, the Ctrl-Z.
  auto undo = [&](bool retired) {
    const int saved = errno;
    if (retired)
      pwrite_all(fd, std::string_view(retire->bytes.data(), 1), static_cast<off_t>(retire->start));
    if (::ftruncate(fd, size) == 0 && !behind.empty()) pwrite_all(fd, behind, at);
    ::fsync(fd);
    errno = saved;
  };
  const off_t end = at + static_cast<off_t>(data.size());
  if (!pwrite_all(fd, data, at) || (end < size && ::ftruncate(fd, end) != 0)) {
    *err = reason("write");
    undo(false);
    return UpdateResult::kFailed;
  }
  if (retire_it && !pwrite_all(fd, "#", static_cast<off_t>(retire->start))) {
    *err = reason("write");
    undo(false);
    return UpdateResult::kFailed;
  }
  if (::fsync(fd) != 0) {
    *err = reason("sync");
    undo(retire_it);
    return UpdateResult::kFailed;
  }
  return retire != nullptr && !retire_it ? UpdateResult::kLineChanged : UpdateResult::kDone;
}

}  // namespace kvt

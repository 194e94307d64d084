// Helpers shared by the unit tests: a scratch folder, whole-file reads and
// writes, links planted by another user, memory with a guard page behind it,
// a builder of dictionaries in their DOS form, and a look at the system's
// table of file locks.
#pragma once

#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kvt {

// A fresh folder under the system's temporary folder ($TMPDIR), removed with
// its contents when the object ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvt-test.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside the folder.
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  // The folder with a trailing '/', as the variable KVT names a folder.
  std::string prefix() const { return path_ + "/"; }

 private:
  std::string path_;
};

// An open temporary file without a name, holding bytes, positioned at its
// start; closed when the object ends.
class TempFile {
 public:
  explicit TempFile(std::string_view bytes = "") {
    std::string name = (std::filesystem::temp_directory_path() / "kvt-test.XXXXXX").string();
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return;
    ::unlink(name.c_str());
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    ::lseek(fd_, 0, SEEK_SET);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  // Everything the file holds now, whatever its position.
  std::string contents() const {
    std::string out(static_cast<size_t>(::lseek(fd_, 0, SEEK_END)), '\0');
    if (::pread(fd_, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) out.clear();
    return out;
  }

 private:
  int fd_ = -1;
};

// A symbolic link at link that names named, made by user: the caller when
// user is the effective user, else a child that becomes user (which needs
// root). Whether the link was made.
inline bool plant_link(const std::string& named, const std::string& link, uid_t user) {
  if (user == ::geteuid()) return ::symlink(named.c_str(), link.c_str()) == 0;
  const pid_t child = ::fork();
  if (child == 0) {
    const bool made =
        ::setgid(user) == 0 && ::setuid(user) == 0 && ::symlink(named.c_str(), link.c_str()) == 0;
    ::_exit(made ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A copy of bytes at the end of a mapping of its own, with a page that may
// not be read right behind it: a read beyond the bytes ends the program.
// Bytes of a multiple of 64 start on a 64-byte boundary.
class GuardedBytes {
 public:
  explicit GuardedBytes(std::string_view bytes) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t pages = (bytes.size() + page - 1) / page;
    size_ = (pages + 1) * page;
    void* base = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return;
    base_ = static_cast<char*>(base);
    ::mprotect(base_ + pages * page, page, PROT_NONE);
    char* const start = base_ + pages * page - bytes.size();
    std::memcpy(start, bytes.data(), bytes.size());
    bytes_ = std::string_view(start, bytes.size());
  }
  ~GuardedBytes() {
    if (base_) ::munmap(base_, size_);
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  // Empty when no mapping could be made.
  std::string_view bytes() const { return bytes_; }

 private:
  char* base_ = nullptr;
  size_t size_ = 0;
  std::string_view bytes_;
};

// An environment variable set for as long as the object lives, then put
// back as it was.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Read a block at a time: byte by byte, the tests' table files of some
// hundred megabytes took seconds under the sanitizers. (Files of /proc tell
// no size, so the size is not asked.)
inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  std::vector<char> block(size_t{1} << 16);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    bytes.append(block.data(), static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

// Whether process is root or one that root started (a program run through
// a shell), as /proc tells.
inline bool descends_from(pid_t process, pid_t root) {
  for (int depth = 0; process > 1 && depth < 16; ++depth) {
    if (process == root) return true;
    const std::string stat = read_bytes("/proc/" + std::to_string(process) + "/stat");
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const size_t close = stat.rfind(')');
    int parent = 0;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1) {
      return false;
    }
    process = parent;
  }
  return process == root;
}

// Whether /proc/locks shows a process waiting for a lock on the file at path
// ("1: -> FLOCK  ADVISORY  WRITE pid maj:min:inode 0 EOF", matched by the
// inode), the waiter being pid or a process it started.
inline bool lock_waiter_seen(const std::string& path, pid_t pid) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  // The device is left out: some file systems tell stat(2) another number
  // than the one this table shows.
  const std::string inode = ":" + std::to_string(st.st_ino);
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    const size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    char kind[16], advice[16], mode[16], id[64];
    int waiter = 0;
    if (std::sscanf(line.c_str() + arrow + 4, "%15s %15s %15s %d %63s", kind, advice, mode, &waiter,
                    id) == 5 &&
        std::string_view(id).ends_with(inode) && descends_from(waiter, pid)) {
      return true;
    }
  }
  return false;
}

// Polls /proc/locks until it shows pid (or a process it started) waiting
// for a lock on the file at path; false when that does not happen within
// 20 seconds, a bound only a broken program reaches.
inline bool wait_for_lock_waiter(const std::string& path, pid_t pid) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!lock_waiter_seen(path, pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The bytes of a dictionary: every line given gets CR LF. dos_dictionary({"A=",
// "apple:x", "B="}) is "A=\r\napple:x\r\nB=\r\n".
inline std::string dos_dictionary(const std::vector<std::string>& lines) {
  std::string raw;
  for (const std::string& line : lines) raw += line + "\r\n";
  return raw;
}

// A dictionary with all 26 headers in order, each followed by the given
// entries whose first byte is its letter in lower case; other lines go
// before the first header.
inline std::string full_dictionary(const std::vector<std::string>& entries) {
  std::vector<std::string> lines;
  for (const std::string& e : entries) {
    if (e.empty() || e[0] < 'a' || e[0] > 'z') lines.push_back(e);
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    lines.push_back(std::string(1, static_cast<char>(letter - 'a' + 'A')) + "=");
    for (const std::string& e : entries) {
      if (!e.empty() && e[0] == letter) lines.push_back(e);
    }
  }
  return dos_dictionary(lines);
}

}  // namespace kvt

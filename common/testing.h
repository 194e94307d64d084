// Helpers shared by the unit tests: a scratch folder, whole-file reads and
// writes, and a builder of dictionaries in their DOS form.
#pragma once

#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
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

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

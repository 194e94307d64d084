// For tests: the machine's file system, but chosen calls of a kind fail.
#pragma once

#include <array>
#include <cerrno>
#include <set>
#include <string>
#include <string_view>

#include "common/file_system.h"

namespace kvt {

class FailingFileSystem : public PosixFileSystem {
 public:
  enum Call { kCreate, kWrite, kSync, kRename, kLink, kUnlink, kSyncFolder, kCalls };

  // Makes the k-th call of the kind (counted from 1) fail with errno.
  FailingFileSystem& fail(Call call, size_t k, int error = EIO) {
    failing_[call].insert(k);
    errors_[call] = error;
    return *this;
  }
  // How often the kind was called.
  size_t calls(Call call) const { return counts_[call]; }

  int create_temp(const std::string& folder, std::string* name) override {
    return pass(kCreate) ? PosixFileSystem::create_temp(folder, name) : -1;
  }
  bool write(int fd, std::string_view bytes) override {
    return pass(kWrite) && PosixFileSystem::write(fd, bytes);
  }
  bool sync(int fd) override { return pass(kSync) && PosixFileSystem::sync(fd); }
  bool rename(const std::string& from, const std::string& to) override {
    return pass(kRename) && PosixFileSystem::rename(from, to);
  }
  bool link(const std::string& from, const std::string& to) override {
    return pass(kLink) && PosixFileSystem::link(from, to);
  }
  bool unlink(const std::string& path) override {
    return pass(kUnlink) && PosixFileSystem::unlink(path);
  }
  bool sync_folder(const std::string& path) override {
    return pass(kSyncFolder) && PosixFileSystem::sync_folder(path);
  }

 private:
  bool pass(Call call) {
    if (!failing_[call].contains(++counts_[call])) return true;
    errno = errors_[call];
    return false;
  }

  std::array<std::set<size_t>, kCalls> failing_;
  std::array<int, kCalls> errors_{};
  std::array<size_t, kCalls> counts_{};
};

}  // namespace kvt

// The calls of the file system that replacing a whole file makes. The real
// one works on POSIX; tests put one in whose calls of a kind fail.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Each returns -1 or false with errno set on failure.

  // Opens a new file for writing in folder (ending with '/', or empty for
  // the current one), with no name where the file system allows one (*name
  // is set to ""), else under a fresh hidden name that *name is set to.
  virtual int create_temp(const std::string& folder, std::string* name) = 0;
  // Writes all of bytes to fd from its position on.
  virtual bool write(int fd, std::string_view bytes) = 0;
  // Waits until the data of fd is on disk.
  virtual bool sync(int fd) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Gives the file at from (a link followed, so that /proc/self/fd/N names an
  // open file) the new name to, which must not exist.
  virtual bool link(const std::string& from, const std::string& to) = 0;
  virtual bool unlink(const std::string& path) = 0;
  // Syncs the folder that holds path, so that a rename in it is on disk.
  virtual bool sync_folder(const std::string& path) = 0;
};

class PosixFileSystem : public FileSystem {
 public:
  int create_temp(const std::string& folder, std::string* name) override;
  bool write(int fd, std::string_view bytes) override;
  bool sync(int fd) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool link(const std::string& from, const std::string& to) override;
  bool unlink(const std::string& path) override;
  bool sync_folder(const std::string& path) override;
};

// The file system of the machine; it holds no state.
FileSystem& posix_file_system();

// The folder part of path with its '/', or "" for a bare name.
std::string folder_of(const std::string& path);

}  // namespace kvt

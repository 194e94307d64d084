// A file that replaces its target only as a whole.
//
// The data goes to an unnamed file in the target's folder; commit() names it
// and renames it over the target. Until then the target is untouched, and an
// AtomicFile that ends without a commit, or a program that is killed, leaves
// nothing behind.
#pragma once

#include <memory>
#include <string>

#include "common/unique_fd.h"

namespace kvt {

class AtomicFile {
 public:
  // Creates the temporary file for path (a link is followed to the file it
  // names). Returns nullptr and sets *err on failure, and when the target
  // exists but is no regular file or is not writable.
  static std::unique_ptr<AtomicFile> create(const std::string& path, std::string* err);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_.get(); }

  // kData waits until the data is on disk before the target is replaced, so
  // that a crash of the machine cannot leave an empty file in its place.
  enum class Sync { kData, kNone };
  // Closes the data and renames it over the target. Returns false and sets
  // *err on failure, leaving the target as it was.
  bool commit(std::string* err, Sync sync = Sync::kData);

 private:
  AtomicFile(std::string target, std::string temp, UniqueFd fd);
  bool name_temp();

  std::string target_;
  std::string temp_;  // the file's name until it is renamed; empty while it has none
  UniqueFd fd_;
};

}  // namespace kvt

// A file that replaces its target only as a whole.
//
// The data goes to a temporary file beside the target; commit() syncs it and
// renames it over the target. Until then the target is untouched, and an
// AtomicFile that is destroyed without a commit removes its temporary file.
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
  // Syncs, closes and renames the data over the target. Returns false and sets
  // *err on failure, leaving the target as it was.
  bool commit(std::string* err);

 private:
  AtomicFile(std::string target, std::string temp, UniqueFd fd);

  std::string target_;
  std::string temp_;
  UniqueFd fd_;
  bool committed_ = false;
};

}  // namespace kvt

// A file that replaces its target only as a whole.
//
// The data goes to an unnamed file in the target's folder; commit() names it
// and renames it over the target. Until then the target is untouched, and an
// AtomicFile that ends without a commit, or a program that is killed, leaves
// nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

class AtomicFile {
 public:
  // Creates the temporary file for path. A link is followed to the file it
  // names, or that it would create, when follow_links() allows it; the
  // target is refused otherwise. Fails when the target exists but is no
  // regular file or is not writable, or when the new file cannot be made
  // with the target's permissions.
  static Status create(const std::string& path, std::unique_ptr<AtomicFile>* out);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_.get(); }
  // Sets room aside for about bytes of data written through fd() from its
  // start on, which makes writing them cheaper where the file system would
  // otherwise set each block aside as it is written (ext4). finish() cuts
  // the file back to what was written. Where no room can be set aside,
  // nothing changes.
  void expect(uint64_t bytes);
  // The file that commit() replaces: the path given, a link resolved.
  const std::string& target() const { return target_; }

  // kDurable waits until the data is on disk before the target is replaced,
  // and until the rename is on disk before commit() returns, so that a crash
  // of the machine leaves either the old file or the whole new one.
  enum class Sync { kDurable, kNone };
  // The first half of commit(): syncs (kDurable) and closes the data. After
  // it only rename() is left, which replaces the target.
  Status finish(Sync sync);
  // The second half: renames the finished file over the target, and syncs
  // the folder (kDurable).
  Status rename(Sync sync);
  // finish() and rename(). On failure the target is as it was.
  Status commit(Sync sync = Sync::kDurable);

 private:
  AtomicFile(std::string target, std::string temp, UniqueFd fd);
  bool name_temp();

  std::string target_;
  std::string temp_;  // the file's name until it is renamed; empty while it has none
  UniqueFd fd_;
  bool expected_ = false;  // room was set aside: the length is cut back to the data
  bool finished_ = false;
};

// Syncs the folder that holds path, so that a rename in it is on disk.
Status sync_folder_of(const std::string& path);

}  // namespace kvt

// A file that replaces its target only as a whole.
//
// The data goes to an unnamed file in the target's folder; rename() names it
// (a hidden .kvt-<pid>-<n> beside the target) right before it renames it
// over the target. Until then the target is untouched, and an AtomicFile
// that ends without a rename, or a program that is killed before one, leaves
// nothing behind; a program killed in the moment between the two leaves the
// hidden name, which the next AtomicFile made in that folder removes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

// Gives the file at from a hidden name .kvt-<kind><pid>-<n> in folder
// (ending with '/', or empty for the current one), the first n that is free;
// returns that name, or "" with errno set. kind is "" for a new file, whose
// name remove_dead_temps() takes back, and "old-" for an old file kept while
// its replacement goes in, which a dead process leaves for the user.
std::string link_hidden(const std::string& from, const std::string& folder, std::string_view kind,
                        FileSystem* fs);

// Removes, in folder (ending with '/', or empty for the current one), the
// hidden .kvt-<pid>-<n> files that this user owns and whose process no
// longer runs: what a killed program left. Nothing else is touched.
void remove_dead_temps(const std::string& folder);

// The folders of a run whose dead hidden files are removed already: each is
// read once, not once a file, which in a folder that a run fills with
// thousands of outputs would read all of them for each. Safe to share
// between threads.
class SweptFolders {
 public:
  // Whether folder is yet to be swept; it counts as swept from now on.
  bool first_time(const std::string& folder);

 private:
  std::mutex mu_;
  std::set<std::string> swept_;
};

class AtomicFile {
 public:
  // Creates the temporary file for path. A link is followed to the file it
  // names, or that it would create, when follow_links() allows it; the
  // target is refused otherwise. Fails when the target exists but is no
  // regular file or is not writable, or when the new file cannot be made
  // with the target's permissions. Every later call of the file system goes
  // through fs (the machine's when null), which must outlive the AtomicFile.
  // The target's folder is swept of dead hidden files (remove_dead_temps)
  // unless swept says it was already.
  static Status create(const std::string& path, std::unique_ptr<AtomicFile>* out,
                       FileSystem* fs = nullptr, SweptFolders* swept = nullptr);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  int fd() const { return fd_.get(); }
  // Sets room aside for about bytes of data written through fd() from its
  // start on, which makes writing them cheaper where the file system would
  // otherwise set each block aside as it is written (ext4). finish() cuts
  // the file back to what was written. Where no room can be set aside, and
  // for fewer than kSmallestExpected bytes, nothing changes: a small file
  // goes out in a few writes, and the two calls would cost more than they save.
  static constexpr uint64_t kSmallestExpected = uint64_t{1} << 20;
  void expect(uint64_t bytes);
  // Lets rename() give a new target the file without a hidden name first.
  // A set of files replaced together (whose renames are counted and undone)
  // leaves it off.
  void name_new_target() { name_new_target_ = true; }
  // The file that commit() replaces: the path given, a link resolved.
  const std::string& target() const { return target_; }

  // kDurable waits until the data is on disk before the target is replaced,
  // and until the rename is on disk before commit() returns, so that a crash
  // of the machine leaves either the old file or the whole new one.
  enum class Sync { kDurable, kNone };
  // The first half of commit(): cuts the file to its data and syncs it
  // (kDurable); the file stays unnamed and open. After it only rename() is
  // left, which replaces the target.
  Status finish(Sync sync);
  // The second half: names the finished file, closes it and renames it over
  // the target, and syncs the folder (kDurable). After name_new_target(), a
  // target that did not exist when the file was created is given the file
  // directly, in one call, as long as it still does not exist. On failure the target is as
  // it was (the folder's sync aside, which fails after the rename) and the
  // new file is removed when the AtomicFile ends.
  Status rename(Sync sync);
  // finish() and rename(). On failure the target is as it was.
  Status commit(Sync sync = Sync::kDurable);

 private:
  AtomicFile(std::string target, std::string temp, UniqueFd fd, FileSystem* fs,
             bool target_existed);
  bool name_temp();
  // Names the unnamed file as the target, which must not exist; false with
  // errno set when it cannot.
  bool name_target();
  // Syncs the target's folder (kDurable): the last step of rename().
  Status synced_folder(Sync sync);

  FileSystem* fs_;
  std::string target_;
  std::string temp_;  // the file's name until it is renamed; empty while it has none
  UniqueFd fd_;
  bool target_existed_;
  bool name_new_target_ = false;
  bool expected_ = false;  // room was set aside: the length is cut back to the data
  bool finished_ = false;
};

}  // namespace kvt

// The file protocol of KVT.DIC and KVT.IDX: the lock every program takes,
// reading under it, replacing the files as a whole, and the viewer's change
// of one entry in place.
//
// Every writer holds the dictionary's flock: the viewer an exclusive one for
// each change, kvtidx a shared one from reading the dictionary to renaming
// its index, kvtimport an exclusive one on the old file from reading it until
// its new files stand in place. A program that replaces the dictionary
// renames a new file over the path while it holds the old file's lock, so
// whoever waits on that lock must check, once it has it, that its file is
// still the one at the path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/atomic_file.h"
#include "common/letter_index.h"
#include "common/status.h"
#include "common/unique_fd.h"

namespace kvt {

enum class LockMode { kShared, kExclusive };

// A flock on an open file, released when the object ends. Does not own the
// descriptor, which must outlive the lock.
class DictionaryLock {
 public:
  DictionaryLock() = default;
  ~DictionaryLock() { unlock(); }
  DictionaryLock(DictionaryLock&& other) noexcept;
  DictionaryLock& operator=(DictionaryLock&& other) noexcept;
  DictionaryLock(const DictionaryLock&) = delete;
  DictionaryLock& operator=(const DictionaryLock&) = delete;

  // Waits for the lock on fd (signals do not break the wait). Returns false
  // with errno set on failure.
  bool lock(int fd, LockMode mode);
  void unlock();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Whether the open file fd is the file that path names now.
bool is_file_at(int fd, const std::string& path);

// Reads the whole open file fd from its start. path names it in the error.
// A file longer than the index can describe (kMaxIndexValue) or no regular
// file is refused before anything is read.
Status read_whole(int fd, const std::string& path, std::string* raw);
// The size of the open dictionary fd, refused as read_whole refuses it.
Status dictionary_size(int fd, const std::string& path, uint64_t* size);

// The dictionary opened and locked, its bytes read under the lock.
struct LockedDictionary {
  UniqueFd fd;
  DictionaryLock lock;  // declared after fd: released before fd is closed
  std::string bytes;
};
// Opens the file at path (flags as for open(2), O_CLOEXEC added; anything
// but a regular file is refused without waiting), waits for the lock and
// reads the file. When the file was replaced while this waited,
// the new one is opened and locked instead, so the result is always the file
// at path.
Status open_locked(const std::string& path, int flags, LockMode mode, LockedDictionary* out);
// The same without reading the bytes: *out holds the file and its lock. A
// file that read_whole would refuse for its size is refused here.
Status lock_at(const std::string& path, int flags, LockMode mode, LockedDictionary* out);

// A file to be replaced as a whole by new bytes.
struct Replacement {
  std::string path;
  std::string_view bytes;
};
// What replace_together left at the targets.
struct ReplaceReport {
  // For each file in order: whether its target holds the new bytes.
  std::vector<bool> replaced;
  // For each file whose old one could not be put back: the hidden name that
  // keeps it beside its target ("" for the others).
  std::vector<std::string> kept;
  // Whether the new names are known to be on disk: the folders were synced.
  bool durable = false;
};
// The new files of a replacement, made and written one by one, then put in
// place together as replace_together() puts them. Every call of the file
// system goes through fs (the machine's when null), which must outlive this.
class Replacing {
 public:
  explicit Replacing(FileSystem* fs = nullptr);
  // Makes the new file of path beside its target (see AtomicFile::create).
  Status add(const std::string& path);
  // Writes bytes into the file added last and syncs it.
  Status write(std::string_view bytes);
  // Renames the files added into place and syncs their folders; *report
  // and the result as replace_together() says. The targets of a failure
  // before this are as they were, and the new files are removed when this
  // object ends.
  Status commit(ReplaceReport* report);

 private:
  FileSystem* fs_;
  std::vector<std::string> paths_;
  std::vector<std::unique_ptr<AtomicFile>> made_;
};

// Writes each file's bytes into a new file beside its target (a link is
// followed; the target's permissions are kept) and syncs it; only when all
// are complete are they renamed into place in the given order, with the
// signals that end a program held off, and their folders synced. Every old
// target is kept under a hidden link (.kvt-old-<pid>-<n>) until all are in,
// so that when a rename fails the targets already replaced get their old
// files back (one that did not exist is removed again): the targets are the
// old set or the new set. Only when putting back fails too are they mixed,
// and *report says which are new and where the old ones are kept. When all
// are in but a folder cannot be synced, the failure is returned with every
// file replaced and durable false. Every call of the file system goes
// through fs (the machine's when null).
Status replace_together(const std::vector<Replacement>& files, ReplaceReport* report,
                        FileSystem* fs = nullptr);

// How the viewer's change of one entry is written: a pure plan made from the
// dictionary's bytes, applied through a FileSeam.
struct ChangePlan {
  // Not empty when nothing may be written, and why (text stands behind a
  // Ctrl-Z, where no program reads and where an entry would never be found).
  std::string refusal;
  uint64_t at = 0;         // where the new bytes go: the end of the text, over a
                           // trailing Ctrl-Z and what follows it
  std::string bytes;       // the entry line with CR LF (a CR LF first when the
                           // text does not end with a line end)
  uint64_t old_size = 0;   // the file's size before
  std::string old_behind;  // the old bytes from at to old_size
  // The lines that get '#' over their first byte: where, and the byte it overwrites.
  struct Retirement {
    uint64_t at;
    char byte;
  };
  std::vector<Retirement> retire;
};
// The plan to append entry (a line without its line end) to the dictionary
// raw, and to retire the lines that start at the offsets in retire (an
// offset that is no line's start is left alone).
// indexed_end is slot 26 of the index: the entry starts at or behind it, so
// that it lies in the tail (blank lines fill the gap when the text ends
// before it, as when the viewer overwrites a trailing Ctrl-Z that the index
// counted).
ChangePlan plan_change(std::string_view raw, std::string_view entry,
                       const std::vector<uint64_t>& retire, uint64_t indexed_end = 0);

// The writes a plan needs; the real one works on a descriptor, tests inject
// failures.
class FileSeam {
 public:
  virtual ~FileSeam() = default;
  // Each returns false with errno set on failure.
  virtual bool write_at(std::string_view bytes, uint64_t offset) = 0;
  virtual bool truncate(uint64_t size) = 0;
  virtual bool sync() = 0;
};
class FdSeam : public FileSeam {
 public:
  explicit FdSeam(int fd) : fd_(fd) {}
  bool write_at(std::string_view bytes, uint64_t offset) override;
  bool truncate(uint64_t size) override;
  bool sync() override;

 private:
  int fd_;
};

// Applies a plan that has no refusal: the entry first, then the '#', then a
// sync. On any failure it puts back what it wrote (the retired byte, the old
// end, the old size) and returns the first failure, naming path.
Status apply_change(const ChangePlan& plan, FileSeam* file, const std::string& path);

// What the viewer showed the user for a word: its entry, or that it had none.
using ShownEntry = std::optional<std::string>;  // the Japanese part shown

enum class ChangeResult {
  kDone,
  // The word's live entry is no longer the one shown (another viewer or an
  // editor changed it, or a word shown as missing has an entry now): nothing
  // was written.
  kEntryChanged,
  // The file at the path is no longer the one fd reads (kvtimport replaced
  // it): nothing was written.
  kReplaced,
  kFailed,
};
// The viewer's registration or change of word (lower case) to japanese, in
// the dictionary open as fd, which was opened under dic_path: under the
// exclusive lock, with the signals that end a program held off, it checks
// that fd is still the file at dic_path, reads the file and the index at
// idx_path, looks the word up again as the viewer does, and writes only when
// it finds what was shown: the new entry at the end of the text, behind the
// indexed end, and '#' over the first byte of every live entry of the word
// from its letter's slot on, so that no older one can win over the new one
// (in the viewer, or in kvt's section). The change is synced
// before this returns. On kFailed *status says why; the file is as it was.
ChangeResult change_entry(int fd, const std::string& dic_path, const std::string& idx_path,
                          const std::string& word, const ShownEntry& shown,
                          std::string_view japanese, Status* status);

}  // namespace kvt

#include "common/dictionary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/regular_file.h"

namespace kvt {
namespace {

// Keeps the signals that end a program waiting while a change is written,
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

bool pread_all(int fd, std::string* out, uint64_t size, uint64_t at) {
  out->resize(size);
  size_t have = 0;
  while (have < size) {
    const ssize_t n = ::pread(fd, out->data() + have, size - have, static_cast<off_t>(at + have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  out->resize(have);
  return true;
}

}  // namespace

DictionaryLock::DictionaryLock(DictionaryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DictionaryLock& DictionaryLock::operator=(DictionaryLock&& other) noexcept {
  if (this != &other) {
    unlock();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool DictionaryLock::lock(int fd, LockMode mode) {
  unlock();
  const int how = mode == LockMode::kShared ? LOCK_SH : LOCK_EX;
  int rc;
  do {
    rc = ::flock(fd, how);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  fd_ = fd;
  return true;
}

void DictionaryLock::unlock() {
  if (fd_ >= 0) ::flock(std::exchange(fd_, -1), LOCK_UN);
}

bool is_file_at(int fd, const std::string& path) {
  struct stat open_file, at_path;
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &at_path) == 0 &&
         open_file.st_ino == at_path.st_ino && open_file.st_dev == at_path.st_dev;
}

Status read_whole(int fd, const std::string& path, std::string* raw) {
  uint64_t size = 0;
  const Status fits = dictionary_size(fd, path, &size);
  if (!fits.ok()) return fits;
  if (!pread_all(fd, raw, size, 0)) return Status::from_errno("cannot read", path);
  return Status();
}

Status dictionary_size(int fd, const std::string& path, uint64_t* size) {
  return size_within(fd, path, kMaxIndexValue, "the index's numbers can record (4294967295)", size);
}

Status lock_at(const std::string& path, int flags, LockMode mode, LockedDictionary* out) {
  for (;;) {
    out->lock.unlock();
    const Status opened = open_regular(path, flags, &out->fd);
    if (!opened.ok()) return opened;
    if (!out->lock.lock(out->fd.get(), mode)) return Status::from_errno("cannot lock", path);
    // Whoever replaced the file while this waited held the old one's lock
    // until the new one stood at the path: take the new one.
    if (!is_file_at(out->fd.get(), path)) continue;
    uint64_t size = 0;
    return dictionary_size(out->fd.get(), path, &size);
  }
}

Status open_locked(const std::string& path, int flags, LockMode mode, LockedDictionary* out) {
  const Status locked = lock_at(path, flags, mode, out);
  if (!locked.ok()) return locked;
  return read_whole(out->fd.get(), path, &out->bytes);
}

namespace {

// The targets of a replacement whose new files go in one by one, each old
// one kept under a hidden link until all are in.
class SetOfRenames {
 public:
  SetOfRenames(std::vector<std::unique_ptr<AtomicFile>>* made, FileSystem* fs,
               ReplaceReport* report)
      : made_(*made), fs_(fs), report_(report), old_(made->size()) {}
  // Drops the old files that are no longer needed.
  ~SetOfRenames() {
    for (const std::string& old : old_) {
      if (!old.empty()) fs_->unlink(old);
    }
  }
  SetOfRenames(const SetOfRenames&) = delete;
  SetOfRenames& operator=(const SetOfRenames&) = delete;

  // The last file's old one is never put back: no rename behind its own can
  // fail. A set of one file thus links no old file.
  Status keep_old() {
    for (size_t i = 0; i + 1 < made_.size(); ++i) {
      const std::string& target = made_[i]->target();
      old_[i] = link_hidden(target, folder_of(target), "old-", fs_);
      if (old_[i].empty() && errno != ENOENT)
        return Status::from_errno("cannot keep the old", target);
    }
    return Status();
  }

  Status rename_new() {
    for (size_t i = 0; i < made_.size(); ++i) {
      Status s = made_[i]->rename(AtomicFile::Sync::kNone);
      if (!s.ok()) {
        put_back(i);
        return s;
      }
      report_->replaced[i] = true;
    }
    return Status();
  }

 private:
  // Gives the first count targets their old files back, the last first.
  void put_back(size_t count) {
    const int saved = errno;
    for (size_t i = count; i-- > 0;) {
      const std::string& target = made_[i]->target();
      const bool back = old_[i].empty() ? fs_->unlink(target) : fs_->rename(old_[i], target);
      if (back) {
        report_->replaced[i] = false;
      } else {
        report_->kept[i] = old_[i];
      }
      old_[i].clear();  // put back, or kept for the user
    }
    errno = saved;
  }

  std::vector<std::unique_ptr<AtomicFile>>& made_;
  FileSystem* fs_;
  ReplaceReport* report_;
  std::vector<std::string> old_;  // the hidden name of each old file, "" when none
};

}  // namespace

Replacing::Replacing(FileSystem* fs) : fs_(fs ? fs : &posix_file_system()) {}

Status Replacing::add(const std::string& path) {
  paths_.push_back(path);
  made_.emplace_back();
  return AtomicFile::create(path, &made_.back(), fs_);
}

Status Replacing::write(std::string_view bytes) {
  if (!fs_->write(made_.back()->fd(), bytes))
    return Status::from_errno("cannot write", paths_.back());
  return made_.back()->finish(AtomicFile::Sync::kDurable);
}

Status Replacing::commit(ReplaceReport* report) {
  *report = ReplaceReport{std::vector<bool>(made_.size()), std::vector<std::string>(made_.size())};
  {
    SignalHold hold;
    SetOfRenames set(&made_, fs_, report);
    Status s = set.keep_old();
    if (s.ok()) s = set.rename_new();
    if (!s.ok()) return s;
  }
  // Files in one folder need one sync of it.
  std::string synced;
  for (const auto& file : made_) {
    const std::string& target = file->target();
    if (folder_of(target) == synced) continue;
    if (!fs_->sync_folder(target)) return Status::from_errno("cannot sync the folder of", target);
    synced = folder_of(target);
  }
  report->durable = true;
  return Status();
}

Status replace_together(const std::vector<Replacement>& files, ReplaceReport* report,
                        FileSystem* fs) {
  *report = ReplaceReport{std::vector<bool>(files.size()), std::vector<std::string>(files.size())};
  Replacing replacing(fs);
  for (const Replacement& file : files) {
    Status s = replacing.add(file.path);
    if (s.ok()) s = replacing.write(file.bytes);
    if (!s.ok()) return s;
  }
  return replacing.commit(report);
}

ChangePlan plan_change(std::string_view raw, std::string_view entry,
                       const std::vector<uint64_t>& retire, uint64_t indexed_end) {
  ChangePlan plan;
  plan.old_size = raw.size();
  // The entry goes where the text ends: at the end, or over the first Ctrl-Z.
  // What stands behind that Ctrl-Z is overwritten only when it is nothing but
  // Ctrl-Z and line ends; any other bytes there are left alone, and nothing
  // is written, since an entry behind them could never be read.
  plan.at = text_length(raw);
  plan.old_behind = std::string(raw.substr(plan.at));
  if (plan.old_behind.find_first_not_of("\x1a\r\n") != std::string::npos) {
    plan.refusal = "text stands behind a Ctrl-Z, where no program reads; remove the Ctrl-Z";
    return plan;
  }
  if (plan.at > 0 && raw[plan.at - 1] != '\n') plan.bytes = "\r\n";
  // Blank lines up to the indexed end keep the entry in the tail. An index
  // can count no byte the file lacks: one that claims more is damaged or
  // stale, and is never a reason to write more than the file held.
  const uint64_t tail = std::min<uint64_t>(indexed_end, raw.size());
  while (plan.at + plan.bytes.size() < tail) plan.bytes.append("\r\n");
  plan.bytes.append(entry);
  plan.bytes.append("\r\n");
  // Only a line's first byte is retired. An index that points into a line
  // (edited by hand, or stale) makes the scanner deliver the rest of that
  // line as if it were one; a mark there would change the user's line.
  for (uint64_t at : retire) {
    if (at < plan.at && (at == 0 || raw[at - 1] == '\n')) plan.retire.push_back({at, raw[at]});
  }
  return plan;
}

bool FdSeam::write_at(std::string_view bytes, uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool FdSeam::truncate(uint64_t size) { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool FdSeam::sync() { return ::fsync(fd_) == 0; }

Status apply_change(const ChangePlan& plan, FileSeam* file, const std::string& path) {
  // Puts back what was there before: the retired byte, the old end, the Ctrl-Z.
  auto undo = [&](size_t retired) {
    const int saved = errno;
    for (size_t i = 0; i < retired; ++i) {
      file->write_at(std::string_view(&plan.retire[i].byte, 1), plan.retire[i].at);
    }
    if (file->truncate(plan.old_size) && !plan.old_behind.empty()) {
      file->write_at(plan.old_behind, plan.at);
    }
    file->sync();
    errno = saved;
  };
  const uint64_t end = plan.at + plan.bytes.size();
  if (!file->write_at(plan.bytes, plan.at) || (end < plan.old_size && !file->truncate(end))) {
    Status failed = Status::from_errno("cannot write", path);
    undo(0);
    return failed;
  }
  for (size_t i = 0; i < plan.retire.size(); ++i) {
    if (!file->write_at(std::string_view(&kRetiredMark, 1), plan.retire[i].at)) {
      Status failed = Status::from_errno("cannot write", path);
      undo(i);
      return failed;
    }
  }
  if (!file->sync()) {
    Status failed = Status::from_errno("cannot sync", path);
    undo(plan.retire.size());
    return failed;
  }
  return Status();
}

ChangeResult change_entry(int fd, const std::string& dic_path, const std::string& idx_path,
                          const std::string& word, const ShownEntry& shown,
                          std::string_view japanese, Status* status) {
  SignalHold hold;
  DictionaryLock lock;
  if (!lock.lock(fd, LockMode::kExclusive)) {
    *status = Status::from_errno("cannot lock", dic_path);
    return ChangeResult::kFailed;
  }
  if (!is_file_at(fd, dic_path)) return ChangeResult::kReplaced;
  std::string raw;
  *status = read_whole(fd, dic_path, &raw);
  if (!status->ok()) return ChangeResult::kFailed;
  LetterIndex index;
  std::string why;
  if (read_index(idx_path, &index, &why) != IndexRead::kOk) {
    *status = Status::error("cannot read", idx_path, why);
    return ChangeResult::kFailed;
  }
  // Only what the user saw may be changed: the word is looked up again in the
  // file as it is now.
  const std::optional<FoundEntry> now = find_from_slot(raw, index, word);
  if (now.has_value() != shown.has_value() || (now && now->japanese != *shown)) {
    return ChangeResult::kEntryChanged;
  }
  // Every live entry of the word that a reader reaches would hide the new one.
  std::vector<uint64_t> retire;
  DictScanner scanner(raw, index[letter_slot(static_cast<unsigned char>(word[0]))]);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_entry && line.english == word) retire.push_back(line.start);
  }
  const ChangePlan plan =
      plan_change(raw, word + ":" + std::string(japanese), retire, index[kLetters]);
  if (!plan.refusal.empty()) {
    *status = Status::error("cannot write", dic_path, plan.refusal);
    return ChangeResult::kFailed;
  }
  FdSeam file(fd);
  *status = apply_change(plan, &file, dic_path);
  return status->ok() ? ChangeResult::kDone : ChangeResult::kFailed;
}

}  // namespace kvt

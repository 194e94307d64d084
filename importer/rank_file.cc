#include "importer/rank_file.h"

#include <fcntl.h>

#include <memory>

#include "common/atomic_file.h"
#include "common/dictionary_file.h"
#include "common/regular_file.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

// Whether the regular file at path holds bytes.
bool holds(const std::string& path, std::string_view bytes) {
  UniqueFd fd;
  std::string old;
  return open_regular(path, O_RDONLY, &fd).ok() && read_whole(fd.get(), path, &old).ok() &&
         old == bytes;
}

}  // namespace

Status write_rank_file(const std::string& path, std::string_view ranks, bool* written) {
  *written = false;
  if (holds(path, ranks)) return Status();
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), ranks.data(), ranks.size())) {
    return Status::from_errno("cannot write", path);
  }
  s = file->commit(AtomicFile::Sync::kDurable);
  *written = s.ok();
  return s;
}

}  // namespace kvt

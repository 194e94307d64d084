#include "converter/formats/page_body.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/dos_text.h"

namespace kvt::html {

void PageBody::spill() {
  if (memory_.size() < in_memory_) return;
  if (status_.ok() && !file_.valid()) open_file();
  if (status_.ok() && !write_all(file_.get(), memory_.data(), memory_.size())) {
    status_ = Status::from_errno("cannot write", "a temporary file in " + folder_);
  }
  in_file_ += memory_.size();
  memory_.clear();
}

void PageBody::write_to(OutputStream* out, size_t from, size_t to) {
  std::string block(kBlockSize, '\0');
  for (size_t at = from; at < std::min(to, in_file_);) {
    const size_t want = std::min(block.size(), std::min(to, in_file_) - at);
    const ssize_t got = ::pread(file_.get(), block.data(), want, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) status_ = Status::from_errno("cannot read", "a temporary file in " + folder_);
    if (got <= 0) break;
    out->write_output_lines(std::string_view(block.data(), static_cast<size_t>(got)));
    at += static_cast<size_t>(got);
  }
  if (to > in_file_) {
    const size_t start = std::max(from, in_file_) - in_file_;
    out->write_output_lines(std::string_view(memory_).substr(start, to - in_file_ - start));
  }
}

void PageBody::open_file() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    status_ = Status::error("cannot create", "a temporary file", error.message());
    return;
  }
  folder_ = folder.string();
  std::string name = (folder / "kvt-page.XXXXXX").string();
  file_ = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
  if (!file_.valid()) {
    status_ = Status::from_errno("cannot create", "a temporary file in " + folder_);
    return;
  }
  ::unlink(name.c_str());
}

}  // namespace kvt::html

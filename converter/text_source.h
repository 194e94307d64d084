// Where the threads of a run read a text's bytes from.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kvt {

// A text in memory, or the first bytes of a file read a part at a time with
// pread: a mapping of the file would end the process if another one cut the
// file short while it is read, and would keep in view the pages that the
// parts read by other threads touch.
class TextSource {
 public:
  explicit TextSource(std::string_view text) : text_(text), size_(text.size()) {}
  // The first size bytes of the open file fd (not owned).
  TextSource(int fd, size_t size) : fd_(fd), size_(size) {}

  size_t size() const { return size_; }
  // Points *out at the n bytes from offset from, read into *buf when they
  // are not in memory; fewer where a file ends sooner (it shrank since its
  // size was taken). *buf only ever grows, so that a buffer used again is
  // not filled anew before each read. Several threads may read at once,
  // each into its own buffer. False on a read error, with errno set.
  bool read(size_t from, size_t n, std::string* buf, std::string_view* out) const {
    if (fd_ < 0) {
      *out = from < text_.size() ? text_.substr(from, n) : std::string_view();
      return true;
    }
    if (buf->size() < n) buf->resize(n);
    size_t done = 0;
    while (done < n) {
      const ssize_t got =
          ::pread(fd_, buf->data() + done, n - done, static_cast<off_t>(from + done));
      if (got < 0) return false;
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    *out = std::string_view(buf->data(), done);
    return true;
  }

 private:
  std::string_view text_;
  int fd_ = -1;
  size_t size_;
};

}  // namespace kvt

#include "common/dos_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kvt {

size_t text_length(std::string_view raw) {
  // An empty view may have no bytes behind it at all, which memchr must not get.
  if (raw.empty()) return 0;
  const void* z = std::memchr(raw.data(), kCtrlZ, raw.size());
  return z ? static_cast<size_t>(static_cast<const char*>(z) - raw.data()) : raw.size();
}

void append_without_cr(std::string_view text, std::string* out) {
  for (;;) {
    size_t cr = text.find('\r');
    out->append(text.substr(0, cr));
    if (cr == std::string_view::npos) return;
    text.remove_prefix(cr + 1);
  }
}

bool read_file(const std::string& path, std::string* out, std::string* err) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *err = std::strerror(errno);
    return false;
  }
  return read_all(fd.get(), out, err);
}

bool read_all(int fd, std::string* out, std::string* err) {
  out->clear();
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = read_fd(fd, chunk, sizeof chunk);
    if (n < 0) {
      *err = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    out->append(chunk, static_cast<size_t>(n));
  }
}

DosBlockReader::DosBlockReader(int fd, size_t block_size) : fd_(fd) { buf_.resize(block_size); }

bool DosBlockReader::next(std::string_view* block) {
  while (!done_) {
    ssize_t n = read_fd(fd_, buf_.data(), buf_.size());
    if (n <= 0) {
      failed_ = n < 0;
      if (failed_) error_ = std::strerror(errno);
      done_ = true;
      break;
    }
    size_t len = text_length(std::string_view(buf_.data(), static_cast<size_t>(n)));
    if (len < static_cast<size_t>(n)) done_ = true;
    len = kernel::drop_cr(buf_.data(), len);
    if (len == 0) continue;
    *block = std::string_view(buf_.data(), len);
    return true;
  }
  return false;
}

namespace {

// Output goes to the file in writes of this size.
constexpr size_t kWriteBlock = 256 * 1024;

}  // namespace

DosWriter::DosWriter(int fd)
    : fd_(fd), buf_(new char[kWriteBlock]), end_(buf_.get()), limit_(buf_.get() + kWriteBlock) {}

DosWriter::DosWriter(std::string* memory)
    : memory_(memory),
      buf_(new char[kWriteBlock]),
      end_(buf_.get()),
      limit_(buf_.get() + kWriteBlock) {}

DosWriter::~DosWriter() { flush(); }

void DosWriter::write(std::string_view text) {
  while (!text.empty()) {
    size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      write_raw(text);
      return;
    }
    write_raw(text.substr(0, lf));
    write_raw("\r\n");
    text.remove_prefix(lf + 1);
  }
}

void DosWriter::write_through(std::string_view bytes) {
  drain();
  if (bytes.size() >= kWriteBlock) {
    emit(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(end_, bytes.data(), bytes.size());
  end_ += bytes.size();
}

void DosWriter::drain() {
  emit(buf_.get(), static_cast<size_t>(end_ - buf_.get()));
  end_ = buf_.get();
}

void DosWriter::emit(const char* data, size_t size) {
  if (memory_) {
    memory_->append(data, size);
  } else if (ok_ && !write_all(fd_, data, size)) {
    ok_ = false;
    error_ = std::strerror(errno);
  }
}

bool DosWriter::flush() {
  drain();
  return ok_;
}

}  // namespace kvt

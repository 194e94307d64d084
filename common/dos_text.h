// DOS text files as this system reads and writes them.
//
// Reading drops every CR byte and ends the text at the first Ctrl-Z; nothing
// behind that byte is ever read. Writing stores every LF as CR LF. Offsets are
// always physical byte offsets from the start of the file.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/byte_kernels.h"
#include "common/padded_view.h"
#include "common/unique_fd.h"

namespace kvt {

constexpr char kCtrlZ = 0x1A;

// Size of the read and write blocks: large enough to make system calls rare,
// small enough to leave the processor's caches to the work on the text.
constexpr size_t kBlockSize = 64 * 1024;

// Length of the text part of raw: everything before the first Ctrl-Z.
size_t text_length(std::string_view raw);

// Appends the bytes of text that are not CR to *out.
void append_without_cr(std::string_view text, std::string* out);

// Reads the whole file at path into *out. On failure returns false and sets
// *err to the system's reason.
bool read_file(const std::string& path, std::string* out, std::string* err);
// Reads what the open file fd delivers, to its end, into *out.
bool read_all(int fd, std::string* out, std::string* err);

// Reads the text of an open file in large blocks, CR bytes dropped, up to the
// first Ctrl-Z. Does not own the descriptor.
class DosBlockReader {
 public:
  explicit DosBlockReader(int fd, size_t block_size = kBlockSize);

  // Points *block at the next piece of text; returns false at the end of the
  // text or on a read error (see failed()). The view is valid until the next call.
  bool next(std::string_view* block);
  // Memory may be read up to here behind the last block (bytes of no
  // meaning), as a reader of many bytes at a time may read past a block's end.
  const char* readable_end() const { return buf_.data() + buf_.size(); }
  bool failed() const { return failed_; }
  // The system's reason for the read error.
  const std::string& error() const { return error_; }

 private:
  int fd_;
  std::string buf_;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};

// Buffered output that stores each LF as CR LF. Does not own the descriptor.
// Write errors are sticky: once one happens, ok() is false and later writes
// are dropped.
class DosWriter {
 public:
  explicit DosWriter(int fd);
  // Writes into *memory instead of a file.
  explicit DosWriter(std::string* memory);
  ~DosWriter();
  DosWriter(const DosWriter&) = delete;
  DosWriter& operator=(const DosWriter&) = delete;

  void write(std::string_view text);
  // Writes text as it stands, with no LF translation.
  void write_raw(std::string_view bytes) {
    // The converter writes every word and every gap on its own: the common
    // case is one copy into the buffer, with nothing else to do.
    if (bytes.size() > static_cast<size_t>(limit_ - end_)) return write_through(bytes);
    std::memcpy(end_, bytes.data(), bytes.size());
    end_ += bytes.size();
  }
  // Writes bytes as write_raw() does: a short piece that lets kWideCopy bytes
  // be read goes in as one move of them (kernel::copy_wide), whose bytes
  // behind the piece the next write overwrites, so that the copy costs no
  // branch on the piece's length.
  void write_raw_padded(PaddedView bytes) {
    if (bytes.size() <= kWideCopy && bytes.readable(bytes.data(), kWideCopy) &&
        static_cast<size_t>(limit_ - end_) >= kWideCopy) {
      kernel::copy_wide(end_, bytes.data());
      end_ += bytes.size();
      return;
    }
    write_raw(bytes.bytes());
  }
  // Room for up to n bytes (no more than a block) written in place behind
  // what is buffered, for a writer that builds its bytes there: it writes
  // them from the pointer on and then tells commit() how many it wrote.
  char* room(size_t n) {
    if (n > static_cast<size_t>(limit_ - end_)) drain();
    return end_;
  }
  void commit(size_t written) { end_ += written; }
  // Writes out everything buffered; returns ok().
  bool flush();
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

 private:
  // Writes what the buffer holds and then bytes, which did not fit behind it.
  void write_through(std::string_view bytes);
  void drain();
  void emit(const char* data, size_t size);

  int fd_ = -1;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> buf_;
  char* end_;    // behind the bytes buffered
  char* limit_;  // behind the buffer
  bool ok_ = true;
  std::string error_;
};

}  // namespace kvt

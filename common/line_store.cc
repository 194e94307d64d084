#include "common/line_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/dos_text.h"

namespace kvt {

void expand_tabs(std::string_view line, std::string* out) {
  size_t line_start = out->size();
  while (!line.empty()) {
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      out->append(line);
      return;
    }
    out->append(line.substr(0, tab));
    size_t column = out->size() - line_start;
    out->append(kTabWidth - column % kTabWidth, ' ');
    line.remove_prefix(tab + 1);
  }
}

bool count_lines(int fd, size_t* count) {
  DosBlockReader reader(fd);
  std::string_view block;
  size_t lines = 0;
  char last = '\n';
  while (reader.next(&block)) {
    for (const char *p = block.data(), *end = p + block.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
      ++lines;
    }
    last = block.back();
  }
  *count = lines + (last != '\n');
  return !reader.failed();
}

LineReader::LineReader(int fd) : fd_(fd) {}

bool LineReader::refill() {
  block_.resize(kBlockSize);
  for (;;) {
    ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    if (n <= 0) {
      eof_ = true;
      block_.clear();
      pos_ = 0;
      return false;
    }
    block_.resize(static_cast<size_t>(n));
    size_t len = text_length(block_);
    if (len < block_.size()) {
      eof_ = true;
      block_.resize(len);
    }
    pos_ = 0;
    plain_block_ = block_.find('\t') == std::string::npos && block_.find('\r') == std::string::npos;
    return true;
  }
}

// Moves the bytes of piece that are not CR to *out.
static void append_without_cr(std::string_view piece, std::string* out) {
  for (;;) {
    size_t cr = piece.find('\r');
    out->append(piece.substr(0, cr));
    if (cr == std::string_view::npos) return;
    piece.remove_prefix(cr + 1);
  }
}

bool LineReader::next(std::string_view* line) {
  line_.clear();
  bool ended = false;  // the line's LF was found
  for (;;) {
    if (pos_ >= block_.size() && (eof_ || !refill())) break;
    std::string_view rest = std::string_view(block_).substr(pos_);
    size_t lf = rest.find('\n');
    std::string_view piece = rest.substr(0, lf);
    if (lf != std::string_view::npos && line_.empty() &&
        (plain_block_ || (piece.find('\t') == std::string_view::npos &&
                          piece.find('\r') == std::string_view::npos))) {
      // The common case: the whole line lies in the block and needs no change.
      *line = rest.substr(0, lf + 1);
      pos_ += lf + 1;
      return true;
    }
    append_without_cr(piece, &line_);
    if (lf != std::string_view::npos) {
      pos_ += lf + 1;
      ended = true;
      break;
    }
    pos_ = block_.size();
  }
  // Text behind the last LF is a line of its own unless it was only CRs.
  if (!ended && line_.empty()) return false;
  if (line_.find('\t') != std::string::npos) {
    std::string expanded;
    expand_tabs(line_, &expanded);
    line_.swap(expanded);
  }
  line_.push_back('\n');
  *line = line_;
  return true;
}

void LineStore::load(std::string raw) {
  raw.resize(text_length(raw));
  if (raw.find('\r') != std::string::npos) {
    std::string kept;
    kept.reserve(raw.size());
    append_without_cr(raw, &kept);
    raw.swap(kept);
  }
  if (raw.find('\t') != std::string::npos) {
    std::string expanded;
    expanded.reserve(raw.size() + raw.size() / 8);
    std::string_view rest = raw;
    while (!rest.empty()) {
      size_t lf = rest.find('\n');
      expand_tabs(rest.substr(0, lf), &expanded);
      if (lf == std::string_view::npos) break;
      expanded.push_back('\n');
      rest.remove_prefix(lf + 1);
    }
    raw.swap(expanded);
  }
  if (!raw.empty() && raw.back() != '\n') raw.push_back('\n');
  text_ = std::move(raw);
  starts_.clear();
  starts_.reserve(text_.size() / 32 + 2);
  starts_.push_back(0);
  const char* begin = text_.data();
  const char* end = begin + text_.size();
  for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p)));) {
    ++p;
    starts_.push_back(static_cast<size_t>(p - begin));
  }
}

bool LineStore::fileread(int fd, std::string* err) {
  // Reads straight into one buffer, sized from the file when it is a regular file.
  std::string raw;
  struct stat st;
  size_t expected =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
  raw.resize(expected + 1);
  size_t have = 0;
  for (;;) {
    if (have == raw.size()) raw.resize(raw.size() * 2 + (1 << 16));
    ssize_t n = ::read(fd, raw.data() + have, raw.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  raw.resize(have);
  load(std::move(raw));
  return true;
}

}  // namespace kvt

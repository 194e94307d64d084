#include "view/text_lines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "common/dos_text.h"
#include "common/line_store.h"

namespace kvt {
namespace {

// Lines are found from checkpoints this many bytes apart.
constexpr size_t kBlock = size_t{1} << 16;

// The number of newlines in p[0..n): the one pass over the whole text that
// opening it costs, so it takes 64 bytes a step where the processor can.
size_t count_newlines(const char* p, size_t n) {
  size_t total = 0;
#if defined(__SSE2__)
  const __m128i nl = _mm_set1_epi8('\n');
  for (; n >= 64; p += 64, n -= 64) {
    const auto hits = [&](int k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nl)));
    };
    const uint64_t mask =
        hits(0) | (uint64_t{hits(1)} << 16) | (uint64_t{hits(2)} << 32) | (uint64_t{hits(3)} << 48);
    total += static_cast<size_t>(__builtin_popcountll(mask));
  }
#endif
  return total + static_cast<size_t>(std::count(p, p + n, '\n'));
}

}  // namespace

TextLines::~TextLines() { release(); }

void TextLines::release() {
  if (map_ != nullptr) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  owned_.clear();
  text_ = {};
}

bool TextLines::fileread(int fd, std::string* err) {
  release();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      map_size_ = static_cast<size_t>(st.st_size);
      text_ = std::string_view(static_cast<const char*>(map), map_size_);
      count();
      return true;
    }
  }
  // Not a file that can be mapped (a pipe, a terminal): read it whole.
  std::string raw;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    raw.append(buf, static_cast<size_t>(n));
  }
  load(std::move(raw));
  return true;
}

void TextLines::load(std::string raw) {
  release();
  owned_ = std::move(raw);
  text_ = owned_;
  count();
}

void TextLines::count() {
  text_ = text_.substr(0, text_length(text_));
  newlines_before_.clear();
  size_t total = 0;
  for (size_t at = 0; at < text_.size(); at += kBlock) {
    newlines_before_.push_back(total);
    total += count_newlines(text_.data() + at, std::min(kBlock, text_.size() - at));
  }
  lines_ = total + (!text_.empty() && text_.back() != '\n' ? 1 : 0);
  last_line_ = 0;
  last_start_ = 0;
}

size_t TextLines::start_of(size_t i) {
  // Line k starts behind the k-th newline: find it from the nearest place
  // known to lie before it, the line asked for last or a block's start.
  size_t passed = 0;
  size_t at = 0;
  if (i >= last_line_ && i - last_line_ < 256) {
    passed = last_line_;
    at = last_start_;
  } else if (i > 0) {
    const auto block = std::lower_bound(newlines_before_.begin(), newlines_before_.end(), i) - 1;
    passed = *block;
    at = static_cast<size_t>(block - newlines_before_.begin()) * kBlock;
  }
  for (; passed < i; ++passed) {
    const void* nl = std::memchr(text_.data() + at, '\n', text_.size() - at);
    at = static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) + 1;
  }
  last_line_ = i;
  last_start_ = at;
  return at;
}

std::string_view TextLines::line(size_t i) {
  const size_t start = start_of(i);
  const void* nl = std::memchr(text_.data() + start, '\n', text_.size() - start);
  const size_t end =
      nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) : text_.size();
  const std::string_view body = text_.substr(start, end - start);
  if (nl != nullptr && body.find_first_of("\t\r") == std::string_view::npos) {
    return text_.substr(start, end - start + 1);
  }
  std::string plain;
  plain.reserve(body.size());
  for (char c : body) {
    if (c != '\r') plain.push_back(c);
  }
  scratch_.clear();
  expand_tabs(plain, &scratch_);
  scratch_.push_back('\n');
  return scratch_;
}

}  // namespace kvt

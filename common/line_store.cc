#include "common/line_store.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/dos_text.h"
#include "common/newline_count.h"
#include "common/utf8.h"

namespace kvt {

// The columns that text takes before a tab stop.
static size_t columns_of(std::string_view text, TabColumns columns) {
  if (columns == TabColumns::kBytes) return text.size();
  size_t n = 0;
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation
  // A byte order mark (EF BB BF) takes no column.
  for (size_t at = text.find("\xef\xbb\xbf"); at != std::string_view::npos;
       at = text.find("\xef\xbb\xbf", at + 3)) {
    --n;
  }
  return n;
}

namespace {

// Gives put(bytes, size) the pieces of piece (whose first byte stands at
// column) with its tabs expanded, in order. Returns the column behind it.
template <typename Put>
size_t expand(std::string_view piece, size_t column, TabColumns columns, Put put) {
  static constexpr char kSpaces[kTabWidth + 1] = "    ";
  static_assert(sizeof kSpaces == kTabWidth + 1, "a tab's spaces are one piece of kSpaces");
  const char* p = piece.data();
  const char* const end = p + piece.size();
  for (;;) {
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
    const size_t n = static_cast<size_t>((tab ? tab : end) - p);
    column += columns == TabColumns::kBytes ? n : columns_of(std::string_view(p, n), columns);
    put(p, n);
    if (!tab) return column;
    const size_t spaces = kTabWidth - column % kTabWidth;
    put(kSpaces, spaces);
    column += spaces;
    p = tab + 1;
  }
}

}  // namespace

size_t expand_tabs(std::string_view piece, size_t column, std::string* out, TabColumns columns) {
  return expand(piece, column, columns, [out](const char* bytes, size_t n) {
    if (out) out->append(bytes, n);
  });
}

bool LineReader::cut(std::string_view* piece) {
  if (block_.empty()) {
    if (!reader_ || !reader_->next(&block_)) {
      if (!carried_.empty()) {
        // The text ends inside that character: its bytes go out as they stand.
        joined_ = std::move(carried_);
        carried_.clear();
        column_ += columns_of(joined_, columns_);
        tab_column_ = kNoTab;
        *piece = joined_;
        readable_end_ = joined_.data() + joined_.size();
        return true;
      }
      // A last line without a newline gets one.
      if (!line_open_ || !reader_) return false;
      line_open_ = false;
      *piece = "\n";
      readable_end_ = piece->data() + piece->size();
      return true;
    }
    block_has_tab_ = has_tab(block_);
    block_end_ = reader_->readable_end();
  }
  size_t lf = block_.find('\n');
  const bool ends_line = lf != std::string_view::npos;
  std::string_view raw = block_.substr(0, ends_line ? lf + 1 : block_.size());
  block_.remove_prefix(raw.size());
  line_open_ = !ends_line;
  tab_column_ = kNoTab;
  readable_end_ = block_end_;
  if (!carried_.empty()) {
    // The block's first piece goes on from the character the last one cut.
    joined_.assign(carried_).append(raw);
    carried_.clear();
    raw = joined_;
    readable_end_ = joined_.data() + joined_.size();
  }
  if (!ends_line && reader_ && columns_ == TabColumns::kCharacters) {
    // A UTF-8 character that the end of the block cuts goes out whole with
    // the next piece, so that no piece ends inside one: whether the word
    // before it goes on in a letter beyond ASCII shows only then.
    const size_t cut_bytes = utf8_cut_tail(raw);
    if (cut_bytes > 0) {
      carried_.assign(raw.substr(raw.size() - cut_bytes));
      raw.remove_suffix(cut_bytes);
      if (raw.empty()) return cut(piece);
    }
  }
  if (block_has_tab_ && tabs_ == Tabs::kLeftIn) {
    // Any piece of a block with a tab may hold one: the caller, which looks
    // at the bytes between the words anyway, finds them cheaper than a
    // search of every line here.
    tab_column_ = column_;
    column_ = ends_line ? 0 : expand_tabs(raw, column_, nullptr, columns_);
    *piece = raw;
    return true;
  }
  if (!block_has_tab_ || raw.find('\t') == std::string_view::npos) {
    column_ = ends_line ? 0 : column_ + columns_of(raw, columns_);
    *piece = raw;
    return true;
  }
  // The line is expanded into a buffer that only ever grows, with plain
  // copies: a tabbed text passes through here line by line.
  const std::string_view text = ends_line ? raw.substr(0, raw.size() - 1) : raw;
  const size_t longest = text.size() * kTabWidth + 1;
  if (expanded_.size() < longest) expanded_.resize(longest);
  char* const start = expanded_.data();
  char* out = start;
  column_ = expand(text, column_, columns_, [&out](const char* bytes, size_t n) {
    std::memcpy(out, bytes, n);
    out += n;
  });
  if (ends_line) {
    *out++ = '\n';
    column_ = 0;
  }
  *piece = std::string_view(start, static_cast<size_t>(out - start));
  readable_end_ = expanded_.data() + expanded_.size();
  return true;
}

namespace {

// Lines are found from checkpoints this many bytes apart; the count publishes
// its progress a block at a time.
constexpr size_t kBlock = size_t{1} << 16;

}  // namespace

LineStore::~LineStore() { release(); }

void LineStore::release() {
  stop_ = true;
  if (counter_.joinable()) counter_.join();
  stop_ = false;
  if (map_ != nullptr) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
  owned_.clear();
  text_ = {};
}

bool LineStore::fileread(int fd, std::string* err) {
  release();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      map_ = map;
      map_size_ = static_cast<size_t>(st.st_size);
      text_ = std::string_view(static_cast<const char*>(map), map_size_);
      start_count();
      return true;
    }
  }
  // Not a file that can be mapped (a pipe, a terminal): read it whole.
  std::string raw;
  if (!read_all(fd, &raw, err)) return false;
  load(std::move(raw));
  return true;
}

void LineStore::load(std::string raw) {
  release();
  owned_ = std::move(raw);
  text_ = owned_;
  start_count();
}

void LineStore::borrow(std::string_view raw) {
  release();
  text_ = raw;
  start_count();
}

void LineStore::start_count() {
  newlines_before_.assign((text_.size() + kBlock - 1) / kBlock, 0);
  blocks_ = 0;
  known_ = 0;
  counted_ = false;
  length_ = 0;
  last_line_ = 0;
  last_start_ = 0;
  counter_ = std::thread([this] { count(); });
}

void LineStore::count() {
  const size_t blocks = newlines_before_.size();
  size_t total = 0;
  size_t length = text_.size();
  for (size_t b = 0; b < blocks; ++b) {
    if (stop_) return;
    const size_t at = b * kBlock;
    const size_t n = std::min(kBlock, text_.size() - at);
    const NewlineCount part = count_newlines(text_.data() + at, n);
    total += part.newlines;
    if (part.length < n) {
      // A Ctrl-Z: the text ends here.
      length = at + part.length;
      break;
    }
    if (b + 1 < blocks) newlines_before_[b + 1] = total;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      blocks_.store(b + 1, std::memory_order_release);
      known_.store(total, std::memory_order_release);
    }
    progress_.notify_all();
  }
  // Text behind the last newline is a line of its own unless it is only CRs.
  const std::string_view text = text_.substr(0, length);
  const size_t last_newline = text.rfind('\n');
  const size_t tail = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  const size_t lines = total + (text.find_first_not_of('\r', tail) != std::string_view::npos);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    length_.store(length, std::memory_order_release);
    known_.store(lines, std::memory_order_release);
    counted_.store(true, std::memory_order_release);
  }
  progress_.notify_all();
}

bool LineStore::has_beyond(size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  progress_.wait(lock, [&] { return i < known() || counted(); });
  return i < known();
}

size_t LineStore::size() {
  has_beyond(std::numeric_limits<size_t>::max());
  return known();
}

size_t LineStore::counted_end() const {
  if (counted()) return length_.load(std::memory_order_acquire);
  return std::min(blocks_.load(std::memory_order_acquire) * kBlock, text_.size());
}

size_t LineStore::start_of(size_t i) {
  // Line k starts behind the k-th newline: find it from the nearest place
  // known to lie before it, the line asked for last or a block's start.
  const size_t end = counted_end();
  size_t passed = 0;
  size_t at = 0;
  if (i < last_line_ && last_line_ - i < 256) {
    // A little before the line asked for last (a search backward): walk back.
    at = last_start_;
    for (passed = last_line_; passed > i; --passed) {
      // The line before ends with the newline just before at; it starts
      // behind the newline before that one.
      const void* nl = at >= 2 ? ::memrchr(text_.data(), '\n', at - 1) : nullptr;
      at = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) + 1 : 0;
    }
    last_line_ = i;
    last_start_ = at;
    return at;
  }
  if (i >= last_line_ && i - last_line_ < 256) {
    passed = last_line_;
    at = last_start_;
  } else if (i > 0) {
    // The checkpoints of the blocks counted so far.
    const auto first = newlines_before_.begin();
    const auto last =
        first + static_cast<std::ptrdiff_t>(
                    std::min(blocks_.load(std::memory_order_acquire) + 1, newlines_before_.size()));
    const auto block = std::lower_bound(first, last, i) - 1;
    passed = *block;
    at = static_cast<size_t>(block - first) * kBlock;
  }
  for (; passed < i && at < end; ++passed) {
    const void* nl = std::memchr(text_.data() + at, '\n', end - at);
    at = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) + 1 : end;
  }
  last_line_ = i;
  last_start_ = at;
  return at;
}

std::string_view LineStore::line(size_t i) {
  const size_t start = start_of(i);
  const size_t limit = counted_end();
  const void* nl = std::memchr(text_.data() + start, '\n', limit - start);
  const size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text_.data()) : limit;
  const std::string_view body = text_.substr(start, end - start);
  if (nl != nullptr && body.find('\t') == std::string_view::npos &&
      body.find('\r') == std::string_view::npos) {
    return text_.substr(start, end - start + 1);
  }
  std::string plain;
  append_without_cr(body, &plain);
  scratch_.clear();
  expand_tabs(plain, 0, &scratch_);
  scratch_.push_back('\n');
  return scratch_;
}

}  // namespace kvt

// Bytes behind which memory may be read a little further.
//
// The converter's fast paths load more bytes than a piece holds: a short
// piece goes out as one 16-byte move, the words of a block are found from
// 64 bytes classified at once. A PaddedView carries the bytes together with
// how far memory may be read behind their start, so that such a load is
// made only where the one who handed out the bytes has said it may be.
//
// A view is made with a readable end only where that promise is known to
// hold (a read block's buffer, a table's padded store, a scratch array);
// everything else is exact(): nothing may be read behind its end. The
// sanitizer and fuzz builds (KVT_CHECK_PADDING) check every view made, and
// AddressSanitizer's shadow of the bytes up to the readable end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVT_PADDED_VIEW_SHADOW 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define KVT_PADDED_VIEW_SHADOW 1
#endif
#if defined(KVT_CHECK_PADDING) && defined(KVT_PADDED_VIEW_SHADOW)
#include <sanitizer/asan_interface.h>
#endif

namespace kvt {

// Whether this build checks the promises of padded views.
#if defined(KVT_CHECK_PADDING)
inline constexpr bool kCheckPadding = true;
#else
inline constexpr bool kCheckPadding = false;
#endif

// Ends the program with what was promised wrongly; only kCheckPadding builds call it.
[[noreturn]] inline void padding_broken(const char* what) {
  std::fprintf(stderr, "padded view: %s\n", what);
  std::abort();
}

class PaddedView {
 public:
  // bytes, where memory may be read from their start up to readable_end,
  // which lies no earlier than their end.
  PaddedView(std::string_view bytes, const char* readable_end)
      : bytes_(bytes), readable_end_(readable_end) {
    if constexpr (kCheckPadding) check();
  }
  // bytes with nothing readable behind them.
  static PaddedView exact(std::string_view bytes) {
    return PaddedView(bytes, bytes.data() + bytes.size());
  }

  std::string_view bytes() const { return bytes_; }
  const char* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  const char* readable_end() const { return readable_end_; }
  // Whether n bytes may be read from at, a place inside the bytes or at their end.
  bool readable(const char* at, size_t n) const {
    return static_cast<size_t>(readable_end_ - at) >= n;
  }
  // Whether part lies inside the bytes.
  bool holds(std::string_view part) const {
    return part.data() >= bytes_.data() &&
           static_cast<size_t>(part.data() - bytes_.data()) + part.size() <= bytes_.size();
  }
  // part (which lies inside the bytes) with the same readable end.
  PaddedView part(std::string_view part) const {
    if constexpr (kCheckPadding) {
      if (!holds(part)) padding_broken("a part that lies outside its view");
    }
    // The memory up to the readable end was checked with this view: checked
    // again for each part, a read block's words cost the block's length each.
    return PaddedView(part, readable_end_, Checked{});
  }

 private:
  struct Checked {};
  PaddedView(std::string_view bytes, const char* readable_end, Checked)
      : bytes_(bytes), readable_end_(readable_end) {}

  void check() const {
    if (readable_end_ < bytes_.data() + bytes_.size()) {
      padding_broken("a readable end before the bytes' end");
    }
#if defined(KVT_CHECK_PADDING) && defined(KVT_PADDED_VIEW_SHADOW)
    if (readable_end_ > bytes_.data() &&
        __asan_region_is_poisoned(const_cast<char*>(bytes_.data()),
                                  static_cast<size_t>(readable_end_ - bytes_.data()))) {
      padding_broken("memory behind the bytes that may not be read");
    }
#endif
  }

  std::string_view bytes_;
  const char* readable_end_;
};

}  // namespace kvt

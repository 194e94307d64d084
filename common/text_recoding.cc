#include "common/text_recoding.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "common/sjis.h"

namespace kvt {

namespace {

constexpr size_t kPiece = size_t{1} << 20;
constexpr std::string_view kReplacement = "\xef\xbf\xbd";

}  // namespace

bool detect_eight_bit(int fd, size_t bytes, EightBitVerdict* verdict) {
  EightBitDetector detector;
  std::string buf(std::min(bytes, kPiece), '\0');
  for (size_t at = 0; at < bytes;) {
    const ssize_t got =
        ::pread(fd, buf.data(), std::min(buf.size(), bytes - at), static_cast<off_t>(at));
    if (got < 0) return false;
    if (got == 0) break;
    detector.feed(std::string_view(buf.data(), static_cast<size_t>(got)));
    at += static_cast<size_t>(got);
  }
  *verdict = detector.finish();
  return true;
}

Status recode_to_utf8(int fd, size_t bytes, const std::string& from, const std::string& name,
                      UniqueFd* out) {
  const Recoder to_utf8(from, "UTF-8");
  if (!to_utf8.ok()) return Status::error("cannot read", name, to_utf8.status().cause());
  UniqueFd memory(::memfd_create("kvt-text", MFD_CLOEXEC));
  if (!memory.valid()) return Status::from_errno("cannot convert", name);
  // The text is converted a piece of whole lines at a time, so that no
  // character of a multi-byte encoding is cut.
  std::string piece;
  std::string buf(std::min(bytes, kPiece), '\0');
  for (size_t left = bytes; left > 0 || !piece.empty();) {
    ssize_t got = 0;
    if (left > 0) {
      got = read_fd(fd, buf.data(), std::min(buf.size(), left));
      if (got < 0) return Status::from_errno("cannot read", name);
      left = got == 0 ? 0 : left - static_cast<size_t>(got);
      piece.append(buf.data(), static_cast<size_t>(got));
    }
    const size_t cut = left == 0 ? piece.size() : piece.rfind('\n') + 1;
    const std::string utf8 = to_utf8.convert(std::string_view(piece).substr(0, cut), kReplacement);
    if (!write_all(memory.get(), utf8.data(), utf8.size())) {
      return Status::from_errno("cannot convert", name);
    }
    piece.erase(0, cut);
  }
  if (::lseek(memory.get(), 0, SEEK_SET) != 0) return Status::from_errno("cannot convert", name);
  *out = std::move(memory);
  return Status();
}

}  // namespace kvt

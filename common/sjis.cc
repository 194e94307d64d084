#include "common/sjis.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/utf8.h"

namespace kvt {

static std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

static bool is_shift_jis_name(const std::string& name) {
  std::string n = upper(name);
  return n == "CP932" || n == "SHIFT_JIS" || n == "SHIFT-JIS" || n == "SJIS" ||
         n == "WINDOWS-31J" || n == "MS_KANJI";
}

size_t first_non_sjis(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    if (!is_sjis_lead(c) || i + 1 == text.size() ||
        !is_sjis_trail(static_cast<unsigned char>(text[i + 1]))) {
      return i;
    }
    ++i;
  }
  return std::string_view::npos;
}

namespace {

// A character packed as SjisToUtf8 keeps it: the UTF-8 bytes, their count on top.
uint32_t pack(std::string_view utf8) {
  uint32_t v = static_cast<uint32_t>(utf8.size()) << 24;
  for (size_t i = 0; i < utf8.size() && i < 3; ++i) {
    v |= static_cast<uint32_t>(static_cast<unsigned char>(utf8[i])) << (8 * i);
  }
  return v;
}

constexpr uint32_t kNoCharacter = 0;

}  // namespace

const SjisToUtf8& SjisToUtf8::table() {
  static const SjisToUtf8 table;
  return table;
}

SjisToUtf8::SjisToUtf8() : pairs_(new uint32_t[65536]()) {
  Recoder recode("CP932", "UTF-8");
  for (unsigned b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    bool exact = false;
    const std::string utf8 = recode.convert(std::string_view(&c, 1), "", &exact);
    single_[b] = exact && !is_sjis_lead(static_cast<unsigned char>(b)) ? pack(utf8) : kNoCharacter;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!is_sjis_lead(static_cast<unsigned char>(lead))) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      bool exact = false;
      const std::string utf8 = recode.convert(std::string_view(pair, 2), "", &exact);
      if (exact && utf8.size() <= 3) pairs_[lead * 256 + trail] = pack(utf8);
    }
  }
}

void SjisToUtf8::convert(std::string_view in, std::string* out) const {
  // No character of code page 932 takes more than three times its bytes in UTF-8.
  const size_t start = out->size();
  out->resize(start + 3 * in.size());
  char* dst = out->data() + start;
  auto put = [&dst](uint32_t v) {
    const size_t n = v >> 24;
    if (n == 0) {
      *dst++ = '?';
      return;
    }
    // Three bytes are always written; only n of them count.
    dst[0] = static_cast<char>(v & 0xFF);
    dst[1] = static_cast<char>((v >> 8) & 0xFF);
    dst[2] = static_cast<char>((v >> 16) & 0xFF);
    dst += n;
  };
  const char* const data = in.data();
  for (size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c < 0x80) {
      // Runs of ASCII go in one piece.
      size_t end = i + 1;
      for (uint64_t eight; end + 8 <= in.size(); end += 8) {
        std::memcpy(&eight, data + end, 8);
        if (eight & 0x8080808080808080ull) break;
      }
      while (end < in.size() && static_cast<unsigned char>(data[end]) < 0x80) ++end;
      std::memcpy(dst, data + i, end - i);
      dst += end - i;
      i = end;
    } else if (is_sjis_lead(c) && i + 1 < in.size()) {
      put(pairs_[c * 256 + static_cast<unsigned char>(data[i + 1])]);
      i += 2;
    } else {
      put(single_[c]);
      ++i;
    }
  }
  out->resize(static_cast<size_t>(dst - out->data()));
}

Recoder::Recoder(const std::string& from, const std::string& to)
    : cd_(kNoConverter),
      from_sjis_(is_shift_jis_name(from)),
      from_utf8_(upper(from) == "UTF-8" || upper(from) == "UTF8") {
  if (to.empty() || upper(from) == upper(to) ||
      (is_shift_jis_name(from) && is_shift_jis_name(to))) {
    return;
  }
  cd_ = iconv_open(to.c_str(), from.c_str());
  if (cd_ == kNoConverter) {
    status_ = Status::error("", "",
                            "no converter from " + from + " to " + to + " can be loaded (" +
                                std::strerror(errno) + ")");
  }
}

size_t Recoder::char_length(unsigned char lead) const {
  if (from_sjis_) return is_sjis_lead(lead) ? 2 : 1;
  if (from_utf8_) return utf8_sequence_length(lead);
  return 1;
}

Recoder::~Recoder() {
  if (cd_ != kNoConverter) iconv_close(cd_);
}

std::string Recoder::convert(std::string_view in, std::string_view replacement, bool* exact,
                             size_t* replaced) const {
  if (exact) *exact = ok();
  if (cd_ == kNoConverter) return std::string(in);
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.resize(in.size() * 3 + 16);
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = out.data();
  size_t dst_left = out.size();
  while (src_left > 0) {
    size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      size_t used = out.size() - dst_left;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dst_left = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: no character can be taken here; the whole character
    // that stands here is replaced.
    size_t skip = std::min(src_left, char_length(static_cast<unsigned char>(*src)));
    if (exact) *exact = false;
    if (replaced) ++*replaced;
    size_t used = out.size() - dst_left;
    out.resize(used);
    out.append(replacement);
    out.resize(out.size() + src_left * 3 + 16);
    dst = out.data() + used + replacement.size();
    dst_left = out.size() - used - replacement.size();
    src += skip;
    src_left -= skip;
  }
  iconv(cd_, nullptr, nullptr, &dst, &dst_left);
  out.resize(out.size() - dst_left);
  return out;
}

std::string terminal_encoding() {
  std::string codeset = nl_langinfo(CODESET);
  std::string n = upper(codeset);
  if (n == "ANSI_X3.4-1968" || n == "ASCII" || n == "US-ASCII" || is_shift_jis_name(n)) return "";
  return codeset;
}

}  // namespace kvt

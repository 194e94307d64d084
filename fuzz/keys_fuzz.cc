// The key decoder: any terminal bytes, cut into reads anywhere, typed in
// UTF-8, in EUC-JP or in Shift-JIS.
#include <string>
#include <string_view>
#include <vector>

#include "common/sjis.h"
#include "fuzz/check.h"
#include "view/console/keys.h"

namespace kvt {
namespace {

const char* const kEncodings[] = {"UTF-8", "EUC-JP", ""};

std::vector<Key> decode(const char* encoding, std::string_view bytes, std::string_view cuts) {
  KeyDecoder decoder(encoding, {{"\x1b[99z", 0x3B}});
  std::vector<Key> keys;
  size_t c = 0;
  while (!bytes.empty()) {
    const size_t n =
        cuts.empty() ? bytes.size() : 1 + static_cast<uint8_t>(cuts[c++ % cuts.size()]) % 8;
    decoder.feed(bytes.substr(0, n), &keys);
    bytes.remove_prefix(std::min(n, bytes.size()));
  }
  decoder.flush(&keys);
  FUZZ_CHECK(!decoder.pending(), "bytes stay pending after a flush");
  return keys;
}

bool same(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].dos != b[i].dos || a[i].typed != b[i].typed) return false;
  }
  return true;
}

void check_key(const Key& k) {
  const std::string& d = k.dos;
  if (k.typed) {
    const bool one_byte = d.size() == 1 && static_cast<unsigned char>(d[0]) >= 0x20 && d[0] != 0x7F;
    const bool pair = d.size() == 2 && is_sjis_lead(static_cast<unsigned char>(d[0])) &&
                      is_sjis_trail(static_cast<unsigned char>(d[1]));
    FUZZ_CHECK(d.empty() || one_byte || pair, "a typed key is no single Shift-JIS character");
  } else {
    const bool control = d.size() == 1 && static_cast<unsigned char>(d[0]) < 0x20;
    const bool special = d.size() == 2 && d[0] == '\0';
    FUZZ_CHECK(control || special, "a key is neither a control nor a special key");
  }
}

// The printable ASCII bytes among the keys, in order.
std::string ascii_keys(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    if (k.typed && k.dos.size() == 1 && static_cast<unsigned char>(k.dos[0]) < 0x80) out += k.dos;
  }
  return out;
}

void check(const uint8_t* data, size_t size) {
  auto parts = split_parts(data, size, 2);
  const char* encoding = kEncodings[take_byte(&parts[0]) % 3];
  const std::string_view bytes = parts[0], cuts = parts[1];
  const std::vector<Key> whole = decode(encoding, bytes, "");
  for (const Key& k : whole) check_key(k);
  FUZZ_CHECK(same(whole, decode(encoding, bytes, cuts.empty() ? "\x00" : cuts)),
             "the keys depend on how the bytes were cut into reads");
  if (bytes.find('\x1b') != std::string_view::npos) return;
  // Without an escape sequence no byte may take an Enter that follows it, and
  // in UTF-8 and EUC-JP, where no character holds an ASCII byte, every
  // printable ASCII byte is a key of its own.
  const std::vector<Key> entered = decode(encoding, std::string(bytes) + "\r", cuts);
  FUZZ_CHECK(!entered.empty() && entered.back().dos == "\r", "a byte took the Enter behind it");
  if (*encoding == '\0') return;
  std::string ascii;
  for (char c : bytes) {
    if (c >= 0x20 && c < 0x7F) ascii.push_back(c);
  }
  // Code page 932 writes the yen sign and the overline (U+00A5, U+203E) as
  // the bytes of backslash and tilde: only those may be gained.
  const std::string keys = ascii_keys(whole);
  size_t k = 0;
  for (char c : ascii) {
    while (k < keys.size() && keys[k] != c && (keys[k] == '\\' || keys[k] == '~')) ++k;
    FUZZ_CHECK(k < keys.size() && keys[k] == c, "a typed ASCII byte was lost");
    ++k;
  }
  FUZZ_CHECK(keys.find_first_not_of("\\~", k) == std::string::npos, "an ASCII key was gained");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}

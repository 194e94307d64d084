#include "view/console/keys.h"

#include <iconv.h>
#include <term.h>

#include <cerrno>
#include <iterator>

#include "common/sjis.h"

namespace kvt {
namespace {

constexpr char kEsc = 0x1B;

struct NamedKey {
  const char* capability;
  unsigned char scan;
};

// terminfo's names of the keys, with the PC scan codes they deliver.
constexpr NamedKey kTerminfoKeys[] = {
    {"kcuu1", 0x48}, {"kcud1", 0x50}, {"kcub1", 0x4B}, {"kcuf1", 0x4D}, {"kpp", 0x49},
    {"knp", 0x51},   {"khome", 0x47}, {"kend", 0x4F},  {"kich1", 0x52}, {"kdch1", 0x53},
    {"kf1", 0x3B},   {"kf2", 0x3C},   {"kf3", 0x3D},   {"kf4", 0x3E},   {"kf5", 0x3F},
    {"kf6", 0x40},   {"kf7", 0x41},   {"kf8", 0x42},   {"kf9", 0x43},   {"kf10", 0x44},
    {"kf11", 0x85},  {"kf12", 0x86},  {"kcbt", 0x0F},
};

// What common terminals send, whatever terminfo says: both cursor key
// modes, xterm, rxvt, the Linux console and VT220 forms.
const KeySequence kCommonKeys[] = {
    {"\x1b[A", 0x48},   {"\x1bOA", 0x48},   {"\x1b[B", 0x50},   {"\x1bOB", 0x50},
    {"\x1b[D", 0x4B},   {"\x1bOD", 0x4B},   {"\x1b[C", 0x4D},   {"\x1bOC", 0x4D},
    {"\x1b[5~", 0x49},  {"\x1b[6~", 0x51},  {"\x1b[H", 0x47},   {"\x1bOH", 0x47},
    {"\x1b[1~", 0x47},  {"\x1b[7~", 0x47},  {"\x1b[F", 0x4F},   {"\x1bOF", 0x4F},
    {"\x1b[4~", 0x4F},  {"\x1b[8~", 0x4F},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},
    {"\x1bOP", 0x3B},   {"\x1b[11~", 0x3B}, {"\x1b[[A", 0x3B},  {"\x1bOQ", 0x3C},
    {"\x1b[12~", 0x3C}, {"\x1b[[B", 0x3C},  {"\x1bOR", 0x3D},   {"\x1b[13~", 0x3D},
    {"\x1b[[C", 0x3D},  {"\x1bOS", 0x3E},   {"\x1b[14~", 0x3E}, {"\x1b[[D", 0x3E},
    {"\x1b[15~", 0x3F}, {"\x1b[[E", 0x3F},  {"\x1b[17~", 0x40}, {"\x1b[18~", 0x41},
    {"\x1b[19~", 0x42}, {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44}, {"\x1b[23~", 0x85},
    {"\x1b[24~", 0x86}, {"\x1b[Z", 0x0F},
};

// Length of a control sequence at the front of s (ESC [ parameters and
// intermediates, then a final byte; or ESC O and one byte), 0 when it is not
// complete yet, npos when s does not start one.
size_t control_sequence_length(std::string_view s) {
  if (s.size() < 2) return 0;
  if (s[1] == 'O') return s.size() >= 3 ? 3 : 0;
  if (s[1] != '[') return std::string_view::npos;
  size_t i = 2;
  // The Linux console's function keys: ESC [ [ letter.
  if (i < s.size() && s[i] == '[') return s.size() >= 4 ? 4 : 0;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x3F) ++i;
  if (i == s.size()) return 0;
  if (s[i] >= 0x40 && s[i] <= 0x7E) return i + 1;
  return i;  // broken: swallow what was taken
}

// No encoding that a locale names takes more bytes for one character.
constexpr size_t kLongestCharacter = 16;

}  // namespace

// Where characters end in text of one encoding, as iconv decodes it: the
// encoding's own rule, whatever it is (UTF-8, EUC-JP, GB18030, ...).
class CharacterSplitter {
 public:
  explicit CharacterSplitter(const std::string& encoding)
      : cd_(iconv_open("UTF-32LE", encoding.c_str())) {}
  ~CharacterSplitter() {
    if (ok()) iconv_close(cd_);
  }
  CharacterSplitter(const CharacterSplitter&) = delete;
  CharacterSplitter& operator=(const CharacterSplitter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The length of the character at the front of s; 0 when s holds no more
  // than the start of one; npos when s does not start with a character, and
  // then *refused is the length of the bytes that began one in vain (at
  // least the first byte): the front that is no character whatever follows.
  size_t first(std::string_view s, size_t* refused) const {
    // The shortest front of s that decodes whole is the character.
    for (size_t n = 1; n <= s.size() && n <= kLongestCharacter; ++n) {
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      char* src = const_cast<char*>(s.data());
      size_t src_left = n;
      char out[64];
      char* dst = out;
      size_t dst_left = sizeof out;
      if (iconv(cd_, &src, &src_left, &dst, &dst_left) != static_cast<size_t>(-1)) return n;
      if (errno != EINVAL) {
        *refused = n > 1 ? n - 1 : 1;
        return std::string_view::npos;
      }
    }
    if (s.size() <= kLongestCharacter) return 0;
    *refused = kLongestCharacter;
    return std::string_view::npos;
  }

 private:
  iconv_t cd_;
};

std::vector<KeySequence> terminfo_keys() {
  std::vector<KeySequence> keys;
  if (cur_term == nullptr) return keys;
  for (const NamedKey& k : kTerminfoKeys) {
    char* s = tigetstr(k.capability);
    if (s == nullptr || s == reinterpret_cast<char*>(-1) || s[0] != kEsc) continue;
    keys.push_back({s, k.scan});
  }
  return keys;
}

KeyDecoder::KeyDecoder(const std::string& input_encoding, std::vector<KeySequence> extra)
    : table_(std::move(extra)) {
  table_.insert(table_.end(), std::begin(kCommonKeys), std::end(kCommonKeys));
  if (input_encoding.empty()) return;
  auto split = std::make_unique<CharacterSplitter>(input_encoding);
  auto to_sjis = std::make_unique<Recoder>(input_encoding, "CP932");
  // An encoding that iconv cannot convert is taken byte by byte (kvtview
  // refuses to start on a terminal whose encoding does not convert, so this
  // is left to programs that feed keys of their own).
  if (!split->ok() || !to_sjis->ok() || to_sjis->passes_through()) return;
  split_ = std::move(split);
  to_sjis_ = std::move(to_sjis);
}

KeyDecoder::~KeyDecoder() = default;

void KeyDecoder::feed(std::string_view bytes, std::vector<Key>* keys) {
  buf_.append(bytes);
  while (!buf_.empty() && step(keys, false)) {
  }
}

void KeyDecoder::flush(std::vector<Key>* keys) {
  while (!buf_.empty()) step(keys, true);
}

bool KeyDecoder::step(std::vector<Key>* keys, bool final) {
  const auto c = static_cast<unsigned char>(buf_[0]);
  if (c == kEsc) return step_sequence(keys, final);
  if (c < 0x80 || !to_sjis_) return step_byte(keys, final);
  return step_character(keys, final);
}

bool KeyDecoder::step_sequence(std::vector<Key>* keys, bool final) {
  const std::string_view s = buf_;
  bool prefix = false;
  for (const KeySequence& k : table_) {
    if (s.substr(0, k.seq.size()) == k.seq) {
      keys->push_back(Key{std::string{'\0', static_cast<char>(k.scan)}, false});
      take(k.seq.size());
      return true;
    }
    if (k.seq.size() > s.size() && k.seq.compare(0, s.size(), s) == 0) prefix = true;
  }
  const size_t n = control_sequence_length(s);
  if (n == std::string_view::npos) {
    // Escape and then another key: the Escape stands alone; an Alt chord
    // has no byte of its own and is dropped.
    if (s[1] == kEsc) {
      keys->push_back(Key{std::string(1, kEsc), false});
      take(1);
    } else {
      take(2);
    }
    return true;
  }
  if (n == 0 || prefix) {
    if (!final) return false;
    if (s.size() == 1) keys->push_back(Key{std::string(1, kEsc), false});
    take(s.size());
    return true;
  }
  take(n);  // a key the viewer does not know
  return true;
}

bool KeyDecoder::step_byte(std::vector<Key>* keys, bool final) {
  const std::string_view s = buf_;
  const auto c = static_cast<unsigned char>(s[0]);
  if (is_sjis_lead(c)) {
    if (s.size() < 2) {
      if (!final) return false;
      take(1);
      return true;
    }
    // Only a trail byte makes a character; a lead byte before anything else
    // (Enter, a control) is dropped and the next byte read on its own.
    const auto t = static_cast<unsigned char>(s[1]);
    if ((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC)) {
      keys->push_back(Key{std::string(s.substr(0, 2)), true});
      take(2);
    } else {
      take(1);
    }
    return true;
  }
  if (c == 0x7F) {
    keys->push_back(Key{"\b", false});
  } else {
    keys->push_back(Key{std::string(1, static_cast<char>(c)), c >= 0x20});
  }
  take(1);
  return true;
}

bool KeyDecoder::step_character(std::vector<Key>* keys, bool final) {
  const std::string_view s = buf_;
  size_t refused = 0;
  const size_t n = split_->first(s, &refused);
  if (n == 0) {
    if (!final) return false;
    take(s.size());  // a cut character is dropped
    return true;
  }
  if (n == std::string_view::npos) {
    // The bytes that began a character in vain are refused as one key; what
    // follows them (Escape, Enter, a character) is read as if they were not
    // there. A read cut elsewhere gives the same keys: a front that may still
    // become a character waits.
    keys->push_back(Key{std::string(), true});
    take(refused);
    return true;
  }
  bool exact = false;
  std::string sjis = to_sjis_->convert(s.substr(0, n), "", &exact);
  // A character without a Shift-JIS form is a typed key with no bytes.
  keys->push_back(Key{exact ? sjis : std::string(), true});
  take(n);
  return true;
}

}  // namespace kvt

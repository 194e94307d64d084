// Terminal input turned into the byte stream that the PC keyboard delivered.
//
// A special key becomes 0 followed by its scan code (Up 0x48, Down 0x50,
// Left 0x4B, Right 0x4D, PgUp 0x49, PgDn 0x51, F1 0x3B ... F10 0x44, Shift-Tab
// 0x0F, and the codes of the other keys); Enter is 13, Backspace 8. Typed
// text, which arrives in the locale's encoding, becomes Shift-JIS. Sequences
// that the viewer does not know are swallowed whole, so none of their bytes is
// taken for a typed key. Characters are told apart by the locale's encoding
// itself (UTF-8, EUC-JP, ...), not by a rule of one encoding. Bytes that do
// not decode (a lead byte without the bytes it announces) are a typed key
// without bytes and take no byte that follows them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

class Recoder;
class CharacterSplitter;

// One key press or one typed character.
struct Key {
  std::string dos;     // the bytes the keyboard delivered; empty when it has none
  bool typed = false;  // a character of text (ASCII, or converted to Shift-JIS)
};

// A terminal sequence and the scan code of its key.
struct KeySequence {
  std::string seq;
  unsigned char scan;
};

// The sequences of the keys the viewer knows, as terminfo names them for the
// current terminal (setupterm must have run); empty when it has not.
std::vector<KeySequence> terminfo_keys();

class KeyDecoder {
 public:
  // input_encoding: the iconv name of the typed text, or "" when the bytes
  // are Shift-JIS already (or the locale is C). extra: sequences that take
  // precedence over the built-in ones of common terminals.
  KeyDecoder(const std::string& input_encoding, std::vector<KeySequence> extra);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  // Takes bytes read from the terminal and appends the keys they complete.
  void feed(std::string_view bytes, std::vector<Key>* keys);
  // True while the bytes taken so far may be the start of a longer sequence.
  bool pending() const { return !buf_.empty(); }
  // No more bytes came in time: what is pending is taken as it stands (a lone
  // Escape becomes the key 27; a cut character is dropped).
  void flush(std::vector<Key>* keys);

 private:
  // Decodes from the front of buf_; returns false when more bytes are needed.
  bool step(std::vector<Key>* keys, bool final);
  // The three kinds of input: an escape sequence, a single byte (ASCII, or
  // Shift-JIS typed as it stands), a character in the locale's encoding.
  bool step_sequence(std::vector<Key>* keys, bool final);
  bool step_byte(std::vector<Key>* keys, bool final);
  bool step_character(std::vector<Key>* keys, bool final);
  void take(size_t n) { buf_.erase(0, n); }

  std::vector<KeySequence> table_;
  std::unique_ptr<CharacterSplitter> split_;
  std::unique_ptr<Recoder> to_sjis_;
  std::string buf_;
};

}  // namespace kvt

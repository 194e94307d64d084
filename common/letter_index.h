// The index file KVT.IDX: 27 decimal numbers, each followed by one blank.
//
// Slot k (0 for a ... 25 for z) is the physical offset just behind the header
// line of that letter's section; slot 26 is the dictionary's length when the
// index was built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvt {

constexpr int kLetters = 26;
constexpr int kIndexSlots = kLetters + 1;
// Offsets are held in 64 bits; the file's numbers are unsigned 32-bit.
using LetterIndex = std::array<uint64_t, kIndexSlots>;
// The largest number the index file may hold, so the longest dictionary it
// can describe.
constexpr uint64_t kMaxIndexValue = 0xFFFFFFFFu;

// The slot of a word's first byte: 0..25 for a..z, -1 for anything else.
inline int letter_slot(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' : -1; }

// Builds the index of a dictionary from its physical bytes: for every header
// line (up to the first Ctrl-Z; a last line without a line end is no header)
// the slot of its letter points just behind its LF, a later header of a letter
// winning over an earlier one; slot 26 is raw.size(). A letter without a
// header gets the value of the next letter that has one, or slot 26 when no
// later letter has one. The caller refuses a dictionary longer than
// kMaxIndexValue, whose offsets the file cannot hold.
LetterIndex build_index(std::string_view raw);

// The index file's text: each slot in decimal followed by one blank.
std::string format_index(const LetterIndex& index);

// Parses an index file's text, read as DOS text (CR bytes dropped, the first
// Ctrl-Z ends it).
// It must hold exactly 27 decimal numbers in 0..4294967295, separated by
// white space; returns false when it does not.
bool parse_index(std::string_view text, LetterIndex* index);

// "索引File not open!!\n": the index cannot be opened.
constexpr std::string_view kIndexNotOpen =
    "\x8d\xf5\x88\xf8"
    "File not open!!\n";
// "索引File error!!\n": the index does not hold 27 numbers.
constexpr std::string_view kIndexError =
    "\x8d\xf5\x88\xf8"
    "File error!!\n";

// The longest index file that is read: 27 numbers with their blanks take at
// most 297 bytes, and no index file the system writes or a user edits comes
// near this.
constexpr uint64_t kMaxIndexFile = 65536;

enum class IndexRead { kOk, kMissing, kMalformed };
// What read_index says of an index file whose text is not the 27 numbers.
constexpr std::string_view kNot27Numbers =
    "it does not hold 27 numbers (0 to 4294967295); run kvtidx";
// Reads and parses the index file at path; *err (when given) gets the
// system's reason for a missing file (or that something other than a regular
// file stands there: a FIFO is refused without waiting for a writer), or
// what is wrong with its text (a file over kMaxIndexFile bytes is refused
// before it is read).
IndexRead read_index(const std::string& path, LetterIndex* index, std::string* err = nullptr);

}  // namespace kvt

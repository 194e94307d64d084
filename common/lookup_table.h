// The converter's word table, and the file KVT.TBL that keeps it between runs.
//
// The table answers, for a word token, the Japanese part that the converter
// takes for it (see find()). Building it from a large dictionary costs more
// than converting a small text, so kvtidx, kvtimport and kvt write it beside
// the dictionary, and a later kvt maps the file instead of building it.
//
// Contract of the file:
// - The dictionary stays the only source of truth. The file may be deleted
//   at any time; it is then built again from the dictionary.
// - The file records what it was built from (TableSource): the dictionary's
//   device, inode, size and change times in nanoseconds, and the 27 numbers
//   of the index. open() trusts it only when all of these equal the files'
//   now, and when it is whole as far as open() looks: magic, version, sizes
//   that add up to the file's length, the header's checksum and the hash
//   (XXH3) of the block sums behind it. Anything else, it is ignored and the
//   caller builds the table anew (and writes it).
// - The body behind the header and its block sums (slots, tails, entries and
//   their padding) is cut into blocks of kBlockSize bytes, each with its sum
//   (the low 32 bits of its XXH3). open() hashes none of them: a mapped table
//   hashes a block when a look-up first needs bytes of it, and answers no
//   look-up from a block whose sum does not fit. From the first such block
//   on, the table is damaged (every block is marked bad): every look-up is
//   answered by the table that the rebuild given to open() builds (once, for
//   all threads), so that every answer, earlier or later, is the one the
//   dictionary gives. load_table() gives a rebuild that builds the table
//   from the dictionary and writes it. table_file_state() hashes every block.
// - A dictionary changed in the same tick of the file system's clock as it
//   was read for a table could be changed again without its times moving
//   (racily clean, see racily_clean()). Such a table records the hash
//   (XXH3) of the bytes it was built from, and open() uses it only when the
//   dictionary's bytes still have that hash; a table so checked is written
//   again once the dictionary's times lie clearly in the past.
// - Behind the block sums stand those of the dictionary's text
//   (dictionary_sums()), in the same run of sums: with them open() takes a
//   table whose dictionary was changed only as the viewer changes it (see
//   common/table_tail.h), and such a table answers the words the change can
//   have touched as the dictionary now does. It is not written again.
// - The file is written whole (common/atomic_file), so it is damaged only
//   when someone edits it or the disk fails; the sums find that. Every
//   look-up into a body stays inside it even so (a test or a fuzz target
//   seals a damaged one with its sums remade: sealed_table_file()), so a
//   damaged body whose sums fitted by chance could give a wrong word but
//   never read outside the mapping.
// - The entries are followed by padding (at least kPadding bytes, up to a
//   length of the file that is a multiple of 64), so that a part that
//   find() gives from them lets 16 bytes be read from its start inside the
//   mapping, as one in a slot does inside its slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_index.h"
#include "common/mapped_file.h"
#include "common/padded_view.h"
#include "common/sjis.h"
#include "common/status.h"
#include "common/table_slots.h"
#include "common/table_tail.h"

namespace kvt {

// The lines of a part of a dictionary that its table's build takes.
class TakenLines;

constexpr std::string_view kTableName = "KVT.TBL";
// KVT's value followed directly by the table's name, as for the dictionary.
std::string table_path();

// What a table was built from.
struct TableSource {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  LetterIndex index{};
  // The real-time clock (CLOCK_REALTIME) before the dictionary's bytes were
  // read, and the hash of those bytes (content_hash(); 0 until they are read).
  int64_t read_ns = 0;
  uint64_t content_hash = 0;
  // The length of the dictionary's text (before its first Ctrl-Z) and its
  // block sums (dictionary_sums()): empty until the bytes are read. A table
  // saved without them never takes a tail.
  uint64_t text_length = 0;
  std::string dictionary_sums;
};

// The source of the dictionary open as fd with its index, about to be read:
// its read_ns is now. Returns false when fd cannot be looked at.
bool source_of(int fd, const LetterIndex& index, TableSource* source);

// The hash of a dictionary's bytes that a table records.
uint64_t content_hash(std::string_view dictionary);

// Whether the dictionary of source could have been written after read_ns
// without its recorded times moving: they do not lie clearly before read_ns
// for the file system's clock.
bool racily_clean(const TableSource& source, int64_t read_ns);

// How the table keys its slots; the look-up below is inline, as the
// converter asks it for every word.
namespace table_key {

constexpr uint64_t kFold = 0x2020202020202020ull;
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

// Up to 8 bytes at p, zeros behind, with fold ORed into each of them: kFold
// for a word token (folding lower-cases letters and leaves digits as they
// are), 0 for a dictionary's key, which is kept as it stands, so that a key
// holding an upper-case letter is never found. Short words are read in two
// overlapping loads rather than byte by byte.
inline uint64_t head_of(const char* p, size_t n, uint64_t fold) {
  uint64_t v;
  if (n >= 8) {
    std::memcpy(&v, p, 8);
    return v | fold;
  }
  if (n >= 4) {
    uint32_t low, high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    v = low | static_cast<uint64_t>(high) << (8 * (n - 4));
  } else if (n > 0) {
    const auto byte = [p](size_t i) {
      return static_cast<uint64_t>(static_cast<unsigned char>(p[i]));
    };
    v = byte(0) | byte(n / 2) << (8 * (n / 2)) | byte(n - 1) << (8 * (n - 1));
  } else {
    return 0;
  }
  return v | (fold >> (8 * (8 - n)));
}

// The bytes 8 to 15 of the n bytes at p as head_of() reads the first 8 (0
// when n is 8 or less): the part of a longer key that its slot's tail holds.
inline uint64_t tail_of(const char* p, size_t n, uint64_t fold) {
  return n > 8 ? head_of(p + 8, std::min<size_t>(n - 8, 8), fold) : 0;
}

// The tag (see Slot) of the n bytes at p whose first 8 give head and whose
// bytes 8 to 15 give tail (tail_of()), each byte folded with fold as
// head_of() folds it; with no branch on a length of up to 16, which varies
// from word to word of a text.
inline uint32_t tag_of_known(const char* p, size_t n, uint64_t head, uint64_t tail, uint64_t fold) {
  uint64_t h = (n * kMix ^ head) * kMix;
  h ^= h >> 29;
  uint64_t with_tail = (h ^ tail) * kMix;
  with_tail ^= with_tail >> 29;
  // A mask rather than a choice, which the compiler would make a branch.
  const uint64_t longer = uint64_t{0} - static_cast<uint64_t>(n > 8);
  h = (with_tail & longer) | (h & ~longer);
  for (size_t at = 16; at < n; at += 8) {
    h = (h ^ head_of(p + at, std::min<size_t>(n - at, 8), fold)) * kMix;
    h ^= h >> 29;
  }
  const uint32_t length = n < 255 ? static_cast<uint32_t>(n) : 255;
  return (static_cast<uint32_t>(h) & 0xFFFFFF00u) | length;
}

// The tag of the n bytes at p whose first 8 give head.
inline uint32_t tag_of(const char* p, size_t n, uint64_t head, uint64_t fold) {
  return tag_of_known(p, n, head, tail_of(p, n, fold), fold);
}

// Whether key equals word with bit 5 of every byte of word set.
inline bool equal_folded(std::string_view key, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (key[i] != (word[i] | 0x20)) return false;
  }
  return true;
}

// A length in an entry: 4 bytes.
inline uint32_t read_length(const char* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

}  // namespace table_key

// A damaged table's rebuild from the dictionary failed; status says why.
class TableRebuildFailed : public std::runtime_error {
 public:
  explicit TableRebuildFailed(const Status& why) : std::runtime_error(why.message()), status(why) {}
  Status status;
};

class LookupTable {
 public:
  // Builds the table of a dictionary's bytes, its phrase entries too: a word
  // or a phrase is searched in its
  // letter's section as the index records it, from the letter's slot up to
  // and including the first line that ends at or behind the next slot, the
  // first live entry winning; when the section has none, the first entry of
  // the tail (from slot 26 to the end of the text) wins, so that what the
  // viewer appends is converted at once. The Japanese parts are kept as they
  // stand (Shift-JIS), or converted by recode when it is given.
  LookupTable(std::string_view dictionary, const LetterIndex& index,
              const Recoder* recode = nullptr);
  ~LookupTable();
  LookupTable(const LookupTable&) = delete;
  LookupTable& operator=(const LookupTable&) = delete;

  // What a mapped table answers from once it is found damaged: the table
  // built from the dictionary. When it cannot be built, it throws
  // TableRebuildFailed, which the look-up passes on: a conversion then fails
  // rather than go on without its words. Called at most once, on the thread
  // of the look-up that found the damage first, while the others wait for
  // it. A table opened without a rebuild finds nothing once it is damaged.
  using Rebuild = std::function<std::unique_ptr<LookupTable>()>;
  // Maps the table file at path when it was built from expected (its read_ns
  // and content_hash aside) and is whole as far as open() looks (see the
  // contract of the file); null otherwise (a missing file included). The
  // dictionary open as dictionary_fd is read for a racily clean table;
  // without it (-1) such a table is not used. A table built from the same
  // index but another dictionary is taken too when the dictionary is open as
  // dictionary_fd and its change is one that the viewer makes (lines
  // appended, lines retired: see common/table_tail.h): the words the change
  // can have touched are then answered from the dictionary's bytes now.
  static std::unique_ptr<LookupTable> open(const std::string& path, const TableSource& expected,
                                           int dictionary_fd = -1, Rebuild rebuild = {});
  // The table in file, the bytes of a table file that the caller holds for
  // as long as the table lives, under the rules of open(); null as well when
  // the bytes do not start on a slot's alignment (a mapping's start does).
  static std::unique_ptr<LookupTable> view_of(std::string_view file, const TableSource& expected,
                                              int dictionary_fd = -1, Rebuild rebuild = {});
  // What a mapped table's file records it was built from.
  const TableSource& built_from() const { return built_from_; }
  // The same table with every Japanese part converted by recode (of the
  // rebuilt table when a mapped one is damaged).
  std::unique_ptr<LookupTable> recoded(const Recoder& recode) const;
  // Writes the table as built from source to path, replacing the file whole.
  // A mapped table writes the block sums it was opened with, so that damage
  // in its body is found in the new file as well.
  Status save(const std::string& path, const TableSource& source) const;

  // The Japanese part for a word token (ASCII letters and digits, the first a
  // letter), compared in lower case, or nullopt when neither the section of
  // its first letter nor the tail holds an entry for it.
  std::optional<std::string_view> find(std::string_view word) const {
    if (word.size() > fast_limit_) [[unlikely]]
      return find_beyond(word);
    const uint64_t head = table_key::head_of(word.data(), word.size(), table_key::kFold);
    return answer(word, {head, table_key::tail_of(word.data(), word.size(), table_key::kFold),
                         table_key::tag_of(word.data(), word.size(), head, table_key::kFold)});
  }

  // The Japanese part of the phrase entry (see is_phrase_key) whose words
  // are those of words, one blank between two of them, compared in lower
  // case; nullopt when neither the section of its first letter nor the tail
  // holds one.
  std::optional<std::string_view> find_phrase(std::string_view words) const { return find(words); }
  // Whether a phrase entry begins with the words of prefix and goes on
  // behind them: prefix holds its words as find_phrase() takes them, and one
  // blank behind the last ("as well " for "as well as"). Such a mark is
  // entered for every phrase, so that the converter asks for a longer phrase
  // only where one may be.
  bool phrase_goes_on(std::string_view prefix) const { return phrase_marks(prefix).has_value(); }
  // The same, with the mark's bytes: a filter of the words that may follow
  // prefix in a phrase entry, for may_go_on().
  std::optional<std::string_view> phrase_marks(std::string_view prefix) const {
    return find(prefix);
  }
  // Whether a phrase entry may begin with the prefix whose marks are given
  // and the word next (compared in lower case) behind it: false only when
  // none does. A true answer is wrong for about one word in a hundred.
  static bool may_go_on(std::string_view marks, std::string_view next);

  // The same look-up in two steps, for a caller that looks up many words at
  // once: prepare() works out where the word's slot is and has the processor
  // fetch it, so that the fetches for the words of a line overlap; find()
  // with that probe then answers as find(word) does. first8 holds the word's
  // first 8 bytes, next8 its bytes 8 to 15 (all of them when it is shorter,
  // any bytes behind).
  struct Probe {
    uint64_t head;
    uint64_t tail;
    uint32_t tag;
  };
  Probe prepare(std::string_view word, uint64_t first8, uint64_t next8) const {
    const size_t n = word.size();
    if (n > longest_word_) return {0, 0, 0};
    uint64_t head, tail;
    if constexpr (std::endian::native == std::endian::little) {
      // The first min(n, 8) bytes and the next up to 8, with no branch on the length.
      const uint64_t keep = ~uint64_t{0} >> ((64 - 8 * std::min<size_t>(n, 8)) & 63);
      head = (first8 | table_key::kFold) & keep;
      const size_t behind = std::min<size_t>(n, 16) - std::min<size_t>(n, 8);
      const uint64_t keep_behind =
          (~uint64_t{0} >> ((64 - 8 * behind) & 63)) & (uint64_t{0} - (behind != 0));
      tail = (next8 | table_key::kFold) & keep_behind;
    } else {
      head = table_key::head_of(word.data(), n, table_key::kFold);
      tail = table_key::tail_of(word.data(), n, table_key::kFold);
    }
    const uint32_t tag = table_key::tag_of_known(word.data(), n, head, tail, table_key::kFold);
    const size_t home = home_of_tag(tag, slot_count_ - 1);
    __builtin_prefetch(slots_ + home);
    // A longer word is told apart by its tail as well: its tail is fetched,
    // else the slot once more, chosen by a mask (no branch on the length).
    const auto slot = reinterpret_cast<uintptr_t>(slots_ + home);
    const auto tail_at = reinterpret_cast<uintptr_t>(tails_ + home);
    const uintptr_t longer = uintptr_t{0} - static_cast<uintptr_t>(n > 8);
    __builtin_prefetch(reinterpret_cast<const void*>(slot ^ ((slot ^ tail_at) & longer)));
    return {head, tail, tag};
  }
  // prepare() of a word behind which nothing may be read.
  Probe prepare(std::string_view word) const {
    return prepare(word, table_key::head_of(word.data(), word.size(), 0),
                   table_key::tail_of(word.data(), word.size(), 0));
  }
  std::optional<std::string_view> find(std::string_view word, const Probe& probe) const {
    if (word.size() > fast_limit_) [[unlikely]]
      return find_beyond(word, &probe);
    return answer(word, probe);
  }
  // A Japanese part that find() gave, with at least 16 bytes from its start
  // readable, so that a short part is copied in one move: a part in a slot
  // is followed by its length, the slot's last byte; a part in the entries
  // by other entries or the padding behind them (kPadding).
  PaddedView padded(std::string_view part) const {
    if constexpr (kCheckPadding) check_handed_out(part);
    return PaddedView(part, part.data() + std::max(part.size(), kInlineSpace));
  }
  // The bytes that follow the entries in memory and in the file, at least.
  static constexpr size_t kPadding = 16;
  // The size of a slot, which a file records so that another layout is never read.
  static constexpr uint32_t kSlotSize = 32;
  // The length of the longest word that find() can ever find.
  size_t longest_word() const {
    return tail_ ? std::max(longest_word_, tail_->longest_word()) : longest_word_;
  }
  // A number below place_count() that tells the parts find() gives from this
  // table's own slots and entries apart: a slot's part by its slot, a part in
  // the entries by its offset / kPlaceUnit (the parts of two entries start at
  // least two lengths and a key apart). Equal for every look-up of one entry.
  // A part lying anywhere else (the tail's, a rebuilt table's, a copy) gives
  // place_count().
  size_t place_of(std::string_view part) const {
    const auto at = reinterpret_cast<uintptr_t>(part.data());
    const uintptr_t in_slots = at - reinterpret_cast<uintptr_t>(slots_);
    if (in_slots < slot_count_ * sizeof(Slot)) return in_slots / sizeof(Slot);
    const uintptr_t in_entries = at - reinterpret_cast<uintptr_t>(entries_.data());
    if (in_entries <= entries_.size()) return slot_count_ + in_entries / kPlaceUnit;
    return place_count();
  }
  size_t place_count() const { return slot_count_ + entries_.size() / kPlaceUnit + 1; }
  static constexpr size_t kPlaceUnit = 8;
  // Whether a mapped table answers the words that its dictionary's change
  // since the table was built can have touched from the dictionary as it is
  // now (see open()). Such a table is never written again as it stands.
  bool takes_tail() const { return tail_ != nullptr; }
  // The bytes of a mapped table's body that have one sum each.
  static constexpr size_t kBlockSize = 1024;

 private:
  // One place of the open-addressing table, half a cache line. It holds the
  // key's first 8 bytes, so that a look-up of a word the dictionary lacks,
  // or of a word of up to 8 bytes (most English words), compares in the slot
  // alone; and a Japanese part of up to 15 bytes (most of them), so that
  // such a word is answered from the one line the look-up fetched. The tag
  // tells most other words apart without a look at the head. The key's next
  // 8 bytes stand in the tail of the same place (tails_), which the look-up
  // of a longer word fetches beside the slot: only a key of over 16 bytes
  // has its entry read.
  static constexpr size_t kInlineSpace = 16;
  struct alignas(32) Slot {
    uint64_t head;   // the key's first 8 bytes, zeros behind
    uint32_t tag;    // hash in the upper 24 bits, min(length, 255) in the lower 8
    uint32_t entry;  // where the entry starts in entries_, plus one; 0 marks a free slot
    char part[kInlineSpace - 1];  // the Japanese part when it is short enough
    uint8_t part_length;          // its length, or kNotInline: the part is in the entry
  };
  static_assert(sizeof(Slot) == kSlotSize);
  static constexpr uint8_t kNotInline = 0xFF;
  LookupTable() = default;
  // find() of a word longer than fast_limit_: from the tail's answers, or
  // nothing beyond the longest word. A word that prepare() made a probe for
  // is answered with it.
  std::optional<std::string_view> find_beyond(std::string_view word,
                                              const Probe* probe = nullptr) const;
  // A built table has nothing to check; a mapped one checks each block it reads.
  std::optional<std::string_view> answer(std::string_view word, const Probe& probe) const {
    return states_ ? lookup<true>(word, probe) : lookup<false>(word, probe);
  }
  template <bool kChecked>
  std::optional<std::string_view> lookup(std::string_view word, const Probe& probe) const;
  // Whether the n bytes at p, in a mapped table's body, lie in blocks whose
  // sums fit; a block not yet hashed is hashed first (out of line).
  bool good(const void* p, size_t n) const {
    const size_t from = static_cast<size_t>(static_cast<const char*>(p) - body_) / kBlockSize;
    const size_t to = static_cast<size_t>(static_cast<const char*>(p) + n - 1 - body_) / kBlockSize;
    for (size_t b = from; b <= to; ++b) {
      if (states_[b].load(std::memory_order_relaxed) != kGood) [[unlikely]] {
        return check_blocks(from, to);
      }
    }
    return true;
  }
  // Whether a checked look-up must not use the n bytes at p, or block b:
  // never for a built table.
  template <bool kChecked>
  bool bad(const void* p, size_t n) const {
    if constexpr (kChecked) return !good(p, n);
    return false;
  }
  template <bool kChecked>
  bool bad(size_t b) const {
    if constexpr (kChecked) {
      return states_[b].load(std::memory_order_relaxed) != kGood && !check_blocks(b, b);
    }
    return false;
  }
  // Hashes the blocks from first to last (included) that are not yet known
  // and records what they are: whether all of them are good. A bad one
  // marks the table damaged, and every block bad.
  bool check_blocks(size_t first, size_t last) const;
  // The answer of the rebuilt table, built on the first call.
  std::optional<std::string_view> rebuilt_find(std::string_view word, const Probe& probe) const;
  const LookupTable* rebuilt() const;
  // Ends the program unless part is one that find() can give with 16 bytes
  // readable from its start: a slot's part or one inside the entries.
  void check_handed_out(std::string_view part) const;
  // Whether part lies in the slots or the entries.
  bool holds(std::string_view part) const;
  // Lays out slots for capacity entries, free ones for reserve(), their
  // bytes left to the caller for lay_out().
  void reserve(size_t capacity);
  void lay_out(size_t capacity);
  // Enters word unless it is in already: of two entries only the first wins.
  void insert(std::string_view word, std::string_view value);
  // Enters the lines of the pieces as insert() would one after another,
  // with the work shared out among threads (see common/table_slots.h), into
  // a table just laid out, with room for room bytes of entries behind them.
  void enter_side_by_side(const std::vector<TakenLines>& pieces, size_t room);
  // The marks of the beginnings (phrase_goes_on) of phrases: each beginning
  // with its filter of the words behind it, in the order first met; and the
  // bytes their entries take.
  static std::vector<std::pair<std::string_view, std::string>> marks_of_phrases(
      const std::vector<std::string>& phrases);
  static size_t room_for(const std::vector<std::pair<std::string_view, std::string>>& marks);
  // Enters the marks of the beginnings (phrase_goes_on) of the phrases
  // entered, once all of them are in.
  void insert_phrase_marks(const std::vector<std::string>& phrases);

  // A built table holds its parts; a mapped one points into the file.
  std::unique_ptr<Slot[]> built_slots_;
  std::unique_ptr<uint64_t[]> built_tails_;
  // [key length][key][value length][value], lengths as 4 bytes, then kPadding zeros
  std::string built_entries_;
  MappedFile mapping_;
  TableSource built_from_;
  const Slot* slots_ = nullptr;
  const uint64_t* tails_ = nullptr;  // one for each slot
  size_t slot_count_ = 0;            // a power of two
  std::string_view entries_;         // kPadding bytes behind it may be read
  size_t entry_count_ = 0;
  size_t longest_word_ = 0;
  // A mapped table's body and its block sums, and what each block is
  // known to be (kvt -j looks up on many threads in one table).
  static constexpr uint8_t kUnknown = 0, kGood = 1, kBad = 2;
  // A slot never spans two blocks, nor does a tail.
  static constexpr size_t kSlotsPerBlock = kBlockSize / kSlotSize;
  const char* body_ = nullptr;
  size_t tails_at_ = 0;  // in the body
  const uint32_t* sums_ = nullptr;
  size_t body_size_ = 0;
  size_t block_count_ = 0;
  std::unique_ptr<std::atomic<uint8_t>[]> states_;  // null for a built table
  mutable std::atomic<bool> damaged_{false};
  Rebuild rebuild_;
  // A mapped table's header fields for the dictionary it was built from.
  uint64_t dictionary_sums_size_ = 0;
  uint64_t text_length_ = 0;
  // The answers for the words a change of the dictionary touched: they win.
  std::unique_ptr<TailAnswers> tail_;
  // The longest word that find() answers from the slots with no other
  // question: longest_word_, or 0 while a tail is taken, so that the test of
  // a word's length is the only one a look-up pays for without a tail.
  size_t fast_limit_ = 0;
  mutable std::once_flag rebuilt_once_;
  mutable std::unique_ptr<LookupTable> rebuilt_;
};

template <bool kChecked>
inline std::optional<std::string_view> LookupTable::lookup(std::string_view word,
                                                           const Probe& probe) const {
  // No answer comes from a block not known good: a damaged table has every
  // block marked bad.
  const uint64_t head = probe.head;
  const uint32_t tag = probe.tag;
  const size_t mask = slot_count_ - 1;
  // A mapped file may be damaged: no walk goes round more than once, and no
  // entry is read beyond the entries' end.
  for (size_t i = home_of_tag(tag, mask), walked = 0; walked < slot_count_;
       i = (i + 1) & mask, ++walked) {
    const Slot& s = slots_[i];
    // The blocks a walk enters: its first slot's, then one at every slot that starts one.
    if ((walked == 0 || i % kSlotsPerBlock == 0) && bad<kChecked>(i / kSlotsPerBlock))
        [[unlikely]] {
      return rebuilt_find(word, probe);
    }
    if (s.entry == 0) return std::nullopt;
    if (s.tag != tag || s.head != head) continue;
    if (bad<kChecked>((tails_at_ + i * sizeof *tails_) / kBlockSize)) [[unlikely]] {
      return rebuilt_find(word, probe);
    }
    if (tails_[i] != probe.tail) continue;
    // Equal tags give equal lengths below 255, and equal heads and tails the
    // same first 16 bytes: only a longer word has its key read.
    const size_t at = s.entry - 1;
    const size_t value_at = at + 8 + word.size();
    if (value_at > entries_.size()) return std::nullopt;
    if (word.size() > 16) {
      if (bad<kChecked>(entries_.data() + at, value_at - at)) [[unlikely]] {
        return rebuilt_find(word, probe);
      }
      if (table_key::read_length(entries_.data() + at) != word.size()) continue;
      const std::string_view key(entries_.data() + at + 4, word.size());
      if (!table_key::equal_folded(key.substr(16), word.substr(16))) continue;
    }
    if (s.part_length < kInlineSpace) return std::string_view(s.part, s.part_length);
    if (bad<kChecked>(entries_.data() + value_at - 4, 4)) [[unlikely]] {
      return rebuilt_find(word, probe);
    }
    const size_t value_length = table_key::read_length(entries_.data() + value_at - 4);
    if (value_at + value_length > entries_.size()) return std::nullopt;
    if (bad<kChecked>(entries_.data() + value_at, value_length)) [[unlikely]] {
      return rebuilt_find(word, probe);
    }
    return entries_.substr(value_at, value_length);
  }
  return std::nullopt;
}

// What a table file is to the dictionary and the index it is asked for.
enum class TableFileState {
  kCurrent,  // open() takes it
  kMissing,
  kStale,    // built from another dictionary or index, or by another version
  kDamaged,  // anything else: cut, changed, not a regular file
};
// The state of the table file at path for expected, as open() judges it.
TableFileState table_file_state(const std::string& path, const TableSource& expected,
                                int dictionary_fd = -1);

// The bytes of a table file with every field of its header that open()
// checks but the table's sizes made as save() makes them for source: its
// magic, version, source and checksums. With BlockSums::kRemade the block
// sums are made to fit the body as well (damage that no check finds), with
// kKept they stay as they are (damage in the body is found when its block
// is first used). Lets a test or a fuzz target give open() a body damaged at
// will. Bytes shorter than a header stay as they are.
enum class BlockSums { kKept, kRemade };
std::string sealed_table_file(std::string file, const TableSource& source, BlockSums sums);

// The table of the dictionary open (and locked) as fd, read from path, with
// its index: the table file at table mapped when it was built from these,
// else built from the dictionary's bytes and written to table, where the
// folder lets it be written (a failure to write it is no failure). A mapped
// table found damaged later is rebuilt in the same way, from the dictionary
// file that fd is (read under a shared lock of its own).
Status load_table(int fd, const std::string& path, const LetterIndex& index,
                  const std::string& table, std::unique_ptr<LookupTable>* out);

// Makes the table file under KVT current for the dictionary and the index
// there, as kvtidx and kvtimport do once they have written them: a table
// damaged in any block is built again.
Status refresh_table_file();

}  // namespace kvt

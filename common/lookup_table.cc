#include "common/lookup_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <exception>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/table_slots.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

// The file: a Header, the block sums (one for each kBlockSize bytes of the
// body, then the dictionary's sums, zeros behind them up to a multiple of
// kFileUnit), then the body:
// slot_count slots, slot_count tails, entries_size bytes of entries, then
// padding_for(entries_size) zeros.
// Numbers are in the machine's own order: the file is a cache of one machine.
constexpr char kMagic[8] = {'K', 'V', 'T', 'T', 'B', 'L', '\r', '\n'};
constexpr uint32_t kVersion = 10;
// The file's length is a multiple of this, as the header's and the slots'
// are (16 slots at least, of 40 bytes with their tails).
constexpr size_t kFileUnit = 64;

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t slot_size;  // sizeof(Slot), so that another layout is never read
  uint64_t device, inode, size;
  int64_t mtime_ns, ctime_ns;
  uint64_t index[kIndexSlots];
  uint64_t slot_count, entry_count, entries_size, longest_word;
  uint64_t sums_checksum;  // XXH3 of the block sums with the zeros behind them
  int64_t read_ns;         // TableSource's
  uint64_t content_hash;
  uint64_t text_length;           // TableSource's
  uint64_t dictionary_sums_size;  // the bytes of its dictionary_sums behind the block sums
  char align[32];                 // zeros, so that the header ends on the slots' alignment
  uint64_t checksum;              // of the bytes before it
};
static_assert(sizeof(Header) % kFileUnit == 0, "the slots behind the header stay aligned");

// FNV-1a over bytes.
uint64_t checksum(const void* data, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
  // Bytes are taken unsigned: a signed 0x82 would spread its sign over the upper bits of h.
  for (const unsigned char *p = static_cast<const unsigned char*>(data), *end = p + n; p < end;
       ++p) {
    h = (h ^ *p) * 0x100000001B3ull;
  }
  return h;
}

// The padding behind entries_size bytes of entries.
size_t padding_for(size_t entries_size) {
  return LookupTable::kPadding +
         (kFileUnit - (entries_size + LookupTable::kPadding) % kFileUnit) % kFileUnit;
}

constexpr size_t kBlockSize = LookupTable::kBlockSize;
constexpr size_t kPerSlot = LookupTable::kSlotSize + sizeof(uint64_t);  // with its tail

size_t block_count(size_t body) { return (body + kBlockSize - 1) / kBlockSize; }

// The bytes of the block sums of a body of body bytes.
size_t body_sums_size(size_t body) { return block_count(body) * sizeof(uint32_t); }

// The bytes of all sums, with a dictionary's sums of dictionary bytes and the zeros behind.
size_t sums_size(size_t body, size_t dictionary) {
  return (body_sums_size(body) + dictionary + kFileUnit - 1) / kFileUnit * kFileUnit;
}

uint32_t block_sum(std::string_view body, size_t block) {
  const std::string_view bytes = body.substr(block * kBlockSize, kBlockSize);
  return static_cast<uint32_t>(XXH3_64bits(bytes.data(), bytes.size()));
}

// Where the parts of a table file lie, as its header tells.
struct Layout {
  size_t sums_size;
  size_t body_size;
};

// The layout of a file of size bytes with header h; nullopt when its sizes
// do not add up to the file's length (a cut file is no table).
std::optional<Layout> layout_of(const Header& h, size_t size) {
  if (size < sizeof(Header) || h.slot_count == 0 || (h.slot_count & (h.slot_count - 1)) != 0 ||
      h.slot_count > (size - sizeof(Header)) / kPerSlot || h.entries_size > size ||
      h.dictionary_sums_size > size) {
    return std::nullopt;
  }
  const size_t body = h.slot_count * kPerSlot + h.entries_size + padding_for(h.entries_size);
  const size_t sums = sums_size(body, h.dictionary_sums_size);
  if (body > size - sizeof(Header) || size - sizeof(Header) - body != sums) return std::nullopt;
  return Layout{sums, body};
}

// The block sums of body.
std::string sums_of(std::string_view body) {
  std::string sums(body_sums_size(body.size()), '\0');
  for (size_t b = 0; b < block_count(body.size()); ++b) {
    const uint32_t sum = block_sum(body, b);
    std::memcpy(sums.data() + b * sizeof sum, &sum, sizeof sum);
  }
  return sums;
}

// A body this large is checked on threads: below it, starting them costs
// more than they save.
constexpr size_t kCheckOnThreadsFrom = size_t{16} << 20;
// The blocks a thread checks in one go.
constexpr size_t kBlocksPerTurn = 1024;

// Whether every block of body has its sum in sums.
bool every_block_fits(std::string_view body, const char* sums) {
  const size_t blocks = block_count(body.size());
  const size_t turns = (blocks + kBlocksPerTurn - 1) / kBlocksPerTurn;
  std::atomic<bool> fits{true};
  // Turn t goes to thread t % threads: each walks the whole body, so that
  // the pages the threads fault in lie close together.
  const auto check_every = [&](size_t first, size_t step) {
    for (size_t t = first; t < turns && fits.load(std::memory_order_relaxed); t += step) {
      for (size_t b = t * kBlocksPerTurn; b < std::min(blocks, (t + 1) * kBlocksPerTurn); ++b) {
        uint32_t sum;
        std::memcpy(&sum, sums + b * sizeof sum, sizeof sum);
        if (block_sum(body, b) != sum) fits.store(false, std::memory_order_relaxed);
      }
    }
  };
  const size_t threads =
      body.size() < kCheckOnThreadsFrom
          ? 1
          : std::min<size_t>(turns / 4, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    check_every(0, 1);
  } else {
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(check_every, t, threads);
    check_every(0, threads);
  }
  return fits.load();
}

// Fills in what the header of a table built from source with the block
// sums sums records besides the table's sizes, which it holds already.
void seal(Header* h, const TableSource& source, std::string_view sums) {
  std::memcpy(h->magic, kMagic, sizeof kMagic);
  h->version = kVersion;
  h->slot_size = LookupTable::kSlotSize;
  h->device = source.device;
  h->inode = source.inode;
  h->size = source.size;
  h->mtime_ns = source.mtime_ns;
  h->ctime_ns = source.ctime_ns;
  std::copy(source.index.begin(), source.index.end(), std::begin(h->index));
  h->read_ns = source.read_ns;
  h->content_hash = source.content_hash;
  h->sums_checksum = XXH3_64bits(sums.data(), sums.size());
  h->checksum = checksum(h, offsetof(Header, checksum));
}

void append_length(std::string* out, size_t n) {
  const uint32_t v = static_cast<uint32_t>(n);
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

int64_t nanos(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A dictionary of this many bytes or more is scanned on many threads, as
// long as the places of its lines (TakenLines) fit in 32 bits: the copies of
// a piece's lines, no longer than the lines, stand behind the dictionary's
// size.
constexpr size_t kScannedSideBySide = 1 << 20;
constexpr size_t kScannedAtMost = size_t{1} << 31;
// The parts of a dictionary that a table is built from: the sections of the
// letters, then the tail.
constexpr int kParts = kLetters + 1;

// A piece of a part of the dictionary (a letter's section, or kLetters for
// the tail): its lines that start from `from` on and before `to`, or, for a
// part's last piece (to == kToTheEnd), up to the part's end: a section's
// line that ends at or behind the next slot, the tail's end of the text.
struct PartPiece {
  int part;
  uint64_t from;
  uint64_t to;
};
constexpr uint64_t kToTheEnd = UINT64_MAX;

// Calls take(line) for each line of piece that the table holds, in the order
// the table takes them: the live entries and phrases, and the sense lines
// too (so that the context's reading needs no dictionary either). Only a
// word of a section's own letter can ever be asked for there.
template <typename Take>
void take_piece(std::string_view dictionary, const LetterIndex& index, const PartPiece& piece,
                Take take) {
  const int part = piece.part;
  DictScanner scanner(dictionary, piece.from);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.start >= piece.to) return;
    const bool own =
        part == kLetters || letter_slot(static_cast<unsigned char>(line.english[0])) == part;
    if (own && (line.is_live_entry() || line.is_live_phrase() || line.is_sense_line())) take(line);
    if (part < kLetters && piece.to == kToTheEnd && line.end >= index[part + 1]) return;
  }
}

// The pieces of the parts in the order the table takes them, the tail last,
// so that a word's section wins over it; a section cut at line starts into
// pieces of about length bytes (none when length is kToTheEnd).
std::vector<PartPiece> pieces_of(std::string_view dictionary, const LetterIndex& index,
                                 uint64_t length) {
  std::vector<PartPiece> pieces;
  const uint64_t text = text_length(dictionary);
  for (int part = 0; part < kParts; ++part) {
    uint64_t from = index[part];
    // A cut lies before the next slot, so that no line before it ends at or behind the slot.
    const uint64_t cut_below = part < kLetters ? std::min(index[part + 1], text) : 0;
    while (length != kToTheEnd && from + length < cut_below) {
      const size_t lf = dictionary.find('\n', from + length);
      if (lf == std::string_view::npos || lf + 1 >= cut_below) break;
      pieces.push_back({part, from, lf + 1});
      from = lf + 1;
    }
    pieces.push_back({part, from, kToTheEnd});
  }
  return pieces;
}

// take_piece for every piece of the parts, in order.
template <typename Take>
void for_each_taken(std::string_view dictionary, const LetterIndex& index, Take take) {
  for (const PartPiece& piece : pieces_of(dictionary, index, kToTheEnd)) {
    take_piece(dictionary, index, piece, take);
  }
}

}  // namespace

// The lines of one piece of a part that a table takes, in file order, each
// English and Japanese part as where it stands: in the dictionary, or (at
// dictionary.size() and behind) in copies of those the scanner had to copy
// (a CR stood inside them).
// 16 bytes a line, so that a dictionary's lines in all take little room
// beside the table they go into.
class TakenLines {
 public:
  explicit TakenLines(std::string_view dictionary) : dictionary_(dictionary) {}
  void reserve(size_t lines) { lines_.reserve(lines); }
  void add(const DictLine& line) {
    const Place english = place(line.english);
    const Place japanese = place(line.japanese);
    lines_.push_back({english.at, english.length, japanese.at, japanese.length & kLongest,
                      line.is_live_phrase()});
  }
  size_t size() const { return lines_.size(); }
  // Line i's parts, and whether it is a live phrase.
  std::string_view english(size_t i) const {
    return piece({lines_[i].english_at, lines_[i].english_length});
  }
  std::string_view japanese(size_t i) const {
    return piece({lines_[i].japanese_at, lines_[i].japanese_length});
  }
  bool phrase(size_t i) const { return lines_[i].phrase != 0; }
  std::exception_ptr failed;

 private:
  struct Place {
    uint32_t at, length;
  };
  // Below the dictionary's size, which is below 2 GiB.
  static constexpr uint32_t kLongest = (uint32_t{1} << 31) - 1;
  struct Line {
    uint32_t english_at, english_length, japanese_at;
    uint32_t japanese_length : 31;
    uint32_t phrase : 1;
  };
  Place place(std::string_view piece) {
    if (piece.empty()) return {0, 0};
    const bool inside = piece.data() >= dictionary_.data() &&
                        piece.data() + piece.size() <= dictionary_.data() + dictionary_.size();
    const size_t at = inside ? static_cast<size_t>(piece.data() - dictionary_.data())
                             : dictionary_.size() + copies_.size();
    if (!inside) copies_.append(piece);
    return {static_cast<uint32_t>(at), static_cast<uint32_t>(piece.size())};
  }
  std::string_view piece(Place p) const {
    if (p.at < dictionary_.size()) return dictionary_.substr(p.at, p.length);
    return std::string_view(copies_).substr(p.at - dictionary_.size(), p.length);
  }

  std::string_view dictionary_;
  std::vector<Line> lines_;
  std::string copies_;
};

namespace {

// The lines of every piece of the parts, the pieces scanned on as many
// threads as the machine has. The dictionary and its copies must stay below
// 4 GiB.
std::vector<TakenLines> scan_parts(std::string_view dictionary, const LetterIndex& index) {
  const unsigned threads = std::max(std::thread::hardware_concurrency(), 1u);
  const std::vector<PartPiece> pieces =
      pieces_of(dictionary, index, std::max<uint64_t>(dictionary.size() / (2 * threads), 1 << 16));
  std::vector<TakenLines> taken(pieces.size(), TakenLines(dictionary));
  std::atomic<size_t> next{0};
  auto scan = [&] {
    for (size_t i = next++; i < pieces.size(); i = next++) {
      try {
        // A last piece of a section reads up to the line that ends at or behind the next slot.
        const PartPiece& piece = pieces[i];
        const uint64_t end = piece.to != kToTheEnd   ? piece.to
                             : piece.part < kLetters ? index[piece.part + 1]
                                                     : dictionary.size();
        const uint64_t from = std::min<uint64_t>(piece.from, dictionary.size());
        const uint64_t to = std::min<uint64_t>(end, dictionary.size());
        const std::string_view bytes = dictionary.substr(from, to - std::min(from, to));
        taken[i].reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
        take_piece(dictionary, index, piece, [&](const DictLine& line) { taken[i].add(line); });
      } catch (...) {
        taken[i].failed = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t i = 1; i < std::min<size_t>(threads, pieces.size()); ++i) helpers.emplace_back(scan);
  scan();
  for (std::thread& t : helpers) t.join();
  for (const TakenLines& lines : taken) {
    if (lines.failed) std::rethrow_exception(lines.failed);
  }
  return taken;
}

// The line ends and the blanks of a large dictionary, counted on threads.
size_t lines_and_blanks(std::string_view dictionary) {
  const unsigned threads = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<size_t> counts(threads, 0);
  side_by_side(threads, [&](unsigned k) {
    const size_t share = dictionary.size() / threads;
    const std::string_view bytes =
        dictionary.substr(share * k, k + 1 == threads ? std::string_view::npos : share);
    counts[k] = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n') +
                                    std::count(bytes.begin(), bytes.end(), ' '));
  });
  return std::accumulate(counts.begin(), counts.end(), size_t{0});
}

// The smallest power of two that is at least n, but no less than 16: 20 gives 32, and 32 stays 32.
size_t power_of_two_above(size_t n) {
  size_t size = 16;
  while (size < n) size *= 2;
  return size;
}

}  // namespace

std::string table_path() { return kvt_prefix() + std::string(kTableName); }

bool source_of(int fd, const LetterIndex& index, TableSource* source) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  *source = TableSource{static_cast<uint64_t>(st.st_dev),
                        static_cast<uint64_t>(st.st_ino),
                        static_cast<uint64_t>(st.st_size),
                        nanos(st.st_mtim),
                        nanos(st.st_ctim),
                        index,
                        nanos(now),
                        0,
                        0,
                        {}};
  return true;
}

uint64_t content_hash(std::string_view dictionary) {
  return XXH3_64bits(dictionary.data(), dictionary.size());
}

// The kernel stamps a write with its coarse clock, which trails the
// CLOCK_REALTIME that read_ns was taken from by up to one tick, and the file
// system keeps that stamp cut to its own granularity g. A write after read_ns
// is stamped no earlier than read_ns - tick, cut: it leaves a recorded time T
// as it stands only when read_ns - tick < T + g. So the times are racily
// clean while read_ns < T + g + tick. g is taken from the recorded times
// themselves: times in whole seconds (ext2 with small inodes, ext3, FAT,
// many network file systems) may come from a clock of 1 or 2 seconds (FAT's
// write times), so g is 2 s there; finer times have g below the tick. The
// tick counts twice, for a clock that ticks just behind the reading.
bool racily_clean(const TableSource& source, int64_t read_ns) {
  constexpr int64_t kSecond = 1'000'000'000;
  struct timespec tick;
  if (::clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) tick = {0, 10'000'000};
  const bool whole_seconds = source.mtime_ns % kSecond == 0 && source.ctime_ns % kSecond == 0;
  const int64_t window = (whole_seconds ? 2 * kSecond : 0) + 2 * nanos(tick);
  return read_ns < std::max(source.mtime_ns, source.ctime_ns) + window;
}

LookupTable::~LookupTable() = default;

LookupTable::LookupTable(std::string_view dictionary, const LetterIndex& index,
                         const Recoder* recode) {
  // Copies: a line with a CR inside is read into the scanner's own buffer,
  // which the next line reuses.
  std::vector<std::string> phrases;
  // Every entry is a line, and every mark of a phrase's beginning stands for
  // a blank: their numbers bound the table's size, so that it is laid out once.
  // A large dictionary has its parts scanned side by side, and their lines
  // entered in the order they stand in, on many threads too.
  if (!recode && dictionary.size() >= kScannedSideBySide && dictionary.size() < kScannedAtMost) {
    lay_out(lines_and_blanks(dictionary) + 1);
    const std::vector<TakenLines> pieces = scan_parts(dictionary, index);
    for (const TakenLines& piece : pieces) {
      for (size_t i = 0; i < piece.size(); ++i) {
        if (piece.phrase(i)) phrases.emplace_back(piece.english(i));
      }
    }
    // The marks' entries go behind the lines', in room laid out for them.
    const std::vector<std::pair<std::string_view, std::string>> marks = marks_of_phrases(phrases);
    enter_side_by_side(pieces, room_for(marks));
    for (const auto& [prefix, filter] : marks) insert(prefix, filter);
    return;
  }
  reserve(static_cast<size_t>(std::count(dictionary.begin(), dictionary.end(), '\n') +
                              std::count(dictionary.begin(), dictionary.end(), ' ')) +
          1);
  for_each_taken(dictionary, index, [&](const DictLine& line) {
    insert(line.english, recode ? recode->convert(line.japanese, "?") : line.japanese);
    if (line.is_live_phrase()) phrases.emplace_back(line.english);
  });
  insert_phrase_marks(phrases);
}

void LookupTable::lay_out(size_t capacity) {
  slot_count_ = power_of_two_above(capacity + capacity / 2);
  built_slots_ = std::make_unique_for_overwrite<Slot[]>(slot_count_);
  built_tails_ = std::make_unique_for_overwrite<uint64_t[]>(slot_count_);
  slots_ = built_slots_.get();
  tails_ = built_tails_.get();
}

void LookupTable::reserve(size_t capacity) {
  lay_out(capacity);
  std::fill_n(built_slots_.get(), slot_count_, Slot{});
  std::fill_n(built_tails_.get(), slot_count_, 0);
}

namespace {

// The lines of a table's pieces numbered through, in file order.
class NumberedLines {
 public:
  explicit NumberedLines(const std::vector<TakenLines>& pieces) : pieces_(pieces) {
    first_.reserve(pieces.size() + 1);
    first_.push_back(0);
    for (const TakenLines& piece : pieces) first_.push_back(first_.back() + piece.size());
  }
  size_t size() const { return first_.back(); }
  // Calls visit(e, piece, i) for the lines e from `from` below `to`, line i of piece.
  template <typename Visit>
  void each(size_t from, size_t to, Visit visit) const {
    size_t p =
        static_cast<size_t>(std::upper_bound(first_.begin(), first_.end(), from) - first_.begin()) -
        1;
    for (size_t e = from; e < to; ++p) {
      for (size_t i = e - first_[p]; i < pieces_[p].size() && e < to; ++i, ++e) {
        visit(e, pieces_[p], i);
      }
    }
  }
  std::string_view english(size_t e) const {
    const size_t p = piece_of(e);
    return pieces_[p].english(e - first_[p]);
  }
  std::string_view japanese(size_t e) const {
    const size_t p = piece_of(e);
    return pieces_[p].japanese(e - first_[p]);
  }

 private:
  size_t piece_of(size_t e) const {
    return static_cast<size_t>(std::upper_bound(first_.begin(), first_.end(), e) - first_.begin()) -
           1;
  }
  const std::vector<TakenLines>& pieces_;
  std::vector<size_t> first_;  // the number of each piece's first line, then the count
};

// The k-th of parts even shares of n things starts here.
size_t share_start(size_t n, unsigned parts, unsigned k) { return n / parts * k; }
size_t share_end(size_t n, unsigned parts, unsigned k) {
  return k + 1 == parts ? n : share_start(n, parts, k + 1);
}

}  // namespace

void LookupTable::enter_side_by_side(const std::vector<TakenLines>& pieces, size_t room) {
  const NumberedLines lines(pieces);
  const size_t count = lines.size();
  const unsigned threads = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<uint32_t> tags(count);
  side_by_side(threads, [&](unsigned k) {
    lines.each(share_start(count, threads, k), share_end(count, threads, k),
               [&](size_t e, const TakenLines& piece, size_t i) {
                 const std::string_view word = piece.english(i);
                 tags[e] = table_key::tag_of(word.data(), word.size(),
                                             table_key::head_of(word.data(), word.size(), 0), 0);
               });
  });
  const std::vector<uint32_t> placed = place_entries(
      tags, slot_count_,
      [&](uint32_t a, uint32_t b) { return lines.english(a) == lines.english(b); }, threads);
  // The slot of each entry that won one, plus one (0 for an entry left out);
  // the free slots are written as they are found.
  std::vector<uint32_t> slot_of(count, 0);
  side_by_side(threads, [&](unsigned k) {
    for (size_t i = share_start(slot_count_, threads, k); i < share_end(slot_count_, threads, k);
         ++i) {
      if (placed[i] != 0) {
        slot_of[placed[i] - 1] = static_cast<uint32_t>(i + 1);
      } else {
        built_slots_[i] = Slot{};
        built_tails_[i] = 0;
      }
    }
  });
  struct Share {
    size_t bytes = 0, entries = 0, longest = 0;
  };
  std::vector<Share> shares(threads);
  side_by_side(threads, [&](unsigned k) {
    Share& share = shares[k];
    lines.each(share_start(count, threads, k), share_end(count, threads, k),
               [&](size_t e, const TakenLines& piece, size_t i) {
                 if (slot_of[e] == 0) return;
                 const size_t word = piece.english(i).size();
                 share.bytes += 8 + word + piece.japanese(i).size();
                 ++share.entries;
                 share.longest = std::max(share.longest, word);
               });
  });
  std::vector<size_t> share_at(threads + 1, 0);
  for (unsigned k = 0; k < threads; ++k) {
    share_at[k + 1] = share_at[k] + shares[k].bytes;
    entry_count_ += shares[k].entries;
    longest_word_ = std::max(longest_word_, shares[k].longest);
  }
  // The entries stand in file order, as one after another would append
  // them; each thread fills the slots of its share's entries.
  built_entries_.reserve(share_at[threads] + room + kPadding);
  built_entries_.assign(share_at[threads] + kPadding, '\0');
  side_by_side(threads, [&](unsigned k) {
    char* out = built_entries_.data() + share_at[k];
    lines.each(share_start(count, threads, k), share_end(count, threads, k),
               [&](size_t e, const TakenLines& piece, size_t i) {
                 if (slot_of[e] == 0) return;
                 const std::string_view word = piece.english(i);
                 const std::string_view value = piece.japanese(i);
                 Slot& slot = built_slots_[slot_of[e] - 1];
                 slot = Slot{table_key::head_of(word.data(), word.size(), 0),
                             tags[e],
                             static_cast<uint32_t>(out - built_entries_.data() + 1),
                             {},
                             kNotInline};
                 if (value.size() < kInlineSpace) {
                   std::memcpy(slot.part, value.data(), value.size());
                   slot.part_length = static_cast<uint8_t>(value.size());
                 }
                 built_tails_[slot_of[e] - 1] = table_key::tail_of(word.data(), word.size(), 0);
                 for (const std::string_view part : {word, value}) {
                   const auto length = static_cast<uint32_t>(part.size());
                   std::memcpy(out, &length, sizeof length);
                   std::memcpy(out + sizeof length, part.data(), part.size());
                   out += sizeof length + part.size();
                 }
               });
  });
  entries_ = std::string_view(built_entries_.data(), built_entries_.size() - kPadding);
  fast_limit_ = longest_word_;
}

void LookupTable::insert(std::string_view word, std::string_view value) {
  const uint64_t head = table_key::head_of(word.data(), word.size(), 0);
  const uint32_t tag = table_key::tag_of(word.data(), word.size(), head, 0);
  const size_t mask = slot_count_ - 1;
  size_t i = home_of_tag(tag, mask);
  for (; built_slots_[i].entry != 0; i = (i + 1) & mask) {
    const Slot& s = built_slots_[i];
    if (s.tag != tag || s.head != head) continue;
    const char* entry = built_entries_.data() + (s.entry - 1);
    if (std::string_view(entry + 4, table_key::read_length(entry)) == word) return;
  }
  built_entries_.resize(entries_.size());  // the padding goes behind the new entry
  built_tails_[i] = table_key::tail_of(word.data(), word.size(), 0);
  Slot& slot = built_slots_[i];
  slot = Slot{head, tag, static_cast<uint32_t>(built_entries_.size() + 1), {}, kNotInline};
  if (value.size() < kInlineSpace) {
    std::memcpy(slot.part, value.data(), value.size());
    slot.part_length = static_cast<uint8_t>(value.size());
  }
  append_length(&built_entries_, word.size());
  built_entries_.append(word);
  append_length(&built_entries_, value.size());
  built_entries_.append(value);
  built_entries_.append(kPadding, '\0');
  entries_ = std::string_view(built_entries_.data(), built_entries_.size() - kPadding);
  ++entry_count_;
  longest_word_ = std::max(longest_word_, word.size());
  fast_limit_ = longest_word_;
}

namespace {

// The two bits of a next word in a filter of bits bits, a power of two (see
// may_go_on).
std::pair<size_t, size_t> filter_bits(std::string_view word, size_t bits) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (char c : word) h = (h ^ static_cast<unsigned char>(c | 0x20)) * 0x100000001B3ull;
  h ^= h >> 31;
  return {static_cast<size_t>(h & (bits - 1)), static_cast<size_t>((h >> 32) & (bits - 1))};
}

}  // namespace

bool LookupTable::may_go_on(std::string_view marks, std::string_view next) {
  if (marks.empty()) return true;
  const auto [a, b] = filter_bits(next, marks.size() * 8);
  const auto bit = [&](size_t i) {
    return (static_cast<unsigned char>(marks[i / 8]) >> (i % 8)) & 1;
  };
  return bit(a) && bit(b);
}

std::vector<std::pair<std::string_view, std::string>> LookupTable::marks_of_phrases(
    const std::vector<std::string>& phrases) {
  // "as well " and "as " mark that a phrase goes on behind "as well" and
  // "as": with a filter of the words that follow them there ("well", "as").
  std::unordered_map<std::string_view, std::vector<std::string_view>> next_words;
  std::vector<std::string_view> prefixes;  // in the order first met, so that a build is repeatable
  for (const std::string_view phrase : phrases) {
    for (size_t blank = phrase.find(' '); blank != std::string_view::npos;) {
      const size_t next = phrase.find(' ', blank + 1);
      const std::string_view prefix = phrase.substr(0, blank + 1);
      auto [at, added] = next_words.try_emplace(prefix);
      if (added) prefixes.push_back(prefix);
      at->second.push_back(phrase.substr(blank + 1, next - blank - 1));
      blank = next;
    }
  }
  std::vector<std::pair<std::string_view, std::string>> marks;
  marks.reserve(prefixes.size());
  for (const std::string_view prefix : prefixes) {
    const std::vector<std::string_view>& words = next_words[prefix];
    // About 16 bits a word: one word in a hundred passes for one of them.
    std::string filter(std::bit_ceil(std::clamp<size_t>(words.size() * 2, 8, 4096)), '\0');
    for (const std::string_view word : words) {
      const auto [a, b] = filter_bits(word, filter.size() * 8);
      filter[a / 8] = static_cast<char>(filter[a / 8] | 1 << (a % 8));
      filter[b / 8] = static_cast<char>(filter[b / 8] | 1 << (b % 8));
    }
    marks.emplace_back(prefix, std::move(filter));
  }
  return marks;
}

size_t LookupTable::room_for(const std::vector<std::pair<std::string_view, std::string>>& marks) {
  size_t room = 0;
  for (const auto& [prefix, filter] : marks) room += 8 + prefix.size() + filter.size();
  return room;
}

void LookupTable::insert_phrase_marks(const std::vector<std::string>& phrases) {
  const std::vector<std::pair<std::string_view, std::string>> marks = marks_of_phrases(phrases);
  // The entries grow once, rather than by copies of all of them.
  built_entries_.reserve(built_entries_.size() + room_for(marks));
  for (const auto& [prefix, filter] : marks) insert(prefix, filter);
}

std::unique_ptr<LookupTable> LookupTable::recoded(const Recoder& recode) const {
  // Every entry is read: a mapped table has all of their blocks checked.
  if (states_ && (damaged_.load(std::memory_order_relaxed) ||
                  !good(entries_.data(), entries_.size() + kPadding))) {
    if (const LookupTable* rebuilt_table = rebuilt()) return rebuilt_table->recoded(recode);
    std::unique_ptr<LookupTable> empty(new LookupTable());
    empty->reserve(0);
    return empty;
  }
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->reserve(entry_count_ + (tail_ ? tail_->words().size() : 0));
  // The words a change touched are answered as the dictionary now answers them.
  if (tail_) {
    for (const std::string& word : tail_->words()) {
      if (const auto japanese = tail_->table().find(word)) {
        table->insert(word, recode.convert(*japanese, "?"));
      }
    }
  }
  // The entries stand in the order they won in, so entering them again in
  // that order keeps every winner.
  for (size_t at = 0; at < entries_.size();) {
    const std::string_view key(entries_.data() + at + 4,
                               table_key::read_length(entries_.data() + at));
    const char* value = key.data() + key.size();
    const std::string_view japanese(value + 4, table_key::read_length(value));
    // The marks of a phrase's beginning are bits, no Japanese.
    if (!tail_ || !tail_->words().contains(key)) {
      table->insert(key,
                    key.ends_with(' ') ? std::string(japanese) : recode.convert(japanese, "?"));
    }
    at = static_cast<size_t>(japanese.data() + japanese.size() - entries_.data());
  }
  return table;
}

bool LookupTable::check_blocks(size_t first, size_t last) const {
  bool all_good = true;
  for (size_t b = first; b <= last; ++b) {
    uint8_t state = states_[b].load(std::memory_order_relaxed);
    if (state == kUnknown) {
      const uint8_t found =
          block_sum(std::string_view(body_, body_size_), b) == sums_[b] ? kGood : kBad;
      // A block marked bad meanwhile stays bad.
      if (states_[b].compare_exchange_strong(state, found, std::memory_order_relaxed)) {
        state = found;
      }
    }
    if (state != kGood) all_good = false;
  }
  if (!all_good && !damaged_.exchange(true, std::memory_order_relaxed)) {
    for (size_t b = 0; b < block_count_; ++b) states_[b].store(kBad, std::memory_order_relaxed);
  }
  return all_good;
}

const LookupTable* LookupTable::rebuilt() const {
  std::call_once(rebuilt_once_, [this] {
    if (rebuild_) rebuilt_ = rebuild_();
  });
  return rebuilt_.get();
}

std::optional<std::string_view> LookupTable::rebuilt_find(std::string_view word,
                                                          const Probe& probe) const {
  const LookupTable* table = rebuilt();
  if (!table) return std::nullopt;
  return table->find(word, probe);
}

std::optional<std::string_view> LookupTable::find_beyond(std::string_view word,
                                                         const Probe* probe) const {
  if (tail_ && tail_->touches(word)) return tail_->table().find(word);
  if (word.size() > longest_word_) return std::nullopt;
  if (probe) return answer(word, *probe);
  const uint64_t head = table_key::head_of(word.data(), word.size(), table_key::kFold);
  return answer(word, {head, table_key::tail_of(word.data(), word.size(), table_key::kFold),
                       table_key::tag_of(word.data(), word.size(), head, table_key::kFold)});
}

bool LookupTable::holds(std::string_view part) const {
  const auto at = reinterpret_cast<uintptr_t>(part.data());
  const auto entries = reinterpret_cast<uintptr_t>(entries_.data());
  return at - reinterpret_cast<uintptr_t>(slots_) < slot_count_ * sizeof(Slot) ||
         at - entries <= entries_.size();
}

void LookupTable::check_handed_out(std::string_view part) const {
  if (tail_ && !holds(part) && tail_->table().holds(part)) {
    return tail_->table().check_handed_out(part);
  }
  const auto at = reinterpret_cast<uintptr_t>(part.data());
  const auto slots = reinterpret_cast<uintptr_t>(slots_);
  const auto entries = reinterpret_cast<uintptr_t>(entries_.data());
  // A part from neither the slots nor the entries came from the rebuilt table.
  if (at - slots >= slot_count_ * sizeof(Slot) && at - entries > entries_.size() &&
      damaged_.load(std::memory_order_relaxed) && rebuilt()) {
    return rebuilt()->check_handed_out(part);
  }
  if (at - slots < slot_count_ * sizeof(Slot)) {
    if ((at - slots) % sizeof(Slot) != offsetof(Slot, part) || part.size() >= kInlineSpace) {
      padding_broken("a table's part that is no slot's part");
    }
    return;
  }
  if (at < entries || at - entries > entries_.size() ||
      at - entries + part.size() > entries_.size()) {
    padding_broken("a table's part outside its entries");
  }
}

namespace {

// How far examine() looks into a table file's body.
enum class Depth { kSums, kEveryBlock };

// What the bytes of a table file are to expected, their header into *h and
// its layout into *layout. The block sums are hashed last, and only for a
// file that would be used; with Depth::kEveryBlock every block is checked
// against its sum as well. With tail given, a table built from the same
// index but another dictionary, with the dictionary's sums recorded, is
// current with *tail set: the caller works out what changed.
TableFileState examine(std::string_view file, const TableSource& expected, int dictionary_fd,
                       Depth depth, Header* h, Layout* layout, bool* tail = nullptr) {
  const size_t size = file.size();
  if (size < sizeof(Header) || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
    return TableFileState::kDamaged;
  }
  std::memcpy(h, file.data(), sizeof *h);
  // Another version's file, or another layout's, is out of date, not damaged.
  if (h->version != kVersion || h->slot_size != LookupTable::kSlotSize) {
    return TableFileState::kStale;
  }
  if (h->checksum != checksum(h, offsetof(Header, checksum))) return TableFileState::kDamaged;
  const std::optional<Layout> laid_out = layout_of(*h, size);
  if (!laid_out) return TableFileState::kDamaged;
  *layout = *laid_out;
  if (!std::equal(expected.index.begin(), expected.index.end(), std::begin(h->index))) {
    return TableFileState::kStale;
  }
  if (h->device != expected.device || h->inode != expected.inode || h->size != expected.size ||
      h->mtime_ns != expected.mtime_ns || h->ctime_ns != expected.ctime_ns) {
    if (!tail || h->text_length == 0) return TableFileState::kStale;
    *tail = true;
  } else if (racily_clean(expected, h->read_ns)) {
    // The dictionary's times alone cannot tell: its bytes do.
    std::string bytes;
    if (dictionary_fd < 0 || !read_whole(dictionary_fd, "", &bytes).ok() ||
        content_hash(bytes) != h->content_hash) {
      return TableFileState::kStale;
    }
  }
  const std::string_view sums = file.substr(sizeof(Header), layout->sums_size);
  if (h->sums_checksum != XXH3_64bits(sums.data(), sums.size())) return TableFileState::kDamaged;
  if (depth == Depth::kEveryBlock &&
      !every_block_fits(file.substr(sizeof(Header) + layout->sums_size), sums.data())) {
    return TableFileState::kDamaged;
  }
  return TableFileState::kCurrent;
}

// The answers for what changed in the dictionary open as fd, indexed by
// index, since its text was text_length bytes with the sums sums; null when
// they cannot be worked out.
std::unique_ptr<TailAnswers> tail_of(int fd, const LetterIndex& index, uint64_t text_length,
                                     std::string_view sums) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const MappedFile dictionary(fd, static_cast<size_t>(st.st_size));
  if (!dictionary.mapped()) return nullptr;
  return TailAnswers::of(dictionary.bytes(), index, text_length, sums);
}

// Maps the table file at path into *mapping; the state of a file that cannot be.
std::optional<TableFileState> map_table_file(const std::string& path, MappedFile* mapping) {
  // A FIFO or a device there must not hang the caller: it is refused unread.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return errno == ENOENT ? TableFileState::kMissing : TableFileState::kDamaged;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) < sizeof(Header)) {
    return TableFileState::kDamaged;
  }
  *mapping = MappedFile(fd.get(), static_cast<size_t>(st.st_size));
  if (!mapping->mapped()) return TableFileState::kDamaged;
  return std::nullopt;
}

}  // namespace

std::unique_ptr<LookupTable> LookupTable::open(const std::string& path, const TableSource& expected,
                                               int dictionary_fd, Rebuild rebuild) {
  MappedFile mapping;
  if (map_table_file(path, &mapping)) return nullptr;
  std::unique_ptr<LookupTable> table =
      view_of(mapping.bytes(), expected, dictionary_fd, std::move(rebuild));
  if (table) table->mapping_ = std::move(mapping);
  return table;
}

TableFileState table_file_state(const std::string& path, const TableSource& expected,
                                int dictionary_fd) {
  MappedFile mapping;
  if (const std::optional<TableFileState> unmapped = map_table_file(path, &mapping)) {
    return *unmapped;
  }
  Header h;
  Layout layout;
  return examine(mapping.bytes(), expected, dictionary_fd, Depth::kEveryBlock, &h, &layout);
}

std::unique_ptr<LookupTable> LookupTable::view_of(std::string_view file,
                                                  const TableSource& expected, int dictionary_fd,
                                                  Rebuild rebuild) {
  Header h;
  Layout layout;
  bool tail = false;
  if (reinterpret_cast<uintptr_t>(file.data()) % alignof(Slot) != 0 ||
      examine(file, expected, dictionary_fd, Depth::kSums, &h, &layout,
              dictionary_fd >= 0 ? &tail : nullptr) != TableFileState::kCurrent) {
    return nullptr;
  }
  std::unique_ptr<TailAnswers> tail_answers;
  if (tail) {
    const std::string_view sums = file.substr(sizeof(Header), layout.sums_size);
    tail_answers = tail_of(dictionary_fd, expected.index, h.text_length,
                           sums.substr(body_sums_size(layout.body_size), h.dictionary_sums_size));
    if (!tail_answers) return nullptr;
  }
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->sums_ = reinterpret_cast<const uint32_t*>(file.data() + sizeof(Header));
  table->body_ = file.data() + sizeof(Header) + layout.sums_size;
  table->body_size_ = layout.body_size;
  table->block_count_ = block_count(layout.body_size);
  table->states_ = std::make_unique<std::atomic<uint8_t>[]>(table->block_count_);
  table->rebuild_ = std::move(rebuild);
  table->slots_ = reinterpret_cast<const Slot*>(table->body_);
  table->tails_at_ = h.slot_count * sizeof(Slot);
  table->tails_ = reinterpret_cast<const uint64_t*>(table->slots_ + h.slot_count);
  table->slot_count_ = h.slot_count;
  table->entries_ =
      std::string_view(reinterpret_cast<const char*>(table->tails_ + h.slot_count), h.entries_size);
  table->entry_count_ = h.entry_count;
  table->longest_word_ = h.longest_word;
  table->fast_limit_ = h.longest_word;
  table->dictionary_sums_size_ = h.dictionary_sums_size;
  table->text_length_ = h.text_length;
  table->built_from_ = expected;
  if (tail_answers) {
    // It was built from the dictionary before its change.
    table->built_from_ =
        TableSource{h.device,       h.inode,   h.size,         h.mtime_ns,    h.ctime_ns,
                    expected.index, h.read_ns, h.content_hash, h.text_length, {}};
    table->tail_ = std::move(tail_answers);
    table->fast_limit_ = 0;
  }
  table->built_from_.read_ns = h.read_ns;
  table->built_from_.content_hash = h.content_hash;
  return table;
}

namespace {

// writev(2) of every piece, tried again where a write took less; pieces
// is used up. Returns false with errno set on failure.
bool write_all_of(int fd, std::vector<struct iovec>* pieces) {
  struct iovec* next = pieces->data();
  struct iovec* const end = next + pieces->size();
  while (next < end) {
    const int count = static_cast<int>(std::min<ptrdiff_t>(end - next, IOV_MAX));
    const ssize_t done = ::writev(fd, next, count);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0 || (done == 0 && next->iov_len > 0)) {
      if (done == 0) errno = EIO;
      return false;
    }
    // Past the pieces written whole, into the one written in part.
    auto left = static_cast<size_t>(done);
    while (next < end && left >= next->iov_len) left -= (next++)->iov_len;
    if (left > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
  return true;
}

// The sum of each block (block_sum()) of a table file's body, worked out
// piece by piece as the table holds it, so that the body is never copied
// whole: only a block that spans two pieces is gathered, in a buffer of one
// block.
class BodySums {
 public:
  // The sums of a body of body_size bytes, worked out as its pieces come.
  explicit BodySums(size_t body_size) : sums_(body_sums_size(body_size), '\0') {}
  void add(const void* p, size_t n) { sum(static_cast<const char*>(p), n); }
  // The sums of every block added, the last one as short as it is:
  // sums_of() of the body. Only once every byte is added.
  const std::string& sums() {
    if (filled_ > 0) put(XXH3_64bits(partial_, filled_));
    filled_ = 0;
    return sums_;
  }

 private:
  void sum(const char* p, size_t n) {
    while (n > 0) {
      if (filled_ == 0 && n >= kBlockSize) {
        put(XXH3_64bits(p, kBlockSize));
        p += kBlockSize;
        n -= kBlockSize;
        continue;
      }
      const size_t take = std::min(n, kBlockSize - filled_);
      std::memcpy(partial_ + filled_, p, take);
      filled_ += take;
      p += take;
      n -= take;
      if (filled_ == kBlockSize) {
        put(XXH3_64bits(partial_, kBlockSize));
        filled_ = 0;
      }
    }
  }
  void put(uint64_t hash) {
    const auto sum = static_cast<uint32_t>(hash);
    std::memcpy(sums_.data() + blocks_++ * sizeof sum, &sum, sizeof sum);
  }

  std::string sums_;
  size_t blocks_ = 0;
  char partial_[kBlockSize];
  size_t filled_ = 0;  // the bytes of the block being gathered in partial_
};

}  // namespace

Status LookupTable::save(const std::string& path, const TableSource& source) const {
  Header h{};
  h.slot_count = slot_count_;
  h.entry_count = entry_count_;
  h.entries_size = entries_.size();
  h.longest_word = longest_word_;
  const size_t padding = padding_for(entries_.size());
  const size_t body_size = slot_count_ * kPerSlot + entries_.size() + padding;
  static constexpr char kZeros[kPadding + kFileUnit] = {};
  // The sums are worked out first, so that the file is written from its
  // start to its end. A mapped body keeps the sums it came with: its damage
  // stays in sight.
  BodySums summing(states_ ? 0 : body_size);
  if (!states_) {
    summing.add(slots_, slot_count_ * sizeof(Slot));
    summing.add(tails_, slot_count_ * sizeof(uint64_t));
    summing.add(entries_.data(), entries_.size());
    summing.add(kZeros, padding);
  }
  // A built table's dictionary sums are those of source; a mapped one keeps its own.
  h.text_length = states_ ? text_length_ : source.text_length;
  h.dictionary_sums_size = states_ ? dictionary_sums_size_ : source.dictionary_sums.size();
  std::string built_sums;
  if (!states_) {
    built_sums = summing.sums() + source.dictionary_sums;
    built_sums.resize(sums_size(body_size, h.dictionary_sums_size), '\0');
  }
  const std::string_view sums = states_
                                    ? std::string_view(reinterpret_cast<const char*>(sums_),
                                                       sums_size(body_size_, dictionary_sums_size_))
                                    : std::string_view(built_sums);
  seal(&h, source, sums);
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  const int fd = file->fd();
  // The whole file in one write from its start, straight from the table's
  // arrays: no copy of the body is made.
  std::vector<struct iovec> pieces = {
      {&h, sizeof h},
      {const_cast<char*>(sums.data()), sums.size()},
      {const_cast<Slot*>(slots_), slot_count_ * sizeof(Slot)},
      {const_cast<uint64_t*>(tails_), slot_count_ * sizeof(uint64_t)},
      {const_cast<char*>(entries_.data()), entries_.size()},
      {const_cast<char*>(kZeros), padding},
  };
  if (!write_all_of(fd, &pieces)) return Status::from_errno("cannot write", path);
  return file->commit(AtomicFile::Sync::kNone);
}

std::string sealed_table_file(std::string file, const TableSource& source, BlockSums sums) {
  if (file.size() < sizeof(Header)) return file;
  Header h;
  std::memcpy(&h, file.data(), sizeof h);
  // Sizes that do not add up leave no sums to remake: open() refuses them.
  const std::optional<Layout> layout = layout_of(h, file.size());
  const size_t sums_bytes = layout ? layout->sums_size : 0;
  if (layout && sums == BlockSums::kRemade) {
    const std::string remade = sums_of(std::string_view(file).substr(sizeof h + sums_bytes));
    file.replace(sizeof h, remade.size(), remade);
  }
  seal(&h, source, std::string_view(file).substr(sizeof h, sums_bytes));
  std::memcpy(file.data(), &h, sizeof h);
  return file;
}

namespace {

// Builds the table of the dictionary open as fd, read from path, with its
// index, and writes it to table when fd can be looked at.
Status build_table(int fd, const std::string& path, const LetterIndex& index,
                   const std::string& table, std::unique_ptr<LookupTable>* out) {
  TableSource source;
  const bool known = source_of(fd, index, &source);
  std::string bytes;
  const Status read = read_whole(fd, path, &bytes);
  if (!read.ok()) return read;
  // What the file records of the bytes is worked out beside the table.
  std::exception_ptr summing_failed;
  std::thread summing([&source, &bytes, &summing_failed] {
    try {
      source.content_hash = content_hash(bytes);
      source.text_length = text_length(bytes);
      source.dictionary_sums =
          dictionary_sums(std::string_view(bytes).substr(0, source.text_length));
    } catch (...) {
      summing_failed = std::current_exception();
    }
  });
  try {
    *out = std::make_unique<LookupTable>(bytes, index);
  } catch (...) {
    summing.join();
    throw;
  }
  summing.join();
  if (summing_failed) std::rethrow_exception(summing_failed);
  if (known) (*out)->save(table, source);
  return Status();
}

// The rebuild of a table mapped for the dictionary open as fd: the same
// file, opened again for it (its own open file, so that its shared lock
// leaves any lock on fd alone), read under that lock as load_table() reads
// it. Without /proc the descriptor is shared, and read without a lock of
// its own.
LookupTable::Rebuild rebuild_from(int fd, const std::string& path, const LetterIndex& index,
                                  const std::string& table) {
  auto own = std::make_shared<UniqueFd>(
      ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC));
  const bool lockable = own->valid();
  if (!lockable) *own = UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  return [own, lockable, path, index, table]() -> std::unique_ptr<LookupTable> {
    DictionaryLock lock;
    if (!own->valid()) throw TableRebuildFailed(Status::error("cannot open", path, "it is gone"));
    if (lockable && !lock.lock(own->get(), LockMode::kShared)) {
      throw TableRebuildFailed(Status::from_errno("cannot lock", path));
    }
    std::unique_ptr<LookupTable> rebuilt;
    const Status built = build_table(own->get(), path, index, table, &rebuilt);
    if (!built.ok()) throw TableRebuildFailed(built);
    return rebuilt;
  };
}

}  // namespace

Status load_table(int fd, const std::string& path, const LetterIndex& index,
                  const std::string& table, std::unique_ptr<LookupTable>* out) {
  TableSource source;
  if (source_of(fd, index, &source)) {
    *out = LookupTable::open(table, source, fd, rebuild_from(fd, path, index, table));
  }
  if (*out) {
    // A table that was taken on its dictionary's bytes is written again once
    // its times lie clearly in the past, so that later starts need not read
    // the dictionary: open() read it after source.read_ns.
    const TableSource& built = (*out)->built_from();
    if (!(*out)->takes_tail() && racily_clean(built, built.read_ns) &&
        !racily_clean(source, source.read_ns)) {
      source.content_hash = built.content_hash;
      (*out)->save(table, source);
    }
    return Status();
  }
  return build_table(fd, path, index, table, out);
}

Status refresh_table_file() {
  const std::string dic = dictionary_path();
  LockedDictionary locked;
  Status s = lock_at(dic, O_RDONLY, LockMode::kShared, &locked);
  if (!s.ok()) return s;
  LetterIndex index;
  std::string why;
  if (read_index(index_path(), &index, &why) != IndexRead::kOk) {
    return Status::error("cannot read", index_path(), why);
  }
  std::unique_ptr<LookupTable> table;
  // kvt finds damage in a block only when a look-up reads it; here every
  // block is checked, so that damage where no look-up has gone yet is
  // replaced too.
  TableSource source;
  if (source_of(locked.fd.get(), index, &source) &&
      table_file_state(table_path(), source, locked.fd.get()) == TableFileState::kDamaged) {
    return build_table(locked.fd.get(), dic, index, table_path(), &table);
  }
  s = load_table(locked.fd.get(), dic, index, table_path(), &table);
  // A table that takes its dictionary's tail is made current too.
  if (!s.ok() || !table->takes_tail()) return s;
  return build_table(locked.fd.get(), dic, index, table_path(), &table);
}

}  // namespace kvt

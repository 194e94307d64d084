#include "common/lookup_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

// The file: a Header, slot_count slots, slot_count tails, entries_size bytes
// of entries, then padding_for(entries_size) zeros.
// Numbers are in the machine's own order: the file is a cache of one machine.
constexpr char kMagic[8] = {'K', 'V', 'T', 'T', 'B', 'L', '\r', '\n'};
constexpr uint32_t kVersion = 8;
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
  uint64_t body_checksum;  // body_checksum() of everything behind the header
  int64_t read_ns;         // TableSource's
  uint64_t content_hash;
  char align[48];     // zeros, so that the header ends on the slots' alignment
  uint64_t checksum;  // of the bytes before it
};
static_assert(sizeof(Header) % kFileUnit == 0, "the slots behind the header stay aligned");

// FNV-1a over bytes.
uint64_t checksum(const void* data, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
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

// The body is hashed in blocks of this size, so that a large one is hashed
// on many threads; the checksum is the hash of the blocks' hashes, however
// many threads made them.
constexpr size_t kHashBlock = size_t{1} << 20;
// A body this large is hashed on threads: below it, starting them costs more
// than they save.
constexpr size_t kHashOnThreadsFrom = 16 * kHashBlock;

uint64_t body_checksum(std::string_view body) {
  const size_t blocks = body.empty() ? 1 : (body.size() + kHashBlock - 1) / kHashBlock;
  std::vector<XXH64_hash_t> hashes(blocks);
  const auto hash_every = [&](size_t first, size_t step) {
    for (size_t b = first; b < blocks; b += step) {
      const std::string_view block = body.substr(std::min(b * kHashBlock, body.size()), kHashBlock);
      hashes[b] = XXH3_64bits(block.data(), block.size());
    }
  };
  const size_t threads =
      body.size() < kHashOnThreadsFrom
          ? 1
          : std::min<size_t>(blocks / 4, std::max(1u, std::thread::hardware_concurrency()));
  if (threads <= 1) {
    hash_every(0, 1);
  } else {
    // Block b goes to thread b % threads: each walks the whole body, so that
    // the pages the threads fault in lie close together.
    std::vector<std::jthread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(hash_every, t, threads);
    hash_every(0, threads);
  }
  return XXH3_64bits(hashes.data(), hashes.size() * sizeof(XXH64_hash_t));
}

// Fills in what the header of a table built from source with body records
// besides the table's sizes, which it holds already.
void seal(Header* h, const TableSource& source, std::string_view body) {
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
  h->body_checksum = body_checksum(body);
  h->checksum = checksum(h, offsetof(Header, checksum));
}

void append_length(std::string* out, size_t n) {
  const uint32_t v = static_cast<uint32_t>(n);
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

int64_t nanos(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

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
                        0};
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
  // Every entry is a line: their number bounds the table's size, so that it
  // is laid out once.
  reserve(static_cast<size_t>(std::count(dictionary.begin(), dictionary.end(), '\n')) + 1);
  auto take = [&](const DictLine& line) {
    if (!line.is_live_entry()) return;
    insert(line.english, recode ? recode->convert(line.japanese, "?") : line.japanese);
  };
  for (int letter = 0; letter < kLetters; ++letter) {
    // Only a word of the section's own letter can ever be asked for there.
    scan_section(dictionary, index, letter, [&](const DictLine& line) {
      if (letter_slot(static_cast<unsigned char>(line.english[0])) == letter) take(line);
    });
  }
  // The tail comes last, so that a word's section wins over it.
  scan_tail(dictionary, index, take);
}

void LookupTable::reserve(size_t capacity) {
  built_slots_.assign(power_of_two_above(capacity + capacity / 2), Slot{});
  built_tails_.assign(built_slots_.size(), 0);
  slots_ = built_slots_.data();
  tails_ = built_tails_.data();
  slot_count_ = built_slots_.size();
}

void LookupTable::insert(std::string_view word, std::string_view value) {
  const uint64_t head = table_key::head_of(word.data(), word.size(), 0);
  const uint32_t tag = table_key::tag_of(word.data(), word.size(), head, 0);
  const size_t mask = slot_count_ - 1;
  size_t i = (tag >> 8) & mask;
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
}

std::unique_ptr<LookupTable> LookupTable::recoded(const Recoder& recode) const {
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->reserve(entry_count_);
  // The entries stand in the order they won in, so entering them again in
  // that order keeps every winner.
  for (size_t at = 0; at < entries_.size();) {
    const std::string_view key(entries_.data() + at + 4,
                               table_key::read_length(entries_.data() + at));
    const char* value = key.data() + key.size();
    const std::string_view japanese(value + 4, table_key::read_length(value));
    table->insert(key, recode.convert(japanese, "?"));
    at = static_cast<size_t>(japanese.data() + japanese.size() - entries_.data());
  }
  return table;
}

void LookupTable::check_handed_out(std::string_view part) const {
  const auto at = reinterpret_cast<uintptr_t>(part.data());
  const auto slots = reinterpret_cast<uintptr_t>(slots_);
  if (at - slots < slot_count_ * sizeof(Slot)) {
    if ((at - slots) % sizeof(Slot) != offsetof(Slot, part) || part.size() >= kInlineSpace) {
      padding_broken("a table's part that is no slot's part");
    }
    return;
  }
  const auto entries = reinterpret_cast<uintptr_t>(entries_.data());
  if (at < entries || at - entries > entries_.size() ||
      at - entries + part.size() > entries_.size()) {
    padding_broken("a table's part outside its entries");
  }
}

namespace {

// What the bytes of a table file are to expected, their header into *h.
// The body is hashed last, and only for a file that would be used.
TableFileState examine(std::string_view file, const TableSource& expected, int dictionary_fd,
                       Header* h) {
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
  // Sizes that do not add up to the file's length (a cut file) are no table.
  constexpr size_t kPerSlot = LookupTable::kSlotSize + sizeof(uint64_t);
  if (h->slot_count == 0 || (h->slot_count & (h->slot_count - 1)) != 0 ||
      h->slot_count > (size - sizeof(Header)) / kPerSlot) {
    return TableFileState::kDamaged;
  }
  const size_t body = size - sizeof(Header) - h->slot_count * kPerSlot;
  if (h->entries_size > body || body - h->entries_size != padding_for(h->entries_size)) {
    return TableFileState::kDamaged;
  }
  if (h->device != expected.device || h->inode != expected.inode || h->size != expected.size ||
      h->mtime_ns != expected.mtime_ns || h->ctime_ns != expected.ctime_ns ||
      !std::equal(expected.index.begin(), expected.index.end(), std::begin(h->index))) {
    return TableFileState::kStale;
  }
  // The dictionary's times alone cannot tell: its bytes do.
  if (racily_clean(expected, h->read_ns)) {
    std::string bytes;
    if (dictionary_fd < 0 || !read_whole(dictionary_fd, "", &bytes).ok() ||
        content_hash(bytes) != h->content_hash) {
      return TableFileState::kStale;
    }
  }
  if (h->body_checksum != body_checksum(file.substr(sizeof(Header)))) {
    return TableFileState::kDamaged;
  }
  return TableFileState::kCurrent;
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
                                               int dictionary_fd) {
  MappedFile mapping;
  if (map_table_file(path, &mapping)) return nullptr;
  std::unique_ptr<LookupTable> table = view_of(mapping.bytes(), expected, dictionary_fd);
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
  return examine(mapping.bytes(), expected, dictionary_fd, &h);
}

std::unique_ptr<LookupTable> LookupTable::view_of(std::string_view file,
                                                  const TableSource& expected, int dictionary_fd) {
  Header h;
  if (reinterpret_cast<uintptr_t>(file.data()) % alignof(Slot) != 0 ||
      examine(file, expected, dictionary_fd, &h) != TableFileState::kCurrent) {
    return nullptr;
  }
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->slots_ = reinterpret_cast<const Slot*>(file.data() + sizeof(Header));
  table->tails_ = reinterpret_cast<const uint64_t*>(table->slots_ + h.slot_count);
  table->slot_count_ = h.slot_count;
  table->entries_ =
      std::string_view(reinterpret_cast<const char*>(table->tails_ + h.slot_count), h.entries_size);
  table->entry_count_ = h.entry_count;
  table->longest_word_ = h.longest_word;
  table->built_from_ = expected;
  table->built_from_.read_ns = h.read_ns;
  table->built_from_.content_hash = h.content_hash;
  return table;
}

Status LookupTable::save(const std::string& path, const TableSource& source) const {
  Header h{};
  h.slot_count = slot_count_;
  h.entry_count = entry_count_;
  h.entries_size = entries_.size();
  h.longest_word = longest_word_;
  std::string body;
  body.reserve(slot_count_ * (sizeof(Slot) + sizeof(uint64_t)) + entries_.size() +
               padding_for(entries_.size()));
  body.append(reinterpret_cast<const char*>(slots_), slot_count_ * sizeof(Slot));
  body.append(reinterpret_cast<const char*>(tails_), slot_count_ * sizeof(uint64_t));
  body.append(entries_);
  body.append(padding_for(entries_.size()), '\0');
  seal(&h, source, body);
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), &h, sizeof h) || !write_all(file->fd(), body.data(), body.size())) {
    return Status::from_errno("cannot write", path);
  }
  return file->commit(AtomicFile::Sync::kNone);
}

std::string sealed_table_file(std::string file, const TableSource& source) {
  if (file.size() < sizeof(Header)) return file;
  Header h;
  std::memcpy(&h, file.data(), sizeof h);
  seal(&h, source, std::string_view(file).substr(sizeof h));
  std::memcpy(file.data(), &h, sizeof h);
  return file;
}

Status load_table(int fd, const std::string& path, const LetterIndex& index,
                  const std::string& table, std::unique_ptr<LookupTable>* out) {
  TableSource source;
  const bool known = source_of(fd, index, &source);
  if (known) *out = LookupTable::open(table, source, fd);
  if (*out) {
    // A table that was taken on its dictionary's bytes is written again once
    // its times lie clearly in the past, so that later starts need not read
    // the dictionary: open() read it after source.read_ns.
    const TableSource& built = (*out)->built_from();
    if (racily_clean(built, built.read_ns) && !racily_clean(source, source.read_ns)) {
      source.content_hash = built.content_hash;
      (*out)->save(table, source);
    }
    return Status();
  }
  std::string bytes;
  const Status read = read_whole(fd, path, &bytes);
  if (!read.ok()) return read;
  *out = std::make_unique<LookupTable>(bytes, index);
  source.content_hash = content_hash(bytes);
  if (known) (*out)->save(table, source);
  return Status();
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
  return load_table(locked.fd.get(), dic, index, table_path(), &table);
}

}  // namespace kvt

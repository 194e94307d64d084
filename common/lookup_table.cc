#include "common/lookup_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

constexpr uint64_t kFold = 0x2020202020202020ull;
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

// The file: a Header, slot_count slots, then entries_size bytes of entries.
// Numbers are in the machine's own order: the file is a cache of one machine.
constexpr char kMagic[8] = {'K', 'V', 'T', 'T', 'B', 'L', '\r', '\n'};
constexpr uint32_t kVersion = 2;

struct Header {
  char magic[8];
  uint32_t version;
  uint32_t slot_size;  // sizeof(Slot), so that another layout is never read
  uint64_t device, inode, size;
  int64_t mtime_ns, ctime_ns;
  uint64_t index[kIndexSlots];
  uint64_t slot_count, entry_count, entries_size, longest_word;
  uint64_t unused;
  uint64_t checksum;  // of the bytes before it
};
static_assert(sizeof(Header) % 16 == 0, "the slots behind the header stay aligned");

// FNV-1a over bytes.
uint64_t checksum(const void* data, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (const unsigned char *p = static_cast<const unsigned char*>(data), *end = p + n; p < end;
       ++p) {
    h = (h ^ *p) * 0x100000001B3ull;
  }
  return h;
}

uint32_t read_length(const char* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

void append_length(std::string* out, size_t n) {
  const uint32_t v = static_cast<uint32_t>(n);
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Up to 8 bytes of word with bit 5 of every byte set, zeros behind.
// Folding lower-cases letters and leaves digits as they are, so it
// lower-cases every word token, and leaves a dictionary's key as it is.
uint64_t folded(const char* p, size_t n) {
  if (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v | kFold;
  }
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i]) | 0x20) << (8 * i);
  }
  return v;
}

// A word's tag (see Slot).
uint32_t tag_of(std::string_view word) {
  const char* p = word.data();
  size_t n = word.size();
  const uint64_t head = folded(p, n);
  uint64_t h = (word.size() * kMix ^ head) * kMix;
  h ^= h >> 29;
  for (p += 8; n > 8; p += 8) {
    n -= 8;
    h = (h ^ folded(p, std::min<size_t>(n, 8))) * kMix;
    h ^= h >> 29;
  }
  const uint32_t length = word.size() < 255 ? static_cast<uint32_t>(word.size()) : 255;
  return (static_cast<uint32_t>(h) & 0xFFFFFF00u) | length;
}

// Whether key equals word with bit 5 of every byte of word set.
bool equal_folded(std::string_view key, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (key[i] != (word[i] | 0x20)) return false;
  }
  return true;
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

bool source_of(int fd, const LetterIndex& index, TableSource* source, bool* settled) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *source = TableSource{static_cast<uint64_t>(st.st_dev),
                        static_cast<uint64_t>(st.st_ino),
                        static_cast<uint64_t>(st.st_size),
                        nanos(st.st_mtim),
                        nanos(st.st_ctim),
                        index};
  if (settled) {
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    *settled = std::max(source->mtime_ns, source->ctime_ns) + kSettleNanos <= nanos(now);
  }
  return true;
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
  built_slots_.assign(power_of_two_above(capacity + capacity / 2), Slot{0, 0});
  slots_ = built_slots_.data();
  slot_count_ = built_slots_.size();
}

void LookupTable::insert(std::string_view word, std::string_view value) {
  const uint32_t tag = tag_of(word);
  const size_t mask = slot_count_ - 1;
  size_t i = (tag >> 8) & mask;
  for (; built_slots_[i].entry != 0; i = (i + 1) & mask) {
    const Slot& s = built_slots_[i];
    if (s.tag != tag) continue;
    const char* entry = built_entries_.data() + (s.entry - 1);
    const std::string_view key(entry + 4, read_length(entry));
    if (key.size() == word.size() && equal_folded(key, word)) return;
  }
  built_slots_[i] = Slot{tag, static_cast<uint32_t>(built_entries_.size() + 1)};
  append_length(&built_entries_, word.size());
  built_entries_.append(word);
  append_length(&built_entries_, value.size());
  built_entries_.append(value);
  entries_ = built_entries_;
  ++entry_count_;
  longest_word_ = std::max(longest_word_, word.size());
}

std::optional<std::string_view> LookupTable::lookup(std::string_view word) const {
  const uint32_t tag = tag_of(word);
  const size_t mask = slot_count_ - 1;
  // A mapped file may be damaged: no walk goes round more than once, and no
  // entry is read beyond the entries' end.
  for (size_t i = (tag >> 8) & mask, walked = 0; walked < slot_count_;
       i = (i + 1) & mask, ++walked) {
    const Slot& s = slots_[i];
    if (s.entry == 0) return std::nullopt;
    if (s.tag != tag) continue;
    const size_t at = s.entry - 1;
    if (at + 4 > entries_.size()) return std::nullopt;
    const size_t key_length = read_length(entries_.data() + at);
    if (key_length != word.size() || at + 8 + key_length > entries_.size()) continue;
    const std::string_view key(entries_.data() + at + 4, key_length);
    if (!equal_folded(key, word)) continue;
    const size_t value_at = at + 8 + key_length;
    const size_t value_length = read_length(entries_.data() + value_at - 4);
    if (value_at + value_length > entries_.size()) return std::nullopt;
    return entries_.substr(value_at, value_length);
  }
  return std::nullopt;
}

std::unique_ptr<LookupTable> LookupTable::recoded(const Recoder& recode) const {
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->reserve(entry_count_);
  // The entries stand in the order they won in, so entering them again in
  // that order keeps every winner.
  for (size_t at = 0; at < entries_.size();) {
    const std::string_view key(entries_.data() + at + 4, read_length(entries_.data() + at));
    const char* value = key.data() + key.size();
    const std::string_view japanese(value + 4, read_length(value));
    table->insert(key, recode.convert(japanese, "?"));
    at = static_cast<size_t>(japanese.data() + japanese.size() - entries_.data());
  }
  return table;
}

std::unique_ptr<LookupTable> LookupTable::open(const std::string& path,
                                               const TableSource& expected) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<size_t>(st.st_size) < sizeof(Header)) {
    return nullptr;
  }
  MappedFile mapping(fd.get(), static_cast<size_t>(st.st_size));
  if (!mapping.mapped()) return nullptr;
  const char* data = mapping.bytes().data();
  const size_t size = mapping.bytes().size();
  Header h;
  std::memcpy(&h, data, sizeof h);
  const TableSource recorded{h.device, h.inode, h.size, h.mtime_ns, h.ctime_ns, {}};
  TableSource wanted = expected;
  wanted.index = {};
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion ||
      h.slot_size != sizeof(Slot) || h.checksum != checksum(&h, offsetof(Header, checksum)) ||
      !(recorded == wanted) ||
      !std::equal(expected.index.begin(), expected.index.end(), std::begin(h.index))) {
    return nullptr;
  }
  // Sizes that do not add up to the file's length (a cut file) are no table.
  if (h.slot_count == 0 || (h.slot_count & (h.slot_count - 1)) != 0 ||
      h.slot_count > (size - sizeof(Header)) / sizeof(Slot) ||
      sizeof(Header) + h.slot_count * sizeof(Slot) + h.entries_size != size) {
    return nullptr;
  }
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->slots_ = reinterpret_cast<const Slot*>(data + sizeof(Header));
  table->slot_count_ = h.slot_count;
  table->entries_ =
      std::string_view(reinterpret_cast<const char*>(table->slots_ + h.slot_count), h.entries_size);
  table->entry_count_ = h.entry_count;
  table->longest_word_ = h.longest_word;
  table->mapping_ = std::move(mapping);
  return table;
}

Status LookupTable::save(const std::string& path, const TableSource& source) const {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.slot_size = sizeof(Slot);
  h.device = source.device;
  h.inode = source.inode;
  h.size = source.size;
  h.mtime_ns = source.mtime_ns;
  h.ctime_ns = source.ctime_ns;
  std::copy(source.index.begin(), source.index.end(), std::begin(h.index));
  h.slot_count = slot_count_;
  h.entry_count = entry_count_;
  h.entries_size = entries_.size();
  h.longest_word = longest_word_;
  h.checksum = checksum(&h, offsetof(Header, checksum));
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), &h, sizeof h) ||
      !write_all(file->fd(), slots_, slot_count_ * sizeof(Slot)) ||
      !write_all(file->fd(), entries_.data(), entries_.size())) {
    return Status::from_errno("cannot write", path);
  }
  return file->commit(AtomicFile::Sync::kNone);
}

Status load_table(int fd, const std::string& path, const LetterIndex& index,
                  const std::string& table, std::unique_ptr<LookupTable>* out) {
  TableSource source;
  bool settled = false;
  const bool known = source_of(fd, index, &source, &settled);
  if (known) *out = LookupTable::open(table, source);
  if (*out) return Status();
  std::string bytes;
  const Status read = read_whole(fd, path, &bytes);
  if (!read.ok()) return read;
  *out = std::make_unique<LookupTable>(bytes, index);
  if (known && settled) (*out)->save(table, source);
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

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

// The file: a Header, slot_count slots, slot_count tails, entries_size bytes
// of entries, then padding_for(entries_size) zeros.
// Numbers are in the machine's own order: the file is a cache of one machine.
constexpr char kMagic[8] = {'K', 'V', 'T', 'T', 'B', 'L', '\r', '\n'};
constexpr uint32_t kVersion = 6;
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
  uint64_t unused;
  uint64_t checksum;  // of the bytes before it
};
static_assert(sizeof(Header) % 64 == 0, "the slots behind the header stay aligned");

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
  std::unique_ptr<LookupTable> table = view_of(mapping.bytes(), expected);
  if (table) table->mapping_ = std::move(mapping);
  return table;
}

std::unique_ptr<LookupTable> LookupTable::view_of(std::string_view file,
                                                  const TableSource& expected) {
  const char* data = file.data();
  const size_t size = file.size();
  if (size < sizeof(Header) || reinterpret_cast<uintptr_t>(data) % alignof(Slot) != 0) {
    return nullptr;
  }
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
      h.slot_count > (size - sizeof(Header)) / (sizeof(Slot) + sizeof(uint64_t))) {
    return nullptr;
  }
  const size_t body = size - sizeof(Header) - h.slot_count * (sizeof(Slot) + sizeof(uint64_t));
  if (h.entries_size > body || body - h.entries_size != padding_for(h.entries_size)) {
    return nullptr;
  }
  std::unique_ptr<LookupTable> table(new LookupTable());
  table->slots_ = reinterpret_cast<const Slot*>(data + sizeof(Header));
  table->tails_ = reinterpret_cast<const uint64_t*>(table->slots_ + h.slot_count);
  table->slot_count_ = h.slot_count;
  table->entries_ =
      std::string_view(reinterpret_cast<const char*>(table->tails_ + h.slot_count), h.entries_size);
  table->entry_count_ = h.entry_count;
  table->longest_word_ = h.longest_word;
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
      !write_all(file->fd(), tails_, slot_count_ * sizeof(uint64_t)) ||
      !write_all(file->fd(), entries_.data(), entries_.size()) ||
      !write_all(file->fd(), std::string(padding_for(entries_.size()), '\0').data(),
                 padding_for(entries_.size()))) {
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

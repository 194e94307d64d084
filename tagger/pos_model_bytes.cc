// The model as the bytes of a compiled model file (tagger/compiled_model.h):
//   uint64 the sizes of the keys, the words, the tags and the slots
//   float  log P(t3 | t1, t2) for every tag trigram
//   the keys' bytes, zeros up to a multiple of 8
//   per word: uint32 key_at, key_size, tags_at, tag_count
//   per tag: uint32 tag, float log P(word | tag)
//   per slot: uint32 a word's number plus one, 0 for a free slot
#include <bit>
#include <cstring>

#include "tagger/pos_model.h"

namespace kvt {

namespace {

template <typename T>
void put(std::string* out, const T& value) {
  out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads n values of T from *at into *values; false when the bytes end first.
template <typename T>
bool take(std::string_view bytes, size_t* at, size_t n, std::vector<T>* values) {
  if (n > (bytes.size() - *at) / sizeof(T)) return false;
  values->resize(n);
  if (n > 0) std::memcpy(values->data(), bytes.data() + *at, n * sizeof(T));
  *at += n * sizeof(T);
  return true;
}

struct StoredTag {
  uint32_t tag;
  float log_p;
};

}  // namespace

std::string PosModel::to_bytes() const {
  std::string out;
  for (size_t n : {keys_.size(), words_.size(), tags_.size(), slots_.size()}) {
    put(&out, static_cast<uint64_t>(n));
  }
  out.append(reinterpret_cast<const char*>(trigram_.data()), trigram_.size() * sizeof(float));
  out.append(keys_);
  out.append((8 - keys_.size() % 8) % 8, '\0');
  for (const Word& w : words_) put(&out, w);
  for (const Emission& e : tags_) put(&out, StoredTag{static_cast<uint32_t>(e.tag), e.log_p});
  out.append(reinterpret_cast<const char*>(slots_.data()), slots_.size() * sizeof(uint32_t));
  return out;
}

std::string PosModel::from_bytes(std::string_view bytes) {
  std::vector<uint64_t> sizes;
  size_t at = 0;
  if (!take(bytes, &at, 4, &sizes)) return "it is cut short";
  const uint64_t keys = sizes[0], words = sizes[1], tags = sizes[2], slots = sizes[3];
  std::vector<char> key_bytes;
  std::vector<StoredTag> stored;
  if (!take(bytes, &at, trigram_.size(), &trigram_) || !take(bytes, &at, keys, &key_bytes)) {
    return "it is cut short";
  }
  at += (8 - keys % 8) % 8;
  if (at > bytes.size() || !take(bytes, &at, words, &words_) || !take(bytes, &at, tags, &stored) ||
      !take(bytes, &at, slots, &slots_)) {
    return "it is cut short";
  }
  if (at != bytes.size()) return "it is longer than its parts";
  if (slots == 0 || !std::has_single_bit(slots) || slots <= words) {
    return "its table of words has no room";
  }
  keys_.assign(key_bytes.begin(), key_bytes.end());
  tags_.clear();
  for (const StoredTag& t : stored) {
    if (t.tag >= static_cast<uint32_t>(kPennTags)) return "it holds a tag outside the tag set";
    tags_.push_back({static_cast<PennTag>(t.tag), t.log_p});
  }
  for (const Word& w : words_) {
    if (w.key_at > keys || w.key_size > keys - w.key_at || w.tags_at > tags ||
        w.tag_count > tags - w.tags_at) {
      return "a word points outside the file";
    }
  }
  size_t free_slots = 0;
  for (uint32_t s : slots_) {
    if (s > words) return "a slot points outside the file";
    free_slots += s == 0;
  }
  // A look-up walks until a free slot.
  if (free_slots == 0) return "its table of words has no room";
  return "";
}

}  // namespace kvt

// The model as the bytes of a compiled model file (tagger/compiled_model.h),
// each part starting on an 8-byte boundary:
//   uint64 the sizes of the keys, the words, the tags and the slots
//   float  log P(t3 | t1, t2) for every tag trigram
//   the keys' bytes, zeros up to a multiple of 8
//   per word: uint32 key_at, key_size, tags_at, tag_count
//   per tag: Emission (its tag in the first byte, zeros, the float)
//   per slot: uint32 a word's number plus one, 0 for a free slot
#include <bit>
#include <cstring>

#include "tagger/pos_model.h"

namespace kvt {

namespace {

template <typename T>
void put_all(std::string* out, std::span<const T> values) {
  out->append(reinterpret_cast<const char*>(values.data()), values.size_bytes());
}

// A view of n values of T at *at, or an empty view when the bytes end first.
template <typename T>
std::span<const T> view(std::string_view bytes, size_t* at, size_t n, bool* whole) {
  if (!*whole || n > (bytes.size() - *at) / sizeof(T)) {
    *whole = false;
    return {};
  }
  const auto* first = reinterpret_cast<const T*>(bytes.data() + *at);
  *at += n * sizeof(T);
  return std::span<const T>(first, n);
}

}  // namespace

std::string PosModel::to_bytes() const {
  std::string out;
  const uint64_t sizes[] = {view_.keys.size(), view_.words.size(), view_.tags.size(),
                            view_.slots.size()};
  put_all(&out, std::span<const uint64_t>(sizes));
  put_all(&out, trigram_view_);
  out.append(view_.keys);
  out.append((8 - view_.keys.size() % 8) % 8, '\0');
  put_all(&out, view_.words);
  for (const Emission& e : view_.tags) {
    Emission clean;
    std::memset(&clean, 0, sizeof clean);  // no stray bytes in the padding
    clean.tag = e.tag;
    clean.log_p = e.log_p;
    out.append(reinterpret_cast<const char*>(&clean), sizeof clean);
  }
  put_all(&out, view_.slots);
  return out;
}

std::string PosModel::from_bytes(std::string_view bytes) {
  if (reinterpret_cast<uintptr_t>(bytes.data()) % 8 != 0) return "it is not aligned";
  size_t at = 0;
  bool whole = true;
  const std::span<const uint64_t> sizes = view<uint64_t>(bytes, &at, 4, &whole);
  if (!whole) return "it is cut short";
  const std::span<const float> trigram = view<float>(bytes, &at, trigram_.size(), &whole);
  const std::span<const char> keys = view<char>(bytes, &at, sizes[0], &whole);
  if (whole) at += (8 - sizes[0] % 8) % 8;
  if (at > bytes.size()) whole = false;
  const std::span<const Word> words = view<Word>(bytes, &at, sizes[1], &whole);
  const std::span<const Emission> tags = view<Emission>(bytes, &at, sizes[2], &whole);
  const std::span<const uint32_t> slots = view<uint32_t>(bytes, &at, sizes[3], &whole);
  if (!whole) return "it is cut short";
  if (at != bytes.size()) return "it is longer than its parts";
  if (slots.empty() || !std::has_single_bit(slots.size())) return "its table of words has no room";
  view_ = Parts{std::string_view(keys.data(), keys.size()), words, tags, slots};
  trigram_view_ = trigram;
  return "";
}

}  // namespace kvt

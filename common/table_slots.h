// Where the word table's build puts its entries: the slot of each of them
// in an open-addressing table with linear probing, as if they were entered
// one after another, worked out on many threads.
//
// Entered in order, an entry takes the first free slot at or behind its home
// (cyclically), unless an equal entry stands in one of the slots it walks,
// which it then leaves alone. Which slots end up taken does not depend on
// the order, only on how many entries each home has: a slot that stays free
// is one no walk ever crosses. Cut at such slots, the table falls into parts
// that are filled side by side, each with its own entries in their order,
// and every entry lands where the one-by-one build puts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

namespace kvt {

// Calls work(k) for every k below threads, each on a thread of its own
// (k = 0 on the caller's), and returns once all of them have returned.
template <typename Work>
void side_by_side(unsigned threads, Work work) {
  std::vector<std::jthread> helpers;
  for (unsigned k = 1; k < threads; ++k) helpers.emplace_back(work, k);
  work(0);
}

// The home of an entry with tag in a table of mask + 1 slots: the table's
// rule (tag_of() holds the hash in its upper 24 bits).
inline size_t home_of_tag(uint32_t tag, size_t mask) { return (tag >> 8) & mask; }

// The slots of entries entered in order into slot_count slots (a power of
// two, above the number of entries), entry i with tags[i]: for each slot the
// entry in it plus one, 0 for a free slot. same(a, b) says whether entries
// a and b, of equal tags, are equal (the later one is then left out); it is
// called from several threads at once. Up to `parts` threads fill the parts.
std::vector<uint32_t> place_entries(std::span<const uint32_t> tags, size_t slot_count,
                                    const std::function<bool(uint32_t, uint32_t)>& same,
                                    unsigned parts);

}  // namespace kvt

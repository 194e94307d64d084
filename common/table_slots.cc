#include "common/table_slots.h"

#include <algorithm>
#include <thread>

namespace kvt {

namespace {

// The slots that stay free whatever the order, as far as counts can tell:
// a slot with no entry of its own that no entry homed before it walks into.
// Equal entries count as many, so that a slot called free here is free in
// the table too (more entries fill more slots, never fewer).
std::vector<bool> free_slots(std::span<const uint32_t> tags, size_t slot_count, unsigned parts) {
  const size_t mask = slot_count - 1;
  std::vector<uint32_t> homed(slot_count, 0);
  // Each thread counts the homes in its own range of slots.
  std::vector<std::jthread> threads;
  for (unsigned k = 0; k < parts; ++k) {
    threads.emplace_back([&, k] {
      const size_t from = slot_count / parts * k;
      const size_t to = k + 1 == parts ? slot_count : slot_count / parts * (k + 1);
      for (const uint32_t tag : tags) {
        const size_t home = home_of_tag(tag, mask);
        if (home >= from && home < to) ++homed[home];
      }
    });
  }
  threads.clear();
  // The entries walking into slot i from before it: a first round from 0
  // with none is exact from the first free slot on, so its count at the end
  // is the number walking round into slot 0, and the second round is exact.
  size_t walking = 0;
  for (size_t i = 0; i < slot_count; ++i) walking = std::max<size_t>(walking + homed[i], 1) - 1;
  std::vector<bool> free(slot_count);
  for (size_t i = 0; i < slot_count; ++i) {
    free[i] = walking + homed[i] == 0;
    walking = std::max<size_t>(walking + homed[i], 1) - 1;
  }
  return free;
}

// The free slots that start the parts: the first at or behind each of parts
// even cuts, each once, in the order of the slots.
std::vector<size_t> part_starts(const std::vector<bool>& free, unsigned parts) {
  std::vector<size_t> starts;
  const size_t n = free.size();
  for (unsigned k = 0; k < parts; ++k) {
    size_t at = n / parts * k;
    while (at < n && !free[at]) ++at;
    if (at < n && (starts.empty() || starts.back() != at)) starts.push_back(at);
  }
  return starts;
}

}  // namespace

std::vector<uint32_t> place_entries(std::span<const uint32_t> tags, size_t slot_count,
                                    const std::function<bool(uint32_t, uint32_t)>& same,
                                    unsigned parts) {
  const size_t mask = slot_count - 1;
  parts = std::max(parts, 1u);
  std::vector<size_t> starts =
      parts > 1 ? part_starts(free_slots(tags, slot_count, parts), parts) : std::vector<size_t>{};
  if (starts.empty()) starts.push_back(0);
  std::vector<uint32_t> slots(slot_count, 0);
  // Part k holds the homes from its start up to the next part's (round the
  // end for the last); one part alone holds them all.
  const auto fill = [&](size_t k) {
    const size_t from = starts[k];
    const size_t length =
        starts.size() == 1 ? slot_count : (starts[(k + 1) % starts.size()] - from) & mask;
    for (size_t e = 0; e < tags.size(); ++e) {
      const uint32_t tag = tags[e];
      size_t i = home_of_tag(tag, mask);
      if (((i - from) & mask) >= length) continue;
      bool equal = false;
      for (; slots[i] != 0; i = (i + 1) & mask) {
        const uint32_t other = slots[i] - 1;
        if (tags[other] == tag && same(other, static_cast<uint32_t>(e))) {
          equal = true;
          break;
        }
      }
      if (!equal) slots[i] = static_cast<uint32_t>(e + 1);
    }
  };
  std::vector<std::jthread> threads;
  for (size_t k = 1; k < starts.size(); ++k) threads.emplace_back(fill, k);
  fill(0);
  return slots;
}

}  // namespace kvt

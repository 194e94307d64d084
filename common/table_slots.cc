#include "common/table_slots.h"

#include <algorithm>

namespace kvt {

namespace {

// The number of entries walking out of a range of slots, as a function of
// those walking into it: max(in + shift, floor). Each slot that c entries
// call home lets max(in + c - 1, 0) go on.
struct Walk {
  int64_t shift = 0;
  int64_t floor = 0;
  void through(uint32_t homed) {
    shift += int64_t{homed} - 1;
    floor = std::max<int64_t>(floor + homed - 1, 0);
  }
  int64_t out(int64_t in) const { return std::max(in + shift, floor); }
};

// The free slots that start the parts: in each of `parts` even ranges of
// the slots, the first that stays free whatever the order, as far as the
// counts of the entries' homes tell: no entry of its own, and none homed
// before it walks into it. Equal entries count as many, so that a slot
// called free here is free in the table too (more entries fill more slots,
// never fewer). A range without one gives none.
std::vector<size_t> part_starts(std::span<const uint32_t> tags, size_t slot_count, unsigned parts) {
  const size_t mask = slot_count - 1;
  const auto from = [&](unsigned k) { return slot_count / parts * k; };
  const auto to = [&](unsigned k) { return k + 1 == parts ? slot_count : from(k + 1); };
  std::vector<std::vector<uint32_t>> homed(parts);
  std::vector<Walk> walks(parts);
  side_by_side(parts, [&](unsigned k) {
    homed[k].assign(to(k) - from(k), 0);
    for (const uint32_t tag : tags) {
      const size_t home = home_of_tag(tag, mask);
      if (home >= from(k) && home < to(k)) ++homed[k][home - from(k)];
    }
    for (const uint32_t n : homed[k]) walks[k].through(n);
  });
  // The entries walking into each range: a first round from none at slot 0
  // is exact from the first free slot on, so that what walks round the end
  // is exact, and the second round, starting from it, too.
  std::vector<int64_t> walking_in(parts + 1, 0);
  for (int round = 0; round < 2; ++round) {
    walking_in[0] = walking_in[parts];
    for (unsigned k = 0; k < parts; ++k) walking_in[k + 1] = walks[k].out(walking_in[k]);
  }
  std::vector<size_t> first_free(parts, slot_count);
  side_by_side(parts, [&](unsigned k) {
    int64_t walking = walking_in[k];
    for (size_t i = 0; i < homed[k].size(); ++i) {
      if (walking + homed[k][i] == 0) {
        first_free[k] = from(k) + i;
        return;
      }
      walking = std::max<int64_t>(walking + homed[k][i] - 1, 0);
    }
  });
  std::vector<size_t> starts;
  for (const size_t at : first_free) {
    if (at < slot_count) starts.push_back(at);
  }
  return starts;
}

}  // namespace

std::vector<uint32_t> place_entries(std::span<const uint32_t> tags, size_t slot_count,
                                    const std::function<bool(uint32_t, uint32_t)>& same,
                                    unsigned parts) {
  const size_t mask = slot_count - 1;
  parts = std::max(parts, 1u);
  parts = static_cast<unsigned>(std::min<size_t>(parts, slot_count));
  std::vector<size_t> starts =
      parts > 1 ? part_starts(tags, slot_count, parts) : std::vector<size_t>{};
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
  side_by_side(static_cast<unsigned>(starts.size()), fill);
  return slots;
}

}  // namespace kvt

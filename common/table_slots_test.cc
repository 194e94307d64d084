#include "common/table_slots.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kvt {
namespace {

// The slots as one thread fills them, entry after entry: what every
// placement must equal.
std::vector<uint32_t> one_by_one(const std::vector<uint32_t>& tags, const std::vector<int>& keys,
                                 size_t slot_count) {
  const size_t mask = slot_count - 1;
  std::vector<uint32_t> slots(slot_count, 0);
  for (size_t e = 0; e < tags.size(); ++e) {
    size_t i = home_of_tag(tags[e], mask);
    while (slots[i] != 0 && keys[slots[i] - 1] != keys[e]) i = (i + 1) & mask;
    if (slots[i] == 0) slots[i] = static_cast<uint32_t>(e + 1);
  }
  return slots;
}

struct Case {
  std::string name;
  size_t slot_count;
  size_t entries;
  size_t homes_from;   // the homes lie from here on,
  size_t homes_count;  // over this many slots (round the end)
  int repeated_every;  // every so many entries repeats an earlier key (0: none)
};

TEST(TableSlotsTest, EveryPartitionGivesTheSlotsOfTheOneByOneBuild) {
  const std::vector<Case> cases = {
      {"half full", 1 << 12, 1 << 11, 0, 1 << 12, 0},
      {"nearly full", 1 << 12, 4000, 0, 1 << 12, 0},
      {"with repeated keys", 1 << 12, 3000, 0, 1 << 12, 3},
      {"crowded homes round the end", 1 << 12, 1500, (1 << 12) - 700, 1400, 0},
      {"one crowd longer than a part", 1 << 12, 1200, 100, 300, 5},
      {"few slots", 16, 12, 0, 16, 4},
      {"no entry", 64, 0, 0, 64, 0},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    for (int round = 0; round < 20; ++round) {
      std::vector<uint32_t> tags;
      std::vector<int> keys;
      for (size_t e = 0; e < c.entries; ++e) {
        if (c.repeated_every != 0 && e > 0 && e % c.repeated_every == 0) {
          const size_t earlier = random() % e;
          tags.push_back(tags[earlier]);
          keys.push_back(keys[earlier]);
          continue;
        }
        const size_t home = (c.homes_from + random() % c.homes_count) % c.slot_count;
        // Equal tags of unequal keys too: the low byte is a length.
        tags.push_back(static_cast<uint32_t>(home << 8 | (random() % 2)));
        keys.push_back(static_cast<int>(e));
      }
      const std::vector<uint32_t> expected = one_by_one(tags, keys, c.slot_count);
      for (const unsigned parts : {1u, 2u, 3u, 7u, 16u, 40u}) {
        const auto same = [&](uint32_t a, uint32_t b) { return keys[a] == keys[b]; };
        EXPECT_EQ(place_entries(tags, c.slot_count, same, parts), expected)
            << c.name << ", round " << round << ", " << parts << " parts";
      }
    }
  }
}

}  // namespace
}  // namespace kvt

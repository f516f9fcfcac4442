#include "src/varok/AddressMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace varok::io {
namespace {

// Random sequences of insertions, look-ups, changes and clearings over addresses that crowd
// into a few pages (as a stream's objects do) and scatter far apart, against a plain map: every
// address finds what was stored for it, and nothing else is found.
TEST(AddressMap, RandomSequencesAgreeWithAPlainMap) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    AddressMap<uint32_t> map;
    std::unordered_map<const void*, uint32_t> expected;
    std::vector<const void*> addresses;
    for (uintptr_t page = 1; page <= 8; ++page) {
      for (uintptr_t offset = 0; offset < 4096; offset += 16 + 16 * (random() % 5)) {
        addresses.push_back(reinterpret_cast<const void*>(page * 4096 + offset));
      }
    }
    for (int i = 0; i < 2000; ++i) addresses.push_back(reinterpret_cast<const void*>(uintptr_t{random()} << 4 | 16));
    const int steps = 3000 + static_cast<int>(random() % 3000);
    for (int step = 0; step < steps; ++step) {
      const void* address = addresses[random() % addresses.size()];
      const uint32_t action = random() % 100;
      if (action < 60) {
        bool fresh = false;
        uint32_t& value = map.find_or_add(address, step, fresh);
        ASSERT_EQ(fresh, expected.count(address) == 0) << "seed " << seed << " step " << step;
        if (fresh) expected[address] = static_cast<uint32_t>(step);
        ASSERT_EQ(value, expected[address]);
        if (action < 10) value = expected[address] = static_cast<uint32_t>(step) * 7;
      } else if (action < 99) {
        const uint32_t* found = map.find(address);
        const auto it = expected.find(address);
        ASSERT_EQ(found != nullptr, it != expected.end()) << "seed " << seed << " step " << step;
        if (found) {
          ASSERT_EQ(*found, it->second);
        }
      } else {
        map.clear();
        expected.clear();
      }
      ASSERT_EQ(map.size(), expected.size());
    }
    size_t visited = 0;
    map.for_each([&](const void* address, uint32_t value) {
      ++visited;
      const auto it = expected.find(address);
      ASSERT_NE(it, expected.end());
      EXPECT_EQ(value, it->second);
    });
    EXPECT_EQ(visited, expected.size()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace varok::io

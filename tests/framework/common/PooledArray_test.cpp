#include "framework/common/PooledArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

using Gleam::NewPooledArray;
using Gleam::PixelArray;
namespace pool = Gleam::array_pool;

// A full-screen picture's words: well above the pooled size.
constexpr size_t kScreen = size_t{1024} * 768;

TEST(PooledArray, ALargeArrayLetGoServesTheNextOfAboutItsSize) {
  struct Case {
    double released, asked;
    bool reused;
  } cases[] = {
      {1.0, 1.0, true},
      {1.0, 0.999, true},   // within the same 64 KiB granules
      {1.0, 1.1, false},    // more than the block holds
      {1.0, 0.75, false},   // the block would waste a third
      {1.1, 1.0, true},     // at most an eighth more
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // Each case at sizes of its own, so that what the cases before left in the pool does not fit.
    const size_t base = 2 * kScreen * (i + 1);
    const auto released = static_cast<size_t>(static_cast<double>(base) * c.released);
    const auto asked = static_cast<size_t>(static_cast<double>(base) * c.asked);
    PixelArray first = NewPooledArray<uint32_t>(released);
    uint32_t* block = first.get();
    first.reset();
    PixelArray second = NewPooledArray<uint32_t>(asked);
    EXPECT_EQ(second.get() == block, c.reused) << released << " words, then " << asked;
    second[asked - 1] = 1;  // every word asked for is there
  }
}

TEST(PooledArray, SmallArraysStayOutOfThePool) {
  const size_t before = pool::PooledBytes();
  NewPooledArray<uint32_t>(pool::kLeastBytes / 4 - 1).reset();
  EXPECT_EQ(pool::PooledBytes(), before);
  // From the least pooled size on, of any item type.
  auto bytes = NewPooledArray<uint8_t>(pool::kLeastBytes);
  uint8_t* block = bytes.get();
  bytes.reset();
  EXPECT_EQ(NewPooledArray<uint8_t>(pool::kLeastBytes).get(), block);
}

TEST(PooledArray, AClearedArrayIsZeroWhateverItsBlockHeld) {
  PixelArray used = NewPooledArray<uint32_t>(kScreen);
  std::fill_n(used.get(), kScreen, 0xDEADBEEFu);
  uint32_t* block = used.get();
  used.reset();
  PixelArray cleared = NewPooledArray<uint32_t>(kScreen, true);
  ASSERT_EQ(cleared.get(), block);
  EXPECT_TRUE(std::all_of(cleared.get(), cleared.get() + kScreen, [](uint32_t w) { return w == 0; }));
}

TEST(PooledArray, ThePoolKeepsToItsLimitAndDropsTheOldestFirst) {
  // One block of a size nobody asks for again, then more blocks of another than the pool holds.
  PixelArray odd = NewPooledArray<uint32_t>(3 * kScreen);
  std::vector<PixelArray> many;
  for (size_t held = 0; held <= pool::kMostBytes; held += kScreen * 4) many.push_back(NewPooledArray<uint32_t>(kScreen));
  odd.reset();
  many.clear();
  EXPECT_LE(pool::PooledBytes(), pool::kMostBytes);
  EXPECT_GT(pool::PooledBytes(), pool::kMostBytes - kScreen * 4);

  // The odd block went first: asking for its size takes nothing from the pool.
  const size_t full = pool::PooledBytes();
  PixelArray again = NewPooledArray<uint32_t>(3 * kScreen);
  EXPECT_EQ(pool::PooledBytes(), full);
  // The latest of the others are still there.
  PixelArray screen = NewPooledArray<uint32_t>(kScreen);
  EXPECT_LT(pool::PooledBytes(), full);
}

TEST(PooledArray, CopiesAndEmptyArrays) {
  PixelArray none;
  EXPECT_EQ(Gleam::CopyPooledArray(none, 10), nullptr);
  PixelArray source = NewPooledArray<uint32_t>(kScreen);
  for (size_t i = 0; i < kScreen; ++i) source[i] = static_cast<uint32_t>(i * 2654435761u);
  PixelArray copy = Gleam::CopyPooledArray(source, kScreen);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(std::equal(source.get(), source.get() + kScreen, copy.get()));
  // No items is still a block of its own, as new T[0] is.
  EXPECT_NE(NewPooledArray<uint8_t>(0), nullptr);
}

TEST(PooledArray, ASizeBeyondAnyThrowsAsNewDoes) {
  EXPECT_THROW(NewPooledArray<uint32_t>(SIZE_MAX / 2), std::bad_array_new_length);
  // Rounded up to whole granules, this size would wrap around to a small block.
  EXPECT_THROW(NewPooledArray<uint8_t>(SIZE_MAX - 10), std::bad_alloc);
}

// A block waiting in the pool, and the part of a block beyond what its user asked for, are
// still reported when touched, as freed memory and a heap overflow are.
TEST(PooledArrayDeathTest, TouchingAWaitingBlockOrBeyondTheAskedSizeIsReported) {
  if (!pool::kPoisons) GTEST_SKIP() << "only AddressSanitizer reports poisoned memory";
  EXPECT_DEATH(
      {
        PixelArray array = NewPooledArray<uint32_t>(kScreen);
        volatile uint32_t* kept = array.get();
        array.reset();
        kept[10] = 1;
      },
      "use-after-poison");
  EXPECT_DEATH(
      {
        PixelArray array = NewPooledArray<uint32_t>(kScreen - 5000);
        volatile uint32_t* words = array.get();
        words[kScreen - 5000] = 1;
      },
      "use-after-poison");
}

}  // namespace

#include "minigames/restore_places/RestorePlacesPrecomputeData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Core/UniversalDrawer.h"
#include "logic/MaskImage.h"
#include "minigames/restore_places/PlacesFixture.h"
#include "minigames/restore_places/RestorePlacesSettings.h"

namespace varok::restore_places {
namespace {

// A mask of bright rings and dark gaps, some pixels half bright (they weigh but are no place at a
// minimum distance).
std::shared_ptr<Gleam::MemoryImage> ring_mask() {
  auto image = test::mask_picture(97, 61, [](int x, int y) { return (x * x + 3 * y * y) % 17 < 6; });
  for (int i = 0; i < 97 * 61; i += 13) image->GetBits()[i] = 0xFF404040u;
  image->MarkBitsChanged();
  return image;
}

// The same settings loaded on other threads, several at once, and on this one give the same
// point pool, in the same order, and each its own background store.
TEST(RestorePlacesPrecomputeDataTest, ThePoolMadeOnOtherThreadsEqualsThePoolMadeHere) {
  test::PlacesSkin skin;
  skin.pictures["m"] = ring_mask();
  skin.pictures["g/background"] = test::mask_picture(8, 8, [](int, int) { return true; });
  const gleam::XmlAttributesReader reader =
      test::document(test::places_element({{"items_positions_mask", "m"}, {"items_dist_min", "7.5"}}));
  RestorePlacesSettings here_settings;
  here_settings.read(reader, "p");
  RestorePlacesPrecomputeData here;
  here.load(here_settings);
  ASSERT_TRUE(here.mask);
  EXPECT_EQ(here.mask->dist_min_between_rand_points(), 7.5f);
  ASSERT_GT(here.mask->points_for_dist_min().size(), 100u);
  EXPECT_EQ(here.resources.image("g/background"), skin.pictures["g/background"]) << "the background preloaded";

  constexpr int kThreads = 4;
  std::vector<RestorePlacesPrecomputeData> there(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&reader, &data = there[static_cast<size_t>(t)]] {
      RestorePlacesSettings settings;
      settings.read(reader, "p");
      data.load(settings);
    });
  for (std::thread& thread : threads) thread.join();
  for (RestorePlacesPrecomputeData& data : there) {
    ASSERT_TRUE(data.mask);
    EXPECT_NE(data.mask, here.mask);
    EXPECT_EQ(data.mask->points(), here.mask->points());
    EXPECT_EQ(data.mask->points_for_dist_min(), here.mask->points_for_dist_min());
    EXPECT_TRUE(data.resources.has_image("g/background"));
  }
}

// Without a mask name there is no pool, and a mask that does not load leaves none either; the
// background is preloaded all the same.
TEST(RestorePlacesPrecomputeDataTest, NoMaskNoPool) {
  for (const char* mask : {"", "missing"}) {
    SCOPED_TRACE(mask);
    test::PlacesSkin skin;
    const gleam::XmlAttributesReader reader = test::document(test::places_element({{"items_positions_mask", mask}}));
    RestorePlacesSettings settings;
    settings.read(reader, "p");
    RestorePlacesPrecomputeData data;
    data.load(settings);
    EXPECT_FALSE(data.mask);
    EXPECT_TRUE(data.resources.has_image("g/background"));
  }
}

}  // namespace
}  // namespace varok::restore_places

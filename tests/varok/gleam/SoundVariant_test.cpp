/*
 * Creates real files in a temporary folder and checks which names play_random_sound_variant hands
 * to its callback. The expected name is worked out again from the same seed, so the cases pin down
 * both how many variants are counted and how the draw picks one.
 */
#include "src/varok/gleam/SoundVariant.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/Random.h"
#include "support/TempFolder.h"

namespace varok {
namespace {

TEST(SoundVariantTest, VariantsAreCountedWithoutGapsAndDrawnByRandModuloTheCount) {
  const struct {
    std::vector<std::string> files;
    int count;  // variants drawn from; 0: none
    std::vector<std::string> without_variants;
  } cases[] = {
      {{"done_0.ogg", "done_1.wav"}, 2, {}},
      {{"done_0.ogg", "done_1.wav", "done_3.wav"}, 2, {}},
      {{"done_0.wav"}, 1, {}},
      {{"done.wav"}, 0, {"done_0", "done"}},
      {{}, 0, {"done_0"}},
  };
  for (const auto& c : cases) {
    testing_support::TempFolder temp;
    for (const std::string& f : c.files) std::ofstream(temp / f) << "x";
    const std::string base = temp / "done";
    for (unsigned seed = 1; seed <= 8; ++seed) {
      std::vector<std::string> played;
      platform::srand(seed);
      play_random_sound_variant(base, [&played](const std::string& name) { played.push_back(name); });
      std::vector<std::string> expected;
      if (c.count > 0) {
        // Seeding again makes rand() repeat the number drawn inside the call. With done_0, done_1
        // and done_3 the gap at 2 ends the count, so the draw is modulo 2.
        platform::srand(seed);
        expected.push_back(base + "_" + std::to_string(platform::rand() % c.count));
      } else {
        for (const std::string& name : c.without_variants) expected.push_back(temp / name);
      }
      EXPECT_EQ(played, expected) << c.files.size() << " files, seed " << seed;
    }
  }
}

}  // namespace
}  // namespace varok

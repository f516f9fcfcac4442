#include "Gui/play/Ghost.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "Core/ImagesCache.h"
#include "Gui/scene/DemoSkinValues.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "platform/Random.h"

namespace varok::game::gui {
namespace {

std::shared_ptr<Gleam::MemoryImage> picture(int w, int h) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  image->GetBits();
  return image;
}

// A play field of its own level whose play time stands still, counting the ghost's action 11.
struct GhostField {
  GhostField() {
    bus.subscribe(logic::game_action_ghost, [this](logic::GameAction&) { ++grown; });
  }
  logic::Game game;
  logic::GamePacketSender bus;
  lib::ImagesCache images;
  GameDesktop desktop{GameDesktop::Services{&game, &bus, &images, "", nullptr}};
  int grown = 0;
};

TEST(Ghost, FitsItsPictureIntoTheRectangle) {
  struct Case {
    int right, bottom;
    bool same;
    int width;
  };
  const Case cases[] = {{400, 300, true, 100}, {80, 60, false, 30}, {100, 300, false, 50}, {101, 101, true, 100}};
  const auto image = picture(100, 100);
  for (const Case& c : cases) {
    const auto fitted = fit_image_to_rect(image, 0, 0, c.right, c.bottom);
    EXPECT_EQ(fitted == image, c.same) << c.right << "x" << c.bottom;
    EXPECT_EQ(fitted->Width(), c.width) << c.right << "x" << c.bottom;
    EXPECT_EQ(fitted->Height(), c.width) << c.right << "x" << c.bottom;
  }
}

TEST(Ghost, GrowsToItsNewPictureAndSaysSoOnce) {
  GhostField field;
  Ghost ghost(&field.desktop, 2);
  ghost.set_image_in_rect(picture(40, 40), 1, 0, 0, 400, 300);
  ghost.set_motion(100, 0, 0, 5);
  ghost.set_image(picture(200, 200), 1, {0, 0}, {1024, 0}, {1024, 768});
  EXPECT_FLOAT_EQ(ghost.scale(), 0.2f);
  for (int i = 0; i < 199; ++i) ghost.update(0.01f);
  EXPECT_LT(ghost.scale(), 1.0f);
  EXPECT_EQ(field.grown, 0);
  for (int i = 0; i < 100; ++i) ghost.update(0.01f);
  EXPECT_EQ(ghost.scale(), 1.0f);
  EXPECT_EQ(field.grown, 1);
}

TEST(Ghost, BoostHurriesWithoutPausesUntilItGoesBack) {
  platform::srand(7);
  GhostField field;
  Ghost ghost(&field.desktop, 1);
  ghost.set_image_in_rect(picture(20, 20), 1, 0, 0, 200, 100);
  ghost.set_motion(100, 1, 2, 5);
  ghost.set_boost(0.5f);
  EXPECT_FLOAT_EQ(ghost.speed(), 150.0f);
  for (int i = 0; i < 2000; ++i) {
    ghost.update(0.01f);
    ASSERT_FALSE(ghost.pausing()) << i;
  }
  ghost.set_boost(0);
  EXPECT_FLOAT_EQ(ghost.speed(), 100.0f);
  bool paused = false;
  for (int i = 0; i < 2000 && !paused; ++i) {
    ghost.update(0.01f);
    paused = ghost.pausing();
  }
  EXPECT_TRUE(paused);
}

TEST(Ghost, DiesOneSecondAfterFadingOut) {
  GhostField field;
  Ghost ghost(&field.desktop, 1);
  EXPECT_TRUE(ghost.is_dead());
  ghost.set_image_in_rect(picture(20, 20), 1, 0, 0, 200, 100);
  ghost.set_motion(50, 0, 0, 5);
  ghost.fade_out();
  for (int i = 0; i < 98; ++i) ghost.update(0.01f);
  EXPECT_FALSE(ghost.is_dead());
  for (int i = 0; i < 3; ++i) ghost.update(0.01f);
  EXPECT_TRUE(ghost.is_dead());
}

TEST(Ghost, AWaveBandBelowOneRowIsReportedAndTakenAsOne) {
  test::PanelSkin skin;
  const std::string path = "menu/game/interface/fouls/ghost_big/wave";
  for (const char* name : {"wave_speed", "wave_amplitude_max", "wave_stretching"}) skin.set(path, name, "1");
  skin.set(path, "segment_height", "0");
  gleam::set_skin_access(&skin);
  logic::test::LogCapture log;
  Ghost ghost(nullptr, 1);
  ghost.set_wave(true);
  gleam::set_skin_access(nullptr);
  EXPECT_EQ(ghost.segment_height(), 1);
  EXPECT_TRUE(log.has("segment_height"));
}

// The waving ghost's bands laid one under the other without a sideways shift draw exactly what
// the whole picture draws at the same sub-pixel place: no row between two bands is lost.
TEST(Ghost, StillWaveBandsDrawTheWholePictureAtSubPixelPlaces) {
  const int w = 9, h = 13, segment = 4;
  auto source = picture(w, h);
  uint32_t* bits = source->GetBits();
  for (int i = 0; i < w * h; ++i) bits[i] = 0xff000000u | static_cast<uint32_t>(i * 1973 % 0xffffff);
  source->MarkBitsChanged();
  const struct {
    float x, y;
  } cases[] = {{10, 10}, {10, 10.25f}, {10.5f, 10.5f}, {10.25f, 10.75f}, {10.75f, 11.1f}};
  for (const auto& c : cases) {
    auto whole = picture(32, 32), banded = picture(32, 32);
    Gleam::Graphics(whole.get()).DrawImageSubpixel(source.get(), c.x, c.y);
    Gleam::Graphics g(banded.get());
    for (int r0 = 0; r0 < h; r0 += segment)
      g.DrawImageSubpixelRect(source.get(), c.x, c.y + static_cast<float>(r0), wave_band(r0, segment, w, h));
    int differing = 0;
    for (int i = 0; i < 32 * 32; ++i) differing += whole->GetBits()[i] != banded->GetBits()[i];
    EXPECT_EQ(differing, 0) << "at " << c.x << "," << c.y;
  }
}

// The demo's waving ghost with its band height changed as a damaged skin would have it: the band
// is a whole number of rows no taller than a picture can be. NaN, an infinity or no number at all
// is reported with the skin's file and key and clamped, as every bounded number is (NaN once ended
// the program from this required value).
TEST(Ghost, TheDemoWaveBandIsBoundedWhateverItsSkinSays) {
  const std::pair<const char*, int> cases[] = {{"4", 4},    {"1e30", 4096}, {"-1e30", 1}, {"2.5", 2},
                                               {"nan", 1},  {"inf", 4096},  {"-inf", 1},  {"abc", 1}};
  test::PanelSkin pictures;
  for (const auto& [text, rows] : cases) {
    SCOPED_TRACE(text);
    test::DemoSkinValues demo(pictures, {{"game/interface/fouls/ghost_big/wave/@segment_height", text}}, "skin_en.xml");
    test::ScopedLanguageSkin installed(demo);
    logic::test::LogCapture log;
    Ghost ghost(nullptr, 1);
    ghost.set_wave(true);
    EXPECT_EQ(ghost.segment_height(), rows);
    if (std::string(text) != "4" && std::string(text) != "2.5")
      EXPECT_TRUE(log.has("segment_height in ") && log.has("skin_en.xml")) << log.text();
  }
}

}  // namespace
}  // namespace varok::game::gui

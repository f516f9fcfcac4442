// The pick lock's settings: what is read under the key, the iterations up to the first gap, the
// scene normalised, and the values the lock cannot be played with refused with their key.
#include "minigames/pick_lock/PickLockSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/MiniGamesXml.h"
#include "logic/LogCapture.h"
#include "PickLockFixture.h"

namespace varok::pick_lock {
namespace {

using test::PickLockDocument;
using test::PickLockGame;

// Takes out the first match, and returns the text unchanged when there is none.
std::string Without(std::string text, const std::string& part) {
  const size_t at = text.find(part);
  if (at != std::string::npos) text.erase(at, part.size());
  return text;
}

// A missing match fails the test, because a case would otherwise run on the unaltered document and
// prove nothing about its value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(PickLockSettingsTest, ReadsTheLockUnderItsKey) {
  // The normal of length 2 and the axis of length 5 are given unnormalised on purpose: they should
  // come out as (0, 0, 1) and an x of 3 / 5 = 0.6. The third angle has no depth_2 beside it, so
  // two iterations remain.
  PickLockGame t(PickLockDocument("", " angle_xoy_2=\"5.5\"", "normal=\"0;0;2\"", "axis=\"3;0;4\""));
  t.create();
  const PickLockSettings& s = *t.settings;
  EXPECT_EQ(s.graphics_dir, "pl");
  EXPECT_EQ(s.keyhole_pos, (math::Vector2<float>{200, 200}));
  // Stops the test on a wrong size, since the next lines index the second iteration.
  ASSERT_EQ(s.pick_iterations.size(), 2u) << "an angle without its depth ends the list";
  EXPECT_FLOAT_EQ(s.pick_iterations[1].angle_xoy, 5);
  EXPECT_FLOAT_EQ(s.pick_iterations[1].depth, 10);
  EXPECT_FLOAT_EQ(s.depth_foul_threshold, 12);
  EXPECT_EQ(s.door_handle_params.warning_click_frames, 3u);
  EXPECT_FLOAT_EQ(s.door_handle_params.success_click_movement.speed_max_abs, 80);
  EXPECT_EQ(s.pick_lock_plane.normal, (math::Vector3{0, 0, 1}));
  EXPECT_FLOAT_EQ(s.pick_lock_plane.light_axis.x, 0.6f);
  // The plate's origin is the keyhole, put at z = 0.
  EXPECT_EQ(s.pick_lock_plane.origin, (math::Vector3{200, 200, 0}));
  EXPECT_EQ(s.action_hint_text.dimensions.width, 200);
}

// Each value the lock cannot be played with, and the key named.
TEST(PickLockSettingsTest, RefusesALockThatCannotBePlayed) {
  // Each row changes one thing that breaks a rule of the lock. Depths add up from the start: 20 +
  // 15 + 69 = 104 passes the key's 100, and 20 - 24 = -4 falls below 0. A start of 10 lies within
  // the foul threshold of 12, and a target of 1.0 is outside the arc from 3.3 to 6.1. A success
  // click of 2147483648 frames, taken twice for two iterations, is 2^32, which is 0 in 32 bits.
  const struct {
    const char* what;
    std::string document;
    // The path of the value to blame, from the lock's element down to the attribute after the @.
    // For two thresholds that are equal it is the upper one: a warning of 0.2 is reported at the
    // foul threshold.
    const char* key;
  } cases[] = {
      {"a start depth inside the foul band", PickLockDocument(" key_depth_initial=\"10\""),
       "lock/@key_depth_initial"},
      {"an arc of no length", PickLockDocument(" key_angle_interval=\"1;1\""), "lock/@key_angle_interval"},
      {"an arc of a whole turn", PickLockDocument(" key_angle_interval=\"0;6.2831855\""), "lock/@key_angle_interval"},
      {"a success band at 0", PickLockDocument("", " depth_valid_threshold=\"0\""),
       "lock/PickIterations/@depth_valid_threshold"},
      {"a warning band of no width", PickLockDocument("", " angle_warning_threshold=\"0.2\""),
       "lock/PickIterations/@angle_foul_threshold"},
      {"no iteration", Without(PickLockDocument(), "angle_xoy_0=\"4.2\" "), "lock/PickIterations/@angle_xoy_0"},
      {"a target outside the arc", PickLockDocument("", " angle_xoy_1=\"1.0\""), "lock/PickIterations/@angle_xoy_1"},
      {"a plate normal of no length", PickLockDocument("", "", "normal=\"0;0;0\""),
       "lock/pick_lock_plane/plane/@normal"},
      {"a plate seen edge on", PickLockDocument("", "", "normal=\"1;0;0\"", "axis=\"1;0;0\""),
       "lock/pick_lock_plane/plane/@normal"},
      {"a light along the plate", PickLockDocument("", "", "normal=\"0;0;1\"", "axis=\"1;0;0\""),
       "lock/pick_lock_plane/light_source/@axis"},
      {"a normal that is no vector", PickLockDocument("", "", "normal=\"0;1\""), "lock/pick_lock_plane/plane/@normal"},
      // Directions far past the scene's places: their lengths overflow long before 3e38.
      {"a normal far out", PickLockDocument("", "", "normal=\"0;0;1e30\""), "lock/pick_lock_plane/plane/@normal"},
      {"a normal just past the scene", PickLockDocument("", "", "normal=\"0;-4097;1\""),
       "lock/pick_lock_plane/plane/@normal"},
      {"a light far out", PickLockDocument("", "", "normal=\"0;0;1\"", "axis=\"3e20;0;4e20\""),
       "lock/pick_lock_plane/light_source/@axis"},
      // The key is 100 long and starts at 20: pushes of 15 and 10 reach 45.
      {"pushes past the key's end", PickLockDocument("", " depth_1=\"69\""), "lock/PickIterations/@depth_1"},
      {"pushes to a negative depth", PickLockDocument("", " depth_0=\"-24\""), "lock/PickIterations/@depth_0"},
      {"a start past the key's end", PickLockDocument(" key_depth_initial=\"104\""), "lock/@key_depth_initial"},
      {"a handle that would wrap the frame check",
       Replaced(PickLockDocument(), "success_click_frames=\"2\"", "success_click_frames=\"2147483648\""),
       "lock/door_handle/@success_click_frames"},
      {"a keyhole far off the screen", PickLockDocument(" keyhole_pos=\"200;1e9\""), "lock/@keyhole_pos"},
      {"a handle far off the screen", Replaced(PickLockDocument(), "position=\"300;100\"", "position=\"300;-5000\""),
       "lock/door_handle/@position"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each row gives it its own folder, skin and document, so a refused lock
    // leaves nothing behind for the next.
    PickLockGame t(c.document);
    try {
      // Settings and game are both built here, so a refusal from either is caught. An exception of
      // another type is not caught below and fails the test.
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// Frames the handle does not have for every success of the lock.
TEST(PickLockSettingsTest, RefusesAHandleWithTooFewFrames) {
  PickLockGame t;
  // Has to be set before create(), which is when the handle's picture is asked for. Eleven is one
  // short of the 12 accepted further down, so the two halves mark the exact limit.
  t.skin.handle_frames = 11;
  try {
    t.create();
    ADD_FAILURE() << "accepted";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "lock/door_handle/@success_click_frames");
    // The message has to state how many frames the picture really has, as well as naming the key.
    EXPECT_NE(std::string(e.what()).find("11 frames"), std::string::npos) << e.what();
  }
  // The same fixture is used again after the refusal: the skin makes a new picture with 12 frames,
  // and a second create() has to succeed in spite of the first.
  t.skin.handle_frames = 12;
  t.create();
  EXPECT_EQ(t.game.door_handle()->frame_count(), 12u);
}

}  // namespace
}  // namespace varok::pick_lock

// The twins' pick lock (level 2;1, action 1) in the real program, headless, opened from the
// campaign map: the kind's lesson at once over the key in the lock; the key caught and carried
// round the keyhole to the first angle (the turn done, the push asked for), pushed in by the first
// depth (the pin set, the handle a click further), and the rest of the iterations to the complete
// screen and the action done. A push while turning fouls: the key goes back to its start and the
// progress is lost; the close button leaves the action open. On the 3D device the key and its
// shadow look as on the software path.
#include "minigames/pick_lock/PickLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/MiniGameCompleteScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/CampaignScreen.h"
#include "main/EmptyScreen.h"
#include "main/MiniGameScreen.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "platform/D3D8.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/MiniGameActions.h"
#include "support/MiniGameRun.h"
#include "support/PngFile.h"
#include "support/ScopedEnv.h"

namespace {

namespace gui = varok::game::gui;
namespace core = varok::game::core;
using varok::pick_lock::KeyAction;
using varok::pick_lock::PickLock;
using varok::pick_lock::PickLockDoorHandle;
using varok::pick_lock::PickLockKey;

constexpr const char* kTwins = "2;1";

class PickLockActionsTest : public testing_support::MiniGameRun {
 protected:
  // The door's lock plate with the key, its shadow and the handle.
  static constexpr Area kKeyInTheLock{"pick_lock_key", 312, 160, 520, 420};

  void Start() {
    app = std::make_unique<testing_support::ProgramInItsFolder>();
    PastTheLogos(*app);
    session = app->game_screen_system()->session_controller()->session();
    listener.set_sender(&session->game_packet_sender());
    for (int id : {16, 48, 49, 50, 51, 52, 53})
      listener.subscribe(id, [this, id](varok::game::logic::GameAction&) { ++posted[id]; });
  }
  // The action opened from the map, its lesson left on top.
  gui::MiniGameScreen* OpenWithItsLesson() {
    gui::ScreenSystem& screens = *app->game_screen_system();
    gui::CampaignScreen& map = MapOnTop(*app);
    auto screen = gui::open_mini_game_action(screens, map.campaign_manager(), kTwins, 1);
    if (screen) screens.session_controller()->push_modal_screen(screen);
    Step(*app, 3);
    for (std::size_t i = 0; i < screens.stack_size(); ++i)
      if (auto* mini = dynamic_cast<gui::MiniGameScreen*>(screens.entry(i))) return mini;
    return nullptr;
  }
  bool ActionDone(int32_t action) {
    for (const core::LevelActionID& id : session->progress()->done_level_actions())
      if (id.level_id == varok::StrDup(kTwins) && static_cast<int32_t>(id.action_index) == action) return true;
    return false;
  }

  std::unique_ptr<testing_support::ProgramInItsFolder> app;
  core::Session* session = nullptr;
  varok::game::logic::GamePacketClient listener;
  std::map<int, int> posted;
};

TEST_F(PickLockActionsTest, TheTwinsLockOpensThroughItsIterations) {
  varok::game::logic::test::LogCapture log;
  Start();
  gui::MiniGameScreen* screen = OpenWithItsLesson();
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  ASSERT_NE(Top<gui::EmptyScreen>(*app), nullptr) << "the kind's lesson at once: " << TopName(*app);
  EXPECT_EQ(posted[48], 1) << "the first turn asked for";
  for (const char* sound : {"data/sound/game/PickLock/success_lock_click", "data/sound/game/PickLock/lock_click_warning"})
    EXPECT_NE(varok::gleam::load_sound(sound, false), varok::gleam::invalid_sound_id) << sound;
  ExpectGolden(Area{"pick_lock_lesson", 0, 0, kWidth, kHeight});
  PastTheLesson(*app);
  ASSERT_EQ(Top<gui::MiniGameScreen>(*app), screen) << TopName(*app);

  const PickLockKey& key = *lock->key();
  const varok::pick_lock::PickLockSettings& s = *lock->settings();
  ASSERT_EQ(s.pick_iterations.size(), 3u);
  EXPECT_EQ(lock->door_handle()->frame_count(), 16u);
  const float start_depth = key.depth();
  MovePickLockKey(*app, *lock, s.pick_iterations[0].angle_xoy, key.depth());
  EXPECT_EQ(key.action(), KeyAction::pushing) << "the turn is done";
  EXPECT_NEAR(key.depth(), start_depth, 2) << "at a constant radius";
  EXPECT_EQ(posted[49], 1);
  EXPECT_EQ(posted[52], 1) << "the handle's click ran";
  EXPECT_EQ(lock->door_handle()->base_frame(), 5u);
  PastTheLesson(*app);
  ExpectGolden(kKeyInTheLock);
  MovePickLockKey(*app, *lock, key.angle(), key.target_depth(), 4);
  EXPECT_EQ(key.count(), 1u) << "the pin is set";
  EXPECT_EQ(posted[48], 2);
  EXPECT_EQ(lock->door_handle()->base_frame(), 7u);
  EXPECT_NEAR(lock->door_handle()->frame(), 7.5f, 0.01f);

  gui::MiniGameCompleteScreen* complete = SolveMiniGame(*app);
  ASSERT_NE(complete, nullptr) << TopName(*app);
  EXPECT_TRUE(lock->is_finished());
  EXPECT_EQ(posted[52], 6) << "a click per turn and push";
  EXPECT_EQ(posted[53], 0);
  EXPECT_EQ(posted[16], 1);
  EXPECT_EQ(lock->door_handle()->base_frame(), 15u);
  ExpectCompleteWords(*complete, u"The door is open", u"The last pin is set, the handle gives and the door swings open.");
  ContinueFromComplete(*app, *complete);
  Step(*app, 3);
  EXPECT_TRUE(ActionDone(1));
  for (const char* fault : {"Not exists", "cannot run", "Could not load", "EXPECT"})
    EXPECT_FALSE(log.has(fault)) << fault << "\n" << log.text();
}

TEST_F(PickLockActionsTest, APushWhileTurningFoulsAndCloseLeavesItOpen) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kTwins, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  const PickLockKey& key = *lock->key();
  const varok::pick_lock::PickLockSettings& s = *lock->settings();
  MovePickLockKey(*app, *lock, s.pick_iterations[0].angle_xoy, key.depth());
  PastTheLesson(*app);
  MovePickLockKey(*app, *lock, key.angle(), key.target_depth(), 4);
  PastTheLesson(*app);
  ASSERT_EQ(key.count(), 1u);
  ASSERT_EQ(key.action(), KeyAction::rotation);
  // Pushed in while the next turn is asked for: past the depth's foul band.
  MovePickLockKey(*app, *lock, key.angle(), key.depth() + 2 * s.depth_foul_threshold, 4);
  EXPECT_EQ(posted[53], 1) << "the key is back";
  PastTheLesson(*app);
  EXPECT_EQ(key.state(), PickLockKey::free);
  EXPECT_EQ(key.count(), 0u) << "the progress is lost";
  EXPECT_NEAR(key.angle(), s.key_angle_initial, 1e-4f);
  EXPECT_FLOAT_EQ(key.depth(), s.key_depth_initial);
  EXPECT_EQ(lock->door_handle()->clicks(), 0u);
  EXPECT_EQ(posted[16], 0);
  CloseMiniGame(*app);
  EXPECT_NE(WaitFor<gui::CampaignScreen>(*app, 60), nullptr) << TopName(*app);
  EXPECT_FALSE(ActionDone(1));
  EXPECT_EQ(session->progress()->level_action_curr_index(varok::StrDup(kTwins)), 1);
}

// What the player sees of the lock, its sounds aside, is the door handle: each pin set drops the
// lever a notch, and a key straying toward a slip shakes it back; each motion lasts long enough to
// be followed from the keyhole (a third of a second) and moves a good part of the lever.
TEST_F(PickLockActionsTest, TheDoorHandleShowsEachClickAndEachWarning) {
  Start();
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kTwins, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  const PickLockDoorHandle& handle = *lock->door_handle();
  ASSERT_NE(handle.drawer().frame_animation(), nullptr);
  const auto origin = screen->control().absolute_position();
  const int left = origin.x + static_cast<int>(handle.drawer().position().x);
  const int top = origin.y + static_cast<int>(handle.drawer().position().y);
  const auto size = handle.drawer().frame_animation()->frame_size();
  const auto area = [&] {
    const std::unique_ptr<Gleam::MemoryImage> frame = Frame();
    std::vector<uint32_t> pixels;
    for (int y = top; y < top + size.y; ++y)
      for (int x = left; x < left + size.x; ++x) pixels.push_back(frame->GetBits()[y * kWidth + x]);
    return pixels;
  };
  // The pixels of the handle's place that the motion changed, by more than a faint shade.
  const auto moved = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      int worst = 0;
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
      count += worst > 48;
    }
    return count;
  };
  constexpr int kSeen = 1200;
  constexpr uint32_t kFollowedMs = 320;

  // A click: from the turn's success to the end of the handle's motion.
  uint32_t turned_ms = 0, clicked_ms = 0;
  listener.subscribe(49, [&](varok::game::logic::GameAction&) { turned_ms = clock.ms; });
  listener.subscribe(52, [&](varok::game::logic::GameAction&) { clicked_ms = clock.ms; });
  const std::vector<uint32_t> at_rest = area();
  MovePickLockKey(*app, *lock, lock->settings()->pick_iterations[0].angle_xoy, lock->key()->depth());
  PastTheLesson(*app);
  ASSERT_EQ(lock->key()->action(), KeyAction::pushing);
  ASSERT_GT(clicked_ms, turned_ms);
  EXPECT_GE(clicked_ms - turned_ms, kFollowedMs);
  const std::vector<uint32_t> a_notch_down = area();
  EXPECT_GE(moved(at_rest, a_notch_down), kSeen);

  // A warning: the key held and drawn out while the push is asked for turns it aside, into the
  // angle's warning band short of its slip; the handle shakes back and returns.
  const PickLockKey& key = *lock->key();
  const varok::pick_lock::PickLockSettings& s = *lock->settings();
  const float aside = (s.angle_warning_threshold + s.angle_foul_threshold) / 2;
  const varok::math::Vector2<float> hole = s.keyhole_pos;
  const float radius = (key.length() - key.depth()) * 0.6f;
  auto at = [&](float a) {
    return static_cast<uint32_t>(((origin.y + static_cast<int>(std::lround(hole.y + radius * std::sin(a)))) << 16) |
                                 (origin.x + static_cast<int>(std::lround(hole.x + radius * std::cos(a)))));
  };
  platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(key.angle()));
  Step(*app);
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(key.angle()));
  Step(*app);
  const float start = key.angle();
  for (int i = 1; i <= 4; ++i) {
    platform::send_message(app->GetMainWindow(), platform::WM_MOUSEMOVE, 1, at(start + aside * static_cast<float>(i) / 4));
    Step(*app);
    if (handle.state() == PickLockDoorHandle::warning) break;
  }
  ASSERT_EQ(handle.state(), PickLockDoorHandle::warning) << "the key's angle " << key.angle();
  const uint32_t shaken_ms = clock.ms;
  int widest = 0;
  for (int i = 0; i < 100 && handle.state() == PickLockDoorHandle::warning; ++i) {
    widest = std::max(widest, moved(a_notch_down, area()));
    Step(*app);
  }
  EXPECT_EQ(handle.state(), PickLockDoorHandle::at_rest);
  EXPECT_GE(clock.ms.load() - shaken_ms, kFollowedMs);
  EXPECT_GE(widest, kSeen);
  EXPECT_EQ(posted[53], 0) << "no slip";
  platform::send_message(app->GetMainWindow(), platform::WM_LBUTTONUP, 0, at(key.angle()));
  Step(*app);
}

// The key after its first turn, with its shadow (triangles with vertex colours) and the handle, on
// the 3D device: the frame read back matches the software path's golden but for the filtering of
// edges.
TEST_F(PickLockActionsTest, OnTheDeviceTheKeyAndItsShadowLookAsInSoftware) {
  const testing_support::ScopedEnv device = OnTheDevice();
  Start();
  ASSERT_TRUE(app->Is3DAccelerated());
  gui::MiniGameScreen* screen = OpenMiniGameAction(*app, kTwins, 1);
  ASSERT_NE(screen, nullptr) << TopName(*app);
  auto* lock = dynamic_cast<PickLock*>(screen->mini_game());
  ASSERT_NE(lock, nullptr);
  MovePickLockKey(*app, *lock, lock->settings()->pick_iterations[0].angle_xoy, lock->key()->depth());
  PastTheLesson(*app);
  Gleam::MemoryImage frame;
  frame.CreateBlank(kWidth, kHeight);
  frame.ClearAll();
  varok::gleam::capture_screen(frame);
  const testing_support::PngPicture golden =
      testing_support::ReadPng(testing_support::TestDataFolder() + "/main/" + kKeyInTheLock.name + ".png");
  ASSERT_EQ(golden.width, kKeyInTheLock.width);
  int differing = 0;
  for (int y = 0; y < kKeyInTheLock.height; ++y)
    for (int x = 0; x < kKeyInTheLock.width; ++x) {
      const uint32_t ours = frame.GetBits()[(kKeyInTheLock.y + y) * kWidth + kKeyInTheLock.x + x];
      const uint32_t theirs = golden.pixels[static_cast<size_t>(y * kKeyInTheLock.width + x)];
      int worst = 0;
      for (int shift : {0, 8, 16})
        worst = std::max(worst, std::abs(static_cast<int>((ours >> shift) & 0xFF) - static_cast<int>((theirs >> shift) & 0xFF)));
      differing += worst > 40;
    }
  EXPECT_LT(differing, kKeyInTheLock.width * kKeyInTheLock.height / 50) << "of " << kKeyInTheLock.width * kKeyInTheLock.height;
}

}  // namespace

/*
 * Drives demo playback controls without a window, covering keys, the jump dialog, the marker list
 * and the time arithmetic behind them. Most tests load a small generated demo through the fixture,
 * send a key or open a dialog, and then read the result back from the app's update count, speed,
 * volumes or jump target. Dialogs are answered by a scripted handler that also records what was
 * shown. The dialog functions take no app argument, yet their effect is checked on the fixture's
 * app, so a test needs that app alive before it opens one.
 */
#include "framework/app/DemoControls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/DemoFiles.h"
#include "framework/app/GleamAppBase.h"
#include "platform/Clock.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "support/ManualClock.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using Gleam::GleamAppBase;
using platform::DialogAction;
using platform::DialogView;
using testing_support::ScopedEnv;

namespace {

// At 10 ms an update this is 200 seconds, longer than the furthest jump back tried against it
// (12400 updates), so those targets stay above zero.
constexpr int kEnd = 20000;

// No window and no display: the loop's draws go nowhere.
class ControlsApp : public GleamAppBase {
 public:
  void CreateMainWindow() override {}
  void PresentFrame(const Gleam::Rect*) override {}
};

// Member order matters: the folders are built from `temp`, and both they and the cleared display
// variables are in place before `app` is constructed. Destruction runs the other way round.
class DemoControlsTest : public ::testing::Test {
 protected:
  DemoControlsTest() {
    app.productVersion = "1.0";
    app.demoFileName = temp / "controls.dmo";
    app.registryKey = "Vantorel Test\\DemoControlsTest\\";
  }
  // The scripted handler captures the fixture by `this`, so it has to be dropped before the
  // members go away.
  ~DemoControlsTest() override { platform::set_dialog_handler({}); }

  // Loads a demo that ends at endUpdate with the markers, then runs updates up to `now`.
  void LoadDemo(int endUpdate, const std::vector<Gleam::DemoMarker>& markers = {}, int now = 0) {
    demo_files::WriteFile(app.demoFileName,
                          demo_files::MakeDemoFile(2, demo_files::MarkerBlock(markers), {0}, static_cast<uint32_t>(endUpdate)));
    std::string error;
    // A failed assertion here leaves only this helper, not the calling test, which carries on
    // without its demo.
    ASSERT_TRUE(app.LoadDemoRecording(error)) << error;
    while (app.GetUpdateCount() < now) app.RunUpdate();
  }

  // Answers with the actions in turn, then closes; keeps every view it was shown.
  void Script(std::vector<DialogAction> actions) {
    views.clear();
    // The lambda owns a copy of the actions and its own position in them, so one script can span
    // several dialogs. A view is stored for every question asked, not for every dialog: typing and
    // then clicking Ok asks twice.
    platform::set_dialog_handler([this, actions, next = size_t{0}](const DialogView& view) mutable {
      views.push_back(view);
      return next < actions.size() ? actions[next++] : DialogAction::close();
    });
  }

  std::optional<platform::SettingValue> StoredJumpTime(const std::string& key) {
    return platform::read_setting(key, "", "DemoJumpTime");
  }

  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
  // No desktop: without a scripted front end a dialog is closed at once.
  ScopedEnv display{"DISPLAY", std::nullopt};
  ScopedEnv wayland{"WAYLAND_DISPLAY", std::nullopt};
  ControlsApp app;
  std::vector<DialogView> views;
};

}  // namespace

TEST_F(DemoControlsTest, KeysSetTheSpeedAndTheJumpTarget) {
  // Update 41 is current, so the single-step keys below must aim at 42.
  LoadDemo(kEnd, {}, 41);
  struct Case {
    char16_t key;
    double multiplierBefore;
    int frameTime;
    double multiplier;
    int target;
  } cases[] = {
      {u'+', 1.0, 10, 1.5, 0},
      {u'-', 1.5, 10, 1.0, 0},
      {u'=', 2.25, 10, 1.0, 0},
      {u'0', 1.0, 10, 1.0, kEnd},
      // Two minutes, 90, 60, 30, 10 and 5 seconds before the end.
      {u'4', 1.0, 10, 1.0, kEnd - 12000},
      {u'5', 1.0, 10, 1.0, kEnd - 9000},
      {u'6', 1.0, 10, 1.0, kEnd - 6000},
      {u'7', 1.0, 10, 1.0, kEnd - 3000},
      {u'8', 1.0, 10, 1.0, kEnd - 1000},
      {u'9', 1.0, 10, 1.0, kEnd - 500},
      {u'4', 1.0, 30, 1.0, kEnd - 4000},
      // One update on from the current one.
      {u'N', 1.0, 10, 1.0, 42},
      {u'n', 1.0, 10, 1.0, 42},
      {u'1', 1.5, 10, 1.5, 0},
      {u'q', 1.0, 10, 1.0, 0},
      {u'\u0416', 1.0, 10, 1.0, 0},
  };
  // Speed, frame time and target are set afresh for each key, so the rows don't depend on each
  // other. A target still at 0 afterwards means the key asked for no jump. Times become updates
  // through the frame time: two minutes is 120000 ms, which is 12000 updates at 10 ms but 4000 at
  // 30 ms.
  for (const Case& c : cases) {
    app.updateMultiplier = c.multiplierBefore;
    app.frameTime = c.frameTime;
    app.SetDemoJumpTarget(0);
    app.HandleDemoControlKey(c.key);
    EXPECT_DOUBLE_EQ(app.updateMultiplier, c.multiplier) << "key " << static_cast<int>(c.key);
    EXPECT_EQ(app.GetDemoJumpTarget(), c.target) << "key " << static_cast<int>(c.key);
  }
}

TEST(DemoJumpTime, CountsBackFromTheEnd) {
  struct Case {
    const char* text;
    int target;
  } cases[] = {
      {"1:30", kEnd - 9100},  {"", kEnd - 100},     {"90", kEnd - 9100}, {"0:02:03", kEnd - 12400},
      {"1::30", kEnd - 9100}, {" 5x:", kEnd - 600}, {"abc", kEnd - 100}, {"-1", kEnd},
  };
  // The target lies one second further back than the time typed: "1:30" is 90 seconds, plus one
  // makes 91, or 9100 updates of 10 ms. Empty fields are skipped, trailing letters are ignored and
  // text without digits counts as zero, leaving just the extra second. "-1" cancels that second
  // out and lands on the end itself.
  for (const Case& c : cases) EXPECT_EQ(Gleam::JumpTargetForTime(c.text, kEnd, 10), c.target) << c.text;
  // The same 91 seconds at 20 ms an update are 4550 updates.
  EXPECT_EQ(Gleam::JumpTargetForTime("1:30", kEnd, 20), kEnd - 4550);
}

TEST_F(DemoControlsTest, KeysOpenTheDialogs) {
  LoadDemo(kEnd, {}, 5);
  // With no actions each dialog is closed at its first question, so two views mean two dialogs.
  Script({});
  app.HandleDemoControlKey(u'j');
  app.HandleDemoControlKey(u'L');
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].title, u"Jump To Time");
  EXPECT_EQ(views[1].title, u"Marker List");
}

TEST_F(DemoControlsTest, PauseHoldsTheUpdatesUntilPressedAgain) {
  testing_support::ManualClock clock{100000};
  platform::set_clock(&clock);
  // Lets `ms` milliseconds pass, one loop step for each, and returns how many updates ran
  // meanwhile.
  auto updatesIn = [&](int ms) {
    int before = app.GetUpdateCount();
    for (int i = 0; i < ms; ++i) {
      app.PumpAndUpdateStep(nullptr);
      clock.sleep_ms(1);
    }
    return app.GetUpdateCount() - before;
  };
  app.HandleDemoControlKey(u'P');
  // The clock keeps moving during the pause, so it is not a lack of elapsed time that holds the
  // updates back.
  EXPECT_EQ(updatesIn(500), 0);
  app.HandleDemoControlKey(u'p');
  EXPECT_GT(updatesIn(500), 0);
  // The clock is a local of this test and must be detached before it is destroyed.
  platform::set_clock(nullptr);
}

TEST_F(DemoControlsTest, TheSoundSwitchSilencesAndRestoresBothVolumes) {
  // In this order: the first press finds no effect volume saved yet, so a silent one stays silent.
  struct Case {
    double music;
    double sfx;
  } cases[] = {{0.5, 0.0}, {0.5, 0.25}};
  for (const Case& c : cases) {
    app.SetMusicVolume(c.music);
    app.SetSfxVolume(c.sfx);
    app.HandleDemoControlKey(u'S');
    EXPECT_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    // The second round has to bring back 0.25, not the silence left from the first.
    app.HandleDemoControlKey(u's');
    EXPECT_EQ(app.GetMusicVolume(), c.music);
    EXPECT_EQ(app.GetSfxVolume(), c.sfx);
  }
}

TEST_F(DemoControlsTest, TheJumpDialogTakesATimeBeforeTheEndAndKeepsIt) {
  LoadDemo(kEnd);
  struct Case {
    std::u16string typed;
    int target;
  } cases[] = {{u"1:30", kEnd - 9100}, {u"", kEnd - 100}};
  // The targets assume 10 ms an update, which the app has here without being told.
  for (const Case& c : cases) {
    app.SetDemoJumpTarget(0);
    Script({DialogAction::type(100, c.typed), DialogAction::click(platform::kIdOk)});
    EXPECT_EQ(Gleam::ShowDemoJumpDialog(), platform::kIdOk);
    EXPECT_EQ(app.GetDemoJumpTarget(), c.target);
  }
  // `Script` clears the views, so these belong to the last dialog of the loop.
  ASSERT_FALSE(views.empty());
  const DialogView& view = views[0];
  EXPECT_EQ(view.font, u"Tahoma");
  EXPECT_EQ(view.point_size, 8);
  ASSERT_EQ(view.items.size(), 3u);
  EXPECT_EQ(view.items[0].item_class, platform::DialogItemClass::Edit);
  EXPECT_EQ(view.items[0].id, 100);
  EXPECT_EQ(view.items[1].text, u"Ok");
  EXPECT_EQ(view.items[1].id, platform::kIdOk);
  EXPECT_EQ(view.items[1].style & platform::BS_DEFPUSHBUTTON, platform::BS_DEFPUSHBUTTON);
  EXPECT_EQ(view.items[2].text, u"Cancel");
  EXPECT_EQ(view.items[2].id, platform::kIdCancel);

  // Shown again, selected so that typing replaces it; cancelling jumps nowhere.
  Script({DialogAction::type(100, u"0:05"), DialogAction::click(platform::kIdOk)});
  Gleam::ShowDemoJumpDialog();
  Script({DialogAction::click(platform::kIdCancel)});
  app.SetDemoJumpTarget(0);
  EXPECT_EQ(Gleam::ShowDemoJumpDialog(), platform::kIdCancel);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].items[0].text, u"0:05");
  EXPECT_TRUE(views[0].items[0].text_selected);
  EXPECT_EQ(app.GetDemoJumpTarget(), 0);
  // The key is looked up without the trailing backslash that `registryKey` carries. The length of
  // 5 takes in the terminating zero, which is stored along with the four characters.
  EXPECT_EQ(StoredJumpTime("Vantorel Test\\DemoControlsTest"),
            (platform::SettingValue{Gleam::kRegString, std::string("0:05", 5)}));
}

TEST_F(DemoControlsTest, WithoutARegistryKeyTheJumpTimeStaysUnderTheProgramsOwnKey) {
  struct Case {
    const char* company;
    const char* key;
  } cases[] = {{"Vantorel Test", "Vantorel Test\\JumpKeyTest"}, {"", "JumpKeyTest"}};
  for (const Case& c : cases) {
    // Clears what the previous round saved, as the file list below must hold this round's file
    // alone.
    std::filesystem::remove_all(temp / "config");
    app.registryKey.clear();
    app.companyName = c.company;
    app.productName = "JumpKeyTest";
    Script({DialogAction::type(100, u"0:10"), DialogAction::click(platform::kIdOk)});
    Gleam::ShowDemoJumpDialog();
    EXPECT_EQ(StoredJumpTime(c.key), (platform::SettingValue{Gleam::kRegString, std::string("0:10", 5)})) << c.key;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp / "config"))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
    EXPECT_EQ(files, std::vector<std::string>{platform::settings_file(c.key)}) << c.key;
  }
}

TEST_F(DemoControlsTest, TheMarkerListOffersTheMarkersStillAheadAndJumpsToOne) {
  // 400000 updates of 10 ms: over an hour of demo.
  LoadDemo(400000, {{"Start", 50}, {"Now", 100}, {"Boss", 150}, {"Finale", 300}}, 100);
  // Row 1 counts among the entries offered, not the demo's markers: "Start" is behind and "Now"
  // sits on the current update, so row 0 is "Boss" and row 1 "Finale", at 300.
  Script({DialogAction::double_click(100, 1)});
  EXPECT_EQ(Gleam::ShowDemoMarkerList(), platform::kIdOk);
  EXPECT_EQ(app.GetDemoJumpTarget(), 300);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].title, u"Marker List");
  ASSERT_EQ(views[0].items.size(), 1u);
  const platform::DialogItemView& list = views[0].items[0];
  EXPECT_EQ(list.item_class, platform::DialogItemClass::ListBox);
  EXPECT_EQ(list.ex_style, platform::WS_EX_CLIENTEDGE);
  ASSERT_EQ(list.entries.size(), 2u);
  // The time is what remains until the end, in whole seconds rounded down: 400000 - 150 updates of
  // 10 ms are 3998.5 seconds, shown as 01:06:38.
  EXPECT_EQ(list.entries[0].text, u"Boss (01:06:38)");
  EXPECT_EQ(list.entries[0].data, 150);
  EXPECT_EQ(list.entries[1].text, u"Finale (01:06:37)");
  EXPECT_EQ(list.entries[1].data, 300);
  // The list fills the dialog but for a 10-pixel margin, and scrolls sideways to its widest entry.
  EXPECT_EQ(list.rect.x, 10);
  EXPECT_EQ(list.rect.y, 10);
  EXPECT_EQ(list.rect.width, views[0].client.width - 20);
  EXPECT_EQ(list.rect.height, views[0].client.height - 20);
  EXPECT_GT(list.horizontal_extent, 0);
}

TEST_F(DemoControlsTest, TheMarkerListIsEmptyOnceEveryMarkerIsPassed) {
  LoadDemo(kEnd, {{"Start", 50}, {"Boss", 150}}, 150);
  // A nonzero target shows both an unwanted jump and an unwanted reset to 0.
  app.SetDemoJumpTarget(7);
  // There is no row 0 to hit, so the double click picks nothing and the script then runs out and
  // closes the dialog.
  Script({DialogAction::double_click(100, 0)});
  EXPECT_EQ(Gleam::ShowDemoMarkerList(), platform::kIdCancel);
  ASSERT_FALSE(views.empty());
  EXPECT_TRUE(views[0].items[0].entries.empty());
  EXPECT_EQ(app.GetDemoJumpTarget(), 7);
}

TEST_F(DemoControlsTest, WithNobodyToAnswerTheDialogsCloseAndChangeNothing) {
  LoadDemo(kEnd, {{"Boss", 150}});
  app.SetDemoJumpTarget(7);
  // No script is set, so the cleared display variables are what make both dialogs return at once.
  EXPECT_EQ(Gleam::ShowDemoJumpDialog(), platform::kIdCancel);
  EXPECT_EQ(Gleam::ShowDemoMarkerList(), platform::kIdCancel);
  EXPECT_EQ(app.GetDemoJumpTarget(), 7);
  // A cancelled jump dialog must not even create the settings file.
  EXPECT_FALSE(std::filesystem::exists(platform::settings_file("Vantorel Test\\DemoControlsTest")));
}

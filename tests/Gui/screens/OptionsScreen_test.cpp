/*
 * Checks the options screen against the process-wide user configuration: the tests store options
 * as text, build an OptionsScreen on the fixture's screen system, work its controls, and read the
 * stored text back. The fixture swaps the global configurations and property managers for fresh
 * ones and puts the saved ones back afterwards, so options stored by one test do not reach the
 * next. A recording app takes the place of the display and the sound output, which lets the tests
 * count display switches and sounds.
 */
#include "Gui/screens/OptionsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "varok/gleam/gui/SkinnedControls.h"

namespace varok::game::gui {
namespace {

using gleam::app_config;
using gleam::user_config;

// A track 110 wide less a thumb 10 wide leaves 100 pixels of travel, one for each step of a volume
// from 0 to 100. The thumb pictures come from the fixture's skin member, so the two sizes have to
// change together.
const char* const kSkin = R"(<menu><options-screen>
  <sound position="0; 0" dimensions="110; 10"/><music position="0; 20" dimensions="110; 10"/>
  <measuring-sound path="sounds/measure"/>
</options-screen></menu>)";

// Records the display switches and the sounds, with or without 3D drawing.
class OptionsApp : public testing_support::TestAppAccess {
 public:
  // Keeps the pair in the order of the arguments, windowed first, and changes no display.
  void switch_screen_mode(bool windowed, bool accelerated) override { switches.push_back({windowed, accelerated}); }
  bool is_3d_supported() const override { return with_3d; }
  std::vector<std::pair<bool, bool>> switches;
  bool with_3d = true;
};

class OptionsScreenTest : public ::testing::Test {
 protected:
  // Copies both configurations before clearing them, since app_config() and user_config() hand out
  // the global objects themselves. The registry is installed before the language manager is
  // created, because that call is given no registry of its own.
  OptionsScreenTest() {
    saved_app = app_config();
    saved_user = user_config();
    app_config().clear();
    app_config().sync_values();
    user_config().clear();
    gleam::set_property_managers(registry.get());
    gleam::create_property_manager(gleam::lang_property_manager_id, "");
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
  }
  // Undoes the constructor in reverse: the language manager goes while the registry is still
  // installed, and the global pointer is nulled before the registry member is destroyed, which
  // happens after this body. Otherwise the global pointer would dangle between tests.
  ~OptionsScreenTest() override {
    gleam::remove_property_manager(gleam::lang_property_manager_id);
    gleam::set_property_managers(nullptr);
    app_config() = saved_app;
    app_config().sync_values();
    user_config() = saved_user;
  }
  static void Store(const std::string& key, const std::string& text) { user_config().set<std::string>(key, text); }
  // Gives "<missing>" for an absent attribute, so a failed check tells an option that was not
  // stored from one stored as empty text.
  static std::string Stored(const std::string& key) {
    const gleam::ConfigAttribute* attribute = user_config().lookup(key);
    return attribute ? attribute->str() : "<missing>";
  }

  gleam::Config saved_app;
  gleam::Config saved_user;
  std::unique_ptr<gleam::PropertyManagerRegistry> registry = gleam::init_property_manager_registry();
  OptionsApp app;
  testing_support::SkinnedControls skin{
      kSkin, {{"menu/options-screen/sound/thumb", 10, 10, 0xFFFFFFFF}, {"menu/options-screen/music/thumb", 10, 10, 0xFFFFFFFF}}};
  testing_support::TestSkin common{true};
  test::TestGameApp game;
  // Built from app.manager and in turn handed to base, so the order app, system, base must stay:
  // members are constructed in this order and destroyed in reverse.
  gleam::ScreenSystem system{app.manager};
  BasicScreen base{system, "base"};
};

// The controls show the stored options: a volume of 55 puts the thumb at 0.55 of the track, and
// without 3D drawing the acceleration box shows unchecked and disabled whatever is stored. The
// cancel button never shows.
TEST_F(OptionsScreenTest, TheControlsShowTheStoredOptions) {
  struct Case {
    const char* name;
    std::string sound, music, full_screen, acceleration, cursors;
    bool with_3d;
    double sound_at, music_at;
    bool acceleration_checked, acceleration_enabled;
  };
  // The last two rows separate the two reasons for an unchecked acceleration box: a stored "false"
  // leaves it enabled, while missing 3D support unchecks and disables it although "true" is
  // stored.
  const Case cases[] = {
      {"volumes 55 and 20", "55", "20", "true", "true", "false", true, 0.55, 0.20, true, true},
      {"silence and full", "0", "100", "false", "false", "true", true, 0.0, 1.0, false, true},
      {"no 3D", "55", "55", "false", "true", "true", false, 0.55, 0.55, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.with_3d = c.with_3d;
    Store("sound/@volume", c.sound);
    Store("music/@volume", c.music);
    Store("screen/@full_screen", c.full_screen);
    Store("screen/@acceleration_3d", c.acceleration);
    Store("screen/@custom_cursors", c.cursors);
    // The screen is built after the options are stored and is not pushed, so construction alone
    // must fill in the controls.
    OptionsScreen screen(system);
    // The cast reaches the base slider's position as a fraction from 0 to 1, 0.55 for a volume of
    // 55, where Slidebar's own value() gives the volume.
    EXPECT_DOUBLE_EQ(static_cast<Gleam::Slider&>(screen.sound_slider()).value, c.sound_at);
    EXPECT_DOUBLE_EQ(static_cast<Gleam::Slider&>(screen.music_slider()).value, c.music_at);
    EXPECT_EQ(screen.full_screen_box().is_checked(), c.full_screen == "true");
    EXPECT_EQ(screen.acceleration_box().is_checked(), c.acceleration_checked);
    EXPECT_EQ(screen.acceleration_box().is_enabled(), c.acceleration_enabled);
    EXPECT_EQ(screen.custom_cursors_box().is_checked(), c.cursors == "true");
    EXPECT_FALSE(screen.cancel_button().is_visible());
    EXPECT_TRUE(app.sounds.empty()) << "showing the volumes plays nothing";
  }
}

// A click on the track plays the measuring sound once, when the button comes up; a drag plays
// none until the thumb is let go. The volume is stored either way.
TEST_F(OptionsScreenTest, TheMeasuringSoundPlaysWhenTheThumbRests) {
  enum Kind { press_on_track, press_on_thumb, drag, release };
  struct Step {
    Kind kind;
    // The total played since the case began, not the number this step adds.
    size_t sounds;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases = {
      {"a click on the track", {{press_on_track, 0}, {release, 1}}},
      {"a drag", {{press_on_thumb, 0}, {drag, 0}, {drag, 0}, {release, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store("sound/@volume", "50");
    app.sounds.clear();
    OptionsScreen screen(system);
    gleam::Slidebar& slider = screen.sound_slider();
    int x = slider.ThumbPlace().x + 2;
    for (const Step& step : c.steps) {
      // At volume 50 the thumb covers roughly pixels 50 to 60, so a press at 100 lands on the bare
      // track.
      if (step.kind == press_on_track) slider.MouseDownCode(100, 5, 1);
      if (step.kind == press_on_thumb) slider.MouseDownCode(x, 5, 1);
      // The argument also moves x itself, so two drags leave it 40 pixels left of the press and
      // the release happens where the last drag ended.
      if (step.kind == drag) slider.MouseDrag(x -= 20, 5);
      if (step.kind == release) slider.MouseUpAt(x, 5);
      EXPECT_EQ(app.sounds.size(), step.sounds) << step.kind;
    }
    // Stops the test before back() is called on an empty vector, which is undefined.
    ASSERT_FALSE(app.sounds.empty());
    // Compares the last 14 characters, the length of "sounds/measure", so a folder in front of the
    // path does not matter. A path shorter than that would make the subtraction wrap and substr
    // throw.
    EXPECT_EQ(app.sounds.back().substr(app.sounds.back().size() - 14), "sounds/measure");
    EXPECT_EQ(Stored("sound/@volume"), std::to_string(slider.value())) << "stored as it shows";
    // Without this a slider that ignored the mouse would pass, since its value and the stored text
    // would both still be 50.
    EXPECT_NE(Stored("sound/@volume"), "50");
  }
}

// A press on a thumb let go where it stands stores the volume the slider showed: opening the
// options and touching a slider never wears a stored volume down.
TEST_F(OptionsScreenTest, ATouchedThumbKeepsTheStoredVolume) {
  // 29, 57 and 58 are volumes whose fraction does not survive the way back in binary: 0.29 * 100
  // gives 28.999999999999996, so a conversion that truncated would store 28. 50, 0 and 100 come
  // back exactly.
  for (const char* volume : {"29", "57", "58", "50", "0", "100"}) {
    SCOPED_TRACE(volume);
    Store("sound/@volume", volume);
    Store("music/@volume", volume);
    // Each round builds a new screen from what the previous one stored, so a small loss per touch
    // would add up.
    for (int round = 0; round < 3; ++round) {
      OptionsScreen screen(system);
      for (gleam::Slidebar* slider : {&screen.sound_slider(), &screen.music_slider()}) {
        const int x = slider->ThumbPlace().x + 1;
        slider->MouseDownCode(x, 5, 1);
        slider->MouseUpAt(x, 5);
      }
    }
    EXPECT_EQ(Stored("sound/@volume"), volume);
    EXPECT_EQ(Stored("music/@volume"), volume);
  }
}

// Each box stores its option and applies it at once; full screen and 3D switch the display.
TEST_F(OptionsScreenTest, TheBoxesApplyTheirOptionsAtOnce) {
  struct Case {
    const char* name;
    // A pointer to the accessor lets one loop body serve the three boxes; it is called on the
    // screen built for that case.
    gleam::ImageCheckButton& (OptionsScreen::*box)() const;
    const char* key;
    bool switches;
  };
  const Case cases[] = {
      {"full screen", &OptionsScreen::full_screen_box, "screen/@full_screen", true},
      {"3D drawing", &OptionsScreen::acceleration_box, "screen/@acceleration_3d", true},
      {"custom cursors", &OptionsScreen::custom_cursors_box, "screen/@custom_cursors", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.key, "true");
    // Cleared before the screen is built, so a display switch made merely by opening the options
    // would be counted too.
    app.switches.clear();
    OptionsScreen screen(system);
    ASSERT_TRUE((screen.*c.box)().is_checked());
    (screen.*c.box)().set_checked(false);
    // The option was stored as "true" but the box writes its state as a digit, so both spellings
    // occur in the configuration.
    EXPECT_EQ(Stored(c.key), "0");
    EXPECT_EQ(app.switches.size(), c.switches ? 1u : 0u);
  }
}

// Escape answers 1 to the close callback; the screen leaves only when the callback pops it, and
// without one it stays.
TEST_F(OptionsScreenTest, EscapeCallsTheCloseCallback) {
  for (bool with_callback : {true, false}) {
    SCOPED_TRACE(with_callback);
    auto screen = OptionsScreen::create(system);
    std::vector<int32_t> codes;
    if (with_callback) {
      screen->set_on_close([&](int32_t code) {
        codes.push_back(code);
        system.pop();
      });
    }
    system.push_modal(*screen);
    system.calculate();
    system.translate_message(platform::WM_KEYDOWN, 27, 0);
    // The callback's pop is carried out by this step, so the top screen is compared after it.
    system.calculate();
    EXPECT_EQ(codes, with_callback ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    EXPECT_EQ(system.top_screen() == screen.get(), !with_callback);
    // Nothing popped the screen in this case. It has to leave the system before the local pointer
    // that owns it goes out of scope.
    if (!with_callback) {
      system.pop();
      system.calculate();
    }
  }
}

}  // namespace
}  // namespace varok::game::gui

/*
 * Checks how the player's display, cursor and volume options move between two process-wide
 * configurations and the application. Constructing UserOptions reads the user configuration and
 * fills gaps or unreadable values from the application's defaults; setters change only the object,
 * and apply writes the user configuration and asks the application to switch. SwitchRecorder
 * stands in for the application and notes those requests. Because the configurations are shared
 * with other tests, the fixture empties them before each test and puts them back afterwards.
 */
#include "Gui/screens/UserOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "logic/LogCapture.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "support/RunProgram.h"
#include "support/ScreenTestApp.h"
#include "support/TempFolder.h"

namespace {

using varok::gleam::app_config;
using varok::gleam::user_config;
using varok::game::gui::UserOptions;

// The order matters: expected text lists here, and the line printed by the Python script, run full
// screen, 3D, cursors, sound, music.
const std::vector<std::string> kUserKeys = {"screen/@full_screen", "screen/@acceleration_3d", "screen/@custom_cursors",
                                            "sound/@volume", "music/@volume"};

// Records what the options ask of the application.
class SwitchRecorder : public testing_support::TestAppAccess {
 public:
  // The first value is windowed, the opposite of the full-screen option, so full screen with 3D
  // would be recorded as {false, true}.
  void switch_screen_mode(bool windowed, bool accelerated) override {
    switches.push_back({windowed, accelerated});
  }
  void enable_custom_cursors(bool enabled) override { cursors.push_back(enabled); }
  std::vector<std::pair<bool, bool>> switches;
  std::vector<bool> cursors;
};

class UserOptionsTest : public ::testing::Test {
 protected:
  // Other tests keep their keys in the application configuration.
  void SetUp() override {
    // Whole copies are kept, so TearDown can restore keys this fixture knows nothing about.
    saved_app = app_config();
    saved_user = user_config();
    app_config().clear();
    app_config().sync_values();
    user_config().clear();
  }
  void TearDown() override {
    app_config() = saved_app;
    // The restored application configuration is synced again, as after the other changes to it
    // here, so that synced values do not stay at this test's settings.
    app_config().sync_values();
    user_config() = saved_user;
  }
  // The application configuration as the start leaves it: the given defaults, the rest built in.
  static void SetDefaults(const std::map<std::string, std::string>& defaults) {
    for (const auto& [key, text] : defaults) app_config().set<std::string>("user_config_defaults/@" + key, text);
    app_config().sync_values();
  }
  // Returns the stored texts rather than converted values, which lets a test tell "0" from
  // "false". An absent key gives "<missing>", so a comparison fails readably instead of using a
  // null attribute.
  static std::vector<std::string> UserTexts() {
    std::vector<std::string> texts;
    for (const std::string& key : kUserKeys) {
      const varok::gleam::ConfigAttribute* attribute = user_config().lookup(key);
      texts.push_back(attribute ? attribute->str() : "<missing>");
    }
    return texts;
  }

  varok::gleam::Config saved_app;
  varok::gleam::Config saved_user;
  SwitchRecorder app;
  // Declared after app, because it is built from app.manager and must be destroyed before it.
  varok::gleam::ScreenSystem system{app.manager};
};

TEST_F(UserOptionsTest, MissingOptionsComeFromTheDefaultsAndExistingOnesStay) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> user;
    std::vector<std::string> texts;
    bool full_screen, acceleration_3d, custom_cursors;
    int sound, music;
  };
  // A default is converted before it is stored, so the application's "0" for 3D appears as "false"
  // in the user configuration, while a "0" the user already had stays "0". Defaults use other
  // names than the options they fill: sound_volume fills sound/@volume.
  const std::vector<Case> cases = {
      {"built-in defaults", {}, {}, {"true", "true", "true", "50", "50"}, true, true, true, 50, 50},
      {"the misspelt cursor default",
       {{"curstom_cursors", "false"}},
       {},
       {"true", "true", "false", "50", "50"},
       true, true, false, 50, 50},
      {"the correctly spelt key is not the default",
       {{"custom_cursors", "false"}},
       {},
       {"true", "true", "true", "50", "50"},
       true, true, true, 50, 50},
      {"all defaults from the application",
       {{"full_screen", "false"}, {"acceleration_3d", "0"}, {"sound_volume", "80"}, {"music_volume", "7"}},
       {},
       {"false", "false", "true", "80", "7"},
       false, false, true, 80, 7},
      {"existing values stay",
       {{"full_screen", "true"}, {"sound_volume", "80"}},
       {{"screen/@full_screen", "0"}, {"sound/@volume", "10"}, {"music/@volume", "100"}},
       {"0", "true", "true", "10", "100"},
       false, true, true, 10, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are emptied because the previous case's constructor wrote its missing options into the
    // user configuration. SetDefaults syncs even for an empty map, so the clearing takes effect
    // there too.
    app_config().clear();
    user_config().clear();
    SetDefaults(c.defaults);
    for (const auto& [key, text] : c.user) user_config().set(key, text);
    UserOptions options(system);
    EXPECT_EQ(UserTexts(), c.texts);
    EXPECT_EQ(options.full_screen_flag(), c.full_screen);
    EXPECT_EQ(options.acceleration_3d_flag(), c.acceleration_3d);
    EXPECT_EQ(options.custom_cursors_flag(), c.custom_cursors);
    EXPECT_EQ(options.sound_volume(), c.sound);
    EXPECT_EQ(options.music_volume(), c.music);
    EXPECT_TRUE(app.switches.empty()) << "making the options switches nothing";
  }
}

// A hand-edited option that does not convert must not stop the start: it is logged, the default
// serves and replaces it, and the good options beside it are read as they are.
TEST_F(UserOptionsTest, AnOptionThatDoesNotConvertIsMendedWithItsDefault) {
  // These defaults differ from the built-in true and 50, so the results show that the mending uses
  // the application's defaults.
  SetDefaults({{"acceleration_3d", "false"}, {"music_volume", "30"}});
  user_config().set("screen/@acceleration_3d", "yes");
  user_config().set("sound/@volume", "20");
  user_config().set("music/@volume", "loud");
  // The bad values are reported while UserOptions is constructed, so the capture must come first.
  varok::game::logic::test::LogCapture log;
  UserOptions options(system);
  EXPECT_FALSE(options.acceleration_3d_flag());
  EXPECT_EQ(options.sound_volume(), 20);
  EXPECT_EQ(options.music_volume(), 30);
  // Full screen and cursors were absent and get the built-in "true"; "yes" becomes "false", "loud"
  // becomes "30", and the good "20" is kept.
  EXPECT_EQ(UserTexts(), (std::vector<std::string>{"true", "false", "true", "20", "30"}));
  EXPECT_TRUE(log.has("\"yes\" of screen/@acceleration_3d")) << log.text();
  EXPECT_TRUE(log.has("\"loud\" of music/@volume")) << log.text();
}

// The user's own settings are a player's file: a volume past its ends is reported with its key and
// taken at the nearer end of a percentage, as a default past them is.
TEST_F(UserOptionsTest, AVolumePastItsEndsIsTakenAtTheNearerEnd) {
  // The sound takes its value from the user's 1000 and the music from the default 250; both must
  // end at 100.
  SetDefaults({{"music_volume", "250"}});
  user_config().set("sound/@volume", "1000");
  varok::game::logic::test::LogCapture log;
  UserOptions options(system);
  EXPECT_EQ(options.sound_volume(), 100);
  EXPECT_EQ(options.music_volume(), 100);
  EXPECT_TRUE(log.has("sound/@volume in the user configuration")) << log.text();
  // Clearing drops what the first object stored, leaving -5 as the only user value for the lower
  // end.
  user_config().clear();
  user_config().set("sound/@volume", "-5");
  UserOptions low(system);
  EXPECT_EQ(low.sound_volume(), 0);
}

TEST_F(UserOptionsTest, ApplySwitchesTheDisplayOnlyOnAChange) {
  struct Case {
    const char* name;
    bool full_screen, acceleration_3d, custom_cursors;
    std::vector<std::pair<bool, bool>> switches;  // (windowed, accelerated)
  };
  // The stored options are full screen with 3D.
  const std::vector<Case> cases = {
      {"nothing changed", true, true, true, {}},
      {"windowed", false, true, true, {{true, true}}},
      {"without 3D", true, false, true, {{false, false}}},
      {"both", false, false, true, {{true, false}}},
      {"only the cursors", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With both configurations empty, each case starts from the built-in options: full screen, 3D
    // and custom cursors on.
    user_config().clear();
    app.switches.clear();
    app.cursors.clear();
    UserOptions options(system);
    options.set_full_screen_flag(c.full_screen);
    options.set_acceleration_3d_flag(c.acceleration_3d);
    options.set_custom_cursors(c.custom_cursors);
    EXPECT_TRUE(app.switches.empty()) << "the flags alone switch nothing";
    options.apply();
    EXPECT_EQ(app.switches, c.switches);
    // Unlike the display, the cursors are set by each apply, exactly once, even when nothing
    // changed.
    EXPECT_EQ(app.cursors, std::vector<bool>{c.custom_cursors});
    // The fallback is the opposite of the expected value, so a key that apply failed to write
    // makes the check fail.
    EXPECT_EQ(user_config().get<bool>("screen/@full_screen", !c.full_screen), c.full_screen);
    EXPECT_EQ(user_config().get<bool>("screen/@acceleration_3d", !c.acceleration_3d), c.acceleration_3d);
    EXPECT_EQ(user_config().get<bool>("screen/@custom_cursors", !c.custom_cursors), c.custom_cursors);
    app.switches.clear();
    options.apply();
    EXPECT_TRUE(app.switches.empty()) << "applied once, the display is as the options say";
  }
}

// The volumes reach the user configuration only through apply; each applied change is a file that
// Python's ElementTree reads back with the five options, and xmllint finds well-formed.
TEST_F(UserOptionsTest, EachAppliedChangeIsAWellFormedUserConfiguration) {
  testing_support::TempFolder folder;
  const std::string file = folder / "config_user.cfg.xml";
  {
    std::ofstream script(folder / "read.py");
    script << "import sys, xml.etree.ElementTree as ET\n"
              "root = ET.parse(sys.argv[1]).getroot()\n"
              "s = root.find('screen').attrib\n"
              "print(s['full_screen'], s['acceleration_3d'], s['custom_cursors'],\n"
              "      root.find('sound').attrib['volume'], root.find('music').attrib['volume'])\n";
  }
  // Saves the user configuration itself, not the options object, so a change not yet applied must
  // not show in the result. EXPECT is used throughout because a fatal ASSERT cannot return from a
  // lambda that yields a string.
  const auto stored = [&] {
    EXPECT_TRUE(user_config().save(file));
    const testing_support::ProgramRun lint = testing_support::XmllintNoout(file);
    EXPECT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
    EXPECT_EQ(lint.exitCode, 0);
    const testing_support::ProgramRun python =
        testing_support::RunProgram({"/usr/bin/python3", folder / "read.py", file}, true);
    EXPECT_EQ(python.exitCode, 0) << python.output;
    return python.output;
  };
  // A value that is no option, set before the options exist, to show at the end that neither
  // construction nor apply removes it.
  user_config().set("profiles/@last_logged", "Ann");
  UserOptions options(system);
  EXPECT_EQ(stored(), "true true true 50 50\n");
  struct Change {
    const char* name;
    void (*change)(UserOptions&);
    const char* before_apply;
    const char* after_apply;
  };
  // The changes run in order on one object, so each before_apply equals the previous after_apply.
  // The first apply also turns the flags from "true" into "1", although only the sound changed:
  // apply stores all of them, writing flags as 1 or 0.
  const std::vector<Change> changes = {
      {"sound", [](UserOptions& o) { o.set_sound_volume(55); }, "true true true 50 50\n", "1 1 1 55 50\n"},
      {"music", [](UserOptions& o) { o.set_music_volume(0); }, "1 1 1 55 50\n", "1 1 1 55 0\n"},
      {"windowed", [](UserOptions& o) { o.set_full_screen_flag(false); }, "1 1 1 55 0\n", "0 1 1 55 0\n"},
      {"3D", [](UserOptions& o) { o.set_acceleration_3d_flag(false); }, "0 1 1 55 0\n", "0 0 1 55 0\n"},
      {"cursors", [](UserOptions& o) { o.set_custom_cursors(false); }, "0 0 1 55 0\n", "0 0 0 55 0\n"},
      {"all back", [](UserOptions& o) {
         o.set_full_screen_flag(true);
         o.set_acceleration_3d_flag(true);
         o.set_custom_cursors(true);
         o.set_sound_volume(100);
         o.set_music_volume(100);
       }, "0 0 0 55 0\n", "1 1 1 100 100\n"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Saved once between the setter and apply, and once after, to show that the setter alone
    // leaves the file's values as they were.
    c.change(options);
    EXPECT_EQ(stored(), c.before_apply);
    options.apply();
    EXPECT_EQ(stored(), c.after_apply);
  }
  EXPECT_EQ(user_config().get<std::string>("profiles/@last_logged", ""), "Ann") << "other values stay";
}

}  // namespace

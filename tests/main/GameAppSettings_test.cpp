// The player's options in the running program, headless: the volumes are set from them at the
// start and by a change at once, the custom cursors once loading has finished, and options the
// user configuration lacks come from the application configuration's defaults and are in the
// per-user file at exit, which holds no change that was not applied.
#include "main/GameApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/UserOptions.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"
#include "support/RunProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace fs = std::filesystem;

class GameAppSettingsTest : public testing_support::SoftwareGameRun {
 protected:
  void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The per-user copy of the options, written by the program.
  std::string UserConfigFile() const {
    for (const auto& entry : fs::recursive_directory_iterator(user.path()))
      if (entry.path().filename() == "config_user.cfg.xml") return entry.path().string();
    return {};
  }
};

TEST_F(GameAppSettingsTest, VolumesAtTheStartCursorsAfterLoadingMissingOptionsFromTheDefaults) {
  struct Case {
    const char* name;
    const char* user_defaults;  // the program's default user configuration, or null for none
    const char* app_defaults;   // the user_config_defaults element of the application configuration
    bool cursors;
    int sound, music;
    const char* stored;  // the five options in the per-user file at exit, as ElementTree reads them
  };
  const Case cases[] = {
      {"the demo's options", "", "", true, 80, 60, "false true true 80 60"},
      {"system cursor and quiet",
       R"(<root><screen full_screen="false" acceleration_3d="true" custom_cursors="false"/><sound volume="20"/><music volume="0"/></root>)",
       "", false, 20, 0, "false true false 20 0"},
      {"missing options from the misspelt defaults",
       R"(<root><screen full_screen="false"/></root>)",
       R"(<user_config_defaults curstom_cursors="false" sound_volume="40"/>)", false, 40, 50,
       "false true false 40 50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(user.path());
    fs::create_directories(user.path());
    if (*c.user_defaults != 0) WriteFile(program / "data/config/config_user.cfg.xml", c.user_defaults);
    if (*c.app_defaults != 0) {
      std::ifstream in(program / "data/config/config.cfg.xml");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      text.replace(text.rfind("</root>"), 7, std::string(c.app_defaults) + "</root>");
      WriteFile(program / "data/config/config.cfg.xml", text);
    }
    {
      testing_support::ProgramInItsFolder app;
      app.Init();
      EXPECT_EQ(varok::gleam::sfx_volume_percent(), c.sound);
      EXPECT_EQ(varok::gleam::music_volume_percent(), c.music);
      EXPECT_FALSE(app.AreCustomCursorsEnabled()) << "not before loading has finished";
      Step(app, 2);
      platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, (200 << 16) | 300);
      Step(app, 4);
      // The loading screen runs its course; the menu, or its new-player question, follows it.
      UpdateWhile(app, 200, [&] { return !MenuOrQuestionOnTop(app); });
      ASSERT_TRUE(MenuOrQuestionOnTop(app));
      EXPECT_EQ(app.AreCustomCursorsEnabled(), c.cursors);
      // A slider's change is heard at once, and stored only when the options are applied.
      varok::game::gui::UserOptions options(*app.game_screen_system());
      options.set_sound_volume(30);
      options.set_music_volume(90);
      EXPECT_EQ(varok::gleam::sfx_volume_percent(), 30);
      EXPECT_EQ(varok::gleam::music_volume_percent(), 90);
      EXPECT_EQ(varok::gleam::user_config().get<int>("sound/@volume", -1), c.sound);
    }
    const std::string file = UserConfigFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(testing_support::XmllintNoout(file).exitCode, 0);
    const testing_support::ProgramRun python = testing_support::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, xml.etree.ElementTree as ET\n"
         "r = ET.parse(sys.argv[1]).getroot(); s = r.find('screen').attrib\n"
         "print(s['full_screen'], s['acceleration_3d'], s['custom_cursors'], r.find('sound').attrib['volume'],"
         " r.find('music').attrib['volume'])\n",
         file},
        true);
    EXPECT_EQ(python.output, std::string(c.stored) + "\n");
  }
}

// The program's configuration as its code declares it: every number with its two ends, and each
// key of a number declared once, so that no two readers of a key differ on its ends or default;
// the switches and texts declared in several files agree on their defaults. (Every read goes
// through a declaration: a read of the key's text in place would miss its ends.)
TEST(ConfigurationDeclarations, EveryNumberIsDeclaredOnceWithItsEnds) {
  using varok::gleam::ConfigValueReadOnly;
  std::map<std::string, int> numbers;
  std::map<std::string, std::string> defaults;
  std::vector<std::string> unbounded, differing;
  const auto number = [&](const auto& value) {
    ++numbers[value.key()];
    if (!value.bounded()) unbounded.push_back(value.key());
  };
  const auto other = [&](const std::string& key, const std::string& text) {
    const auto [at, added] = defaults.emplace(key, text);
    if (!added && at->second != text) differing.push_back(key);
  };
  for (varok::gleam::BasicConfigValue* value : varok::gleam::app_config().registered()) {
    if (const auto* i = dynamic_cast<const ConfigValueReadOnly<int>*>(value)) {
      number(*i);
    } else if (const auto* u = dynamic_cast<const ConfigValueReadOnly<unsigned>*>(value)) {
      number(*u);
    } else if (const auto* f = dynamic_cast<const ConfigValueReadOnly<float>*>(value)) {
      number(*f);
    } else if (const auto* b = dynamic_cast<const ConfigValueReadOnly<bool>*>(value)) {
      other(b->key(), b->default_value() ? "true" : "false");
    } else if (const auto* t = dynamic_cast<const ConfigValueReadOnly<std::string>*>(value)) {
      other(t->key(), t->default_value());
    } else {
      ADD_FAILURE() << "a configuration value of no known type";
    }
  }
  EXPECT_GT(numbers.size(), 60u) << "the game's numbers are declared where they are used";
  for (const auto& [key, count] : numbers) EXPECT_EQ(count, 1) << key << " is declared more than once";
  for (const auto& [key, count] : numbers) EXPECT_EQ(defaults.count(key), 0u) << key << " is declared as a number and not";
  EXPECT_TRUE(unbounded.empty()) << unbounded.front() << " and " << unbounded.size() - 1 << " more have no ends";
  EXPECT_TRUE(differing.empty()) << differing.front() << " has two defaults";
}

}  // namespace

// The screen data of coming screens in the real program: which data stand for the same screen,
// what each kind loads (the groups once however often it loads, the talker pictures of a dialog's
// phrases, a level's object store only when asked) and that the groups go back in pairs.
#include "main/ScreenData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "main/DialogScreen.h"
#include "main/GameApp.h"
#include "main/GameScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/quests/Quest.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
using varok::game::logic::test::LogCapture;

// Counts the groups held and the pictures asked for, and serves a picture for every path.
class CountingSkin : public varok::gleam::SkinAccess {
 public:
  void load_resources(const std::string& group) override { ++held[group]; }
  void unload_resources(const std::string& group) override { --held[group]; }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    asked.push_back(file);
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(4, 4);
    return image;
  }
  std::map<std::string, int> held;
  std::vector<std::string> asked;
};

class ScreenDataTest : public testing_support::SoftwareGameRun {
 protected:
  gui::ScreenSystem& ToTheMap(testing_support::ProgramInItsFolder& app) {
    PastTheLogos(app);
    return *app.game_screen_system();
  }
};

TEST_F(ScreenDataTest, EqualityByKindAndIdentity) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& s = ToTheMap(app);
  const std::string dialog_key = gui::string_from_default();
  auto level = [](const std::string& dir) { return std::make_shared<gui::LevelInfo>(gui::LevelInfo{{}, dir, dir}); };
  gui::DialogScreenData intro(s, dialog_key, "intro");
  gui::DialogScreenData intro_too(s, dialog_key, "intro");
  gui::DialogScreenData ending(s, dialog_key, "ending");
  gui::DialogScreenData other_skin(s, "menu/other", "intro");
  gui::GameScreenData garden_with_objects(s, "menu/game", level("garden"), 1);
  gui::GameScreenData garden(s, "menu/game", level("garden"), 0);
  gui::GameScreenData pier(s, "menu/game", level("pier"), 0);
  gui::MiniGameBasicScreenData puzzle(s, 2, "lock");
  gui::MiniGameBasicScreenData puzzle_too(s, 2, "lock");
  gui::MiniGameBasicScreenData pipe_move(s, 8, "lock");
  struct Case {
    const gui::ScreenDataBasic& queued;
    const gui::ScreenDataBasic& wanted;
    bool equal;
    const char* noted;  // the expectation of another class, or empty
  };
  const Case cases[] = {
      {intro, intro_too, true, ""},
      {intro, ending, false, ""},
      {other_skin, intro, false, ""},
      {garden_with_objects, garden, true, ""},
      {garden, pier, false, ""},
      {puzzle, puzzle_too, true, ""},
      {puzzle, pipe_move, false, ""},
      {intro, garden, false, "EXPECT: dialog_data"},
      {garden, intro, false, "EXPECT: game_data"},
      {puzzle, intro, false, "EXPECT: game_data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    LogCapture log;
    EXPECT_EQ(c.queued.equals(c.wanted), c.equal);
    EXPECT_EQ(log.count("EXPECT"), *c.noted ? 1 : 0) << log.text();
    if (*c.noted) EXPECT_TRUE(log.has(c.noted)) << log.text();
  }
}

// Every kind loads its groups once however often it loads, and gives each back when it goes;
// a dialog's phrases bring their talkers' pictures, its question none; a level's objects store
// is made only when asked for.
TEST_F(ScreenDataTest, LoadsOnceAndGivesTheGroupsBackInPairs) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& s = ToTheMap(app);
  CountingSkin skin;
  varok::gleam::SkinAccess& before = varok::gleam::skin_access();
  varok::gleam::set_skin_access(&skin);
  struct Case {
    std::shared_ptr<gui::ScreenDataBasic> data;
    std::vector<std::string> groups;
    std::vector<std::string> pictures;
    // Asked of the skin for the kind's own data, not kept in the resources.
    std::vector<std::string> own = {};
  };
  auto level = std::make_shared<gui::LevelInfo>(gui::LevelInfo{{}, "garden", "data/logic/levels/garden/garden"});
  const std::string talkers = "data/Gui/talkers/";
  Case cases[] = {
      {std::make_shared<gui::DialogScreenData>(s, "menu/quest_dialog", "intro"), {"menu/quest_dialog"},
       {talkers + "sailor", talkers + "keeper"}},
      {std::make_shared<gui::DialogScreenData>(s, "menu/quest_dialog", "pantry_hint"), {"menu/quest_dialog"},
       {talkers + "keeper"}},
      {std::make_shared<gui::GameScreenData>(s, "menu/game", level, 0), {"menu/game"}, {}},
      {std::make_shared<gui::GameScreenData>(s, "menu/game", level, 1), {"menu/game"}, {}},
      // The key's screen skin (the demo's puzzle has a table of its own) and the mini-games' own group.
      {gui::make_mini_game_screen_data(2, "pantry_puzzle"), {"menu/PuzzleScreen", "menu/MiniGameScreen"}, {},
       {"data/gui/MiniGames/puzzle/pantry_back", "data/gui/MiniGames/puzzle/pantry",
        "data/gui/MiniGames/puzzle/pantry_mask"}},
      {gui::make_mini_game_screen_data(8, "pantry_puzzle"), {"menu/PuzzleScreen", "menu/MiniGameScreen"}, {}},
      {gui::make_mini_game_screen_data(14, "pantry_puzzle"), {"menu/PuzzleScreen", "menu/MiniGameScreen"}, {}},
      {gui::make_mini_game_screen_data(0, "pantry_puzzle"), {"menu/PuzzleScreen", "menu/MiniGameScreen"}, {}},
      // A key whose screen skin is the common one.
      {gui::make_mini_game_screen_data(0, "pantry_places"), {"menu/MiniGameScreen", "menu/MiniGameScreen"}, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    std::weak_ptr<gui::ScreenDataBasic> gone = c.data;
    {
      std::shared_ptr<gui::ScreenDataBasic> data = c.data;
      skin.asked.clear();
      data->load();
      data->load();
      // A group named twice (the key's skin is the common one) is held twice.
      for (const std::string& group : c.groups)
        EXPECT_EQ(skin.held[group], std::count(c.groups.begin(), c.groups.end(), group)) << group;
      for (const std::string& picture : c.pictures) EXPECT_TRUE(data->resources->has_image(picture)) << picture;
      EXPECT_EQ(skin.asked.size(), c.pictures.size() + c.own.size()) << "a picture is asked for once";
      for (const std::string& picture : c.own)
        EXPECT_EQ(std::count(skin.asked.begin(), skin.asked.end(), picture), 1) << picture;
      if (auto* game = dynamic_cast<gui::GameScreenData*>(data.get()))
        EXPECT_EQ(game->objects_resources != nullptr, game->load_objects != 0);
      if (auto* mini_game = dynamic_cast<gui::MiniGameBasicScreenData*>(data.get())) {
        const bool kind = mini_game->mini_game_type == 2 || mini_game->mini_game_type == 8 || mini_game->mini_game_type == 14;
        EXPECT_EQ(mini_game->precompute_data != nullptr, kind);
        EXPECT_EQ(dynamic_cast<gui::PuzzleScreenData*>(data.get()) != nullptr, mini_game->mini_game_type == 2);
        EXPECT_EQ(dynamic_cast<gui::PipeMoveScreenData*>(data.get()) != nullptr, mini_game->mini_game_type == 8);
        EXPECT_EQ(dynamic_cast<gui::RestorePlacesScreenData*>(data.get()) != nullptr, mini_game->mini_game_type == 14);
      }
    }
    c.data.reset();
    EXPECT_TRUE(gone.expired());
    for (const auto& [group, count] : skin.held) EXPECT_EQ(count, 0) << group;
  }
  varok::gleam::set_skin_access(&before);
}

// A level's static objects bring their pictures into the objects store; ten or more are noted but
// still loaded, and a level without its objects document is noted and brings none.
TEST_F(ScreenDataTest, ALevelsObjectPicturesWhenAskedFor) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& s = ToTheMap(app);
  std::filesystem::create_directories("scratch");
  auto objs_document = [](const std::string& level, int count) {
    std::ofstream out(level + "_objs.xml");
    out << "<?xml version=\"1.0\"?>\n<root>";
    for (int i = 0; i < count; ++i)
      out << "<obj" << i << "><name value=\"sd_" << i << "\"/><presentation id=\"sd_p" << i << "\" file_name=\"sd_p" << i
          << ".png\"/></obj" << i << ">";
    out << "</root>\n";
  };
  objs_document("scratch/two", 2);
  objs_document("scratch/ten", 10);
  CountingSkin skin;
  varok::gleam::SkinAccess& before = varok::gleam::skin_access();
  varok::gleam::set_skin_access(&skin);
  struct Case {
    const char* level;
    size_t pictures;
    const char* noted;
  };
  const Case cases[] = {
      {"scratch/two", 2, ""},
      {"scratch/ten", 10, "EXPECT: presentations_data.size() < 10"},
      {"scratch/none", 0, "EXPECT: xml_reader.load(level_data_files.objs_data_file_path.c_str())"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    LogCapture log;
    auto level = std::make_shared<gui::LevelInfo>(gui::LevelInfo{{}, c.level, c.level});
    gui::GameScreenData data(s, "menu/game", level, 1);
    data.load();
    ASSERT_NE(data.objects_resources, nullptr);
    EXPECT_EQ(skin.asked.size(), c.pictures);
    if (c.pictures > 0) EXPECT_TRUE(data.objects_resources->has_image(skin.asked.back()));
    EXPECT_EQ(log.count("EXPECT"), *c.noted ? 1 : 0) << log.text();
    if (*c.noted) EXPECT_TRUE(log.has(c.noted)) << log.text();
    skin.asked.clear();
  }
  varok::gleam::set_skin_access(&before);
}

// A dialog that is not in the document loads nothing more and makes no screen; each failure says
// what is missing.
TEST_F(ScreenDataTest, AMissingDialogMakesNoScreen) {
  testing_support::ProgramInItsFolder app;
  gui::ScreenSystem& s = ToTheMap(app);
  LogCapture log;
  auto data = std::make_shared<gui::DialogScreenData>(s, gui::string_from_default(), "no_such_dialog");
  gui::ScreensDataCache cache;
  EXPECT_EQ(cache.take_screen(data), nullptr);
  EXPECT_EQ(data->sub_quest, nullptr);
  EXPECT_FALSE(data->resources->has_image("data/Gui/talkers/sailor"));
  EXPECT_TRUE(log.has(varok::to_narrow(u"Не загружен dialog с dialog_id = ") + "no_such_dialog")) << log.text();
  EXPECT_TRUE(log.has("EXPECT: dialog_data && dialog_data->dialog")) << log.text();
}

}  // namespace

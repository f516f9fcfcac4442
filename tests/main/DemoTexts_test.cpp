// Every text key that the demo data and the skins name has its words in data/en.xml: a player
// never reads a raw key. The keys are gathered from the data files themselves (the campaign, the
// levels, the object documents, the mini-games document, the skins), so a level, object or
// mini-game added later is walked too.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/MiniGameType.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/DataFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RepositoryData;
using varok::gleam::Skin;
using varok::gleam::XmlAttributesReader;

// Every attribute of a data file by its whole path ("root/level0/action1/@type").
std::map<std::string, std::string> Attributes(const std::string& relative) {
  XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(RepositoryData() + "/" + relative)) << relative;
  return reader.values();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The element path of an attribute key: "root/level0/@fname" -> "root/level0".
std::string Element(const std::string& key) { return key.substr(0, key.rfind("/@")); }

class DemoTextsTest : public ::testing::Test {
 protected:
  // A key that names words somewhere: each with what named it, for the failure's message.
  void Need(const std::string& key, const std::string& why) { needed[key].insert(why); }

  // The keys without words, each with what named it.
  std::vector<std::string> Missing() const {
    std::vector<std::string> missing;
    for (const auto& [key, why] : needed) {
      if (texts.text_exist(key) && !texts.text(key).empty() && texts.text(key) != varok::to_wide(key)) continue;
      std::string line = key + " (named by";
      for (const std::string& w : why) line += " " + w;
      missing.push_back(line + ")");
    }
    return missing;
  }

  // The campaign's levels of play ("garden/garden") and its mini-games (key, kind).
  void ReadCampaign() {
    for (const auto& [key, value] : Attributes("logic/levels/campaign.xml")) {
      if (EndsWith(key, "/@fname")) levels.insert(value);
      if (EndsWith(key, "/@mini_game_type")) {
        const std::string id = Attributes("logic/levels/campaign.xml")[Element(key) + "/@id"];
        mini_games[id] = value;
      }
    }
  }

  Skin texts{Skin::kLanguage, nullptr, RepositoryData() + "/skin_en.xml", "en", RepositoryData() + "/en.xml"};
  std::map<std::string, std::set<std::string>> needed;
  std::set<std::string> levels;
  std::map<std::string, std::string> mini_games;
};

TEST_F(DemoTextsTest, TheTextsFileReadsWhole) {
  EXPECT_EQ(texts.texts_error(), "");
  EXPECT_TRUE(texts.text_exist("menu/window_name"));
}

// Each level's play mode names its task list's title and its entries' words; every object a level
// can ask for names its title, and its pair's when a level plays pairs; the groups of the keys
// mode and the tooltips of the objects' reactions name theirs; a bonus card names its title.
TEST_F(DemoTextsTest, EveryLevelTaskAndObjectHasItsWords) {
  ReadCampaign();
  ASSERT_GE(levels.size(), 9u);
  bool pairs = false;
  for (const std::string& level : levels) {
    const std::string file = "logic/levels/" + level + ".xml";
    for (const auto& [key, value] : Attributes(file)) {
      if (EndsWith(key, "play_params/@play_mode")) {
        const std::string& mode = value;
        // The task list's lesson: "search_" and the mode, once.
        Need("menu/tutor/" + (mode.starts_with("search_") ? mode : "search_" + mode), file);
        if (mode == "search_pairs") {
          pairs = true;
          Need("menu/tasks_lists/pairs", file);
        }
        if (mode == "search_differences") {
          Need("menu/tasks_lists/differences", file);
          Need("menu/game/interface/tasks_list/differences/left", file);
        }
      }
      if (EndsWith(key, "/@tasks_list_title_key") && !value.empty()) Need(value, file);
      // A group of the keys mode names its title by its key under "menu/groups/".
      if (EndsWith(key, "/@title_key")) Need("menu/groups/" + value, file);
    }
  }
  for (const char* document : {"logic/objects/Static.xml", "logic/objects/Compound.xml", "logic/objects/Animated.xml"}) {
    for (const auto& [key, value] : Attributes(document)) {
      if (EndsWith(key, "/@title_key") && !value.empty()) {
        Need("menu/objs/" + value, document);
        if (pairs) Need("menu/objs/" + value + "/pair", std::string(document) + " (a pairs level may draw it)");
      }
      // A reaction's tooltip is shown by its key as it stands.
      if (EndsWith(key, "/@lang_xml_path")) Need(value, document);
    }
  }
  Need("menu/game/interface/BonusTask/title", "the bonus card");
  Need("menu/game/interface/BonusTask/fail", "the bonus card");
  EXPECT_EQ(Missing(), std::vector<std::string>{});
}

// Every mini-game of the campaign names its complete screen's words (its kind's own) and its
// lesson (the restore places, which has none, teaches in the words over its board); the texts its
// settings take from the language ("lang_xml_path") are there too.
TEST_F(DemoTextsTest, EveryMiniGameHasItsLessonAndCompleteWords) {
  ReadCampaign();
  ASSERT_EQ(mini_games.size(), 14u);
  std::set<std::string> titles;
  for (const auto& [id, kind] : mini_games) {
    const int type = varok::game::gui::find_mini_game_type(kind);
    ASSERT_GE(type, 0) << kind;
    const std::string complete = varok::game::gui::mini_game_complete_key(type);
    Need(complete + "/@title", id);
    Need(complete + "/@text", id);
    EXPECT_TRUE(titles.insert(varok::to_narrow(texts.text(complete + "/@title"))).second)
        << kind << ": each kind ends with words of its own";
    if (type != varok::game::gui::mini_game_restore_places) Need("menu/tutor/" + kind, id);
  }
  // A lock's clue and wrong-code words lie below its code's key, when the board gives them a place.
  const std::map<std::string, std::string> settings = Attributes("logic/levels/mini_games.xml");
  for (const auto& [key, value] : settings) {
    if (EndsWith(key, "/@lang_xml_path")) {
      // The key holds the game's texts below it; the restore places' words over the board are its
      // lesson.
      EXPECT_TRUE(texts.text_exist(value)) << value << " of " << Element(key);
      const std::string id = Element(key).substr(Element(key).rfind('/') + 1);
      if (mini_games.contains(id) && mini_games.at(id) == "restore_places") Need(value + "/tries", id);
    }
    for (const char* words : {"clue", "wrong"}) {
      const std::string place = std::string("/") + words + "_text/@position";
      if (!EndsWith(key, place)) continue;
      const std::string game = key.substr(0, key.size() - place.size());
      Need(settings.at(game + "/@lang_xml_path") + "/" + words, "mini_games.xml " + game);
    }
  }
  EXPECT_EQ(Missing(), std::vector<std::string>{});
  // A puzzle made whole says so; every other kind has solved something else.
  for (const auto type : {varok::game::gui::mini_game_puzzle, varok::game::gui::mini_game_puzzle_rotation})
    EXPECT_TRUE(varok::game::gui::mini_game_complete_key(type).starts_with("menu/ObjectComplete/"));
  EXPECT_TRUE(varok::game::gui::mini_game_complete_key(varok::game::gui::mini_game_gears).starts_with("menu/LockOpen/"));
}

// The skins' buttons name their captions under "menu/buttons/".
TEST_F(DemoTextsTest, EverySkinButtonHasItsCaption) {
  for (const char* skin : {"skin_en.xml", "common_skin.xml"})
    for (const auto& [key, value] : Attributes(skin))
      if (EndsWith(key, "/@text_path") && !value.empty()) Need("menu/buttons/" + value, std::string(skin) + " " + Element(key));
  EXPECT_EQ(Missing(), std::vector<std::string>{});
}

// The gallery shows each level of play under its own title.
TEST_F(DemoTextsTest, EveryGalleryPlaceHasItsOwnTitle) {
  ReadCampaign();
  std::set<std::u16string> titles;
  for (const std::string& level : levels) {
    const std::string key = "menu/ScalingGameScreen/" + level.substr(0, level.find('/'));
    Need(key, "the gallery of " + level);
    if (texts.text_exist(key)) EXPECT_TRUE(titles.insert(texts.text(key)).second) << key << " is another place's title";
  }
  EXPECT_EQ(Missing(), std::vector<std::string>{});
}

}  // namespace

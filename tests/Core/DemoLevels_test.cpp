// The demo levels load as the program loads them: the object documents through the real reader,
// each level's document and markup through the level markup, and their objects into a running
// level whose hit map finds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "DemoLevel.h"
#include "framework/media/ImageLib.h"
#include "Core/ObjsDataReader.h"
#include "Core/PresentationImageParams.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LevelMarking.h"
#include "logic/LogCapture.h"
#include "logic/ObjKinds.h"
#include "logic/ObjsMap.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {
namespace {

namespace fs = std::filesystem;

using test::SquareShape;

class DemoLevelsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(VAROK_REPOSITORY);
    gleam::app_config().sync_values();
    reader.reread(false);
    game.objs_data_manager() = logic::ObjsDataManager(reader.data());
    game.host().load_obj_data_file = [this](const std::string& document, const std::string& path) {
      gleam::XmlAttributesReader xml;
      xml.load(document);
      return reader.read_obj_data_file(xml, path);
    };
    game.host().load_dyn_obj_data_file = [this](const std::string& obj, const std::string& document,
                                                const std::string& path) {
      gleam::XmlAttributesReader xml;
      xml.load(document);
      return reader.read_presentation_file(obj, xml, path);
    };
    game.host().send = [this](logic::GameAction& action) {
      if (auto request = action.data<logic::GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
      sender.send(action);
    };
    game.host().obj_shape = [this](logic::MaterialObj& obj) -> std::shared_ptr<logic::Shape> {
      return std::make_shared<SquareShape>(game, obj);
    };
    game.host().image_params = [this](StrDup presentation) {
      return core::presentation_image_params(game.objs_data_manager(), presentation, test::png_picture_size(reader));
    };
  }
  void TearDown() override { fs::current_path(m_old); }

  // Builds the level's windows and planes and creates an object for every named place.
  size_t start(const logic::LevelMarking& marking) {
    for (const logic::WindowRect& w : marking.windows()) {
      game.windows().push_back({{static_cast<float>(w.x), static_cast<float>(w.y)},
                                {static_cast<float>(w.width), static_cast<float>(w.height)}});
    }
    game.planes() = logic::build_planes(marking.plane_sizes());
    size_t made = 0;
    game.set_running(true);
    for (const logic::Place& place : marking.places()) {
      if (place.obj_name().empty() || !place.parent_id().empty()) continue;
      logic::ObjCreationData data;
      data.init(place.obj_name(), place, place.obj_creation_data().position().window_index);
      if (logic::create_obj(game, data)) ++made;
    }
    game.update(0.01f);
    return made;
  }

  fs::path m_old;
  core::ObjsDataReader reader;
  logic::GamePacketSender sender;
  logic::Game game;
};

TEST_F(DemoLevelsTest, GardenLoadsItsMarkupAndChest) {
  logic::test::LogCapture log;
  // The markup holds the chest as the editor saved it: loading asks the player nothing.
  std::vector<std::string> boxes;
  platform::set_message_box_handler([&boxes](std::string_view text, std::string_view, unsigned) {
    boxes.emplace_back(text);
    return platform::kIdOk;
  });
  logic::LevelMarking marking;
  marking.load_level(game, "data/logic/levels/garden/garden", true);
  EXPECT_EQ(marking.play_params_rand().play_mode(), logic::by_title);
  ASSERT_EQ(marking.windows().size(), 1u);
  ASSERT_EQ(marking.plane_sizes().size(), 1u);
  // The background and the lit candle stand at places of their own.
  EXPECT_EQ(marking.places().size(), 12u);
  EXPECT_EQ(marking.place_id_counter(), 12);
  EXPECT_EQ(marking.prize(), 100);
  EXPECT_EQ(marking.playlist(), "data/music/playlist.txt");
  ASSERT_EQ(marking.dyn_objs().size(), 1u);
  const logic::DynObjInfo& chest = marking.dyn_objs()[0];
  EXPECT_EQ(chest.id, "chest");
  EXPECT_EQ(chest.name, StrDup("garden_chest"));
  ASSERT_EQ(chest.states.size(), 2u);
  EXPECT_EQ(chest.states[1].drawing_params.pos, (logic::Vector2F{760, 500}));
  // The coin inside the chest is shown only in the open state.
  const logic::Place* coin = marking.find_place_by_obj_name(StrDup("coin"));
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->parent_id(), "chest");
  ASSERT_EQ(coin->obj_creation_data().positions.size(), 2u);
  EXPECT_FALSE(coin->obj_creation_data().positions[0].placed);
  EXPECT_TRUE(coin->obj_creation_data().positions[1].placed);
  EXPECT_EQ(start(marking), 10u);
  // The apple stands at plane position (120, 400) on a plane that fills the screen.
  auto hit = game.objs_map().find_obj(game, {130, 410}).lock();
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->obj_data_name(), StrDup("apple"));
  // The garden's ambient sound list is there: nothing is reported.
  EXPECT_EQ(log.count("EXPECT:"), 0) << log.text();
  EXPECT_EQ(marking.sounds_list(), "data/sound/game/amb/garden.xml");
  platform::set_message_box_handler({});
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Every place a player can find something at pays a prize from a score group; scenery (always
// present) pays nothing. The pairs and the differences draw their groups when the level starts.
TEST_F(DemoLevelsTest, EveryFindablePlaceHasAScoreGroup) {
  size_t levels = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator("data/logic/levels")) {
    if (!folder.is_directory()) continue;
    const std::string name = folder.path().filename().string();
    const std::string base = "data/logic/levels/" + name + "/" + name;
    if (!fs::exists(base + ".xml")) continue;
    logic::LevelMarking marking;
    marking.load_level(game, base, true);
    const logic::PlayMode mode = marking.play_params_rand().play_mode();
    if (mode == logic::search_pairs || mode == logic::search_differences) continue;
    ++levels;
    for (const logic::Place& place : marking.places()) {
      if (place.obj_everpresent()) continue;
      EXPECT_GE(place.obj_creation_data().prize_index, 0) << name << " place " << place.id();
    }
  }
  EXPECT_GE(levels, 6u);
}

// The head-up display takes the clicks on its opaque pixels: a thing to find must lie wholly above
// it, or a player can never click it; where a level has a bonus group, its card, laid over the
// play field from the common skin's position, must not cover one either. A window shifts its
// places on the screen by its own corner, and a differences level may place each of them in
// either window. An empty spot takes whatever the level's generator puts there, as tall as the
// tallest thing to find. The pier, whose planes scroll, is left out.
TEST_F(DemoLevelsTest, NothingToFindLiesUnderTheHeadUpDisplayOrTheBonusCard) {
  const std::unique_ptr<ImageLib::Image> hud(ImageLib::ReadPngImage("data/gui/hud/background.png"));
  ASSERT_TRUE(hud && hud->GetWidth() == 1024);
  // Per column, the first row the display covers.
  std::vector<int> top(1024, hud->GetHeight());
  for (int x = 0; x < 1024; ++x)
    for (int y = 0; y < hud->GetHeight(); ++y)
      if ((hud->GetBits()[y * 1024 + x] >> 24) >= 128) {
        top[static_cast<size_t>(x)] = y;
        break;
      }
  gleam::XmlAttributesReader skin;
  ASSERT_TRUE(skin.load("data/common_skin.xml"));
  const std::string card_at = skin.value("game/interface/BonusTask/@position");
  const std::unique_ptr<ImageLib::Image> card(ImageLib::ReadPngImage("data/gui/images/bonus_task.png"));
  ASSERT_TRUE(card);
  const size_t separator = card_at.find(';');
  ASSERT_NE(separator, std::string::npos) << card_at;
  const int card_left = std::stoi(card_at.substr(0, separator));
  const int card_top = std::stoi(card_at.substr(separator + 1));
  const int card_right = card_left + card->GetWidth();
  const int card_bottom = card_top + card->GetHeight();

  size_t checked = 0;
  size_t beside_card = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator("data/logic/levels")) {
    const std::string name = folder.path().filename().string();
    const std::string base = "data/logic/levels/" + name + "/" + name;
    if (!folder.is_directory() || !fs::exists(base + ".xml")) continue;
    logic::LevelMarking marking;
    marking.load_level(game, base, true);
    if (marking.plane_sizes().size() != 1) continue;
    const logic::PlayParams& params = marking.play_params_rand();
    const bool differences = params.play_mode() == logic::search_differences;
    const bool card_shown = params.bonus_group_params().enabled;
    for (const logic::Place& place : marking.places()) {
      if (place.obj_everpresent() || !place.parent_id().empty()) continue;
      constexpr int kTallest = 96;
      int width = kTallest;
      int height = kTallest;
      if (!place.obj_name().empty()) {
        const std::unique_ptr<ImageLib::Image> picture(
            ImageLib::ReadPngImage("data/gui/objects/" + place.obj_name().str() + ".png"));
        if (!picture) continue;
        width = picture->GetWidth();
        height = picture->GetHeight();
      }
      for (const logic::Position& at : place.obj_creation_data().positions) {
        for (size_t w = 0; w < marking.windows().size(); ++w) {
          if (!differences && static_cast<int>(w) != at.window_index) continue;
          const logic::WindowRect& window = marking.windows()[w];
          const int left = window.x + static_cast<int>(at.pos.x);
          const int upper = window.y + static_cast<int>(at.pos.y);
          const int bottom = upper + height;
          for (int x = std::max(left, 0); x < std::min(left + width, 1024); ++x)
            if (bottom > top[static_cast<size_t>(x)]) {
              ADD_FAILURE() << name << ": place " << place.id() << " in window " << w << " reaches row " << bottom
                            << " at column " << x;
              break;
            }
          if (card_shown) {
            const bool covered = left < card_right && left + width > card_left && upper < card_bottom && bottom > card_top;
            EXPECT_FALSE(covered) << name << ": place " << place.id() << " at " << left << ";" << upper
                                  << " lies under the bonus card";
            ++beside_card;
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 40u);
  EXPECT_GE(beside_card, 15u) << "the orchard and the loft lay the card";
}

// No level shows its things on black: the lowest thing drawn is a scenery picture at the plane's
// corner that fills every window (the gallery shows that picture as the level's).
TEST_F(DemoLevelsTest, EveryLevelIsDrawnOverAPictureThatFillsItsWindows) {
  size_t levels = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator("data/logic/levels")) {
    const std::string name = folder.path().filename().string();
    const std::string base = "data/logic/levels/" + name + "/" + name;
    if (!folder.is_directory() || !fs::exists(base + ".xml")) continue;
    logic::LevelMarking marking;
    marking.load_level(game, base, true);
    const logic::Place* lowest = nullptr;
    for (const logic::Place& place : marking.places())
      if (lowest == nullptr || place.obj_creation_data().position().level < lowest->obj_creation_data().position().level)
        lowest = &place;
    ASSERT_NE(lowest, nullptr) << name;
    EXPECT_TRUE(lowest->obj_everpresent()) << name << ": " << lowest->obj_name().str();
    EXPECT_EQ(lowest->obj_creation_data().position().pos, (logic::Vector2F{0, 0})) << name;
    const std::unique_ptr<ImageLib::Image> picture(
        ImageLib::ReadPngImage("data/gui/objects/" + lowest->obj_name().str() + ".png"));
    ASSERT_TRUE(picture) << name << ": " << lowest->obj_name().str();
    for (const logic::WindowRect& window : marking.windows()) {
      EXPECT_GE(static_cast<int>(picture->GetWidth()), window.width) << name;
      EXPECT_GE(static_cast<int>(picture->GetHeight()), window.height) << name;
    }
    ++levels;
  }
  EXPECT_GE(levels, 10u);
}

TEST_F(DemoLevelsTest, PierScrollsItsPlanesByTheirShare) {
  logic::LevelMarking marking;
  marking.load_level(game, "data/logic/levels/pier/pier", true);
  EXPECT_EQ(marking.play_params_rand().play_mode(), logic::by_image);
  ASSERT_EQ(marking.plane_sizes().size(), 2u);
  EXPECT_EQ(start(marking), 10u);  // seven objects, the quay behind them twice, and the rain
  EXPECT_EQ(game.planes()[0]->offset().x, -512);
  // The saw at plane x 1650 lies beyond the window's right edge until the view moves right.
  EXPECT_TRUE(game.objs_map().find_obj(game, {1650 - 512 + 10, 530}).expired());
  logic::scroll_planes(game.planes(), 400, 1024);
  EXPECT_EQ(game.planes()[0]->offset().x, -912);
  EXPECT_EQ(game.planes()[1]->offset().x, -256 - 200);  // half as far
  game.update(0.01f);
  auto saw = game.objs_map().find_obj(game, {1650 - 912 + 10, 530}).lock();
  ASSERT_TRUE(saw);
  EXPECT_EQ(saw->obj_data_name(), StrDup("saw"));
  // The glasses on the far plane moved by its own share: from x 1044 into the window at 844.
  auto glasses = game.objs_map().find_obj(game, {1300 - 456 + 10, 210}).lock();
  ASSERT_TRUE(glasses);
  EXPECT_EQ(glasses->obj_data_name(), StrDup("glasses"));
}

TEST_F(DemoLevelsTest, TwinsHasTwoWindowsOfOnePlane) {
  logic::LevelMarking marking;
  marking.load_level(game, "data/logic/levels/twins/twins", true);
  EXPECT_EQ(marking.play_params_rand().play_mode(), logic::search_differences);
  ASSERT_EQ(marking.windows().size(), 2u);
  EXPECT_EQ(marking.windows()[1], (logic::WindowRect{512, 0, 512, 584}));
  EXPECT_EQ(start(marking), 7u);
  // The rose stands in the left window; at the same spot of the right window is only the room.
  auto rose = game.objs_map().find_obj(game, {0 + 50 + 10, 122 + 10}).lock();
  ASSERT_TRUE(rose);
  EXPECT_EQ(rose->obj_data_name(), StrDup("rose"));
  auto there = game.objs_map().find_obj(game, {512 + 50 + 10, 122 + 10}).lock();
  EXPECT_TRUE(!there || there->obj_data_name() == StrDup("twins_background"));
}

}  // namespace
}  // namespace varok::game

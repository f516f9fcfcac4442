#pragma once
// The demo level "garden" started through the real running level, with everything a level needs
// from outside made here: the bus, the object data reader over data/, square hit shapes and a
// campaign that counts fouls. Each DemoLevel is a whole object graph of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "Core/PresentationImageParams.h"
#include "platform/FileSystem.h"
#include "logic/CampaignProgressData.h"
#include "logic/FoulsOnlyProgress.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"
#include "logic/TaskListTitles.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::test {

// A 40-pixel square at the object's screen position.
class SquareShape : public logic::Shape {
 public:
  SquareShape(const logic::Game& game, const logic::MaterialObj& obj) : m_game(game), m_obj(obj) {}
  logic::RectF box() const override {
    const logic::Position& p = m_obj.drawing_params();
    const logic::LevelWindow& window = m_game.windows().at(static_cast<size_t>(p.window_index));
    const logic::Vector2F at =
        window.pos + m_game.planes().at(static_cast<size_t>(p.plane_index))->pos_draw(p.pos);
    return {at.x, at.y, at.x + 40, at.y + 40};
  }
  logic::RectF visible_box() const override { return box(); }
  bool is_point_visible(const logic::Vector2F& p) const override { return box().contains(p.x, p.y); }

 private:
  const logic::Game& m_game;
  const logic::MaterialObj& m_obj;
};

// The centre of the first object whose current title is the key.
inline logic::Vector2F where_title(const logic::Game& game, const std::string& title) {
  for (const auto& o : game.objs()) {
    auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(o);
    if (!obj || logic::title_key_of_presentation(game.objs_data_manager(), obj->presentation_curr_name()) != title) continue;
    const logic::RectF r = obj->shape()->box();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  ADD_FAILURE() << "no object with " << title;
  return {};
}

// A click at p and the frame after it.
inline void click_at(logic::Game& game, const logic::Vector2F& p) {
  game.set_cursor_pos(p);
  game.on_click();
  game.update(0.01f);
}

// What a demo level needs from outside: the bus, square hit shapes and the object data read
// from data/.
// The size in a PNG file's header: the level's pictures without a skin to load them.
inline core::PictureSize png_picture_size(const core::ObjsDataReader& reader) {
  return [&reader](const std::string& file_name) -> std::optional<math::Dimensions2> {
    FILE* file = platform::open_stream(reader.obj_image_path(file_name), "rb");
    if (!file) return std::nullopt;
    unsigned char header[24] = {};
    const size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got != sizeof header) return std::nullopt;
    const auto big_endian = [&header](int at) {
      return static_cast<int>(header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]);
    };
    return math::Dimensions2{big_endian(16), big_endian(20)};
  };
}

inline logic::GameHost demo_host(core::ObjsDataReader& reader, logic::GamePacketSender& sender, const logic::Game& game) {
  logic::GameHost host;
  host.send = [&sender](logic::GameAction& action) {
    if (auto request = action.data<logic::GameActionData_GamePacketSender>()) request->game_packet_sender = &sender;
    sender.send(action);
  };
  host.obj_shape = [&game](logic::MaterialObj& obj) -> std::shared_ptr<logic::Shape> {
    return std::make_shared<SquareShape>(game, obj);
  };
  host.load_obj_data_file = [&reader](const std::string& document, const std::string& path) {
    gleam::XmlAttributesReader xml;
    xml.load(document);
    return reader.read_obj_data_file(xml, path);
  };
  host.load_dyn_obj_data_file = [&reader](const std::string& obj, const std::string& document, const std::string& path) {
    gleam::XmlAttributesReader xml;
    xml.load(document);
    return reader.read_presentation_file(obj, xml, path);
  };
  // As the play field fits the dynamic objects' quads.
  host.image_params = [&reader, &game](StrDup presentation) {
    return core::presentation_image_params(game.objs_data_manager(), presentation, png_picture_size(reader));
  };
  return host;
}

// A creator over objects the test owns, for a level of the test's choice.
class DemoCreator : public logic::GameCreator {
 public:
  DemoCreator(core::ObjsDataReader& reader, logic::GamePacketSender& sender, logic::Game& game,
              logic::CampaignProgressData* campaign, std::string level_path)
      : m_reader(reader), m_sender(sender), m_game(game), m_campaign(campaign), m_level_path(std::move(level_path)) {}
  logic::GameHost host() override { return demo_host(m_reader, m_sender, m_game); }
  logic::ObjsDataManager objs_data_manager() override { return logic::ObjsDataManager(m_reader.data()); }
  logic::CampaignProgressData* campaign_data() override { return m_campaign; }
  std::string level_path() override { return m_level_path; }

 private:
  core::ObjsDataReader& m_reader;
  logic::GamePacketSender& m_sender;
  logic::Game& m_game;
  logic::CampaignProgressData* m_campaign;
  std::string m_level_path;
};

using DemoCampaign = logic::test::FoulsOnlyProgress;

class DemoLevel : public logic::GameCreator {
 public:
  DemoLevel() {
    reader.reread(false);
    sender.subscribe(logic::game_action_mission_complete, [this](logic::GameAction&) { ++completions; });
    sender.subscribe(logic::game_action_take_obj, [this](logic::GameAction&) { ++takes; });
    sender.subscribe(logic::game_action_foul, [this](logic::GameAction&) { campaign.fouls = std::max(0, campaign.fouls - 1); });
  }

  logic::GameHost host() override { return demo_host(reader, sender, game); }
  logic::ObjsDataManager objs_data_manager() override { return logic::ObjsDataManager(reader.data()); }
  logic::CampaignProgressData* campaign_data() override { return &campaign; }
  std::string level_path() override { return "data/logic/levels/garden/garden"; }

  logic::TaskListTitles& list() { return dynamic_cast<logic::TaskListTitles&>(*game.task_list()); }
  std::vector<std::string> titles_left() {
    std::vector<std::string> titles;
    for (uint32_t i = 0; i < list().size(); ++i) {
      if (list().is_element_done(i)) continue;
      titles.push_back(static_cast<logic::TaskElementObjByTitle&>(*list().elements()[i]).title_key);
    }
    return titles;
  }
  logic::Vector2F where(const std::string& title) { return where_title(game, title); }
  // A point where the object is the top one.
  logic::Vector2F where(const std::shared_ptr<logic::MaterialObj>& obj) {
    const logic::RectF r = obj->shape()->box();
    for (float y = r.top; y < r.bottom; y += 2) {
      for (float x = r.left; x < r.right; x += 2) {
        if (game.objs_map().find_obj(game, {x, y}).lock() == obj) return {x, y};
      }
    }
    ADD_FAILURE() << "the object is covered everywhere";
    return {};
  }
  void click(const logic::Vector2F& p) { click_at(game, p); }

  core::ObjsDataReader reader;
  logic::GamePacketSender sender;
  DemoCampaign campaign;
  logic::Game game;
  int completions = 0;
  int takes = 0;
};

// A test run in the repository's folder with the object data read, that starts a demo level
// through the real running level.
class DemoFixture : public testing::Test {
 protected:
  void SetUp() override {
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(VAROK_REPOSITORY);
    gleam::app_config().sync_values();
    reader.reread(false);
  }
  void TearDown() override { std::filesystem::current_path(m_old); }

  void start_level(unsigned seed, const std::string& level_path) {
    platform::srand(seed);
    // The host callbacks refer to the creator: it lives as long as the level.
    creator = std::make_unique<DemoCreator>(reader, sender, game, &campaign, level_path);
    game.init(*creator);
    game.update(0.01f);
  }

  std::filesystem::path m_old;
  core::ObjsDataReader reader;
  logic::GamePacketSender sender;
  DemoCampaign campaign;
  std::unique_ptr<DemoCreator> creator;
  logic::Game game;
};

}  // namespace varok::game::test

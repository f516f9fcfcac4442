#pragma once
// The demo's fourteen mini-games built as the mini-game screen builds them, without a screen and
// without drawing: the demo's language skin with its pictures, texts and fonts, a mini-games
// document written where the configuration's levels folder points (the gears read the file
// themselves), each kind made by its row of the kinds' table, given the base's callbacks where
// the screen gives them, and created. A board won before any move is refused as the screen
// refuses it.
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Core/MiniGameType.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ResourceManager.h"
#include "main/MiniGameKinds.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/restore_places/RestorePlacesPrecomputeData.h"
#include "platform/Paths.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/DataFolder.h"
#include "support/ResourceTestHost.h"

namespace testing_support {

struct DemoMiniGame {
  int type;
  const char* key;
};

// The demo campaign's mini-game actions, one of each kind.
inline const std::vector<DemoMiniGame>& DemoMiniGames() {
  namespace gui = varok::game::gui;
  static const std::vector<DemoMiniGame> all = {
      {gui::mini_game_pipe, "cellar_pipes"},
      {gui::mini_game_puzzle_rotation, "orchard_rotation"},
      {gui::mini_game_match_lines, "orchard_match_lines"},
      {gui::mini_game_puzzle, "pantry_puzzle"},
      {gui::mini_game_pipe_move, "cellar_pipe_move"},
      {gui::mini_game_combination_lock, "attic_lock"},
      {gui::mini_game_associations, "study_associations"},
      {gui::mini_game_pick_lock, "twins_pick_lock"},
      {gui::mini_game_radio, "study_radio"},
      {gui::mini_game_board_recovery, "loft_board"},
      {gui::mini_game_restore_places, "pantry_places"},
      {gui::mini_game_carving, "twins_carving"},
      {gui::mini_game_walk, "loft_walk"},
      {gui::mini_game_gears, "attic_gears"},
  };
  return all;
}

// The demo's mini-games document as its flat map of keys and texts.
inline const std::map<std::string, std::string>& DemoMiniGamesValues() {
  static const std::map<std::string, std::string> values = [] {
    varok::gleam::XmlAttributesReader reader;
    reader.load(RepositoryData() + "/logic/levels/mini_games.xml");
    return reader.values();
  }();
  return values;
}

// The keys of one game's settings in the flat map: its own, and the pipe pieces every pipe game
// shares.
inline bool DemoKeyOf(const std::string& game_key, const std::string& key) {
  return key.rfind(game_key + "/", 0) == 0 || (game_key == "cellar_pipes" && key.rfind("pipe/", 0) == 0);
}

// A flat map written back as the mini-games document.
inline std::string MiniGamesDocument(const std::map<std::string, std::string>& values) {
  struct Node {
    std::map<std::string, std::string> attributes;
    std::map<std::string, Node> children;
  };
  Node root;
  for (const auto& [key, value] : values) {
    const size_t at = key.find("/@");
    if (at == std::string::npos) continue;
    Node* node = &root;
    size_t start = 0;
    while (start < at) {
      const size_t slash = key.find('/', start);
      const size_t end = slash == std::string::npos || slash > at ? at : slash;
      node = &node->children[key.substr(start, end - start)];
      start = end + 1;
    }
    node->attributes[key.substr(at + 2)] = value;
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  std::function<void(const std::string&, const Node&)> write = [&](const std::string& name, const Node& node) {
    out += "<" + name;
    for (const auto& [attribute, value] : node.attributes) {
      out += " " + attribute + "=\"";
      for (char c : value) {
        if (c == '"')
          out += "&quot;";
        else if (c == '&')
          out += "&amp;";
        else if (c == '<')
          out += "&lt;";
        else
          out += c;
      }
      out += "\"";
    }
    out += ">";
    for (const auto& [child, sub] : node.children) write(child, sub);
    out += "</" + name + ">";
  };
  write("mini_games", root);
  return out;
}

// Runs from the repository's folder while it lives, where the data's paths lead to the data; the
// folder left is given back.
class InRepositoryFolder {
 public:
  InRepositoryFolder() : m_left(platform::current_folder()) { platform::set_current_folder(RepositoryData() + "/.."); }
  ~InRepositoryFolder() { platform::set_current_folder(m_left); }
  InRepositoryFolder(const InRepositoryFolder&) = delete;
  InRepositoryFolder& operator=(const InRepositoryFolder&) = delete;

 private:
  std::string m_left;
};

// The demo's language skin with its resources, installed while it lives, run from the
// repository's folder so that the data's paths lead to the data. Each picture file is decoded
// once and handed out as a copy of its own, as the skin hands out one read from the file (the
// games change theirs: frame rows, a carved tablet): the boards built one after another cost no
// decoding each.
class DemoMiniGameSkin {
 public:
  DemoMiniGameSkin()
      : m_settings(SetData()),
        m_skin(varok::gleam::Skin::kLanguage, &m_resources, "data/skin_en.xml", "en", "data/en.xml") {
    varok::gleam::set_skin_access(&m_skin);
    m_skin.load_resources("Init");
    m_skin.load_resources("menu/MiniGameScreen");
  }
  ~DemoMiniGameSkin() { varok::gleam::set_skin_access(nullptr); }
  DemoMiniGameSkin(const DemoMiniGameSkin&) = delete;
  DemoMiniGameSkin& operator=(const DemoMiniGameSkin&) = delete;

  // The resources of a screen's skin ("menu/LockScreen"), once.
  void load_screen_resources(const std::string& skin_path) {
    if (!m_loaded.emplace(skin_path, true).second) return;
    try {
      m_skin.load_resources(skin_path);
    } catch (const std::exception&) {
      // A screen without resources of its own.
    }
  }

 private:
  class Skin : public varok::gleam::Skin {
   public:
    using varok::gleam::Skin::Skin;
    std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
      auto it = m_decoded.find(file);
      if (it == m_decoded.end())
        it = m_decoded
                 .emplace(file, std::dynamic_pointer_cast<Gleam::MemoryImage>(varok::gleam::Skin::get_image_ptr(file, true)))
                 .first;
      if (!it->second) return nullptr;
      return std::make_shared<Gleam::MemoryImage>(*it->second);
    }

   private:
    std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> m_decoded;
  };

  static bool SetData() {
    varok::gleam::set_data_folder("data/");
    varok::gleam::set_language("en");
    varok::gleam::set_resources_file_path("data/resources.xml");
    return true;
  }

  // The games' sounds are taken and never heard: a sound manager without a mixer neither decodes
  // them nor writes its cache (which would land in the repository's folder).
  class SilentHost : public ResourceTestHost {
   public:
    Gleam::DSoundManager* GetSoundManager() const override { return &m_silent; }

   private:
    mutable Gleam::DSoundManager m_silent{Gleam::kNoWindow, false, nullptr};
  };

  InRepositoryFolder m_in_repository;
  bool m_settings;
  SilentHost m_host;
  Gleam::ResourceManager m_resources{&m_host};
  Skin m_skin;
  std::map<std::string, bool> m_loaded;
};

struct BuiltMiniGame {
  std::unique_ptr<varok::gleam::MiniGameBase> game;
  std::shared_ptr<varok::gleam::MiniGameSettingsBase> settings;
};

// Writes the document as "mini_games.xml" into the folder, where the configuration's levels
// folder then points.
inline void WriteMiniGamesDocument(const std::string& folder, const std::map<std::string, std::string>& values) {
  std::ofstream(folder + "/mini_games.xml", std::ios::binary | std::ios::trunc) << MiniGamesDocument(values);
  varok::gleam::app_config().set<std::string>("levels/@dir", folder);
}

// The kind of `type` under `key` of the document the levels folder holds, made and created as the
// screen makes it (the screen's resources loaded from the skin, when there is one), its cursor
// read from `mouse`; the precomputed data given, or its own. MiniGameSettingsError when the
// settings cannot be played.
inline BuiltMiniGame BuildMiniGame(DemoMiniGameSkin* skin, int type, const std::string& key,
                                   std::function<varok::math::Point2<int>()> mouse,
                                   std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> precomputed = nullptr) {
  namespace gui = varok::game::gui;
  varok::gleam::XmlAttributesReader reader;
  reader.load(gui::mini_games_xml_path());
  gui::MiniGameMaking making;
  making.type = type;
  making.key = key;
  making.skin_path = "menu/" + reader.value(key + "/@screen_skin_name");
  making.reader = &reader;
  making.position = mouse;
  if (skin != nullptr) skin->load_screen_resources(making.skin_path);
  gui::MadeMiniGame made = gui::make_mini_game_kind(making);
  if (gui::mini_game_takes_base_callbacks(type)) made.settings->set_callbacks(mouse, {}, {});
  made.game->create(made.settings, std::move(precomputed));
  made.game->require_playable();
  if (made.game->is_finished()) throw gui::MiniGameSettingsError("The mini-game is won before any move", key, "");
  return {std::move(made.game), std::move(made.settings)};
}

// What a kind cuts or samples from its pictures before its screen opens, from the document the
// levels folder holds, as the screen data load it; null for a kind that has none.
inline std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> PrecomputeMiniGame(int type, const std::string& key) {
  namespace gui = varok::game::gui;
  std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> data;
  if (type == gui::mini_game_puzzle) data = std::make_shared<varok::puzzle::PuzzlePrecomputeData>();
  if (type == gui::mini_game_pipe_move) data = std::make_shared<varok::pipe_move::PipeMovePrecomputeData>();
  if (type == gui::mini_game_restore_places) data = std::make_shared<varok::restore_places::RestorePlacesPrecomputeData>();
  if (!data) return data;
  varok::gleam::XmlAttributesReader reader;
  reader.load(gui::mini_games_xml_path());
  gui::MiniGameMaking making;
  making.type = type;
  making.key = key;
  making.reader = &reader;
  data->load(*gui::make_mini_game_kind(making).settings);
  return data;
}

}  // namespace testing_support

#pragma once
// A match-lines game over a document and pictures of the test's own, without a window: the
// elements' pictures are plain squares of 32 pixels per frame in a colour per kind, the cursor is
// where the test puts it, the sounds and consumption events are counted, and boards are set by
// hand or come from the generator's seed.
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesElement.h"
#include "minigames/match_lines/MatchLinesLine.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::match_lines::test {

inline constexpr int kCell = 32;
inline constexpr int kLeft = 16;
inline constexpr int kTop = 16;
inline constexpr float kStep = 1.0f / 32;

// The frames of each state in the fixture's document, and their seconds.
inline constexpr int kRows[match_lines_states_num] = {2, 3, 2, 4, 2};
inline constexpr float kTimes[match_lines_states_num] = {0.25f, 0.375f, 0.25f, 0.125f, 0.5f};

// "ml/<kind>_<state>": kCell wide, kCell per frame of the state, opaque in the kind's colour.
class ElementSkin : public gleam::SkinAccess {
 public:
  static uint32_t Colour(int kind) { return 0xFF000000u | (0x30u + 0x40u * static_cast<uint32_t>(kind)) << 8; }

  ElementSkin() { gleam::set_skin_access(this); }
  ~ElementSkin() override { gleam::set_skin_access(nullptr); }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    ++asked[file];
    if (missing.count(file) != 0) return nullptr;
    const size_t underscore = file.rfind('_');
    const size_t slash = file.rfind('/');
    const std::string kind = file.substr(slash + 1, underscore - slash - 1);
    const std::string state = file.substr(underscore + 1);
    int rows = 1;
    for (int s = 0; s < match_lines_states_num; ++s)
      if (state == match_lines_state_names[static_cast<size_t>(s)]) rows = kRows[s];
    if (const auto it = frames.find(file); it != frames.end()) rows = it->second;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    image->CreateBlank(kCell, kCell * rows);
    const uint32_t colour = Colour(kind.empty() ? 0 : kind.back() - '0');
    for (int i = 0; i < kCell * kCell * rows; ++i) image->GetBits()[i] = colour;
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }
  std::map<std::string, int> asked;
  std::map<std::string, bool> missing;
  // Pictures of other frame counts than the document's, by file.
  std::map<std::string, int> frames;
};

// The document of key "m": kinds k0, k1, ... at (16, 16), runs of `num`, 4 of each to win unless
// said, lines that arrive within a few steps.
inline std::string MatchLinesDocument(int rows, int cols, int kinds, int num, const std::string& extra = "",
                                      int to_win = 12) {
  std::string doc = "<mini_games><m cells_images_dir=\"ml\" num_consume_for_complete=\"" + std::to_string(to_win) +
                    "\"><board pos=\"16;16\" rows_cols=\"" + std::to_string(rows) + ";" + std::to_string(cols) +
                    "\"/><consume num=\"" + std::to_string(num) +
                    "\" dist_start=\"8\" dist_finish=\"12\"/><line initial_speed=\"100\" acceleration=\"2000\" "
                    "speed_max=\"900\" back_accel_path=\"30\"/><elements><states><normal1 time_interval=\"1;2\"/>"
                    "</states></elements>";
  for (int k = 0; k < kinds; ++k) {
    doc += "<element" + std::to_string(k) + " id=\"k" + std::to_string(k) + "\"><states>";
    for (int s = 0; s < match_lines_states_num; ++s)
      doc += "<" + std::string(match_lines_state_names[static_cast<size_t>(s)]) + " rows_in_animation=\"" +
             std::to_string(kRows[s]) + "\" animation_time=\"" + std::to_string(kTimes[s]) + "\"/>";
    doc += "</states></element" + std::to_string(k) + ">";
  }
  return doc + extra + "</m></mini_games>";
}

struct MatchLinesBoard {
  explicit MatchLinesBoard(unsigned seed = 1, int rows = 6, int cols = 6, int kinds = 4, int num = 3,
                           int to_win = 12, float time_for_hint = 30)
      : MatchLinesBoard(MatchLinesDocument(rows, cols, kinds, num, "", to_win), seed, time_for_hint) {}
  MatchLinesBoard(const std::string& document, unsigned seed, float time_for_hint = 30) {
    std::ofstream(folder / "mini_games.xml") << document;
    reader.load(folder / "mini_games.xml");
    settings = std::make_shared<MatchLinesSettings>(reader, "m", [this] { return cursor; }, [this] { ++consumptions; });
    game.set_sound_player([this](const std::string& path) { sounds.push_back(path.substr(path.rfind('/') + 1)); });
    gleam::app_config().set<float>("match_lines/@time_for_hint", time_for_hint);
    gleam::app_config().sync_values();
    platform::srand(seed);
    game.create(settings, nullptr);
  }
  ~MatchLinesBoard() {
    gleam::app_config().set<float>("match_lines/@time_for_hint", 30.0f);
    gleam::app_config().sync_values();
  }
  MatchLinesBoard(const MatchLinesBoard&) = delete;
  MatchLinesBoard& operator=(const MatchLinesBoard&) = delete;

  // Rows of digits, one digit a kind: {"0123", "1230"}.
  void Set(const std::vector<std::string>& rows) {
    std::vector<int> types;
    for (const std::string& row : rows)
      for (char c : row) types.push_back(c - '0');
    game.set_board(types);
  }
  std::vector<std::string> Types() const {
    std::vector<std::string> rows;
    for (int y = 0; y < settings->rows(); ++y) {
      std::string row;
      for (int x = 0; x < settings->cols(); ++x) {
        const int t = game.type_at({x, y});
        row += t < 0 ? '.' : static_cast<char>('0' + t);
      }
      rows.push_back(row);
    }
    return rows;
  }
  math::Point2<int> Middle(int x, int y) const { return {kLeft + x * kCell + kCell / 2, kTop + y * kCell + kCell / 2}; }
  void Step(int count = 1) {
    for (int i = 0; i < count; ++i) game.update(kStep);
  }
  // Steps until nothing moves, disappears or waits; false when that takes more than `limit`.
  bool Settle(int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      if (game.at_rest()) return true;
      Step();
    }
    return game.at_rest();
  }
  // The cell's element caught, the cursor moved by (dx, dy) pixels in `moves` steps.
  void Drag(math::Point2<int> cell, int dx, int dy, int moves = 4) {
    cursor = Middle(cell.x, cell.y);
    game.select_press();
    const math::Point2<int> from = cursor;
    for (int i = 1; i <= moves; ++i) {
      cursor = {from.x + dx * i / moves, from.y + dy * i / moves};
      Step();
    }
  }
  void Release() { game.select_release(); }
  int Count(const std::string& sound) const {
    int n = 0;
    for (const std::string& s : sounds) n += s == sound;
    return n;
  }

  testing_support::TempFolder folder;
  ElementSkin skin;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<MatchLinesSettings> settings;
  MatchLines game;
  math::Point2<int> cursor{-1, -1};
  int consumptions = 0;
  std::vector<std::string> sounds;
};

}  // namespace varok::match_lines::test

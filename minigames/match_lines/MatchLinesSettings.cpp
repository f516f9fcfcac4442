#include "minigames/match_lines/MatchLinesSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::match_lines {

namespace {

using game::gui::MiniGameSettingsError;

namespace mb = game::gui::mini_game_bounds;


// A negative speed or acceleration would carry a line away from its place for ever, and with it
// every later catch; a NaN never arrives either.
constexpr Range<float> kLineMotion{0.0f, 1e6f};
// Each consumed run is a move; a count past this is a board no one finishes in a sitting.
constexpr Range<uint32_t> kConsumeForComplete{1, 300};
// Pixels from a cell boundary: within a cell of the largest board.
constexpr Range<uint32_t> kDropDistance{0, 4096};

}  // namespace

bool MatchLinesElementType::read(const gleam::XmlAttributesReader& reader, const std::string& key) {
  id = game::gui::attr_string(reader, key + "/@id");
  if (id.empty()) return false;
  for (size_t s = 0; s < states.size(); ++s) {
    const std::string state_key = key + "/states/" + match_lines_state_names[s];
    // A state without frames or time cannot play: its animation would divide by 0 or never end,
    // and the disappearing elements would never be taken away.
    states[s].rows_in_animation =
        game::gui::attr_uint(reader, state_key + "/@rows_in_animation", {1, mb::frame_rows.high});
    states[s].animation_time =
        game::gui::attr_float(reader, state_key + "/@animation_time", {0.001f, mb::rest_seconds});
  }
  return true;
}

MatchLinesSettings::MatchLinesSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                       std::function<math::Point2<int>()> position,
                                       std::function<void()> on_consumed_)
    : key(key_), on_consumed(std::move(on_consumed_)) {
  mouse_position = std::move(position);
  cells_images_dir = game::gui::attr_string(reader, key + "/@cells_images_dir");
  num_consume_for_complete = game::gui::attr_uint(reader, key + "/@num_consume_for_complete", kConsumeForComplete);
  board_pos = game::gui::attr_point(reader, key + "/board/@pos", mb::screen_place);
  rows_cols = game::gui::attr_point(reader, key + "/board/@rows_cols", {0, max_rows_cols});
  num = game::gui::attr_uint(reader, key + "/consume/@num", {0, static_cast<uint32_t>(max_rows_cols)});
  dist_start = game::gui::attr_uint(reader, key + "/consume/@dist_start", kDropDistance);
  dist_finish = game::gui::attr_uint(reader, key + "/consume/@dist_finish", kDropDistance);
  initial_speed = game::gui::attr_float(reader, key + "/line/@initial_speed", kLineMotion);
  acceleration = game::gui::attr_float(reader, key + "/line/@acceleration", mb::speed);
  speed_max = game::gui::attr_float(reader, key + "/line/@speed_max", mb::speed);
  back_accel_path = game::gui::attr_float(reader, key + "/line/@back_accel_path", kLineMotion);
  const std::string idle_key = key + "/elements/states/normal1/@time_interval";
  // Seconds an element rests between its glints, drawn from the interval each time.
  normal1_time_interval = game::gui::attr_point_f(reader, idle_key, bounds::effect_seconds);
  for (int n = 0;; ++n) {
    MatchLinesElementType type;
    if (!type.read(reader, key + "/element" + std::to_string(n))) break;
    elements.push_back(std::move(type));
  }

  if (rows() < 1 || cols() < 1 || rows() > max_rows_cols || cols() > max_rows_cols)
    throw MiniGameSettingsError("A match-lines board has 1 to " + std::to_string(max_rows_cols) + " rows and columns",
                                key + "/board/@rows_cols", reader.value(key + "/board/@rows_cols"));
  // With fewer, the fill may find every type ruled out for a cell (the one above and the one on
  // the left), and with two its draw divided by zero.
  if (elements.size() < 3)
    throw MiniGameSettingsError("A match-lines game needs at least 3 element types", key + "/element" +
                                    std::to_string(elements.size()) + "/@id",
                                reader.value(key + "/element" + std::to_string(elements.size()) + "/@id"));
  // A run of one is every element; a run longer than the board can never form.
  if (num < 2 || num > static_cast<unsigned>(std::max(rows(), cols())))
    throw MiniGameSettingsError("A match-lines run is 2 elements up to the board's longer side", key + "/consume/@num",
                                reader.value(key + "/consume/@num"));

}

MatchLinesSettings::~MatchLinesSettings() = default;

}  // namespace varok::match_lines

#include "match_lines/MatchLinesSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::match_lines {

namespace {

using game::gui::MiniGameSettingsError;

// The spots count their time in whole milliseconds of an int.
constexpr float kLongestAnimation = 3600;

// A whole-number point written as floats: each truncated toward zero; one that no int holds is
// refused rather than converted (a conversion out of range has no defined result).
math::Point2<int> truncated_point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const math::Vector2<float> p = game::logic::string_to_vector2f(game::gui::attr_string(reader, key));
  constexpr float kLimit = 1e6f;
  if (!(std::fabs(p.x) < kLimit) || !(std::fabs(p.y) < kLimit))
    throw MiniGameSettingsError("A match-lines point must lie within a million", key, reader.value(key));
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

float line_value(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const float value = game::gui::attr_float(reader, key);
  // A negative speed or acceleration would carry a line away from its place for ever, and with it
  // every later catch; a NaN never arrives either.
  if (!(value >= 0) || std::isinf(value))
    throw MiniGameSettingsError("A match-lines line's motion needs a finite value of 0 or more", key,
                                reader.value(key));
  return value;
}

}  // namespace

bool MatchLinesElementType::read(const gleam::XmlAttributesReader& reader, const std::string& key) {
  id = game::gui::attr_string(reader, key + "/@id");
  if (id.empty()) return false;
  for (size_t s = 0; s < states.size(); ++s) {
    const std::string state_key = key + "/states/" + match_lines_state_names[s];
    states[s].rows_in_animation = game::gui::attr_uint(reader, state_key + "/@rows_in_animation");
    states[s].animation_time = game::gui::attr_float(reader, state_key + "/@animation_time");
    // A state without frames or time cannot play: its animation would divide by 0 or never end,
    // and the disappearing elements would never be taken away.
    if (states[s].rows_in_animation == 0)
      throw MiniGameSettingsError("A match-lines state needs at least one row", state_key + "/@rows_in_animation",
                                  reader.value(state_key + "/@rows_in_animation"));
    if (!(states[s].animation_time > 0) || !(states[s].animation_time <= kLongestAnimation))
      throw MiniGameSettingsError("A match-lines state needs a time above 0 and at most an hour",
                                  state_key + "/@animation_time",
                                  reader.value(state_key + "/@animation_time"));
  }
  return true;
}

MatchLinesSettings::MatchLinesSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                       std::function<math::Point2<int>()> position,
                                       std::function<void()> on_consumed_)
    : key(key_), on_consumed(std::move(on_consumed_)) {
  mouse_position = std::move(position);
  cells_images_dir = game::gui::attr_string(reader, key + "/@cells_images_dir");
  num_consume_for_complete = game::gui::attr_uint(reader, key + "/@num_consume_for_complete");
  board_pos = truncated_point(reader, key + "/board/@pos");
  rows_cols = truncated_point(reader, key + "/board/@rows_cols");
  num = game::gui::attr_uint(reader, key + "/consume/@num");
  dist_start = game::gui::attr_uint(reader, key + "/consume/@dist_start");
  dist_finish = game::gui::attr_uint(reader, key + "/consume/@dist_finish");
  initial_speed = line_value(reader, key + "/line/@initial_speed");
  acceleration = line_value(reader, key + "/line/@acceleration");
  speed_max = line_value(reader, key + "/line/@speed_max");
  back_accel_path = line_value(reader, key + "/line/@back_accel_path");
  normal1_time_interval =
      game::logic::string_to_vector2f(game::gui::attr_string(reader, key + "/elements/states/normal1/@time_interval"));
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

#include "minigames/board_recovery/BoardRecoverySettings.h"

#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/BrushParams.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::board_recovery {

namespace {

// Declared with the game and written to the configuration with its default like every value;
// the game gives no hints, so nothing reads it.
[[maybe_unused]] gleam::ConfigValueReadOnly<float> time_for_hint_config("board_recovery/@time_for_hint", 30.0f,
                                                                        Range<float>{0.5f, 3600.0f});

// A place on the screen, written as floats and cut toward zero.
math::Point2<int> truncated_point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const math::Vector2<float> p = game::logic::string_to_vector2f(reader.value(key, ""));
  const Range<float> range = game::gui::mini_game_bounds::screen_place_f;
  if (!range.contains(p.x) || !range.contains(p.y))
    throw game::gui::MiniGameSettingsError("Both numbers of the point lie in " + range_text(range), key,
                                           reader.value(key, ""));
  return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Lines a player traces on one board: far fewer than this.
constexpr size_t kLinesMax = 256;

}  // namespace

BoardRecoverySettings::BoardRecoverySettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                             std::function<math::Point2<int>()> position)
    : key(key_),
      graphics_dir(game::gui::attr_string(reader, key_ + "/@graphics_dir")),
      end_graphics_source(game::gui::attr_string(reader, key_ + "/@end_graphics_source")),
      brush_size(game::gui::attr_float(reader, key_ + "/@brush_size", {-1e9f, 1e9f})) {
  mouse_position = std::move(position);
  for (size_t n = 0; n < kLinesMax; ++n) {
    const std::string line = key + "/lines/line" + std::to_string(n);
    if (!reader.exists(line + "/@end0_position") || !reader.exists(line + "/@end1_position")) break;
    lines.push_back({truncated_point(reader, line + "/@end0_position"),
                     truncated_point(reader, line + "/@end1_position"),
                     truncated_point(reader, line + "/@indicator_pos")});
  }
  // The paint's falloff divides by the brush's radius; a brush past the largest size would take
  // a band of its width across the picture at every step.
  if (!(brush_size > 0 && game::lib::BrushParams::size_usable(brush_size)))
    throw game::gui::MiniGameSettingsError("A board's brush has a size above 0 and at most " +
                                               std::to_string(static_cast<int>(game::lib::BrushParams::kMaxSize)),
                                           key + "/@brush_size", reader.value(key + "/@brush_size", ""));
  if (lines.empty())
    throw game::gui::MiniGameSettingsError("A board has at least one line with both ends",
                                           key + "/lines/line0/@end0_position",
                                           reader.value(key + "/lines/line0/@end0_position", ""));
}

BoardRecoverySettings::~BoardRecoverySettings() = default;

}  // namespace varok::board_recovery

#include "minigames/board_recovery/BoardRecoverySettings.h"

#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/BrushParams.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::board_recovery {

namespace {

// Declared with the game and written to the configuration with its default like every value;
// the game gives no hints, so nothing reads it.
[[maybe_unused]] gleam::ConfigValueReadOnly<float> time_for_hint_config("board_recovery/@time_for_hint", 30.0f,
                                                                        Range<float>{0.5f, 3600.0f});

// A place on the screen.
math::Point2<int> screen_point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, game::gui::mini_game_bounds::screen_place);
}

// Lines a player traces on one board: far fewer than this. Each keeps a copy of its picture and
// a painted one, the window's size each.
constexpr size_t kLinesMax = 16;
constexpr float kBrushMax = 64;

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
    lines.push_back({screen_point(reader, line + "/@end0_position"),
                     screen_point(reader, line + "/@end1_position"),
                     screen_point(reader, line + "/@indicator_pos")});
  }
  // A line past the cap is refused, not dropped: the board would be won with it left untraced.
  const std::string past = key + "/lines/line" + std::to_string(kLinesMax);
  if (lines.size() == kLinesMax && reader.exists(past + "/@end0_position") && reader.exists(past + "/@end1_position"))
    throw game::gui::MiniGameSettingsError("A board has at most " + std::to_string(kLinesMax) + " lines",
                                           past + "/@end0_position", reader.value(past + "/@end0_position", ""));
  // The paint's falloff divides by the brush's radius, and every step of a stroke paints the
  // brush's whole disc along it: a brush wider than a chalk line costs frames and paints nothing
  // more.
  if (!(brush_size >= 1 && brush_size <= kBrushMax))
    throw game::gui::MiniGameSettingsError("A board's brush is a pixel across or more and at most " +
                                               std::to_string(static_cast<int>(kBrushMax)),
                                           key + "/@brush_size", reader.value(key + "/@brush_size", ""));
  if (lines.empty())
    throw game::gui::MiniGameSettingsError("A board has at least one line with both ends",
                                           key + "/lines/line0/@end0_position",
                                           reader.value(key + "/lines/line0/@end0_position", ""));
}

BoardRecoverySettings::~BoardRecoverySettings() = default;

}  // namespace varok::board_recovery

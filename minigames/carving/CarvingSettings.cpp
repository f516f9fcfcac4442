/*
 * Fills the carving game's settings in a single constructor: it keeps the screen's callbacks,
 * reads paths, places and reach from attributes under the game's key, then gathers instruments by
 * rising number. The checks come last and throw, so a constructed object starts with at least one
 * instrument and a reach above 0 and no greater than kReachMax.
 */
#include "minigames/carving/CarvingSettings.h"

#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::carving {

namespace {

// A place on the screen, or a cursor's shift across it.
Point2I point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, game::gui::mini_game_bounds::screen_place);
}

// Instruments a player picks from one row of buttons: far fewer than this.
constexpr size_t kInstrumentsMax = 64;

}  // namespace

CarvingSettings::CarvingSettings(const gleam::XmlAttributesReader& reader, const std::string& game_key,
                                 std::function<bool()> top_screen, std::function<Point2I()> position,
                                 std::function<bool()> cursor_shown, std::function<void(bool)> show_cursor)
    : key(game_key),
      is_top_screen(std::move(top_screen)),
      system_cursor_shown(std::move(cursor_shown)),
      show_system_cursor(std::move(show_cursor)) {
  using namespace game::gui;
  mouse_position = std::move(position);
  graphics_dir = attr_string(reader, key + "/@graphics_dir");
  layer_upper_relative_path = attr_string(reader, key + "/@layer_upper_relative_path");
  layer_lower_relative_path = attr_string(reader, key + "/@layer_lower_relative_path");
  layers_pos = point(reader, key + "/@layers_pos");
  original_pos = point(reader, key + "/@original_pos");
  // The range given here is very wide; the rule that matters for play is tested at the end of the
  // constructor.
  error_dist_max = attr_float(reader, key + "/@error_dist_max", {-1e30f, 1e30f});
  // The first number without a cursor_shift ends the list: with instruments 0, 1 and 3 in the
  // document, only 0 and 1 are read. An instrument's place in the vector is therefore its number.
  for (size_t n = 0; n < kInstrumentsMax; ++n) {
    const std::string shift_key = key + "/instruments/instrument_" + std::to_string(n) + "/@cursor_shift";
    if (!reader.exists(shift_key)) break;
    instruments.push_back({point(reader, shift_key)});
  }

  if (instruments.empty())
    throw MiniGameSettingsError("No instrument 0 to carve with", key + "/instruments/instrument_0/@cursor_shift", "");
  const std::string reach_key = key + "/@error_dist_max";
  // Both comparisons are negated so that a NaN, for which each comparison is false, is refused
  // too.
  if (!(error_dist_max > 0) || !(error_dist_max <= kReachMax))
    throw MiniGameSettingsError("A reach not above 0 counts no stamp (or lies beyond " +
                                    std::to_string(static_cast<int>(kReachMax)) + ")",
                                reach_key, reader.value(reach_key));
}

}  // namespace varok::carving

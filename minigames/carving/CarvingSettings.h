#pragma once
// What the carving game reads from the mini-games document under its key: its pictures' folder
// and layers, where the tablet and the pattern picture lie, the instruments, and how far a stamp may lie
// from its mark; and what the screen gives it: the mouse, whether it is on top, and the system
// cursor's switch. A value the game cannot be played with raises the settings' error
// (Core/MiniGamesXml.h), which names the key and the text.
#include <functional>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::carving {

using Point2I = math::Point2<int>;

struct CarvingInstrument {
  // The cursor picture's hot spot.
  Point2I cursor_shift;
};

class CarvingSettings : public gleam::MiniGameSettingsBase {
 public:
  // Instruments are read for n = 0, 1, ... while "instruments/instrument_n/@cursor_shift" exists.
  // Refused: no instrument 0 (nothing could ever be carved, and a pattern without instruments
  // would count as carved at once), and a reach that is not above 0 (no stamp could ever count),
  // beyond kReachMax, or no number.
  CarvingSettings(const gleam::XmlAttributesReader& reader, const std::string& key, std::function<bool()> top_screen,
                  std::function<Point2I()> position, std::function<bool()> system_cursor_shown,
                  std::function<void(bool)> show_system_cursor);

  static constexpr float kReachMax = 4096;

  std::string original_path() const { return graphics_dir + "/original"; }
  std::string layer_upper_path() const { return graphics_dir + "/" + layer_upper_relative_path; }
  std::string layer_lower_path() const { return graphics_dir + "/" + layer_lower_relative_path; }
  std::string background_path() const { return graphics_dir + "/background"; }
  std::string marks_path(size_t n) const { return graphics_dir + "/instrument_" + std::to_string(n) + "_marks_orig"; }
  // A picture of instrument n's folder: "/button-normal", "/cursor", "/mark_mask" and the like.
  std::string instrument_path(size_t n, const std::string& name) const {
    return graphics_dir + "/Instrument_" + std::to_string(n) + name;
  }

  // The game's key, which the errors name.
  std::string key;
  // Whether the hosting screen is on top of the stack.
  std::function<bool()> is_top_screen;
  std::function<bool()> system_cursor_shown;
  std::function<void(bool)> show_system_cursor;
  std::string graphics_dir;
  std::string layer_upper_relative_path;
  std::string layer_lower_relative_path;
  Point2I layers_pos;
  Point2I original_pos;
  std::vector<CarvingInstrument> instruments;
  // Along each axis, in tablet pixels.
  float error_dist_max = 0;
};

}  // namespace varok::carving

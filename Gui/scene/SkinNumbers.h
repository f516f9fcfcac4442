#pragma once
// The ends of the numbers the play field and its screens take from the skins. Each reader asks
// the skin through its bounded getters with one of these (or a range of its own where the value
// is of a kind of its own), so that a hand-edited or damaged skin gives a value the code can
// live with, and a report naming the file and key.
#include <string>

#include "src/varok/Bounded.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace skin_range {
// Pixels per second of something the player waits for: at the low end it still crosses the
// window (1280 pixels corner to corner) in half a minute.
inline constexpr Range<float> speed{40.0f, 20000.0f};
// Pixels per second gained or lost per second.
inline constexpr Range<float> acceleration{-20000.0f, 20000.0f};
// An alpha of 0 to 255.
inline constexpr Range<float> alpha{0.0f, 255.0f};
inline constexpr Range<int> alpha_int{0, 255};
// Alpha per second: at the low end a whole fade takes the minute.
inline constexpr Range<float> alpha_speed{255.0f / 60.0f, 255000.0f};
// Rows or columns of frames in a picture strip, and points of a path.
inline constexpr Range<int> frame_rows{1, 4096};
inline constexpr Range<int> path_points{2, 256};
// Seconds before a lesson or a reminder: patience, not something that holds a screen.
inline constexpr Range<float> wait_seconds{0.0f, 3600.0f};
}  // namespace skin_range

// A value the skin must give: a missing one is the skin's read error as float_value throws it.
// One that is there is read as every bounded number is: outside the range (an infinity too) it is
// clamped, NaN or a text that is no number gives the low end, each with a report naming the
// skin's file and the key.
inline float required_float_in(gleam::SkinAccess& skin, const std::string& path, const std::string& attribute,
                               Range<float> range) {
  if (!skin.value_exist(path, attribute)) return range.clamp(skin.float_value(path, attribute));
  return skin.float_value_in(path, attribute, range.low, range);
}

}  // namespace varok::game::gui

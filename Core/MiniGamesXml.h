#pragma once
// The mini-games document "mini_games.xml" of the levels folder: each mini-game's settings under
// its key, which the level action or dynamic object that runs the game names. It is read once per
// run into one reader that the main thread (the mini-game screen) and the screen-data loader's
// thread (precomputed data) share; after the load nobody writes to it. Every settings value is
// read as the key and a relative path ("pantry_puzzle/@image") through the typed getters below.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "framework/graphics/Color.h"
#include "logic/Mover1D.h"
#include "src/varok/Bounded.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Font;
class Image;
}
namespace varok::gleam {
class XmlAttributesReader;
}
namespace varok::game::gui {

// `levels/@dir` of the configuration (default "data/logic/levels") and "/mini_games.xml".
std::string mini_games_xml_path();
// The run's reader; the first call loads the document, also when two threads make it together.
// A document that cannot be read is reported once ("Could not load: " and the path) and left
// empty for the rest of the run.
const gleam::XmlAttributesReader& mini_games_xml();
// The next call reads the document again: a new run of the program in the same process (the
// tests) calls it before it builds any screen, while no thread holds the reader.
void forget_mini_games_xml();
// "menu/" and the key's "/@screen_skin_name"; without one, reported, the common skin
// "menu/MiniGameScreen".
std::string mini_game_screen_skin(const std::string& key);

// The ends that the mini-games' settings share, beside varok::bounds. The window is 1024 x 768:
// a place or size past it shows nothing the player can reach, and a count past its cap costs
// time and memory no board needs.
namespace mini_game_bounds {
inline constexpr int screen_width = 1024;
inline constexpr int screen_height = 768;
// A place of something drawn on the mini-game's screen (a board's corner, a layer's origin).
// Alone it may lie off the window: what a player must press or see is then held to the window
// whole, place and size together (require_in_window).
inline constexpr Range<int> screen_place{-screen_width, screen_width};
inline constexpr Range<float> screen_place_f{-1024.0f, 1024.0f};
// Rows of an animation picture: no picture the game loads is taller; a frame table of more rows
// than the picture has pixels is a settings error (the games check it once the picture is in).
inline constexpr Range<uint32_t> frame_rows{0, 4096};
// Speeds and accelerations: above zero, or the thing they move never arrives; whether they arrive
// soon enough is the way's to say (require_rest_within).
inline constexpr Range<float> speed = lib::mover_rate;
// Every motion of a board a player waits on (a glide, a turn, an effect, a fall) comes to rest
// within this many seconds; past it the player takes the board for stuck.
inline constexpr float rest_seconds = 10;
inline constexpr Range<float> motion_seconds{0, rest_seconds};
// A time a press must fit in or tell apart: a human click lasts about this long.
inline constexpr float click_seconds = 0.1f;
// The program's step: what a bound on a move between two updates assumes.
inline constexpr float step_seconds = 0.032f;
// A picture the game shows: each frame within the window, the whole (frames stacked) within this
// on a side. Bigger ones cost seconds and gigabytes to cut and sample and show nothing more.
inline constexpr int picture_side = 4096;
}  // namespace mini_game_bounds

// A settings value the game cannot run with: a text that is no number of its kind (what() is the
// conversion's "Cannot convert value to Int" and the like) or a value out of its kind's bounds.
// The key and the text say where.
class MiniGameSettingsError : public std::domain_error {
 public:
  MiniGameSettingsError(const std::string& message, std::string key, std::string value);
  const std::string& key() const { return m_key; }
  const std::string& value() const { return m_value; }
  // "<message>: <key> = "<value>" in <document>".
  std::string report() const;

 private:
  std::string m_key;
  std::string m_value;
};

// The rule every kind holds its board to once it knows it, each refusal a MiniGameSettingsError
// naming `key` and `value`, the setting that made the board so, with `what` saying what is wrong.
// What a player must press or see lies in the window whole: the box from (left, top) to (right,
// bottom), a place plus a count times a size.
void require_in_window(const math::Rect2<float>& box, const std::string& what, const std::string& key,
                       const std::string& value);
// A motion of `seconds` (NaN or infinite for one that never arrives) comes to rest within
// rest_seconds.
void require_rest_within(float seconds, const std::string& what, const std::string& key, const std::string& value);
// A tolerance is at least a pixel (or, `least`, the least step of its quantity) and below half the
// distance `apart` between the things it tells apart, so that no place is near two of them.
void require_tolerance(float tolerance, float apart, const std::string& what, const std::string& key,
                       const std::string& value, float least = 1);
// A picture the game needs: loaded, each of its `frames` (stacked as rows) within the window and
// the whole within picture_side on a side. `path` names it in the report.
void require_picture(const Gleam::Image* picture, int frames, const std::string& path, const std::string& key,
                     const std::string& value);
// The language skin's font of `id` (read under `key`), for a text the player must read.
Gleam::Font* require_font(const std::string& id, const std::string& key);
// Two pictures that must agree in size do.
void require_same_size(const Gleam::Image& a, const Gleam::Image& b, const std::string& what, const std::string& key,
                       const std::string& value);

// The getters of one key (the mini-game's key with the relative path appended). A present text
// must convert whole, else MiniGameSettingsError.
std::string attr_string(const gleam::XmlAttributesReader& reader, const std::string& key);
// Numbers have two ends: an absent key gives the fallback (0 without one), and a value outside the
// range, an absent key whose fallback lies outside it included, is a MiniGameSettingsError naming
// the range. Every number a mini-game reads comes through these.
int32_t attr_int(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int32_t> range);
int32_t attr_int_or(const gleam::XmlAttributesReader& reader, const std::string& key, int32_t fallback,
                    Range<int32_t> range);
uint32_t attr_uint(const gleam::XmlAttributesReader& reader, const std::string& key, Range<uint32_t> range);
uint32_t attr_uint_or(const gleam::XmlAttributesReader& reader, const std::string& key, uint32_t fallback,
                      Range<uint32_t> range);
float attr_float(const gleam::XmlAttributesReader& reader, const std::string& key, Range<float> range);
float attr_float_or(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                    Range<float> range);
// Several numbers in one text ("x;y", "x;y;z"): exactly as many as `values` holds, separated by
// ";" or "," (blanks around them allowed), each within the range. A text that is no such list
// ("abc", "", "1024", "1e30;2") is refused; an absent key leaves the values as they are.
void attr_numbers(const gleam::XmlAttributesReader& reader, const std::string& key, std::span<float> values,
                  Range<float> range);
// The point "x;y" of whole numbers (a fraction or an exponent, as float-minded tools write them,
// taken toward zero), both within the range; absent, the origin, which must lie in it too.
math::Point2<int> attr_point(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range);
math::Point2<int> attr_point(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> x_range,
                             Range<int> y_range);
// The same of two floats.
math::Vector2<float> attr_point_f(const gleam::XmlAttributesReader& reader, const std::string& key,
                                  Range<float> range);
// A colour "r;g;b" (opaque) or "r;g;b;a", each channel a byte, as the skins read theirs; absent,
// opaque black.
Gleam::Color attr_color(const gleam::XmlAttributesReader& reader, const std::string& key);
// A move's path/@accel_abs, @speed_max_abs and @back_accel_abs, each within
// mini_game_bounds::speed: a move that gains no speed, has none or never brakes never arrives,
// and a negative one runs away for ever. Given the longest way the move takes, it must also
// come to rest within rest_seconds over it.
lib::Mover1DParams attr_mover_params(const gleam::XmlAttributesReader& reader, const std::string& path);
lib::Mover1DParams attr_mover_params(const gleam::XmlAttributesReader& reader, const std::string& path,
                                     float longest_way);
// An absent key writes "EXPECT: Not exists value for: " and the key, and gives the empty text.
std::string attr_string_required(const gleam::XmlAttributesReader& reader, const std::string& key);

}  // namespace varok::game::gui

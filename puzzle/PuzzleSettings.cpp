/*
 * Reads a picture puzzle's settings from the XML attributes below one game key and refuses values
 * the game cannot run with. The members are filled first and the shadow and glide checks follow,
 * so after a throw the object may already hold the refused values. Each error thrown here carries
 * the attribute's path and its text.
 */
#include "puzzle/PuzzleSettings.h"

#include <cmath>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::puzzle {

namespace {

using game::gui::MiniGameSettingsError;

// Beyond the int range a cut toward zero has no value.
int truncated(float v, const std::string& key, const std::string& text) {
  // The negated comparison also catches NaN, which compares false with everything. The bound is
  // 2^31, exact as a float; -2147483648 itself is refused too. 3.9 and -3.9 pass and become 3 and
  // -3.
  if (!(std::fabs(v) < 2147483648.0f)) throw MiniGameSettingsError("A point lies beyond the int range", key, text);
  return static_cast<int>(v);
}

// A missing attribute is no error here and gives a default point.
Point2I point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) return {};
  const std::string text = reader.value(key);
  const math::Vector2<float> v = game::logic::string_to_vector2f(text);
  return {truncated(v.x, key, text), truncated(v.y, key, text)};
}

}  // namespace

void PuzzleSettings::read(const gleam::XmlAttributesReader& reader, const std::string& game_key) {
  using namespace game::gui;
  // Stored first, because the paths below are built from the member.
  key = game_key;
  image_fname = attr_string(reader, key + "/@image_fname");
  mask_fname = attr_string(reader, key + "/@mask_fname");
  back_fname = attr_string(reader, key + "/@back_fname");
  screen_size = point(reader, key + "/@screen_size");
  image_pos = point(reader, key + "/@image_pos");
  shadow_shift = point(reader, key + "/piece/shadow/@shift");
  shadow_alpha = attr_uint(reader, key + "/piece/shadow/@alpha");
  attach_distance = attr_uint(reader, key + "/piece/attach/@distance");
  attach_initial_speed = attr_float(reader, key + "/piece/attach/@initial_speed");
  attach_acceleration = attr_float(reader, key + "/piece/attach/@acceleration");

  // The shadow's alpha byte would overflow.
  const std::string alpha_key = key + "/piece/shadow/@alpha";
  if (shadow_alpha > 255) throw MiniGameSettingsError("A shadow alpha above 255", alpha_key, reader.value(alpha_key));
  // A piece whose glide never reaches its place would leave the game unwinnable.
  const std::string speed_key = key + "/piece/attach/@initial_speed";
  const std::string acceleration_key = key + "/piece/attach/@acceleration";
  // Written as a negated >= so that NaN fails as well; infinity needs the second test.
  if (!(attach_initial_speed >= 0) || !std::isfinite(attach_initial_speed))
    throw MiniGameSettingsError("A glide speed below 0 never reaches its place", speed_key, reader.value(speed_key));
  if (!(attach_acceleration >= 0) || !std::isfinite(attach_acceleration))
    throw MiniGameSettingsError("A glide acceleration below 0 never reaches its place", acceleration_key,
                                reader.value(acceleration_key));
  // Far slower glides are no better: the player waits on a piece that all but stands still.
  constexpr float kLongestGlide = 60;
  // The distance covered in 60 seconds is speed * 60 + acceleration * 1800 and must reach 1. Speed
  // 0 with acceleration 0.0005 gives 0.9 and is refused, 0.001 gives 1.8 and passes; both at 0
  // fail here.
  if (attach_initial_speed * kLongestGlide + attach_acceleration * kLongestGlide * kLongestGlide / 2 < 1)
    throw MiniGameSettingsError("A glide that takes longer than a minute to reach its place", speed_key,
                                reader.value(speed_key));
}

}  // namespace varok::puzzle

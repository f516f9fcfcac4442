#include "minigames/Gears/GearsSettings.h"

#include <cmath>
#include <sstream>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "minigames/Gears/GearTeeth.h"
#include "platform/FileSystem.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::gears {

namespace {

using game::gui::attr_float;
using game::gui::attr_string;
using game::gui::attr_uint;
using game::gui::MiniGameSettingsError;

constexpr float kTwoPi = 6.2831855f;
// Bounds the pictures made per gear (a side of twice the outer radius) and the tray.
constexpr float kOuterRadiusMax = 1024;
constexpr unsigned kTrayGearsMax = 256;
// The tray's corners are pixels of the board: within this they lie about any screen, and their
// sums stay within an int.
constexpr float kFarthestPixel = 100000;

namespace mb = game::gui::mini_game_bounds;

// An axle or a shadow's shift: on the screen.
Vector2F screen_point(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, mb::screen_place_f);
}

// A gear's move: its speeds are checked above 0 below with their own words.
constexpr Range<float> kMotion{-1e6f, 1e6f};
// Pixels of a gear's picture.
constexpr Range<float> kToothPixels{-2048.0f, 2048.0f};
// Axles on one board, and kinds of gear.
constexpr unsigned kPointsMax = 1024;
constexpr unsigned kKindsMax = 64;

void require(bool holds, const char* message, const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!holds) throw MiniGameSettingsError(message, key, reader.value(key));
}

}  // namespace

GearsSettings::GearsSettings(std::string file, std::string game_key, std::function<Point2I()> position,
                             std::function<void()> attach)
    : on_attach(std::move(attach)), path(std::move(file)), key(std::move(game_key)) {
  mouse_position = std::move(position);
  reread();
}

GearsSettings::~GearsSettings() = default;

void GearsSettings::reread() {
  gleam::XmlAttributesReader reader;
  // An unreadable file is a settings error like any other: the action stays open and the
  // program goes on.
  if (!reader.load(path)) throw MiniGameSettingsError("Could not load: " + path, key, "");

  gears_images_dir = attr_string(reader, key + "/@gears_images_dir");
  attach_distance = attr_float(reader, key + "/gear_attach/@distance", bounds::size_f);
  initial_speed = attr_float(reader, key + "/gear_attach/@initial_speed", kMotion);
  speed_max = attr_float(reader, key + "/gear_attach/@speed_max", kMotion);
  acceleration = attr_float(reader, key + "/gear_attach/@acceleration", kMotion);
  back_acceleration = attr_float(reader, key + "/gear_attach/@back_acceleration", kMotion);
  shadow_shift_free = screen_point(reader, key + "/gear_shadow_shift/@free");
  shadow_shift_attached = screen_point(reader, key + "/gear_shadow_shift/@attached");
  alpha_min = attr_float(reader, key + "/gears/@alpha_min", kToothPixels);
  constexpr Range<float> far{-kFarthestPixel, kFarthestPixel};
  const Vector2F field_min = game::gui::attr_point_f(reader, key + "/game_field/@min", far);
  const Vector2F field_max = game::gui::attr_point_f(reader, key + "/game_field/@max", far);
  field_left = static_cast<int>(field_min.x);
  field_top = static_cast<int>(field_min.y);
  field_right = static_cast<int>(field_max.x);
  field_bottom = static_cast<int>(field_max.y);
  game_field_border = attr_string(reader, key + "/@game_field_border");
  tooth_h = attr_float(reader, key + "/gears/tooth/@h", kToothPixels);
  tooth_l0 = attr_float(reader, key + "/gears/tooth/@l0", kToothPixels);
  tooth_l1 = attr_float(reader, key + "/gears/tooth/@l1", {-1e9f, 1e9f});
  tooth_d = attr_float(reader, key + "/gears/tooth/@d", kToothPixels);

  gear_kinds.clear();
  gear_nums.clear();
  for (unsigned n = 0; n < kKindsMax; ++n) {
    const std::string g = key + "/gears/gear" + std::to_string(n);
    if (!reader.exists(g + "/@image") || !reader.exists(g + "/@n") || !reader.exists(g + "/@num")) break;
    gear_kinds.push_back({attr_string(reader, g + "/@image"), attr_uint(reader, g + "/@n", {0, 100000})});
    gear_nums.push_back(attr_uint(reader, g + "/@num", {0, 100000}));
  }
  points.clear();
  for (unsigned n = 0; n < kPointsMax; ++n) {
    const std::string p = key + "/points/@point" + std::to_string(n);
    if (!reader.exists(p)) break;
    points.push_back(screen_point(reader, p));
  }
  start_point = attr_uint(reader, key + "/ends/start/@point", {0, kPointsMax});
  start_gear = attr_uint(reader, key + "/ends/start/@gear", {0, kKindsMax});
  start_speed = attr_float(reader, key + "/ends/start/@speed", {-1000.0f, 1000.0f});
  finish_point = attr_uint(reader, key + "/ends/finish/@point", {0, kPointsMax});
  finish_gear = attr_uint(reader, key + "/ends/finish/@gear", {0, kKindsMax});

  const std::string cover = key + "/cover";
  cover_params = {};
  if (reader.exists(cover + "/@pos_src")) {
    cover_params.pos_src = game::gui::attr_point(reader, cover + "/@pos_src", mb::screen_place);
    cover_params.pos_dst = game::gui::attr_point(reader, cover + "/@pos_dst", mb::screen_place);
    cover_params.move_params = game::gui::attr_mover_params(reader, cover + "/move_params", 1);
    cover_params.inited = true;
  }

  // The tooth arithmetic divides by the base radius and by the tooth's angular width.
  require(std::isfinite(tooth_l0) && tooth_l0 > 0, "A tooth is longer than 0", reader, key + "/gears/tooth/@l0");
  require(std::isfinite(tooth_d) && tooth_d >= 0, "A gap between teeth is 0 or more", reader, key + "/gears/tooth/@d");
  // Two gears mesh where their teeth overlap: teeth of no height never do.
  require(std::isfinite(tooth_h) && tooth_h >= 1, "A tooth rises a pixel or more", reader, key + "/gears/tooth/@h");
  // The teeth outline draws the top in whole pixels of the gear's picture.
  require(std::fabs(tooth_l1) <= 2 * kOuterRadiusMax, "A tooth's top fits the gear's picture", reader,
          key + "/gears/tooth/@l1");
  // A gear's opacity, drawn as a whole number, runs from this to 255.
  require(alpha_min >= 0 && alpha_min <= 255, "The least opacity lies within 0 and 255", reader,
          key + "/gears/@alpha_min");
  unsigned tray = 0;
  for (unsigned k = 0; k < gear_kinds.size(); ++k) {
    const std::string g = key + "/gears/gear" + std::to_string(k);
    require(gear_kinds[k].n > 0, "A gear has 1 tooth or more", reader, g + "/@n");
    require(outer_radius(k) <= kOuterRadiusMax, "A gear's outer radius lies within 1024", reader, g + "/@n");
    require(gear_nums[k] <= kTrayGearsMax - tray, "The tray holds 256 gears at most", reader, g + "/@num");
    tray += gear_nums[k];
  }
  require(start_point < points.size(), "The start names a point", reader, key + "/ends/start/@point");
  require(finish_point < points.size(), "The finish names a point", reader, key + "/ends/finish/@point");
  require(start_gear < gear_kinds.size(), "The start names a gear", reader, key + "/ends/start/@gear");
  require(finish_gear < gear_kinds.size(), "The finish names a gear", reader, key + "/ends/finish/@gear");
  // Braking divides by back_acceleration; a move that never gains speed never lands.
  require(std::isfinite(back_acceleration) && back_acceleration > 0, "A gear's move brakes by more than 0", reader,
          key + "/gear_attach/@back_acceleration");
  require(std::isfinite(speed_max) && speed_max > 0, "A gear's move is faster than 0", reader,
          key + "/gear_attach/@speed_max");
  require(std::isfinite(initial_speed) && initial_speed >= 0, "A gear's move starts at 0 or faster", reader,
          key + "/gear_attach/@initial_speed");
  // A braked move speeds up again to creep onto its point.
  require(std::isfinite(acceleration) && acceleration > 0, "A gear's move speeds up by more than 0", reader,
          key + "/gear_attach/@acceleration");
  require(std::isfinite(start_speed), "The start gear turns at a number", reader, key + "/ends/start/@speed");
  // A gear glides onto its axle and back to the tray within the rest time.
  GearMove move{0, initial_speed};
  float seconds = 0;
  while (move.progress < 1 && seconds <= mb::rest_seconds) {
    step_gear_move(move, {acceleration, back_acceleration, speed_max}, mb::step_seconds);
    seconds += mb::step_seconds;
  }
  game::gui::require_rest_within(seconds, "A gear's glide takes longer", key + "/gear_attach/@speed_max",
                                 reader.value(key + "/gear_attach/@speed_max"));
}

float GearsSettings::base_radius(unsigned kind) const {
  const GearKind& k = gear_kinds.at(kind);
  return static_cast<float>(k.n) * (tooth_l0 + tooth_d) / kTwoPi;
}

float GearsSettings::outer_radius(unsigned kind) const { return base_radius(kind) + tooth_h; }

std::string gears_points_document(const std::vector<Vector2F>& points, const GearsSettings& settings) {
  std::ostringstream out;
  out << "<points\n";
  for (size_t i = 0; i < points.size(); ++i)
    out << "  point" << i << " = \"" << points[i].x << "; " << points[i].y << "\"\n";
  out << "/>\n\n<ends>\n";
  out << "  <start point=\"" << settings.start_point << "\" gear=\"" << settings.start_gear << "\" speed = \""
      << settings.start_speed << "\"/>\n";
  out << "  <finish point=\"" << settings.finish_point << "\" gear=\"" << settings.finish_gear << "\"/>\n";
  out << "</ends>\n";
  return out.str();
}

bool write_gears_points_document(const std::string& file_name, const std::string& text) {
  return platform::write_file_atomically(gleam::user_data_path(file_name), text);
}

}  // namespace varok::gears

/*
 * Loads mini_games.xml on first use, for any thread that asks, and turns its attributes into
 * numbers, points, colours and movement settings checked against ranges. Single values pass
 * through bounded() and lists through numbers(); both raise MiniGameSettingsError with the key and
 * the text when a value is refused. The require_ functions check what a range cannot express, such
 * as boxes, resting times, pictures and fonts, and raise the same error. A file that does not
 * load, a missing screen skin or a missing required string goes to expect_failed instead.
 */
#include "Core/MiniGamesXml.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "framework/graphics/Image.h"
#include "logic/Mover1D.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigAttribute.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

namespace {

constexpr const char* kCommonScreenSkin = "menu/MiniGameScreen";

// Function-local statics are made once even when two threads ask first together.
struct MiniGamesDocument {
  gleam::XmlAttributesReader reader;
  // Set after the reader is filled, so a thread that sees true may use the reader without the
  // lock.
  std::atomic<bool> loaded{false};
  std::mutex lock;
};

MiniGamesDocument& document() {
  static MiniGamesDocument the_document;
  return the_document;
}

// The conversion's own error, with the key and the text that failed.
template <class T>
T converted(const gleam::XmlAttributesReader& reader, const std::string& key) {
  const std::string text = reader.value(key);
  try {
    return static_cast<T>(gleam::ConfigAttribute(text));
  } catch (const std::domain_error& e) {
    // Only std::domain_error is translated; other exceptions pass through unchanged.
    throw MiniGameSettingsError(e.what(), key, text);
  }
}

// The text converts as the other getters convert it, then must lie in the range.
template <class T>
T bounded(const gleam::XmlAttributesReader& reader, const std::string& key, T fallback, Range<T> range) {
  if (!reader.exists(key)) {
    // The fallback must lie in the range too, so the range alone can make an attribute required:
    // with a fallback of 0, a missing key yields 0 for the range 0 to 10 but an error for 1 to 10.
    if (range.contains(fallback)) return fallback;
    throw MiniGameSettingsError("A value in " + range_text(range) + " is missing", key, std::string());
  }
  const T value = converted<T>(reader, key);
  if (range.contains(value)) return value;
  throw MiniGameSettingsError("A value outside " + range_text(range), key, reader.value(key));
}

}  // namespace

std::string mini_games_xml_path() {
  return gleam::app_config().get<std::string>("levels/@dir", "data/logic/levels") + "/mini_games.xml";
}

const gleam::XmlAttributesReader& mini_games_xml() {
  MiniGamesDocument& doc = document();
  // The acquire load pairs with the release store below: seeing true means seeing the filled
  // reader.
  if (doc.loaded.load(std::memory_order_acquire)) return doc.reader;
  std::lock_guard<std::mutex> hold(doc.lock);
  // Asked again under the lock, since another thread may have loaded the file during the wait; the
  // mutex already orders the memory, so a relaxed load is enough.
  if (!doc.loaded.load(std::memory_order_relaxed)) {
    const std::string path = mini_games_xml_path();
    if (!doc.reader.load(path)) expect_failed(("Could not load: " + path).c_str());
    // Set after a failed load as well if expect_failed returns, so the file is not tried again
    // until forget_mini_games_xml().
    doc.loaded.store(true, std::memory_order_release);
  }
  return doc.reader;
}

void forget_mini_games_xml() {
  MiniGamesDocument& doc = document();
  std::lock_guard<std::mutex> hold(doc.lock);
  // The reader is replaced in place, so references handed out earlier see the fresh one. Those who
  // read through them hold no lock, so no other thread may be reading during this call.
  doc.reader = gleam::XmlAttributesReader();
  doc.loaded.store(false, std::memory_order_release);
}

std::string mini_game_screen_skin(const std::string& key) {
  const std::string skin_key = key + "/@screen_skin_name";
  const gleam::XmlAttributesReader& reader = mini_games_xml();
  if (!reader.exists(skin_key)) {
    expect_failed(("Not exists in mini_games.xml: " + skin_key).c_str());
    // If expect_failed returns, the caller still gets a skin name, the common one.
    return kCommonScreenSkin;
  }
  return "menu/" + reader.value(skin_key);
}

MiniGameSettingsError::MiniGameSettingsError(const std::string& message, std::string key, std::string value)
    : std::domain_error(message), m_key(std::move(key)), m_value(std::move(value)) {}

std::string MiniGameSettingsError::report() const {
  return std::string(what()) + ": " + m_key + " = \"" + m_value + "\" in " + mini_games_xml_path();
}

int32_t attr_int(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int32_t> range) {
  return bounded<int32_t>(reader, key, 0, range);
}

int32_t attr_int_or(const gleam::XmlAttributesReader& reader, const std::string& key, int32_t fallback,
                    Range<int32_t> range) {
  return bounded<int32_t>(reader, key, fallback, range);
}

uint32_t attr_uint(const gleam::XmlAttributesReader& reader, const std::string& key, Range<uint32_t> range) {
  return bounded<uint32_t>(reader, key, 0, range);
}

uint32_t attr_uint_or(const gleam::XmlAttributesReader& reader, const std::string& key, uint32_t fallback,
                      Range<uint32_t> range) {
  return bounded<uint32_t>(reader, key, fallback, range);
}

float attr_float(const gleam::XmlAttributesReader& reader, const std::string& key, Range<float> range) {
  return bounded<float>(reader, key, 0.0f, range);
}

float attr_float_or(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                    Range<float> range) {
  return bounded<float>(reader, key, fallback, range);
}

std::string attr_string(const gleam::XmlAttributesReader& reader, const std::string& key) { return reader.value(key); }

namespace {

// bounded_values' refusal as the settings' error, which names the key and the text.
template <class T>
size_t numbers(const gleam::XmlAttributesReader& reader, const std::string& key, std::span<T> values,
               std::span<const Range<T>> ranges, size_t least, size_t most) {
  if (!reader.exists(key)) {
    // Here the caller's initial values are the fallback: each is checked against its own range and
    // left as it is, so ranges needs an entry for each value. The result 0 says that nothing was
    // read.
    for (size_t i = 0; i < values.size(); ++i)
      if (!ranges[i].contains(values[i]))
        throw MiniGameSettingsError("A value in " + range_text(ranges[i]) + " is missing", key, std::string());
    return 0;
  }
  const std::string text = reader.value(key);
  try {
    return bounded_values<T>(text, values, ranges, least, most, Outside::refuse, ValueSource{std::string_view(), key});
  } catch (const ValueError& e) {
    throw MiniGameSettingsError(e.message(), key, text);
  }
}

}  // namespace

void attr_numbers(const gleam::XmlAttributesReader& reader, const std::string& key, std::span<float> values,
                  Range<float> range) {
  // One range repeated for each value, with least equal to most: the text is asked for as many
  // numbers as the span holds.
  std::vector<Range<float>> ranges(values.size(), range);
  numbers<float>(reader, key, values, ranges, values.size(), values.size());
}

math::Point2<int> attr_point(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range) {
  return attr_point(reader, key, range, range);
}

math::Point2<int> attr_point(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> x_range,
                             Range<int> y_range) {
  int32_t values[2] = {0, 0};
  const Range<int32_t> ranges[2] = {x_range, y_range};
  numbers<int32_t>(reader, key, values, ranges, 2, 2);
  return {values[0], values[1]};
}

math::Vector2<float> attr_point_f(const gleam::XmlAttributesReader& reader, const std::string& key,
                                  Range<float> range) {
  float values[2] = {0, 0};
  attr_numbers(reader, key, values, range);
  return {values[0], values[1]};
}

Gleam::Color attr_color(const gleam::XmlAttributesReader& reader, const std::string& key) {
  // A missing attribute gives 0, 0, 0, 255, as the defaults lie in the byte range. A text is asked
  // for three or four numbers.
  int32_t channels[4] = {0, 0, 0, 255};
  constexpr Range<int32_t> byte{0, 255};
  const Range<int32_t> ranges[4] = {byte, byte, byte, byte};
  numbers<int32_t>(reader, key, channels, ranges, 3, 4);
  return Gleam::Color(channels[0], channels[1], channels[2], channels[3]);
}

lib::Mover1DParams attr_mover_params(const gleam::XmlAttributesReader& reader, const std::string& path) {
  lib::Mover1DParams params;
  params.accel_abs = attr_float(reader, path + "/@accel_abs", mini_game_bounds::speed);
  params.speed_max_abs = attr_float(reader, path + "/@speed_max_abs", mini_game_bounds::speed);
  params.back_accel_abs = attr_float(reader, path + "/@back_accel_abs", mini_game_bounds::speed);
  return params;
}

lib::Mover1DParams attr_mover_params(const gleam::XmlAttributesReader& reader, const std::string& path,
                                     float longest_way) {
  const lib::Mover1DParams params = attr_mover_params(reader, path);
  // The settings are judged together, but the error can name one key, and speed_max_abs is the one
  // given.
  const std::string key = path + "/@speed_max_abs";
  // The message stops at "longer" because require_rest_within() goes on with "than" and the limit.
  // The way is cut to whole units for the text only.
  require_rest_within(lib::mover_seconds(longest_way, params),
                      "A move over " + std::to_string(static_cast<int>(longest_way)) + " takes longer", key,
                      reader.value(key));
  return params;
}

namespace {

std::string number_text(float v) {
  std::string text = std::to_string(v);
  // "12.500000" reads "12.5".
  if (text.find('.') != std::string::npos) {
    // Done only where there is a dot, since stripping zeros from "100" would leave "1". "3.000000"
    // becomes "3." and then loses the dot.
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

void require_in_window(const math::Rect2<float>& box, const std::string& what, const std::string& key,
                       const std::string& value) {
  namespace mb = mini_game_bounds;
  // A box touching the window's edges passes, an inverted one does not. A NaN coordinate makes its
  // comparisons false and so ends in the error as well.
  if (box.left >= 0 && box.top >= 0 && box.right <= static_cast<float>(mb::screen_width) &&
      box.bottom <= static_cast<float>(mb::screen_height) && box.left <= box.right && box.top <= box.bottom)
    return;
  throw MiniGameSettingsError(what + " (" + number_text(box.left) + ";" + number_text(box.top) + " to " +
                                  number_text(box.right) + ";" + number_text(box.bottom) + ") lies outside the " +
                                  std::to_string(mb::screen_width) + "x" + std::to_string(mb::screen_height) +
                                  " window",
                              key, value);
}

void require_rest_within(float seconds, const std::string& what, const std::string& key, const std::string& value) {
  // Asked as "within the limit" and not as "above it", so that a NaN time is refused too.
  if (seconds <= mini_game_bounds::rest_seconds) return;
  throw MiniGameSettingsError(what + " than " + number_text(mini_game_bounds::rest_seconds) + " s to come to rest (" +
                                  number_text(seconds) + " s)",
                              key, value);
}

void require_tolerance(float tolerance, float apart, const std::string& what, const std::string& key,
                       const std::string& value, float least) {
  // Half the distance itself is refused, since a point midway would then be within reach of both
  // neighbours: with 40 apart and a least of 1, 19.5 passes and 20 does not.
  if (tolerance >= least && tolerance < apart * 0.5f) return;
  throw MiniGameSettingsError(what + " " + number_text(tolerance) + " is not at least " + number_text(least) +
                                  " and below half of " + number_text(apart) + ", the distance it tells apart",
                              key, value);
}

void require_picture(const Gleam::Image* picture, int frames, const std::string& path, const std::string& key,
                     const std::string& value) {
  namespace mb = mini_game_bounds;
  if (picture == nullptr) throw MiniGameSettingsError("The picture " + path + " cannot be loaded", key, value);
  const int width = picture->Width(), height = picture->Height();
  // Frames share the height, and a count under 1 is taken as a single frame. A picture 600 high in
  // 4 frames has 150 per frame, which is what must fit the window's height, while the whole is
  // held to picture_side. Requiring height >= rows leaves each frame at least one line of pixels.
  const int rows = std::max(frames, 1);
  if (width > 0 && height >= rows && width <= mb::picture_side && height <= mb::picture_side &&
      width <= mb::screen_width && height / rows <= mb::screen_height)
    return;
  throw MiniGameSettingsError("The picture " + path + " is " + std::to_string(width) + "x" + std::to_string(height) +
                                  (rows > 1 ? " in " + std::to_string(rows) + " frames" : std::string()) +
                                  ": a frame lies within the window and the whole within " +
                                  std::to_string(mb::picture_side) + " on a side",
                              key, value);
}

Gleam::Font* require_font(const std::string& id, const std::string& key) {
  Gleam::Font* font = gleam::skin_access().find_font(id);
  // Callers get a font or an exception, so they need no null check.
  if (font == nullptr) throw MiniGameSettingsError("The skin has no font \"" + id + "\"", key, id);
  return font;
}

void require_same_size(const Gleam::Image& a, const Gleam::Image& b, const std::string& what, const std::string& key,
                       const std::string& value) {
  if (a.Width() == b.Width() && a.Height() == b.Height()) return;
  throw MiniGameSettingsError(what + ": " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " against " +
                                  std::to_string(b.Width()) + "x" + std::to_string(b.Height()),
                              key, value);
}

std::string attr_string_required(const gleam::XmlAttributesReader& reader, const std::string& key) {
  // A missing key goes to expect_failed and is not thrown as MiniGameSettingsError; if that
  // returns, the result is whatever the reader gives for an absent key.
  if (!reader.exists(key)) expect_failed(("Not exists value for: " + key).c_str());
  return reader.value(key);
}

}  // namespace varok::game::gui

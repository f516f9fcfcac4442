/*
 * Builds a skin's bounded number, pair and colour look-ups on its value_exist and string, and
 * keeps the two installed skins. Each such read fetches the text only when the attribute exists,
 * then passes it with its range and a file and key for reports to the shared bounds helpers. Until
 * a skin is installed, both accessors answer the same empty object, so callers needn't test for
 * null. Installed skins are held by bare pointer and not owned: a skin must be replaced or set to
 * null before it is destroyed.
 */
#include "src/varok/gleam/SkinAccess.h"

#include <atomic>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace varok::gleam {

namespace {
SkinAccess& empty_skin() {
  // Made on first use, so it is ready even for a look-up made while other statics are being
  // initialised.
  static SkinAccess empty;
  return empty;
}
SkinAccess* g_skin = nullptr;
SkinAccess* g_common_skin = nullptr;
}  // namespace

float SkinAccess::float_value(const std::string& path, const std::string& attribute) {
  throw std::runtime_error("Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + path + "'");
}

namespace {

template <class T>
T number_of(SkinAccess& skin, const std::string& file, const std::string& path, const std::string& attribute, T fallback, Range<T> range) {
  const std::string key = path + "/@" + attribute;
  std::optional<std::string> text;
  // Existence is asked first because a missing value and an empty text would both come back from
  // string as "". The view below points into this text, which must outlive the call that reads it.
  if (skin.value_exist(path, attribute)) text = skin.string(path, attribute, std::string());
  std::optional<std::string_view> given;
  if (text) given = *text;
  // The fallback is clamped too: 150 with a range of 0 to 100 is handed on as 100.
  return bounded_value<T>(given, range.clamp(fallback), range, Outside::clamp, ValueSource{file, key});
}

template <class T>
Pair<T> pair_of(SkinAccess& skin, const std::string& file, const std::string& path, const std::string& attribute,
                Pair<T> fallback, Range<T> x_range, Range<T> y_range) {
  const std::string key = path + "/@" + attribute;
  std::optional<std::string> text;
  if (skin.value_exist(path, attribute)) text = skin.string(path, attribute, std::string());
  std::optional<std::string_view> given;
  if (text) given = *text;
  return bounded_pair<T>(given, fallback, x_range, y_range, Outside::clamp, ValueSource{file, key});
}

}  // namespace

int SkinAccess::int_value_in(const std::string& path, const std::string& attribute, int fallback, Range<int> range) {
  return number_of<int>(*this, value_file(), path, attribute, fallback, range);
}

float SkinAccess::float_value_in(const std::string& path, const std::string& attribute, float fallback,
                                 Range<float> range) {
  return number_of<float>(*this, value_file(), path, attribute, fallback, range);
}

math::Point2<int> SkinAccess::int_pair_in(const std::string& path, const std::string& attribute,
                                          math::Point2<int> fallback, Range<int> x_range, Range<int> y_range) {
  const Pair<int> pair = pair_of<int>(*this, value_file(), path, attribute, {fallback.x, fallback.y}, x_range, y_range);
  return {pair.x, pair.y};
}

math::Vector2<float> SkinAccess::float_pair_in(const std::string& path, const std::string& attribute,
                                               math::Vector2<float> fallback, Range<float> x_range,
                                               Range<float> y_range) {
  const Pair<float> pair =
      pair_of<float>(*this, value_file(), path, attribute, {fallback.x, fallback.y}, x_range, y_range);
  return {pair.x, pair.y};
}

Gleam::Color SkinAccess::color_in(const std::string& path, const std::string& attribute) {
  std::optional<std::string> text;
  if (value_exist(path, attribute)) text = string(path, attribute, std::string());
  std::optional<std::string_view> given;
  if (text) given = *text;
  // Starts as opaque black, and three numbers leave the alpha alone: "10; 20; 30" gives (10, 20,
  // 30, 255).
  int channels[4] = {0, 0, 0, 255};
  constexpr Range<int> byte{0, 255};
  const Range<int> ranges[4] = {byte, byte, byte, byte};
  bounded_values<int>(given, channels, ranges, 3, std::numeric_limits<size_t>::max(), Outside::clamp,
                      ValueSource{value_file(), path + "/@" + attribute});
  return Gleam::Color(channels[0], channels[1], channels[2], channels[3]);
}

Gleam::Font* SkinAccess::font(const std::string& id) {
  Gleam::Font* found = find_font(id);
  if (found == nullptr) throw std::runtime_error("Font resource not found: " + id);
  return found;
}

// Widens the key one char at a time into UTF-16 units, without decoding, so an ASCII key comes out
// unchanged.
std::u16string SkinAccess::text(const std::string& key) const { return std::u16string(key.begin(), key.end()); }

SkinAccess& skin_access() { return g_skin != nullptr ? *g_skin : empty_skin(); }
SkinAccess& common_skin_access() { return g_common_skin != nullptr ? *g_common_skin : empty_skin(); }
namespace {
std::atomic<uint64_t> g_installations{0};
}  // namespace

void set_skin_access(SkinAccess* skin) {
  g_skin = skin;
  // Counts null as well, so that numbers cached from a skin being removed are also read again.
  ++g_installations;
}
void set_common_skin_access(SkinAccess* skin) {
  g_common_skin = skin;
  ++g_installations;
}
uint64_t skin_installations() { return g_installations.load(); }

}  // namespace varok::gleam

#include "minigames/radio/RadioSettings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::radio {

namespace {

namespace mb = game::gui::mini_game_bounds;

using game::gui::attr_float;
using game::gui::attr_string;
using game::gui::attr_uint;
using game::gui::MiniGameSettingsError;

bool is_signal(char16_t c) { return c == u'.' || c == u'-'; }

// Places on the screen.
math::Point2<int> point_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, mb::screen_place);
}

// A box's or a text's size: within the screen (a wave's box is drawn pixel column by column).
math::Point2<int> size_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, {0, mb::screen_width});
}

// Lengths, amplitudes and their ranges are pixels of the wave's box; speeds are pixels or units
// a second, both ways.
constexpr Range<float> kWavePixels{-4096.0f, 4096.0f};
constexpr Range<float> kWaveSpeed{-100000.0f, 100000.0f};

// "a;b" seconds, both within an effect's time.
math::Vector2<float> seconds_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point_f(reader, key, bounds::effect_seconds);
}

Gleam::Color color_at(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_color(reader, key);
}

RadioWaveParams read_wave(const gleam::XmlAttributesReader& reader, const std::string& at) {
  RadioWaveParams wave;
  wave.length = attr_float(reader, at + "/@length", kWavePixels);
  wave.amplitude = attr_float(reader, at + "/@amplitude", kWavePixels);
  wave.box_position = point_at(reader, at + "/out_box/@position");
  wave.box_size = size_at(reader, at + "/out_box/@dimensions");
  wave.color = color_at(reader, at + "/@color");
  wave.speed = game::gui::attr_float_or(reader, at + "/@speed", wave.speed, kWaveSpeed);
  // The phase grows by the travelled part of a period each frame: a length of 0 (or an absent
  // one) would make it endless.
  if (!(std::isfinite(wave.length) && wave.length > 0))
    throw MiniGameSettingsError("A radio wave has a length above 0", at + "/@length", reader.value(at + "/@length"));
  return wave;
}

// `values` bounds the range's ends.
RadioChangingParams read_changing(const gleam::XmlAttributesReader& reader, const std::string& at,
                                  Range<float> values) {
  RadioChangingParams c;
  c.value_min = attr_float(reader, at + "/@value_min", values);
  c.value_max = attr_float(reader, at + "/@value_max", values);
  // A step moves the wave by a pixel or more: below that the player sees no change.
  c.step_abs = attr_float(reader, at + "/@step_abs", {1.0f, kWavePixels.high});
  c.wave_dst_changing_speed = attr_float(reader, at + "/@wave_dst_changing_speed", kWaveSpeed);
  // A new target must lie more than a step away from the player's value; a range of at most two
  // steps may hold no such value, and the target would be drawn again for ever.
  if (!(std::isfinite(c.step_abs) && c.step_abs > 0 && std::isfinite(c.value_min) && std::isfinite(c.value_max) &&
        c.value_max - c.value_min > 2 * c.step_abs))
    throw MiniGameSettingsError("A radio range is wider than two steps of above 0", at + "/@value_max",
                                reader.value(at + "/@value_min") + ".." + reader.value(at + "/@value_max") + " by " +
                                    reader.value(at + "/@step_abs"));
  return c;
}

// Whether the player's steps from `start` come within the match's reach of every value of the
// range, where a target may be drawn.
bool steps_cover(const RadioChangingParams& c, float start) {
  const float low = start + std::ceil((c.value_min - start) / c.step_abs) * c.step_abs;
  const float high = start + std::floor((c.value_max - start) / c.step_abs) * c.step_abs;
  const float reach = RadioSettings::match_reach * c.step_abs;
  return low <= high && low - c.value_min < reach && c.value_max - high < reach;
}

// The place of a box or a text on the screen, held to the window; the box from the place by the
// size either way.
void require_on_screen(const std::string& key, math::Point2<int> at, math::Point2<int> size, const char* what) {
  const math::Point2<int> far = at + size;
  game::gui::require_in_window({static_cast<float>(std::min(at.x, far.x)), static_cast<float>(std::min(at.y, far.y)),
                                static_cast<float>(std::max(at.x, far.x)), static_cast<float>(std::max(at.y, far.y))},
                               what, key, std::to_string(at.x) + ";" + std::to_string(at.y));
}

// The language's text under `path`: without it the radio has no letters to read or send, and the
// settings are refused under the key that names the texts.
std::u16string language_text(const std::string& path, const std::string& key, const std::string& value) {
  gleam::SkinAccess& skin = gleam::skin_access();
  if (!skin.text_exist(path)) throw MiniGameSettingsError("The language has no text \"" + path + "\"", key, value);
  return skin.text(path);
}

}  // namespace

char16_t fold_letter(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

Alphabet parse_alphabet(std::u16string_view text) {
  Alphabet alphabet;
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    const char16_t lc = fold_letter(c);
    char16_t uc = lc;
    bool second_form = false;
    if (i + 1 < text.size() && !is_signal(text[i + 1])) {
      ++i;
      uc = fold_letter(text[i]);
      second_form = true;
    }
    // At the end of the text the code is empty: nothing is read past it.
    ++i;
    std::string code;
    while (i < text.size() && is_signal(text[i])) code.push_back(static_cast<char>(text[i++]));
    alphabet[lc] = AlphabetEntry{c, code, true};
    if (second_form && lc != uc) alphabet[uc] = AlphabetEntry{uc, code, false};
  }
  return alphabet;
}

std::string alphabet_code(const Alphabet& alphabet, char16_t c) {
  const auto it = alphabet.find(fold_letter(c));
  return it != alphabet.end() ? it->second.code : std::string();
}

RadioSettings::RadioSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                             std::function<math::Point2<int>()> position)
    : key(key_) {
  mouse_position = std::move(position);
  graphics_dir = attr_string(reader, key + "/@graphics_dir");
  wave_dst_change_time_interval = seconds_at(reader, key + "/@wave_dst_change_time_interval");
  wave_matched_effect_time = attr_float(reader, key + "/@wave_matched_effect_time", mb::motion_seconds);
  wave_matched_color = color_at(reader, key + "/@wave_matched_color");
  wave_vibration_speed_initial = attr_float(reader, key + "/@wave_vibration_speed_initial", kWaveSpeed);
  wave_vibration_k = attr_float(reader, key + "/@wave_vibration_k", spring_stiffness);
  wave_vibration_friction_k = attr_float(reader, key + "/@wave_vibration_friction_k", spring_friction);
  background_1_pos = point_at(reader, key + "/@background_1_pos");
  background_1_appearing_time = attr_float(reader, key + "/@background_1_appearing_time", mb::motion_seconds);
  wave_dst_params = read_wave(reader, key + "/wave_dst_params");
  wave_user_params = read_wave(reader, key + "/wave_user_params");
  // The player's steps take the wave's length down to the range's low end: a length of no pixel
  // has no period to draw.
  changing_length = read_changing(reader, key + "/changing_length", {1.0f, kWavePixels.high});
  changing_amplitude = read_changing(reader, key + "/changing_amplitude", kWavePixels);
  // A press held shorter than this is a dot: a human click lasts longer than the least of it.
  click_short_time = attr_float(reader, key + "/@click_short_time", {mb::click_seconds, mb::rest_seconds});
  const std::string lang_xml_path = attr_string(reader, key + "/@lang_xml_path");

  const std::string texts_key = key + "/@lang_xml_path";
  alphabet = parse_alphabet(language_text(lang_xml_path + "/alphabet", texts_key, lang_xml_path));
  alphabet_font_id = attr_string(reader, key + "/alphabet/@font_id");
  alphabet_color = color_at(reader, key + "/alphabet/@color");
  alphabet_pos = point_at(reader, key + "/alphabet/@pos");
  alphabet_elements_interval = point_at(reader, key + "/alphabet/@elements_interval");
  alphabet_elements_num_in_col = attr_uint(reader, key + "/alphabet/@elements_num_in_col", {0, 256});
  // The table breaks its columns every so many rows: none would divide by zero.
  if (alphabet_elements_num_in_col == 0)
    throw MiniGameSettingsError("The radio's alphabet table has at least one row per column",
                                key + "/alphabet/@elements_num_in_col",
                                reader.value(key + "/alphabet/@elements_num_in_col"));

  message = language_text(lang_xml_path + "/message", texts_key, lang_xml_path);
  message_font_id = attr_string(reader, key + "/message/@font_id");
  message_color = color_at(reader, key + "/message/@color");
  message_position = point_at(reader, key + "/message/@position");
  message_size = size_at(reader, key + "/message/@dimensions");

  message_sent_font_id = attr_string(reader, key + "/message_sent/@font_id");
  message_sent_color = color_at(reader, key + "/message_sent/@color");
  message_sent_pos = point_at(reader, key + "/message_sent/@pos");

  dots_and_dashes_curr_font_id = attr_string(reader, key + "/dots_and_dashes_curr/@font_id");
  dots_and_dashes_curr_color = color_at(reader, key + "/dots_and_dashes_curr/@color");
  dots_and_dashes_curr_pos = point_at(reader, key + "/dots_and_dashes_curr/@pos");

  transmitting_indicator.text = gleam::skin_access().text(lang_xml_path + "/transmitting_indicator");
  transmitting_indicator.font_id = attr_string(reader, key + "/transmitting_indicator/@font_id");
  transmitting_indicator.color = color_at(reader, key + "/transmitting_indicator/@color");
  transmitting_indicator.position = point_at(reader, key + "/transmitting_indicator/@position");
}

void RadioSettings::require_playable() const {
  // The target drifts across each range within the rest time.
  for (const auto& [c, at] : {std::pair{&changing_length, key + "/changing_length"},
                              std::pair{&changing_amplitude, key + "/changing_amplitude"}})
    game::gui::require_rest_within((c->value_max - c->value_min) / c->wave_dst_changing_speed,
                                   "The target's drift takes longer", at + "/@wave_dst_changing_speed",
                                   std::to_string(c->wave_dst_changing_speed));
  // The player sees both waves whole in their boxes, and can step to within half a step of any
  // target before the next is drawn.
  for (const auto& [wave, at] : {std::pair{&wave_dst_params, key + "/wave_dst_params"},
                                 std::pair{&wave_user_params, key + "/wave_user_params"}}) {
    require_on_screen(at + "/out_box/@position", wave->box_position, wave->box_size, "A wave's box");
    const float highest = std::max({std::fabs(changing_amplitude.value_min), std::fabs(changing_amplitude.value_max),
                                    std::fabs(wave->amplitude)});
    if (highest > static_cast<float>(wave->box_size.y))
      throw MiniGameSettingsError("A wave's amplitude reaches past its box's height", at + "/out_box/@dimensions",
                                  std::to_string(wave->box_size.x) + ";" + std::to_string(wave->box_size.y));
  }
  if (!steps_cover(changing_length, wave_user_params.length))
    throw MiniGameSettingsError("The player's length steps miss targets of the range", key + "/changing_length/@step_abs",
                                std::to_string(changing_length.step_abs));
  if (!steps_cover(changing_amplitude, wave_user_params.amplitude))
    throw MiniGameSettingsError("The player's amplitude steps miss targets of the range",
                                key + "/changing_amplitude/@step_abs", std::to_string(changing_amplitude.step_abs));
  // Between two targets the wave drifts to the new one and the player steps across both ranges,
  // a click a step.
  const float drift = std::max((changing_length.value_max - changing_length.value_min) /
                                   changing_length.wave_dst_changing_speed,
                               (changing_amplitude.value_max - changing_amplitude.value_min) /
                                   changing_amplitude.wave_dst_changing_speed);
  const float steps = (changing_length.value_max - changing_length.value_min) / changing_length.step_abs +
                      (changing_amplitude.value_max - changing_amplitude.value_min) / changing_amplitude.step_abs;
  if (!(wave_dst_change_time_interval.x >= drift + steps * mb::click_seconds &&
        wave_dst_change_time_interval.y >= wave_dst_change_time_interval.x))
    throw MiniGameSettingsError("A target holds at least " + std::to_string(drift + steps * mb::click_seconds) +
                                    " s, the drift and a click a step",
                                key + "/@wave_dst_change_time_interval",
                                std::to_string(wave_dst_change_time_interval.x) + ";" +
                                    std::to_string(wave_dst_change_time_interval.y));
  // A message of no letter the alphabet codes is sent by the first press, whatever it is.
  if (std::none_of(message.begin(), message.end(), [this](char16_t c) { return !alphabet_code(alphabet, c).empty(); }))
    throw MiniGameSettingsError("The message has no letter the alphabet gives a code", key + "/@lang_xml_path", "");
  // The player reads the code of each letter in the table.
  const auto letters = static_cast<int>(std::count_if(alphabet.begin(), alphabet.end(),
                                                       [](const auto& entry) { return entry.second.first_form; }));
  const int rows = std::min(letters, static_cast<int>(alphabet_elements_num_in_col));
  const int columns = rows > 0 ? (letters + rows - 1) / rows : 0;
  require_on_screen(key + "/alphabet/@pos", alphabet_pos,
                    {alphabet_elements_interval.x * std::max(columns - 1, 0),
                     alphabet_elements_interval.y * std::max(rows - 1, 0)},
                    "The alphabet table");

  require_on_screen(key + "/message/@position", message_position, message_size, "The message");
  require_on_screen(key + "/message_sent/@pos", message_sent_pos, {}, "The message sent");
  require_on_screen(key + "/dots_and_dashes_curr/@pos", dots_and_dashes_curr_pos, {}, "The letter's signals");
  require_on_screen(key + "/transmitting_indicator/@position", transmitting_indicator.position, {},
                    "The transmitting sign");
  for (const auto& [id, at] : {std::pair{&alphabet_font_id, "/alphabet/@font_id"},
                               std::pair{&message_font_id, "/message/@font_id"},
                               std::pair{&message_sent_font_id, "/message_sent/@font_id"},
                               std::pair{&dots_and_dashes_curr_font_id, "/dots_and_dashes_curr/@font_id"},
                               std::pair{&transmitting_indicator.font_id, "/transmitting_indicator/@font_id"}})
    game::gui::require_font(*id, key + at);
}

RadioSettings::~RadioSettings() = default;

}  // namespace varok::radio

#include "minigames/radio/RadioSettings.h"

#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::radio {

namespace {

using game::gui::attr_float;
using game::gui::attr_string;
using game::gui::attr_uint;
using game::gui::MiniGameSettingsError;

bool is_signal(char16_t c) { return c == u'.' || c == u'-'; }

namespace mb = game::gui::mini_game_bounds;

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
  c.step_abs = attr_float(reader, at + "/@step_abs", kWavePixels);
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

std::u16string language_text(const std::string& key, const char* expectation) {
  gleam::SkinAccess& skin = gleam::skin_access();
  if (!skin.text_exist(key)) expect_failed(expectation);
  return skin.text(key);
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
  wave_matched_effect_time = attr_float(reader, key + "/@wave_matched_effect_time", bounds::effect_seconds);
  wave_matched_color = color_at(reader, key + "/@wave_matched_color");
  wave_vibration_speed_initial = attr_float(reader, key + "/@wave_vibration_speed_initial", kWaveSpeed);
  wave_vibration_k = attr_float(reader, key + "/@wave_vibration_k", spring_stiffness);
  wave_vibration_friction_k = attr_float(reader, key + "/@wave_vibration_friction_k", spring_friction);
  background_1_pos = point_at(reader, key + "/@background_1_pos");
  background_1_appearing_time = attr_float(reader, key + "/@background_1_appearing_time", bounds::effect_seconds);
  wave_dst_params = read_wave(reader, key + "/wave_dst_params");
  wave_user_params = read_wave(reader, key + "/wave_user_params");
  // The player's steps take the wave's length down to the range's low end: a length of no pixel
  // has no period to draw.
  changing_length = read_changing(reader, key + "/changing_length", {1.0f, kWavePixels.high});
  changing_amplitude = read_changing(reader, key + "/changing_amplitude", kWavePixels);
  // A press held shorter than this is a dot: without a time above 0 no dot could ever be sent.
  click_short_time = attr_float(reader, key + "/@click_short_time", {0.01f, 10.0f});
  const std::string lang_xml_path = attr_string(reader, key + "/@lang_xml_path");

  alphabet =
      parse_alphabet(language_text(lang_xml_path + "/alphabet", "skin().text_exist(lang_xml_path + \"/alphabet\")"));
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

  message = language_text(lang_xml_path + "/message", "skin().text_exist(lang_xml_path + \"/message\")");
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

RadioSettings::~RadioSettings() = default;

}  // namespace varok::radio

#pragma once
// What the radio reads under its key in the mini-games document, and the language texts it sends:
// the two waves at the start, how far and in what steps the player and the target may change them,
// the match effect, the timing of the transmitter switch, and the message with its alphabet of dots
// and dashes. Values the radio cannot be played with raise MiniGameSettingsError naming their key:
// a wave without a length above 0, a range that leaves no room for a target away from the player,
// an alphabet table without rows.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/graphics/Color.h"
#include "src/varok/Bounded.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::radio {

struct RadioWaveParams {
  // Pixels per period (above 0) and from crest to trough.
  float length = 0;
  float amplitude = 0;
  math::Point2<int> box_position;
  math::Point2<int> box_size;
  Gleam::Color color;
  // Pixels per second that the wave travels.
  float speed = 0;
};

struct RadioChangingParams {
  float value_min = 0;
  float value_max = 0;
  // One button step; also the match tolerance and the least distance of a new target.
  float step_abs = 0;
  // Per second, how fast the target wave moves to a new target value.
  float wave_dst_changing_speed = 0;
};

struct RadioTextParams {
  std::u16string text;
  math::Point2<int> position;
  std::string font_id;
  Gleam::Color color;
};

struct AlphabetEntry {
  char16_t letter = 0;
  std::string code;
  // Shown in the alphabet table.
  bool first_form = true;
};

// Keyed by the letter folded to lower case (ASCII letters only).
using Alphabet = std::map<char16_t, AlphabetEntry>;

// The letter folded as the C runtime's default locale does: only A to Z change.
char16_t fold_letter(char16_t c);
// Entries without separators: a letter, optionally its second form, then its run of "." and "-".
// A second form at the very end of the text gets an empty code, as does a letter without a run.
Alphabet parse_alphabet(std::u16string_view text);
// The code of a message character; empty when the alphabet has none.
std::string alphabet_code(const Alphabet& alphabet, char16_t c);

class RadioSettings : public gleam::MiniGameSettingsBase {
 public:
  // Retries of a new target before the last draw is kept; the ranges leave room (at least two
  // steps wide), so a draw away from the player comes within a few tries.
  static constexpr int max_target_draws = 64;
  // The match effect's spring is stepped at most this long at a time (the game's own step). Its
  // explicit step stays bounded only for a stiffness below 4 / step^2 and a friction that keeps
  // the speed's factor 1 - step * friction from going negative; a negative stiffness or friction
  // drives it away for ever.
  static constexpr float spring_step = 0.032f;
  // The player's wave matches the target within this share of a step.
  static constexpr float match_reach = 0.51f;
  static constexpr Range<float> spring_stiffness{0.0f, 3900.0f};
  static constexpr Range<float> spring_friction{0.0f, 31.0f};

  RadioSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                std::function<math::Point2<int>()> position);
  ~RadioSettings() override;

  // The waves' boxes, the texts and the alphabet table lie in the window, the waves fit their
  // boxes, the player's steps reach every target the ranges allow, and a target holds long enough
  // to be tuned to: else MiniGameSettingsError.
  void require_playable() const;

  std::string background_path() const { return graphics_dir + "/background"; }
  std::string background_1_path() const { return graphics_dir + "/background_1"; }
  std::string display_path() const { return graphics_dir + "/display"; }

  std::string key;
  std::string graphics_dir;
  RadioWaveParams wave_dst_params;
  RadioWaveParams wave_user_params;
  RadioChangingParams changing_length;
  RadioChangingParams changing_amplitude;
  math::Vector2<float> wave_dst_change_time_interval;
  float wave_matched_effect_time = 0;
  Gleam::Color wave_matched_color;
  float wave_vibration_speed_initial = 0;
  float wave_vibration_k = 0;
  float wave_vibration_friction_k = 0;
  math::Point2<int> background_1_pos;
  float background_1_appearing_time = 0;
  // A switch press shorter than this is a dot, else a dash.
  float click_short_time = 0;

  Alphabet alphabet;
  std::string alphabet_font_id;
  Gleam::Color alphabet_color;
  math::Point2<int> alphabet_pos;
  math::Point2<int> alphabet_elements_interval;
  uint32_t alphabet_elements_num_in_col = 0;

  std::u16string message;
  std::string message_font_id;
  Gleam::Color message_color;
  math::Point2<int> message_position;
  math::Point2<int> message_size;

  std::string message_sent_font_id;
  Gleam::Color message_sent_color;
  math::Point2<int> message_sent_pos;

  std::string dots_and_dashes_curr_font_id;
  Gleam::Color dots_and_dashes_curr_color;
  math::Point2<int> dots_and_dashes_curr_pos;

  RadioTextParams transmitting_indicator;
};

}  // namespace varok::radio

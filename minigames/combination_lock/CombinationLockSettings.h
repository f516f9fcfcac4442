#pragma once
// What the combination lock reads under its key in the mini-games document: the pictures, the
// language key of the code (the rollers' symbol texts lie below it), the rollers' body strip, font,
// turn time, cylinder radius, symbol pitch and strip count, each roller's place, and the
// completion animation. Values the lock cannot be opened with raise MiniGameSettingsError naming
// their key: a roller without symbols, a code that does not fit the rollers, a cylinder or a turn
// of no size.
#include <functional>
#include <string>
#include <vector>

#include "Core/TextParams.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::combination_lock {

class CombinationLockSettings : public gleam::MiniGameSettingsBase {
 public:
  // More strips than this are not drawn: each costs two triangles per symbol and frame.
  static constexpr int max_symbol_rows = 128;

  CombinationLockSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                          std::function<math::Point2<int>()> position);
  ~CombinationLockSettings() override;

  std::string shadow_path() const { return graphics_dir + "/roller_shadow"; }
  std::string reflex_path() const { return graphics_dir + "/roller_reflex"; }
  // The language key of roller i's symbols.
  std::string roller_chars_key(size_t index) const;

  // The mini-game's key, for the reports of what the game cannot load.
  std::string key;
  // K/@graphics_dir, K/@background
  std::string graphics_dir;
  std::string background;
  // K/@lang_xml_path: the language key of the code.
  std::string lang_xml_path;
  // K/rollers/@image_fname: the body's frames one under another, K/rollers/@image_num_rows of them
  // (at least 1).
  std::string image_fname;
  int image_num_rows = 0;
  // K/rollers/@font_id
  std::string font_id;
  // K/rollers/@rotation_time: seconds of one turn, above 0.
  float rotation_time = 0;
  // K/rollers/@radius: pixels, above 0.
  float radius = 0;
  // K/rollers/@symbol_ly_for_init_pos: the chord between two symbols, above 0 and at most the
  // cylinder's diameter.
  float symbol_ly_for_init_pos = 0;
  // K/rollers/@symbol_drawing_num_rows: strips per symbol (0 or less draws none).
  int symbol_drawing_num_rows = 0;
  // K/rollers/rollerN/@position, N = 0, 1, ... while present.
  std::vector<math::Point2<int>> roller_positions;
  struct CompleteAnimation {
    std::string image_path;
    float play_time = 0;
    math::Point2<int> position;
  };
  // K/complete_animation/@image_path, @play_time, @position
  CompleteAnimation complete_animation;
  // The words that teach the lock, each shown only when its place is given: K/clue_text (the
  // clue to the code, the text of the code's key + "/clue", shown until the lock opens) and
  // K/wrong_text (the text of the code's key + "/wrong", shown for K/wrong_text/@show_time
  // seconds, 3 when absent, after a check of a wrong code).
  bool has_clue_text = false;
  game::gui::TextParams clue_text;
  bool has_wrong_text = false;
  game::gui::TextParams wrong_text;
  float wrong_show_time = 3;
};

}  // namespace varok::combination_lock

#include "minigames/combination_lock/CombinationLockSettings.h"

#include <cmath>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::combination_lock {

namespace {

using game::gui::attr_float;
using game::gui::attr_int;
using game::gui::attr_string;
using game::gui::MiniGameSettingsError;

void require(bool holds, const std::string& message, const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!holds) throw MiniGameSettingsError(message, key, reader.value(key));
}

}  // namespace

CombinationLockSettings::CombinationLockSettings(const gleam::XmlAttributesReader& reader, const std::string& key_,
                                                 std::function<math::Point2<int>()> position)
    : key(key_),
      graphics_dir(attr_string(reader, key_ + "/@graphics_dir")),
      background(attr_string(reader, key_ + "/@background")),
      lang_xml_path(attr_string(reader, key_ + "/@lang_xml_path")),
      image_fname(attr_string(reader, key_ + "/rollers/@image_fname")),
      image_num_rows(attr_int(reader, key_ + "/rollers/@image_num_rows", {0, 4096})),
      font_id(attr_string(reader, key_ + "/rollers/@font_id")),
      rotation_time(attr_float(reader, key_ + "/rollers/@rotation_time", game::gui::mini_game_bounds::motion_seconds)),
      radius(attr_float(reader, key_ + "/rollers/@radius", bounds::size_f)),
      symbol_ly_for_init_pos(attr_float(reader, key_ + "/rollers/@symbol_ly_for_init_pos", bounds::size_f)),
      symbol_drawing_num_rows(attr_int(reader, key_ + "/rollers/@symbol_drawing_num_rows", {0, 256})) {
  mouse_position = std::move(position);
  // A lock of more rollers than fit across the screen is no lock a player reads.
  for (int n = 0; n < 64; ++n) {
    const std::string at = key + "/rollers/roller" + std::to_string(n) + "/@position";
    if (!reader.exists(at)) break;
    roller_positions.push_back(game::gui::attr_point(reader, at, game::gui::mini_game_bounds::screen_place));
  }
  const std::string complete = key + "/complete_animation";
  complete_animation.image_path = attr_string(reader, complete + "/@image_path");
  complete_animation.play_time =
      attr_float(reader, complete + "/@play_time", game::gui::mini_game_bounds::motion_seconds);
  complete_animation.position =
      game::gui::attr_point(reader, complete + "/@position", game::gui::mini_game_bounds::screen_place);
  has_clue_text = reader.exists(key + "/clue_text/@position");
  if (has_clue_text) clue_text.read(reader, key + "/clue_text");
  has_wrong_text = reader.exists(key + "/wrong_text/@position");
  if (has_wrong_text) wrong_text.read(reader, key + "/wrong_text");
  if (reader.exists(key + "/wrong_text/@show_time"))
    wrong_show_time = attr_float(reader, key + "/wrong_text/@show_time", bounds::effect_seconds);

  // The body's frames are its height divided by their count.
  require(image_num_rows >= 1, "A lock's roller body has at least one frame", reader, key + "/rollers/@image_num_rows");
  // The symbols slide by the turned angle over the turn's time; a turn of no time would move them
  // an endless angle.
  require(std::isfinite(rotation_time) && rotation_time > 0, "A lock's roller turns in a time above 0", reader,
          key + "/rollers/@rotation_time");
  require(std::isfinite(radius) && radius > 0, "A lock's roller cylinder has a radius above 0", reader,
          key + "/rollers/@radius");
  // The step between symbols is the angle of this chord: none exists for a chord longer than the
  // diameter.
  require(std::isfinite(symbol_ly_for_init_pos) && symbol_ly_for_init_pos > 0 && symbol_ly_for_init_pos <= 2 * radius,
          "A lock's symbol pitch lies above 0 and within the cylinder's diameter", reader,
          key + "/rollers/@symbol_ly_for_init_pos");
  require(!roller_positions.empty(), "A lock has at least one roller", reader, key + "/rollers/roller0/@position");

  // Each roller's symbols and the code are language texts. A roller without symbols could never
  // turn (its index wraps over no symbols), and a code that does not name one symbol of each roller
  // in turn could never open the lock.
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::u16string code = skin.text_exist(lang_xml_path) ? skin.text(lang_xml_path) : std::u16string();
  for (size_t i = 0; i < roller_positions.size(); ++i) {
    const std::string chars_key = roller_chars_key(i);
    const std::u16string chars = skin.text_exist(chars_key) ? skin.text(chars_key) : std::u16string();
    if (chars.empty())
      throw MiniGameSettingsError("A lock's roller needs a text of symbols", chars_key, to_narrow(chars));
    if (i < code.size() && chars.find(code[i]) == std::u16string::npos)
      throw MiniGameSettingsError("The lock's code names a symbol its roller " + std::to_string(i) + " lacks",
                                  lang_xml_path, to_narrow(code));
  }
  if (code.size() != roller_positions.size())
    throw MiniGameSettingsError("The lock's code has one symbol per roller (" +
                                    std::to_string(roller_positions.size()) + ")",
                                lang_xml_path, to_narrow(code));
}

CombinationLockSettings::~CombinationLockSettings() = default;

std::string CombinationLockSettings::roller_chars_key(size_t index) const {
  return lang_xml_path + "/rollers/roller" + std::to_string(index);
}

}  // namespace varok::combination_lock

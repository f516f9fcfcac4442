#include "minigames/associations/AssociationsSettings.h"

#include <set>
#include <utility>

#include "Core/MiniGamesXml.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::associations {

namespace {

namespace mb = game::gui::mini_game_bounds;

math::Point2<int> point_of(const gleam::XmlAttributesReader& reader, const std::string& key) {
  return game::gui::attr_point(reader, key, mb::screen_place);
}

// Questions and answers are language texts shown in one column each: far fewer than this.
constexpr int kAnswersMax = 1024;
constexpr float kWindowDiagonal = 1280;

}  // namespace

AssociationsSettings::AssociationsSettings(gleam::Control* root, std::string skin_path_,
                                           const gleam::XmlAttributesReader& reader, const std::string& key_,
                                           std::function<math::Point2<int>()> position)
    : key(key_),
      screen_root(root),
      skin_path(std::move(skin_path_)),
      lang_xml_path(game::gui::attr_string(reader, key + "/@lang_xml_path")),
      graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")),
      background_path(graphics_dir + "/background"),
      questions_pos(point_of(reader, key + "/questions/@pos")),
      questions_interval(point_of(reader, key + "/questions/@interval")),
      answer_shift(point_of(reader, key + "/questions/@answer_shift")),
      answers_pos(point_of(reader, key + "/answers/@pos")),
      answers_interval(point_of(reader, key + "/answers/@interval")),
      // An answer glides at most across the window.
      answer_move(game::gui::attr_mover_params(reader, key + "/answers", kWindowDiagonal)) {
  mouse_position = std::move(position);
  for (int n = 0; n < kAnswersMax; ++n) {
    const std::string at = key + "/answers_right/@question_" + std::to_string(n);
    if (!reader.exists(at)) break;
    answers_right.push_back(game::gui::attr_int(reader, at, {-kAnswersMax, kAnswersMax}));
  }
  // The questions and answers are the language texts numbered from 0 without gaps. A right answer
  // that is not among them, one named for a question that is not there, or one named twice (an
  // answer rests beside one question only) would leave the game unwinnable.
  const gleam::SkinAccess& skin = gleam::skin_access();
  int questions = 0;
  while (skin.text_exist(question_key(questions))) ++questions;
  int answers = 0;
  while (skin.text_exist(answer_key(answers))) ++answers;
  std::set<int> named;
  for (size_t n = 0; n < answers_right.size(); ++n) {
    const std::string at = key + "/answers_right/@question_" + std::to_string(n);
    const int answer = answers_right[n];
    if (static_cast<int>(n) >= questions)
      throw game::gui::MiniGameSettingsError("A right answer is named for a question that does not exist", at,
                                             reader.value(at));
    if (answer < 0 || answer >= answers)
      throw game::gui::MiniGameSettingsError(
          "A right answer names an answer that does not exist (" + std::to_string(answers) + " answers)", at,
          reader.value(at));
    if (!named.insert(answer).second)
      throw game::gui::MiniGameSettingsError("One answer is named right for two questions", at, reader.value(at));
  }
  // A question without its right answer would count as right untouched, and a game of none be won
  // by the first check.
  if (questions == 0 || static_cast<int>(answers_right.size()) < questions) {
    const std::string at = key + "/answers_right/@question_" + std::to_string(answers_right.size());
    throw game::gui::MiniGameSettingsError("Each of the " + std::to_string(questions) + " questions names its right answer",
                                           at, reader.value(at));
  }
}

AssociationsSettings::~AssociationsSettings() = default;

}  // namespace varok::associations

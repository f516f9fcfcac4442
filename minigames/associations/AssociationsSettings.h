#pragma once
// What the associations read under their key in the mini-games document: the pictures' folder,
// the language key of the task, questions and answers, where the questions and answers stand and
// where a paired answer rests beside its question, how answers glide, and the right answer of each
// question. Right answers the game could never be won with raise MiniGameSettingsError naming
// their key: an answer that does not exist, a question that does not exist, one answer right for
// two questions.
#include <functional>
#include <string>
#include <vector>

#include "logic/Mover1D.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class Control;
class XmlAttributesReader;
}  // namespace varok::gleam

namespace varok::associations {

class AssociationsSettings : public gleam::MiniGameSettingsBase {
 public:
  // `root` is the screen's root control, the parent of every caption; `skin_path` the screen's
  // skin path, the prefix of the captions' skin paths.
  AssociationsSettings(gleam::Control* root, std::string skin_path, const gleam::XmlAttributesReader& reader,
                       const std::string& key, std::function<math::Point2<int>()> position);
  ~AssociationsSettings() override;

  // The language keys of question and answer n.
  std::string question_key(int n) const { return lang_xml_path + "/question_" + std::to_string(n); }
  std::string answer_key(int n) const { return lang_xml_path + "/answer_" + std::to_string(n); }

  // The game's key, for reports.
  std::string key;
  gleam::Control* screen_root = nullptr;
  std::string skin_path;
  // K/@lang_xml_path
  std::string lang_xml_path;
  // K/@graphics_dir
  std::string graphics_dir;
  std::string background_path;
  // K/questions/@pos, @interval, @answer_shift
  math::Point2<int> questions_pos;
  math::Point2<int> questions_interval;
  math::Point2<int> answer_shift;
  // K/answers/@pos, @interval
  math::Point2<int> answers_pos;
  math::Point2<int> answers_interval;
  // K/answers/@accel_abs, @speed_max_abs, @back_accel_abs
  game::lib::Mover1DParams answer_move;
  // K/answers_right/@question_N, N = 0, 1, ... while present: question N's right answer.
  std::vector<int> answers_right;
};

}  // namespace varok::associations

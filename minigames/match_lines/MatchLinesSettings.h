#pragma once
// What the match-lines game reads under its key in the mini-games document: the board's place and
// size, the element types with the rows and times of their five state animations, the run length,
// the count that wins, the sliding lines' motion and the drop preview's distances. A value the
// game cannot run with raises MiniGameSettingsError naming its key.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::match_lines {

// The five states of an element, in the order of their settings keys and image names.
enum MatchLinesState : int {
  state_normal0 = 0,
  state_normal1 = 1,
  state_active = 2,
  state_disappear = 3,
  state_hint = 4
};
inline constexpr int match_lines_states_num = 5;
inline constexpr std::array<const char*, match_lines_states_num> match_lines_state_names = {
    "normal0", "normal1", "active", "disappear", "hint"};

struct MatchLinesStateAnimation {
  // Frames stacked as rows in the state's image; above 0.
  unsigned rows_in_animation = 0;
  // Seconds of one pass; above 0, at most an hour.
  float animation_time = 0;
};

struct MatchLinesElementType {
  // False when "/@id" is empty or absent: the list of types ends there.
  bool read(const gleam::XmlAttributesReader& reader, const std::string& key);

  // The element's name in its image file names.
  std::string id;
  std::array<MatchLinesStateAnimation, match_lines_states_num> states;
};

class MatchLinesSettings : public gleam::MiniGameSettingsBase {
 public:
  // Boards larger than this are refused: every cell is an element with five animations.
  static constexpr int max_rows_cols = 32;

  MatchLinesSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                     std::function<math::Point2<int>()> position, std::function<void()> on_consumed);
  ~MatchLinesSettings() override;

  int rows() const { return rows_cols.x; }
  int cols() const { return rows_cols.y; }

  // The game's key, for reports.
  std::string key;
  // K/board/@pos: the board's top-left corner.
  math::Point2<int> board_pos;
  // K/board/@rows_cols: rows first, then columns, each 1 to max_rows_cols.
  math::Point2<int> rows_cols;
  // K/@cells_images_dir
  std::string cells_images_dir;
  // (The cursor is the base's mouse_position, set by the constructor.)
  // Called each time a batch of elements is taken away; may be empty.
  std::function<void()> on_consumed;
  // K/element0, K/element1, ... up to the first without an id; at least 3 (the board's fill
  // must keep a type free when the cells above and on the left each rule one out).
  std::vector<MatchLinesElementType> elements;
  // K/consume/@num: the shortest run, 2 up to the board's longer side.
  unsigned num = 0;
  // K/@num_consume_for_complete
  unsigned num_consume_for_complete = 0;
  // K/consume/@dist_start, @dist_finish: pixels from a cell boundary within which a drop preview
  // shows, and within which a shown one holds.
  unsigned dist_start = 0;
  unsigned dist_finish = 0;
  // K/line/@initial_speed, @acceleration, @speed_max, @back_accel_path: pixels per second (per
  // second squared) and pixels; none below 0, so that a line always travels towards its place.
  float initial_speed = 0;
  float acceleration = 0;
  float speed_max = 0;
  float back_accel_path = 0;
  // K/elements/states/normal1/@time_interval: the range of the idle time before an element plays
  // its second idle animation, seconds.
  math::Vector2<float> normal1_time_interval;
};

}  // namespace varok::match_lines

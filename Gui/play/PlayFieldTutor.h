#pragma once
// What the play field asks of the tutor that teaches over it. The tutor lives above play: the
// game screen hands the play field's build a maker of it, and the play field keeps what it made.
#include <functional>
#include <memory>

namespace varok::game::gui {

class GameDesktop;

class PlayFieldTutor {
 public:
  PlayFieldTutor() = default;
  PlayFieldTutor(const PlayFieldTutor&) = delete;
  PlayFieldTutor& operator=(const PlayFieldTutor&) = delete;
  virtual ~PlayFieldTutor() = default;

  // Once per step of play while the level is played (not in the editor, not after the mission).
  virtual void update() = 0;
  // Whether a bad click adds to the fouls meter now: a lesson may hold the meter back.
  virtual bool bad_click_counts() const = 0;
};

// Made in the middle of the play field's build, before its head-up display and the level's first
// action, which the lessons watch.
using PlayFieldTutorMaker = std::function<std::unique_ptr<PlayFieldTutor>(GameDesktop&)>;

}  // namespace varok::game::gui

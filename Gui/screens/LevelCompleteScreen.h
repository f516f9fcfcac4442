#pragma once
// The two modal screens that end a hidden-object level. The level-complete screen shows the
// level's score, the bonuses earned, the total and, for a place among the ten best, a rank line;
// its buttons go on, restart the level after a question, or open the level's records. The
// mission-failed screen offers only a restart. Neither acts by itself: what follows a button is
// the caller's work.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/screens/ModalScreenWithText.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/math/Vector.h"

namespace varok::game::gui {

class GameDesktop;

// Both components times the factor.
math::Point2<int> vector2i_scaled(math::Point2<int> v, int factor);

class LevelCompleteScreen : public ModalScreenWithText {
 public:
  struct Bonus {
    std::u16string text;
    int32_t value = 0;
  };
  // One text as drawn: where (its top left) and in the font of which skin path.
  struct Line {
    std::u16string text;
    math::Point2<int> at;
    std::string font_path;
  };

  LevelCompleteScreen(gleam::ScreenSystem& system, StrDup level_id, std::function<void()> on_continue);
  ~LevelCompleteScreen() override;

  // The common skin's "enable" of the screen; true when absent.
  static bool enable_flag();

  void set_restart_target(GameDesktop* desktop);
  void set_bonuses(const std::vector<Bonus>& rows) { m_bonuses = rows; }
  void set_level_score(int32_t score) { m_level_score = score; }
  void set_result(int32_t total_score, int32_t place);

  // Enter and Escape do nothing here: only the buttons lead on.
  void on_draw(Gleam::Graphics& g) override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }

  // The level score, the bonus table and the total, in drawing order.
  std::vector<Line> lines() const;
  // Whether the rank line shows, and its text.
  bool rank_shown() const;
  const gleam::TextSpot& rank_line() const { return m_rank; }
  gleam::ImageTextPushButton& continue_button() { return m_continue; }
  gleam::ImageTextPushButton& restart_button() { return m_restart; }
  gleam::ImageTextPushButton& records_button() { return m_records; }

 private:
  bool may_open() const;
  void on_records();
  void on_restart();

  StrDup m_level_id;
  gleam::ImageTextPushButton m_continue;
  gleam::ImageTextPushButton m_restart;
  gleam::ImageTextPushButton m_records;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
  std::vector<Bonus> m_bonuses;
  bool m_has_result = false;
  int32_t m_total_score = 0;
  int32_t m_place = 0;
  int32_t m_level_score = 0;
  gleam::TextSpot m_rank;
  GameDesktop* m_restart_target = nullptr;
};

// Its restart button gives the notify callback 0; the callback pops the screen.
class MissionFailedScreen : public ModalScreenWithText {
 public:
  enum ButtonId { restart = 0 };
  static std::shared_ptr<MissionFailedScreen> create(gleam::ScreenSystem& system);
  explicit MissionFailedScreen(gleam::ScreenSystem& system);
  ~MissionFailedScreen() override;

  gleam::ImageTextPushButton& restart_button() { return m_restart; }

 private:
  gleam::ImageTextPushButton m_restart;
};

}  // namespace varok::game::gui

#pragma once
// The lessons of the play field of a hidden-object level. They listen on the session's bus from
// their attachment and read the running level, the play field and its head-up display when the
// tutor asks them. Most point at the part of the display or the object they talk about, leaving
// it unveiled; "now" is the level's play time.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Gui/tutor/TutorLesson.h"
#include "logic/CandleSet.h"
#include "logic/GamePacketSender.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {
class DynamicObj;
class Game;
class MaterialObj;
class Obj;
}  // namespace varok::game::logic

namespace varok::game::gui {
class FairyRenderer;
class GameDesktop;
class Interface;
}  // namespace varok::game::gui

namespace varok::game {

// Lesson ids of the play field's lessons in the player's records.
namespace tutor_lesson_id {
inline constexpr int bad_clicks = 0;
inline constexpr int tasks_list_by_title = 1;
inline constexpr int tasks_list_by_image = 4;
inline constexpr int ghost = 20;
inline constexpr int tip = 21;
inline constexpr int dyn_obj = 22;
inline constexpr int compound_obj = 23;
inline constexpr int candlestick = 24;
inline constexpr int candle = 25;
inline constexpr int match = 26;
inline constexpr int lighting_obj = 27;
inline constexpr int time = 28;
inline constexpr int ghosts = 29;
inline constexpr int fairy = 30;
inline constexpr int score = 31;
inline constexpr int bonus_task = 33;
inline constexpr int task_element_hint_image = 41;
}  // namespace tutor_lesson_id

// The play field's lessons in the order the tutor asks them.
std::vector<std::shared_ptr<TutorLesson>> make_game_lessons();
// Whether the play field adds a bad click to the meter: the untaught bad-click lesson keeps the
// click that would cause the first foul, and teaches instead. True without a tutor.
bool tutor_bad_click_counts(const Tutor* tutor);

class TutorLessonGameBasic : public TutorLesson {
 public:
  using TutorLesson::TutorLesson;
  // No live ghost, no object in the separate window, and the play field takes input.
  bool can_teach() override;
  void on_attached() override;
  logic::Game& game() const;
  gui::GameDesktop& desktop() const;
  // Null without a head-up display.
  gui::Interface* hud() const;
  float now() const;

 protected:
  bool has_desktop() const;
  // A pointing tooltip at the rectangle's centre, its region at the skin position of
  // `region_path` (or at `region_at`) with the mask of the image file.
  std::shared_ptr<gui::TutorTooltip> make_hud_hint(const std::u16string& text, const math::Rect2<int>& rect,
                                                   math::Point2<int> region_at, const std::string& mask_file) const;
  std::shared_ptr<gui::TutorTooltip> make_hud_hint(const std::u16string& text, const math::Rect2<int>& rect,
                                                   const std::string& region_path, const std::string& mask_file) const;
  // A pointing tooltip at the object's hit-shape centre with its picture unveiled and a light
  // spot there; null when the object has no renderer or shape.
  std::shared_ptr<gui::TutorTooltip> make_obj_hint(const std::u16string& text, logic::MaterialObj& obj) const;
  // The centre of the object's hit-shape box, each coordinate truncated; the object has a shape.
  static math::Point2<int> hit_centre(const logic::MaterialObj& obj);
  // The next teach time moves to now + seconds when the tooltip closes.
  void remind_on_close(gui::TutorTooltip& hint, float seconds, float& next);
};

class TutorLesson_BadClicks : public TutorLessonGameBasic {
 public:
  TutorLesson_BadClicks();
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();
  bool click_counts();

 private:
  bool meter_at_foul_edge();

  // The meter's value one bad click short of a foul.
  float m_foul_edge;
};

class TutorLesson_TasksList : public TutorLessonGameBasic {
 public:
  explicit TutorLesson_TasksList(int lesson_id);
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  int play_mode() const { return m_play_mode; }
  float next_teach_time() const { return m_next; }

 private:
  int m_play_mode;
  logic::GamePacketClient m_client;
  float m_next = 0;
};

class TutorLesson_Ghost : public TutorLesson {
 public:
  TutorLesson_Ghost();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();

 private:
  logic::GamePacketClient m_client;
  bool m_ghost_seen = false;
};

// The lessons that point at a part of the head-up display after a time of play.
class TutorLessonHudPart : public TutorLessonGameBasic {
 public:
  TutorLessonHudPart(int lesson_id, std::string text_key, std::string region_path, std::string mask_file);
  gui::TutorTooltips find_hints() override;
  virtual std::u16string hint_text();
  virtual gui::TutorTooltips make_hints();

 protected:
  virtual math::Rect2<int> hud_rect() const = 0;
  virtual float time_to_teach() const = 0;
  bool rect_shown() const;

 private:
  std::string m_text_key;
  std::string m_region_path;
  std::string m_mask_file;
};

class TutorLesson_Ghosts : public TutorLessonHudPart {
 public:
  TutorLesson_Ghosts();
  bool can_teach() override;

 protected:
  math::Rect2<int> hud_rect() const override;
  float time_to_teach() const override { return m_time_to_teach; }

 private:
  float m_time_to_teach;
};

class TutorLesson_Time : public TutorLessonHudPart {
 public:
  TutorLesson_Time();
  bool can_teach() override;

 protected:
  math::Rect2<int> hud_rect() const override;
  float time_to_teach() const override { return m_time_to_teach; }

 private:
  float m_time_to_teach;
};

class TutorLesson_Score : public TutorLessonHudPart {
 public:
  TutorLesson_Score();

 protected:
  math::Rect2<int> hud_rect() const override;
  float time_to_teach() const override { return m_time_to_teach; }

 private:
  float m_time_to_teach;
};

class TutorLesson_TaskElementHintImage : public TutorLessonHudPart {
 public:
  TutorLesson_TaskElementHintImage();
  bool can_teach() override;

 protected:
  math::Rect2<int> hud_rect() const override;
  // Read when first asked: a skin without the value fails then, not when the play field opens.
  float time_to_teach() const override;

 private:
  mutable std::optional<float> m_time_to_teach;
};

class TutorLesson_BonusTask : public TutorLessonGameBasic {
 public:
  TutorLesson_BonusTask();
  gui::TutorTooltips find_hints() override;
};

class TutorLesson_Tip : public TutorLessonGameBasic {
 public:
  TutorLesson_Tip();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  float next_teach_time() const { return m_next; }

 private:
  gui::TutorTooltips make_hints();

  logic::GamePacketClient m_client;
  float m_next = 0;
  float m_time_to_teach;
  float m_remind_interval;
  float m_teach_times;
  bool m_on_task_element;
};

// Teaches to open the dynamic object the level needs opened while entries of the task list wait
// inside dynamic objects.
class TutorLesson_DynObj : public TutorLessonGameBasic {
 public:
  TutorLesson_DynObj();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();
  float next_teach_time() const { return m_next; }
  std::shared_ptr<logic::DynamicObj> target() const { return m_target.lock(); }

 private:
  void schedule();

  logic::GamePacketClient m_client;
  std::weak_ptr<logic::DynamicObj> m_target;
  float m_next = 0;
  int m_entries = 0;
  int m_entries_inside = 0;
};

// Collects the level's first compound object and its parts; teaches nothing yet.
class TutorLesson_CompoundObj : public TutorLessonGameBasic {
 public:
  TutorLesson_CompoundObj();
  void on_attached() override;
  gui::TutorTooltips find_hints() override { return {}; }
  virtual gui::TutorTooltips make_hints();
  size_t collected_count() const { return m_collected.size(); }

 private:
  logic::GamePacketClient m_client;
  std::vector<std::weak_ptr<logic::Obj>> m_collected;
};

// The candle set: the candlestick, the candle and the match.
class TutorLesson_Obj : public TutorLessonGameBasic {
 public:
  explicit TutorLesson_Obj(int lesson_id);
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();
  std::shared_ptr<logic::MaterialObj> target() const { return m_target.lock(); }
  float next_teach_time() const { return m_next; }

 private:
  void on_objs_created();
  void on_used(const logic::MaterialObj* obj);

  logic::GamePacketClient m_client;
  float m_next = 0;
  std::string m_target_name;
  std::string m_text_key;
  // The level's candle set, found when its objects are made.
  logic::CandleSetNames m_names;
  std::weak_ptr<logic::MaterialObj> m_target;
  math::Point2<int> m_pointer{};
};

// Collects a light-giving object of the level; teaches nothing yet.
class TutorLesson_LightingObj : public TutorLessonGameBasic {
 public:
  TutorLesson_LightingObj();
  void on_attached() override;
  gui::TutorTooltips find_hints() override { return {}; }
  virtual gui::TutorTooltips make_hints();
  std::shared_ptr<logic::Obj> target() const { return m_target.lock(); }

 private:
  logic::GamePacketClient m_client;
  std::weak_ptr<logic::Obj> m_target;
};

class TutorLesson_Fairy : public TutorLesson {
 public:
  TutorLesson_Fairy();
  void on_attached() override;
  gui::TutorTooltips find_hints() override;
  virtual gui::TutorTooltips make_hints();

 private:
  logic::GamePacketClient m_client;
  std::weak_ptr<gui::FairyRenderer> m_fairy;
  math::Point2<int> m_screen_size;
};

}  // namespace varok::game

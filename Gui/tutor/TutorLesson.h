#pragma once
// One thing the tutorial teaches. Attached to its tutor, it listens on the session's bus; asked
// by the tutor, it gives the tooltips of a hint when it applies. A lesson the player's records
// call taught stays silent; one shown is counted there.
#include <memory>
#include <string>

#include "Gui/tutor/TutorTooltip.h"

namespace varok::game {

class Tutor;

class TutorLesson {
 public:
  explicit TutorLesson(int lesson_id);
  TutorLesson(const TutorLesson&) = delete;
  TutorLesson& operator=(const TutorLesson&) = delete;
  virtual ~TutorLesson();

  virtual bool can_teach() { return true; }
  // Once, after the tutor and the enabled flag are set.
  virtual void on_attached() {}
  virtual gui::TutorTooltips find_hints() = 0;

  void attach_to_tutor(Tutor& tutor);
  // The tutor's only way to get hints: none while the lesson is disabled; hints given are kept
  // and counted in the player's records.
  gui::TutorTooltips teach();
  // Whether a tooltip the lesson gave still shows.
  bool is_tooltip_active() const;
  void mark_taught();
  // Closes every tooltip given, as its OK would, and forgets them.
  void hide_hints();

  float interval() const { return m_interval; }
  void set_interval(float seconds) { m_interval = seconds; }
  Tutor* tutor() const { return m_tutor; }
  int lesson_id() const { return m_lesson_id; }
  bool enabled() const { return m_enabled; }
  const gui::TutorTooltips& hints() const { return m_hints; }

 protected:
  void disable() { m_enabled = false; }
  // A tooltip centred on the host's control.
  std::shared_ptr<gui::TutorTooltip> make_centred_hint(const std::u16string& text) const;
  // The language skin's text of the key (the key itself when it has none).
  static std::u16string text_of(const std::string& key);

 private:
  Tutor* m_tutor = nullptr;
  int m_lesson_id;
  bool m_enabled = true;
  gui::TutorTooltips m_hints;
  float m_interval;
};

}  // namespace varok::game

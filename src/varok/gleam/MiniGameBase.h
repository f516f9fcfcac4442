#pragma once
// The contract between the one screen that hosts any mini-game and the game itself. A game never
// sees the input events: it gets parameterless button notices, asks its settings for the cursor
// in its own coordinates, and asks for a cursor kind each frame. The base keeps the little state
// both sides read: play time, the pause count, the cursor request and the held buttons. The
// screen calls only the non-virtual operations; each kind fills in the virtual ones.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {

class Input;
class MiniGamePrecomputeDataBase;

// The base of every kind's settings, read from the mini-games document under the game's key.
// The screen gives every kind these three callbacks (some kinds take them, or more of their own,
// in their settings' constructors); each is empty until then, and callers test before calling.
class MiniGameSettingsBase {
 public:
  MiniGameSettingsBase();
  virtual ~MiniGameSettingsBase();
  MiniGameSettingsBase(const MiniGameSettingsBase&) = delete;
  MiniGameSettingsBase& operator=(const MiniGameSettingsBase&) = delete;

  void set_callbacks(std::function<math::Point2<int>()> position, std::function<void()> event,
                     std::function<void()> second_event);

  // The cursor in the game's coordinates (the screen's cursor less its root control's place).
  std::function<math::Point2<int>()> mouse_position;
  // The player did something that counts as activity (the tutor's reminder starts again).
  std::function<void()> on_event;
  // The step the tutor's lesson of the kind waits for (its hints end).
  std::function<void()> on_second_event;
};

// Cursor kinds a game may ask for; any other shows the pointer.
enum MiniGameCursor : int {
  mini_game_cursor_none = 0,
  mini_game_cursor_hand = 1,
  mini_game_cursor_dragging = 2,
  // Only the puzzle's is honoured.
  mini_game_cursor_attach = 3,
  mini_game_cursor_hidden = 11
};

class MiniGameBase {
 public:
  MiniGameBase();
  virtual ~MiniGameBase();
  MiniGameBase(const MiniGameBase&) = delete;
  MiniGameBase& operator=(const MiniGameBase&) = delete;

  // Builds the game from its settings (of the kind's own class) and, for the kinds that prepare
  // them, its precomputed data (else empty). Every kind clears itself first.
  virtual void create(std::shared_ptr<MiniGameSettingsBase> settings,
                      std::shared_ptr<MiniGamePrecomputeDataBase> precomputed) = 0;
  // The whole game in the screen's coordinates.
  virtual void draw(Gleam::Graphics& g) = 0;
  // Won. The screen asks every frame.
  virtual bool is_finished() = 0;
  // After create, the screen has a kind refuse (with the settings' error of the game's kind) a
  // board that no person can play though each value of it is in range; a kind whose create holds
  // its board to that itself leaves this empty.
  virtual void require_playable() const {}
  // "menu/tutor/" and the name: the skin key of a tutorial lesson.
  virtual std::string tutor_key(const std::string& name) const;
  // A kind's own state that the tutor's lessons read (the radio's 2 while it sends); 0 for a kind
  // without one.
  virtual int state() const { return 0; }

  // While paused nothing happens; otherwise the play time grows, the cursor request is cleared
  // and the kind's on_update runs.
  void update(float dt);
  // Pauses nest and are not clamped: every pause wants exactly one resume.
  void pause();
  void resume();
  bool paused() const;
  int pause_count() const;
  // Seconds of unpaused play.
  float play_time() const;
  // The kind's request of the frame (the last call of an update wins); 0 none.
  void set_cursor_request(int kind);
  int cursor_request() const;
  // The flag is set (or cleared) before the kind's handler runs, so the handler sees it.
  void select_press();
  void select_release();
  void context_press();
  void context_release();
  bool select_down() const;
  bool context_down() const;
  // The screen system's key and cursor state; null until the screen sets it.
  void set_input(const Input* input);
  const Input* input() const;

 protected:
  virtual void on_update(float dt) = 0;
  virtual void on_select_press() {}
  virtual void on_select_release() {}
  virtual void on_context_press() {}
  virtual void on_context_release() {}

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::gleam

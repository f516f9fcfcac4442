#pragma once
// Stands in for the mini-game base until the mini-game framework is built: the accumulated play
// time, the pause count, the held buttons and the integer state that screens and lessons read.
// Whoever drives it (the mini-game screen stand-in, tests) moves the clock and sets the rest.
namespace varok::gleam {

class MiniGameBase {
 public:
  virtual ~MiniGameBase() = default;

  // Seconds of play; they only run while nothing holds the game paused.
  float play_time() const { return m_play_time; }
  void update(float seconds) {
    if (!is_paused()) m_play_time += seconds;
  }
  void pause() { ++m_pause_count; }
  void resume() { --m_pause_count; }
  bool is_paused() const { return m_pause_count > 0; }
  int pause_count() const { return m_pause_count; }

  bool select_down() const { return m_select_down; }
  bool context_down() const { return m_context_down; }
  void set_select_down(bool down) { m_select_down = down; }
  void set_context_down(bool down) { m_context_down = down; }
  int state() const { return m_state; }
  void set_state(int state) { m_state = state; }

 private:
  float m_play_time = 0;
  int m_pause_count = 0;
  bool m_select_down = false;
  bool m_context_down = false;
  int m_state = 0;
};

}  // namespace varok::gleam

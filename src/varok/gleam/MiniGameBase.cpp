/*
 * Wraps each hook of a game kind in a public call that first brings the shared state up to date. A
 * pause holds back only update: the button calls do not look at the pause count, so the held flags
 * keep following the buttons and the handlers still run.
 */
#include "src/varok/gleam/MiniGameBase.h"

#include <utility>

namespace varok::gleam {

MiniGameSettingsBase::MiniGameSettingsBase() = default;

// The callbacks go in the reverse of their order.
MiniGameSettingsBase::~MiniGameSettingsBase() {
  on_second_event = nullptr;
  on_event = nullptr;
  mouse_position = nullptr;
}

void MiniGameSettingsBase::set_callbacks(std::function<math::Point2<int>()> position, std::function<void()> event,
                                         std::function<void()> second_event) {
  mouse_position = std::move(position);
  on_event = std::move(event);
  on_second_event = std::move(second_event);
}

struct MiniGameBase::Impl {
  // Borrowed, so the input record must outlive its use by the game.
  const Input* input = nullptr;
  float play_time = 0;
  // A count, so that several holders can pause at once: after two pauses and one resume it is 1
  // and update still returns early.
  int pause_count = 0;
  int cursor_request = 0;
  bool select_down = false;
  bool context_down = false;
};

MiniGameBase::MiniGameBase() : m(std::make_unique<Impl>()) {}

MiniGameBase::~MiniGameBase() = default;

std::string MiniGameBase::tutor_key(const std::string& name) const { return "menu/tutor/" + name; }

void MiniGameBase::update(float dt) {
  if (m->pause_count > 0) return;
  m->play_time += dt;
  // Cleared before on_update, so a game that asks for nothing shows no old request; while paused
  // the last request stays.
  m->cursor_request = 0;
  on_update(dt);
}

void MiniGameBase::pause() { ++m->pause_count; }
// A resume without its pause leaves -1, and the next pause then only reaches 0, which does not
// count as paused.
void MiniGameBase::resume() { --m->pause_count; }
bool MiniGameBase::paused() const { return m->pause_count > 0; }
int MiniGameBase::pause_count() const { return m->pause_count; }
float MiniGameBase::play_time() const { return m->play_time; }
void MiniGameBase::set_cursor_request(int kind) { m->cursor_request = kind; }
int MiniGameBase::cursor_request() const { return m->cursor_request; }

void MiniGameBase::select_press() {
  m->select_down = true;
  on_select_press();
}

void MiniGameBase::select_release() {
  m->select_down = false;
  on_select_release();
}

void MiniGameBase::context_press() {
  m->context_down = true;
  on_context_press();
}

void MiniGameBase::context_release() {
  m->context_down = false;
  on_context_release();
}

bool MiniGameBase::select_down() const { return m->select_down; }
bool MiniGameBase::context_down() const { return m->context_down; }
void MiniGameBase::set_input(const Input* input) { m->input = input; }
const Input* MiniGameBase::input() const { return m->input; }

}  // namespace varok::gleam

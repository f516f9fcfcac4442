#pragma once
// The application layer's input: the running input state (cursor and key table), the events the
// screen system makes from window messages, a control's two answers to an event, and the queued
// window message. Events refer to the live input record rather than a copy, so what they answer
// depends on when it is asked: the cursor is stored before its move event is made, a key's state
// only after its key event was offered.
#include <array>
#include <cstdint>

#include "src/varok/gleam/events/Event.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {

class Input {
 public:
  Input() = default;
  virtual ~Input() = default;

  math::Point2<int> position() const { return m_position; }
  void set_position(math::Point2<int> point) { m_position = point; }
  bool key_down(int virtual_key) const { return in_range(virtual_key) && m_keys[static_cast<unsigned>(virtual_key)] == 1; }
  void set_key(int virtual_key, bool down) {
    if (in_range(virtual_key)) m_keys[static_cast<unsigned>(virtual_key)] = down ? 1 : 0;
  }

 private:
  static bool in_range(int virtual_key) { return virtual_key >= 0 && virtual_key < 256; }
  math::Point2<int> m_position{};
  std::array<uint8_t, 256> m_keys{};
};

// Access to the key and cursor state at the moment it is asked.
class BasicEvent {
 public:
  explicit BasicEvent(const Input& input) : m_input(&input) {}
  math::Point2<int> position() const { return m_input->position(); }
  bool key_down(int virtual_key) const { return m_input->key_down(virtual_key); }
  const Input& input() const { return *m_input; }

 private:
  const Input* m_input;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
 public:
  using BasicEvent::BasicEvent;
};

class KeyEvent : public KeyboardEvent {
 public:
  KeyEvent(const Input& input, int key, bool repeat) : KeyboardEvent(input), m_key(key), m_repeat(repeat) {}
  int key() const { return m_key; }
  bool repeat() const { return m_repeat; }

 private:
  int m_key;
  bool m_repeat;
};

// A key went down, also with Alt; repeat: the key was already down.
class KeyPressEvent : public KeyEvent {
 public:
  KeyPressEvent(const Input& input, int key, bool repeat) : KeyEvent(input, key, repeat) {}
};

class KeyReleaseEvent : public KeyEvent {
 public:
  KeyReleaseEvent(const Input& input, int key) : KeyEvent(input, key, false) {}
};

// A typed character in the window's 8-bit code page.
class CharEvent : public KeyboardEvent {
 public:
  CharEvent(const Input& input, uint8_t character, bool repeat)
      : KeyboardEvent(input), m_character(character), m_repeat(repeat) {}
  uint8_t character() const { return m_character; }
  bool repeat() const { return m_repeat; }

 private:
  uint8_t m_character;
  bool m_repeat;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
 public:
  using BasicEvent::BasicEvent;
};

// The cursor moved by (dx, dy); position() is already the new one.
class PositionEvent : public CursorEvent {
 public:
  PositionEvent(const Input& input, math::Point2<int> movement) : CursorEvent(input), m_movement(movement) {}
  math::Point2<int> movement() const { return m_movement; }

 private:
  math::Point2<int> m_movement;
};

class SelectPressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class SelectReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
  SelectReleaseEvent(const Input& input, bool pressed_before_screens_changed)
      : CursorEvent(input), m_pressed_before_screens_changed(pressed_before_screens_changed) {}
  // The press that this release ends came before a screen was shown or taken away: the player
  // aimed it at what stood there then, so it clicks nothing now.
  bool pressed_before_screens_changed() const { return m_pressed_before_screens_changed; }

 private:
  bool m_pressed_before_screens_changed = false;
};
// A left double click; follows the select press made for the same message.
class OpenEvent_ : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class ContextPressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class ContextReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class ContextOpenEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class MiddlePressEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};
class MiddleReleaseEvent : public CursorEvent {
 public:
  using CursorEvent::CursorEvent;
};

// 120 per notch, positive away from the user.
class WheelEvent : public CursorEvent {
 public:
  WheelEvent(const Input& input, int delta) : CursorEvent(input), m_delta(delta) {}
  int delta() const { return m_delta; }

 private:
  int m_delta;
};

// A control's answer to the capture pass (it takes the event) and to the process pass (it
// consumed the event).
template <typename Tag>
class EventAnswer {
 public:
  EventAnswer() = default;
  EventAnswer(bool value) : m_value(value) {}  // NOLINT: assigned from bool on purpose
  EventAnswer& operator=(bool value) {
    m_value = value;
    return *this;
  }
  void set(bool value) { m_value = value; }
  bool get() const { return m_value; }
  explicit operator bool() const { return m_value; }

 private:
  bool m_value = false;
};
using CaptureResult = EventAnswer<struct CaptureTag>;
using ProcessResult = EventAnswer<struct ProcessTag>;

class WindowMessage {
 public:
  WindowMessage(uint32_t message, uint32_t wparam, uint32_t lparam) : m_words{message, wparam, lparam} {}
  uint32_t message() const { return m_words[0]; }
  uint32_t wparam() const { return m_words[1]; }
  uint32_t lparam() const { return m_words[2]; }

 private:
  std::array<uint32_t, 3> m_words;
};

}  // namespace varok::gleam

#pragma once
// The roots of every input event. Controls tell kinds apart by their run-time type; an event
// remembers the first control that consumed it during a dispatch.
namespace varok::gleam {
class Control;
}

namespace varok::gleam::events {

class Event {
 public:
  Event() = default;
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;
  virtual ~Event();

  // The control that consumed the event in the current dispatch, or null.
  Control* processed() const { return m_processed; }
  void set_processed(Control* control) { m_processed = control; }

 private:
  Control* m_processed = nullptr;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};

}  // namespace varok::gleam::events

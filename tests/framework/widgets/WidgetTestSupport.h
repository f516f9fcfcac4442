/*
 * Records what a widget manager does to its widgets and plays scripted input into it. The helper
 * functions build messages with packed parameters, Feed unpacks them and calls the manager, and
 * the manager calls the hooks of a recording widget, which writes one line per hook into a log.
 * Several widgets can share one log, so it also shows the order of events between them. The font
 * works in the same spirit, keeping a list of the texts it was asked to draw.
 */
#pragma once
// What the widget tests share: a widget that writes every hook it receives into a log, a font of
// fixed metrics, and a driver that turns scripted window messages (Win32 numbering) into the
// widget manager's input calls the way the application's message handling does.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/WinMessages.h"

namespace widget_test {

using Log = std::vector<std::string>;

class RecordingWidget : public Gleam::Widget {
 public:
  // The bounds are written straight into the fields, not through a resizing call. The log is not
  // owned and must outlive the widget; with a null log the widget works but notes nothing.
  RecordingWidget(Log* events, std::string widgetName, Gleam::Rect bounds = Gleam::Rect(0, 0, 0, 0))
      : log(events), name(std::move(widgetName)) {
    x = bounds.x;
    y = bounds.y;
    width = bounds.width;
    height = bounds.height;
  }

  void Note(const std::string& what) {
    if (log != nullptr) log->push_back(name + ":" + what);
  }
  static std::string At(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }

  void Update() override {
    Widget::Update();
    if (logUpdates) Note("update");
    // The hook runs after the note and as the last step, so the log shows this update before
    // whatever the hook sets off, such as a nested frame.
    if (onUpdate) onUpdate(this);
  }
  void UpdateFraction(float /*fraction*/) override { Note("fraction"); }
  void Draw(Gleam::Graphics* g) override {
    Note("draw");
    // Filling starts at 0,0 because the graphics object arrives already moved to the widget's
    // corner. An alpha below 255 in the fill makes the widget blend with what is under it.
    g->SetColor(fill);
    g->FillRect(0, 0, width, height);
  }
  void ZOrderChanged() override { Note("zorder"); }
  void GotFocus() override {
    // The base class runs first and does the keeping of focus state; this class only adds the
    // note.
    Widget::GotFocus();
    Note("gotfocus");
  }
  void LostFocus() override {
    Widget::LostFocus();
    Note("lostfocus");
  }
  void KeyChar(char16_t c) override { Note("char " + std::to_string(static_cast<int>(c))); }
  void KeyDown(int key) override {
    // Noted before the base class handles the key, so that anything it sets off appears later in
    // the log.
    Note("keydown " + std::to_string(key));
    Widget::KeyDown(key);
  }
  void KeyUp(int key) override { Note("keyup " + std::to_string(key)); }
  void MouseEnter() override { Note("enter"); }
  void MouseLeave() override { Note("leave"); }
  void MouseMove(int px, int py) override {
    // Moves are frequent, so they are noted only on request; the expected logs can then leave them
    // out.
    if (logMoves) Note("move " + At(px, py));
  }
  void MouseDown(int px, int py, int button, int clicks) override {
    Note("down " + At(px, py) + " b" + std::to_string(button) + " x" + std::to_string(clicks));
  }
  void MouseUp(int px, int py, int button, int clicks) override {
    Note("up " + At(px, py) + " b" + std::to_string(button) + " x" + std::to_string(clicks));
  }
  void MouseDrag(int px, int py) override { Note("drag " + At(px, py)); }
  void MouseWheel(int delta) override { Note("wheel " + std::to_string(delta)); }

  Log* log;
  std::string name;
  Gleam::Color fill{255, 255, 255, 255};
  bool logUpdates = false;
  bool logMoves = false;
  void (*onUpdate)(RecordingWidget*) = nullptr;
};

// Every character 6 wide; ascent 8, height 10. Draws nothing, but notes where it was asked to.
class FixedFont : public Gleam::Font {
 public:
  FixedFont() {
    ascent = 8;
    height = 10;
  }
  // Counts 16-bit units, so three units are 18 wide.
  int StringWidth(const std::u16string& text) override { return 6 * static_cast<int>(text.size()); }
  void DrawString(Gleam::Graphics* g, int px, int py, const std::u16string& text, const Gleam::Color& colour,
                  const Gleam::Rect& /*clip*/) override {
    // Notes the place on the target, with the translation added, then the text length and the red
    // part of the colour. Three units drawn in red 255 at 3,8 under a translation of 10,0 give
    // "13,8 3 #255".
    drawn.push_back(std::to_string(px + static_cast<int>(g->translateX)) + "," +
                    std::to_string(py + static_cast<int>(g->translateY)) + " " + std::to_string(text.size()) + " #" +
                    std::to_string(colour.red));
  }
  // The copy is made with new and takes the notes gathered so far along; later notes go to each
  // font separately.
  Font* Duplicate() const override { return new FixedFont(*this); }

  std::vector<std::string> drawn;
};

struct Message {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Both coordinates share one parameter, x in the low word and y in the high one, so each has to
// fit in 16 bits with its sign.
inline Message Mouse(uint32_t message, int px, int py) { return {message, 0, platform::make_lparam(px, py)}; }
inline Message Key(uint32_t message, uint32_t virtualKey) { return {message, virtualKey, 0}; }
inline Message Char(char16_t c) { return {platform::WM_CHAR, c, 0}; }
inline Message Wheel(int amount) { return {platform::WM_MOUSEWHEEL, platform::make_wparam(0, amount), 0}; }

// The application's translation of window messages into manager calls.
inline void Feed(Gleam::WidgetManager& manager, std::initializer_list<Message> script) {
  using namespace platform;
  for (const Message& m : script) {
    // Read as signed words, so that a position left of or above the window stays negative instead
    // of turning into a large number. The values go to the manager without window mapping.
    const int px = low_word_signed(static_cast<uintptr_t>(m.lParam));
    const int py = high_word_signed(static_cast<uintptr_t>(m.lParam));
    const int key = static_cast<int>(m.wParam);
    switch (m.message) {
      case WM_MOUSEMOVE: manager.OnMouseMove(px, py); break;
      case WM_LBUTTONDOWN: manager.OnMouseDown(px, py, 1); break;
      case WM_LBUTTONDBLCLK: manager.OnMouseDown(px, py, 2); break;
      case WM_RBUTTONDOWN: manager.OnMouseDown(px, py, -1); break;
      case WM_RBUTTONDBLCLK: manager.OnMouseDown(px, py, -2); break;
      case WM_MBUTTONDOWN: manager.OnMouseDown(px, py, 3); break;
      case WM_LBUTTONUP: manager.OnMouseUp(px, py, 1); break;
      case WM_RBUTTONUP: manager.OnMouseUp(px, py, -1); break;
      case WM_MBUTTONUP: manager.OnMouseUp(px, py, 3); break;
      // The amount sits in the high word and is divided as an integer: -240 becomes -2, and less
      // than one full step of 120 becomes 0.
      case WM_MOUSEWHEEL: manager.OnMouseWheel(high_word_signed(m.wParam) / WHEEL_DELTA); break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: manager.OnKeyDown(key); break;
      case WM_KEYUP:
      case WM_SYSKEYUP: manager.OnKeyUp(key); break;
      case WM_CHAR: manager.OnKeyChar(static_cast<char16_t>(m.wParam)); break;
      default: break;
    }
  }
}

}  // namespace widget_test

#pragma once
// The on-screen editor of rectangle holders. It knows every live rectangle holder, in stacking
// order (the first is on top). While it is shown it covers the whole window as one widget: it
// frames the holder under the mouse, the one being dragged and those whose groups the property
// window has selected; the left button drags a holder, the right button shows its group in the
// property window, Shift with an arrow key moves the selected holders by a pixel, Ctrl+Z and
// Ctrl+Shift+Z undo and redo moves, and the wheel changes which of overlapping holders is on
// top. The game's screens get no input meanwhile. Objects that want the keys and the selection
// of their holders register listeners.
#include <memory>
#include <vector>

namespace Gleam {
class Widget;
}

namespace varok::gleam {

class RectanglePropertyHolderBase;

class GleamVisualHoldersEventListener {
 public:
  GleamVisualHoldersEventListener() = default;
  GleamVisualHoldersEventListener(const GleamVisualHoldersEventListener&) = delete;
  GleamVisualHoldersEventListener& operator=(const GleamVisualHoldersEventListener&) = delete;
  virtual ~GleamVisualHoldersEventListener() = default;

  virtual void on_key_down(RectanglePropertyHolderBase& /*holder*/, int /*virtual_key*/) {}
  virtual void on_char(RectanglePropertyHolderBase& /*holder*/, char16_t /*character*/) {}
  virtual void on_selected(RectanglePropertyHolderBase& /*holder*/) {}
  virtual void on_deselected(RectanglePropertyHolderBase& /*holder*/) {}

  // Kept up to date by the manager.
  void set_control_down(bool down) { m_control_down = down; }
  void set_shift_down(bool down) { m_shift_down = down; }
  bool is_control_down() const { return m_control_down; }
  bool is_shift_down() const { return m_shift_down; }

 private:
  bool m_control_down = false;
  bool m_shift_down = false;
};

class GleamVisualHoldersManager {
 public:
  class Impl;

  GleamVisualHoldersManager();
  ~GleamVisualHoldersManager();
  GleamVisualHoldersManager(const GleamVisualHoldersManager&) = delete;
  GleamVisualHoldersManager& operator=(const GleamVisualHoldersManager&) = delete;

  // Listed again at the bottom of the stack.
  void add_holder(RectanglePropertyHolderBase* holder);
  // Forgotten everywhere: hovered, held, in the undo and redo records (a record left empty
  // goes), with its listeners.
  void remove_holder(RectanglePropertyHolderBase* holder);
  const std::vector<RectanglePropertyHolderBase*>& holders() const;
  void add_listener(RectanglePropertyHolderBase* holder, std::shared_ptr<GleamVisualHoldersEventListener> listener);

  void show();
  void hide();
  bool is_shown() const;
  // Deletes the implementation unless it is shown; afterwards the manager does nothing.
  void release_impl();

  // The full-window widget; null once released.
  Gleam::Widget* widget() const;
  // Shows the holder's group in the property window as a right click on it does (null: no
  // group), with the listeners told of the selection.
  void select(RectanglePropertyHolderBase* holder);
  // The moves that Ctrl+Z and Ctrl+Shift+Z would take back and do again. Only tests ask: the
  // records live in the widget, which shows them to nobody.
  size_t undo_count() const;
  size_t redo_count() const;

 private:
  std::unique_ptr<Impl> m_impl;
  std::vector<RectanglePropertyHolderBase*> m_released_holders;
};

// Published by the application when on-screen holder editing is switched on; null otherwise.
void visual_holders_manager_set(GleamVisualHoldersManager* manager);
GleamVisualHoldersManager* visual_holders_manager();
// One is published and shown.
bool visual_holders_shown();

}  // namespace varok::gleam

#pragma once
// The on-screen editor of rectangle holders. It keeps the list of live rectangle holders in the
// order they were made; the editing frames themselves are not part of this program yet, so
// showing them logs that they are not available and the manager never counts as shown. A holder
// can have listeners that hear when it is selected and deselected and, while selected, the keys
// and characters typed.
#include <map>
#include <memory>
#include <vector>

namespace varok::gleam {

class RectanglePropertyHolderBase;

class GleamVisualHoldersEventListener {
 public:
  GleamVisualHoldersEventListener() = default;
  GleamVisualHoldersEventListener(const GleamVisualHoldersEventListener&) = delete;
  GleamVisualHoldersEventListener& operator=(const GleamVisualHoldersEventListener&) = delete;
  virtual ~GleamVisualHoldersEventListener() = default;

  virtual void on_key(int /*virtual_key*/) {}
  virtual void on_char(char16_t /*character*/) {}
  virtual void on_select() {}
  virtual void on_deselect() {}

  // As the application's widget manager saw the keys last; false without an application.
  static bool is_control_down();
  static bool is_shift_down();
};

class GleamVisualHoldersManager {
 public:
  void show();
  void hide();
  bool is_shown() const { return false; }

  // Called by the rectangle holders as they come and go.
  void add_holder(RectanglePropertyHolderBase* holder);
  void remove_holder(RectanglePropertyHolderBase* holder);
  const std::vector<RectanglePropertyHolderBase*>& holders() const { return m_holders; }

  void add_listener(RectanglePropertyHolderBase* holder, std::shared_ptr<GleamVisualHoldersEventListener> listener);
  // Selecting another holder deselects the one before; null deselects.
  void select(RectanglePropertyHolderBase* holder);
  RectanglePropertyHolderBase* selected() const { return m_selected; }
  // To the selected holder's listeners.
  void key(int virtual_key);
  void character(char16_t c);

 private:
  // A copy: a listener may add or remove listeners while it is told.
  std::vector<std::shared_ptr<GleamVisualHoldersEventListener>> listeners_of(RectanglePropertyHolderBase* holder) const;

  std::vector<RectanglePropertyHolderBase*> m_holders;
  std::multimap<RectanglePropertyHolderBase*, std::shared_ptr<GleamVisualHoldersEventListener>> m_listeners;
  RectanglePropertyHolderBase* m_selected = nullptr;
};

// Published by the application when on-screen holder editing is switched on; null otherwise.
void visual_holders_manager_set(GleamVisualHoldersManager* manager);
GleamVisualHoldersManager* visual_holders_manager();
// One is published and shown.
bool visual_holders_shown();

}  // namespace varok::gleam

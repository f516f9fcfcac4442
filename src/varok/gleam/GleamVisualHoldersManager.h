#pragma once
// The on-screen editor of rectangle holders. It keeps the list of live rectangle holders in the
// order they were made; the editing frames themselves are not part of this program yet, so
// showing them logs that they are not available and the manager never counts as shown.
#include <vector>

namespace varok::gleam {

class RectanglePropertyHolderBase;

class GleamVisualHoldersManager {
 public:
  void show();
  void hide();
  bool is_shown() const { return false; }

  // Called by the rectangle holders as they come and go.
  void add_holder(RectanglePropertyHolderBase* holder);
  void remove_holder(RectanglePropertyHolderBase* holder);
  const std::vector<RectanglePropertyHolderBase*>& holders() const { return m_holders; }

 private:
  std::vector<RectanglePropertyHolderBase*> m_holders;
};

// Published by the application when on-screen holder editing is switched on; null otherwise.
void visual_holders_manager_set(GleamVisualHoldersManager* manager);
GleamVisualHoldersManager* visual_holders_manager();
// One is published and shown.
bool visual_holders_shown();

}  // namespace varok::gleam

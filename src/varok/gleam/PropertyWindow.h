#pragma once
// The bridge to the developer's outside property window. That window is not part of this
// program yet: showing it logs that it is not available, and it never counts as shown.
#include <string>

namespace varok::gleam {

class PropertyWindow {
 public:
  void show();
  void hide();
  bool is_shown() const { return false; }
};

// Made on first use.
PropertyWindow& property_window();
// Lets the bridge go at exit; a later call of property_window makes a new one.
void release_property_window();

}  // namespace varok::gleam

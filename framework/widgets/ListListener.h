#pragma once
// What a list tells its owner. The list never selects by itself: a click is reported and the
// owner decides.

namespace Gleam {

class ListListener {
 public:
  virtual ~ListListener() = default;

  // Any mouse button on the highlighted line.
  virtual void OnListClicked(int /*id*/, int /*index*/, int /*clickCount*/) {}
  // The list left the widget manager.
  virtual void OnListClosed(int /*id*/) {}
  // -1 is no line.
  virtual void OnListHighlightChanged(int /*id*/, int /*oldIndex*/, int /*newIndex*/) {}
};

}  // namespace Gleam

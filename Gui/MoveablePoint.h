#pragma once
// Stands in for the level editor's drag handle, of which the editor so far only holds and drops
// one; the handles that follow the mouse come with the editor's mouse editing.
namespace varok::game::gui {

class MoveablePoint {
 public:
  virtual ~MoveablePoint() = default;
};

}  // namespace varok::game::gui

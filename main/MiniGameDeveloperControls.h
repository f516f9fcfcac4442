#pragma once
// The developer's controls that the mini-game screen builds for single kinds: the pick lock's four
// plane buttons, which tilt the lock plate while one is held, and the walk editor's box of the
// selected patrol point's turns with the check button of its patrol's loop (or, among walls, of
// the sight flag). Both answer only with debug/@cheating on.
#include <memory>
#include <optional>
#include <string>

#include "src/varok/math/Vector.h"

namespace varok::gleam {
class Control;
class EditBox;
class ImageCheckButton;
class ImageTextPushButton;
}  // namespace varok::gleam

namespace varok::pick_lock {
class PickLock;
}

namespace varok::walk {
class Walk;
}

namespace varok::game::gui {

class PickLockPlaneControls {
 public:
  enum Button : int { inc_along_x = 0, dec_along_x, inc_along_y, dec_along_y, button_count };

  // Hidden without cheating.
  PickLockPlaneControls(gleam::Control& root, pick_lock::PickLock& lock, const std::string& skin_path);
  ~PickLockPlaneControls();

  // Swings the plate's normal toward the held button's axis in the plate at a rate of dt.
  void update(float dt);
  gleam::ImageTextPushButton& button(Button which) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

// The normal swung from n toward t by dt: normalize(n + (t - n) dt). Empty when the plate would
// then be seen nearly edge on or lie nearly along the light (its projections would not exist), so
// that the tilt stops short of there.
std::optional<math::Vector3> tilted_plate_normal(const math::Vector3& n, const math::Vector3& t,
                                                 const math::Vector3& light_axis, float dt);

class WalkEditorControls {
 public:
  WalkEditorControls(gleam::Control& root, walk::Walk& walk);
  ~WalkEditorControls();

  // Every frame: shows what fits the walk's and its editor's modes.
  void update();
  // The box and the button from the editor.
  void refresh();
  // The editor from the box and the button.
  void apply();
  gleam::EditBox& rotations_box() const;
  gleam::ImageCheckButton& closed_button() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui

/*
 * Builds and runs two sets of developer controls laid over a mini-game. The pick lock's buttons
 * change the plate's normal in the lock's settings, stepping it from where it stands while a
 * button is held. The walk controls pass data both ways between the editor and two widgets:
 * refresh writes the editor's state into them, apply writes them back, and the text last written
 * by refresh is remembered so that it is not taken for the developer's typing.
 */
#include "main/MiniGameDeveloperControls.h"

#include <array>
#include <cmath>

#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "minigames/pick_lock/Projection.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkEditor.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {

// In the order of the Button enumeration, whose values index this table and the buttons built from
// it.
constexpr const char* kPlaneButtons[PickLockPlaneControls::button_count] = {
    "/plane_normal_inc_along_x", "/plane_normal_dec_along_x", "/plane_normal_inc_along_y", "/plane_normal_dec_along_y"};
constexpr const char* kWalkEditorSkin = "menu/MiniGameScreen/WalkEditor";
constexpr int kHeld = 2;
// Below this the plate is too near edge on (or along the light) for its shadow to be drawn: the
// projections divide by it.
constexpr float kLeastFacing = 0.2f;

bool developer_controls_on() { return gleam::app_config().get<bool>("debug/@cheating", false); }

}  // namespace

std::optional<math::Vector3> tilted_plate_normal(const math::Vector3& n, const math::Vector3& t,
                                                 const math::Vector3& light_axis, float dt) {
  // From n = (0, 0, 1) toward t = (1, 0, 0) with dt = 0.1 this gives (0.1, 0, 0.9), which
  // normalizes to about (0.11, 0, 0.99). A t opposite to n with dt = 0.5 gives zero, which has no
  // direction and is refused below.
  const math::Vector3 moved{n.x + (t.x - n.x) * dt, n.y + (t.y - n.y) * dt, n.z + (t.z - n.z) * dt};
  if (!(moved.length() > 0)) return std::nullopt;
  const math::Vector3 normal = moved.normalized();
  // Absolute values, since the plate may face either way: a z of -0.5 passes, 0.19 does not. The
  // comparisons are written negated so that a NaN is refused too.
  if (!(std::fabs(normal.z) >= kLeastFacing) || !(std::fabs(pick_lock::dot(normal, light_axis)) >= kLeastFacing))
    return std::nullopt;
  return normal;
}

struct PickLockPlaneControls::Impl {
  explicit Impl(pick_lock::PickLock& l) : lock(l) {}
  pick_lock::PickLock& lock;
  std::array<std::unique_ptr<gleam::ImageTextPushButton>, button_count> buttons;
};

PickLockPlaneControls::PickLockPlaneControls(gleam::Control& root, pick_lock::PickLock& lock,
                                             const std::string& skin_path)
    : m(std::make_unique<Impl>(lock)) {
  const bool shown = developer_controls_on();
  // Buttons are built even when they are to stay hidden, since update and button() dereference
  // them without a check.
  for (int i = 0; i < button_count; ++i) {
    m->buttons[static_cast<size_t>(i)] = std::make_unique<gleam::ImageTextPushButton>(root, skin_path + kPlaneButtons[i]);
    if (!shown) m->buttons[static_cast<size_t>(i)]->hide();
  }
}

PickLockPlaneControls::~PickLockPlaneControls() = default;

gleam::ImageTextPushButton& PickLockPlaneControls::button(Button which) const {
  return *m->buttons[static_cast<size_t>(which)];
}

void PickLockPlaneControls::update(float dt) {
  if (!developer_controls_on()) return;
  pick_lock::PickLockSettings* settings = m->lock.settings();
  if (settings == nullptr) return;
  pick_lock::Projection& projection = settings->pick_lock_plane;
  const math::Vector3 n = projection.normal;
  math::Vector3 t = n;
  const auto held = [this](Button b) { return m->buttons[static_cast<size_t>(b)]->state_index() == kHeld; };
  // The axes are not added up: with several buttons held the last test that holds decides, so
  // dec_along_y wins over the others.
  if (held(inc_along_x)) t = projection.axis_u();
  if (held(dec_along_x)) t = projection.axis_u() * -1.0f;
  if (held(inc_along_y)) t = projection.axis_v();
  if (held(dec_along_y)) t = projection.axis_v() * -1.0f;
  // With no button held t is still the exact copy of n, so the normal is left untouched rather
  // than normalized again each frame.
  if (t.x == n.x && t.y == n.y && t.z == n.z) return;
  if (const std::optional<math::Vector3> normal = tilted_plate_normal(n, t, projection.light_axis, dt))
    projection.normal = *normal;
}

struct WalkEditorControls::Impl {
  explicit Impl(walk::Walk& w) : game(w) {}
  walk::Walk& game;
  std::unique_ptr<gleam::EditBox> rotations;
  std::unique_ptr<gleam::ImageCheckButton> closed;
  walk::PathPointID shown_point;
  // The text that refresh wrote: shown in six digits, it is not read back, so that neither
  // selecting a point nor clicking its loop box rounds its turns.
  std::u16string shown_text;
};

WalkEditorControls::WalkEditorControls(gleam::Control& root, walk::Walk& walk) : m(std::make_unique<Impl>(walk)) {
  m->rotations = std::make_unique<gleam::EditBox>(root.impl(), std::string(kWalkEditorSkin) + "/path_point_rotations");
  // The format hint goes in before the change callback is set, and equals shown_text, so it is not
  // applied to the editor as turns.
  m->shown_text = u"(<dangle>;<dtime>), ...";
  m->rotations->set_text(m->shown_text);
  m->closed = std::make_unique<gleam::ImageCheckButton>(root, std::string(kWalkEditorSkin) + "/path_circular");
  m->rotations->set_on_change([this] {
    if (m->rotations->text() != m->shown_text) apply();
  });
  // The click, not every change of the box: refresh sets the box itself, and an apply then would
  // read the turns back from their six-digit text.
  m->closed->set_on_click([this] { apply(); });
}

WalkEditorControls::~WalkEditorControls() = default;

gleam::EditBox& WalkEditorControls::rotations_box() const { return *m->rotations; }
gleam::ImageCheckButton& WalkEditorControls::closed_button() const { return *m->closed; }

void WalkEditorControls::update() {
  walk::WalkEditor& editor = m->game.editor();
  if (m->game.mode() == walk::Walk::play) {
    m->rotations->SetVisible(false);
    m->closed->hide();
    return;
  }
  if (editor.mode() == walk::WalkEditor::obstacles) {
    m->rotations->SetVisible(false);
    refresh();
  } else if (editor.mode() == walk::WalkEditor::enemies) {
    m->rotations->SetVisible(true);
    m->closed->set_visible(true);
    // Only a new selection is shown: what the developer types for the same point stays.
    if (!(editor.selected() == m->shown_point)) {
      m->shown_point = editor.selected();
      refresh();
    }
  }
}

void WalkEditorControls::refresh() {
  walk::WalkEditor& editor = m->game.editor();
  if (editor.mode() == walk::WalkEditor::obstacles) {
    m->closed->set_checked(editor.blocks_sight());
  } else if (editor.mode() == walk::WalkEditor::enemies) {
    const std::shared_ptr<walk::WalkEnemyPath> path = editor.selected().path.lock();
    // A negative index turns into a huge unsigned one and fails the bound below, so it clears the
    // box as a vanished path does.
    const auto index = static_cast<size_t>(editor.selected().point_index);
    if (path && index < path->points.size()) {
      // Set before the box's text, so that a change callback raised by set_text finds both equal
      // and does not call apply.
      m->shown_text = to_wide(walk::write_turn_list(path->points[index].rotations));
      m->rotations->set_text(m->shown_text);
      m->closed->set_checked(path->closed);
    } else {
      m->shown_text.clear();
      m->rotations->set_text(m->shown_text);
      m->closed->set_checked(false);
    }
  }
}

// The check button's meaning follows the editor's mode: the sight flag among obstacles, the
// patrol's loop among enemies. With no point selected among the enemies nothing is written.
void WalkEditorControls::apply() {
  walk::WalkEditor& editor = m->game.editor();
  if (editor.mode() == walk::WalkEditor::obstacles) {
    editor.set_blocks_sight(m->closed->is_checked());
  } else if (editor.mode() == walk::WalkEditor::enemies && !editor.selected().empty()) {
    if (m->rotations->text() != m->shown_text)
      editor.set_rotations(walk::parse_turn_list(to_narrow(m->rotations->text())));
    editor.set_closed(m->closed->is_checked());
  }
}

}  // namespace varok::game::gui

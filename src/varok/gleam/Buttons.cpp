/*
 * Turns cursor events into button states and shows each state as a sound, a cursor shape and an
 * image. BasicButton::process_event updates the active and selected flags and calls the four
 * virtual state hooks; the image buttons override these, call the base version first for sound and
 * callback, then choose the current image that on_draw paints. ImageCheckButton also flips its
 * check mark in the deselect hook, and PropertiesImagePushButton reloads its images whenever a
 * stored path changes. Hooks depend on the flags as they stand at the call, so the order of flag
 * changes and hook calls matters.
 */
#include "src/varok/gleam/Buttons.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Properties.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Tooltip.h"

namespace varok::gleam {

namespace {
constexpr int kArrowCursor = 0;
constexpr int kHandCursor = 1;

// Replaces each occurrence of name. The search resumes behind the inserted value, so a value that
// itself contains name is not expanded again and the loop ends. The name must not be empty, since
// an empty one would be found forever.
std::string substitute(std::string text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}
}  // namespace

// --- BasicButton ---

BasicButton::BasicButton() { set_hand_cursor(true); }

BasicButton::BasicButton(Control& parent, const std::string& skin_path) : Control(parent, skin_path) {
  // A mask found in the skin is stored directly, without set_input_mask, so the hand cursor stays
  // on and m_manages_cursor stays false.
  load_from_skin();
  set_hand_cursor(true);
}

// A button destroyed under the cursor would otherwise leave its hand cursor behind.
BasicButton::~BasicButton() { cursor_back_to_arrow(); }

void BasicButton::load_from_skin() {
  SkinAccess& skin = skin_access();
  const std::string& path = skin_path();
  if (Gleam::Image* mask = skin.find_image(path + "/input_mask")) {
    // The mask is drawn into a memory image of the button's own, because contains_point reads
    // single pixels through GetBits.
    auto copy = std::make_shared<Gleam::MemoryImage>();
    copy->CreateBlank(mask->width, mask->height);
    copy->ClearAll();
    Gleam::Graphics g(copy.get());
    g.DrawImage(mask, 0, 0);
    m_input_mask = std::move(copy);
  }
  if (skin.value_exist(path + "/sound", "path")) m_sound_path = skin.path(path + "/sound");
}

void BasicButton::cursor_back_to_arrow() {
  // Only a button that has put up the hand itself takes it down, so it does not overwrite a cursor
  // chosen elsewhere.
  if (!m_manages_cursor || !m_hand_shown) return;
  if (AppAccess* app = find_app_access()) app->set_cursor_type(kArrowCursor);
  m_hand_shown = false;
}

bool BasicButton::contains_point(math::Point2<int> p) const {
  if (!Control::contains_point(p)) return false;
  if (!m_input_mask) return true;
  const math::Point2<int> local = p - absolute_position();
  // The mask may be smaller than the control; points beyond its right or bottom edge miss.
  if (local.x >= m_input_mask->width || local.y >= m_input_mask->height) return false;
  // Pixels lie row by row: with a mask 20 wide, local point (3, 2) is index 2 * 20 + 3 = 43. The
  // top byte is the alpha, so 0x80FFFFFF is a hit and 0x00FFFFFF is a miss.
  const uint32_t pixel = m_input_mask->GetBits()[static_cast<size_t>(local.y) * static_cast<size_t>(m_input_mask->width) +
                                                static_cast<size_t>(local.x)];
  return (pixel >> 24) != 0;
}

std::shared_ptr<Tooltip> BasicButton::tooltip() const { return m_active ? Control::tooltip() : nullptr; }

void BasicButton::accept_event(CaptureResult& result, const events::Event& event) {
  // Takes cursor events wherever they happen; process_event does the hit test. It has to see moves
  // outside the button too, or it could not deactivate.
  result.set(dynamic_cast<const CursorEvent*>(&event) != nullptr);
}

void BasicButton::process_event(ProcessResult& result, const events::Event& event) {
  // An event that something else has already processed counts as not being over this button: a
  // move then deactivates it and a press is ignored.
  const bool consumed_before = event.processed() != nullptr;
  result.set(false);
  if (const auto* move = dynamic_cast<const PositionEvent*>(&event)) {
    const bool inside = contains_point(move->position());
    if (inside && !consumed_before) {
      if (!m_active) {
        m_active = true;
        on_activated();
      }
      result.set(true);
    } else if (m_active) {
      m_active = false;
      on_deactivated();
    }
    if (m_manages_cursor) {
      AppAccess* app = find_app_access();
      if (!consumed_before && inside) {
        // The hand is set again if the application's cursor type has changed since this button set
        // it, not just on entering.
        if (!(m_hand_shown && app != nullptr && app->cursor_type() == kHandCursor)) {
          if (app != nullptr) app->set_cursor_type(kHandCursor);
          m_hand_shown = true;
        }
      } else {
        cursor_back_to_arrow();
      }
    }
    return;
  }
  if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
    if (!consumed_before && contains_point(press->position())) {
      // The flag flips before the hook runs, so is_selected() gives the new state there. A press
      // on a button that is already selected deselects it.
      const bool was_selected = m_selected;
      m_selected = !m_selected;
      if (was_selected)
        on_deselected();
      else
        on_selected();
      result.set(true);
    }
    return;
  }
  if (const auto* release = dynamic_cast<const SelectReleaseEvent*>(&event)) {
    // A release counts only after a press selected the button. Releasing elsewhere, or after a
    // press made before the screens changed, deselects without a click.
    if (!m_selected) return;
    // Unlike in the press branch, m_selected is still true while on_deselected and the click
    // callback run. It is written after the callback, so the button must still exist when the
    // callback returns.
    on_deselected();
    if (contains_point(release->position()) && !release->pressed_before_screens_changed() && m_on_click) m_on_click();
    m_selected = false;
    result.set(true);
  }
}

void BasicButton::on_visible_changed() {
  Control::on_visible_changed();
  if (!is_visible()) cursor_back_to_arrow();
}

void BasicButton::on_enabled_changed() {
  Control::on_enabled_changed();
  if (!is_enabled()) cursor_back_to_arrow();
}

void BasicButton::on_selected() { play_state_sound("selected"); }
void BasicButton::on_deselected() { play_state_sound("deselected"); }

void BasicButton::on_activated() {
  play_state_sound("activated");
  if (m_on_activation) m_on_activation(true);
}

void BasicButton::on_deactivated() {
  play_state_sound("deactivated");
  if (m_on_activation) m_on_activation(false);
}

void BasicButton::set_on_click(std::function<void()> callback) { m_on_click = std::move(callback); }
void BasicButton::set_on_activation(std::function<void(bool)> callback) { m_on_activation = std::move(callback); }
void BasicButton::set_sound_player(std::function<void(const std::string&)> player) {
  m_sound_player = std::move(player);
}
void BasicButton::set_sound_path(const std::string& path) { m_sound_path = path; }

void BasicButton::set_input_mask(std::shared_ptr<Gleam::MemoryImage> mask) {
  if (!mask) {
    set_hand_cursor(true);
  } else {
    // The general hand cursor goes off because process_event now chooses the cursor by
    // contains_point, which follows the mask's pixels.
    set_hand_cursor(false);
    m_manages_cursor = true;
  }
  m_input_mask = std::move(mask);
}

// Selecting from code acts as a complete click: the callback runs at once, without waiting for a
// release. Setting the current state again does nothing, neither sound nor callback.
void BasicButton::set_selected(bool selected) {
  if (m_selected == selected) return;
  m_selected = selected;
  if (!selected) {
    on_deselected();
    return;
  }
  on_selected();
  if (m_on_click) m_on_click();
}

int BasicButton::state_index() const {
  // The order of the tests is the priority: a disabled button gives 3 even when selected, and a
  // selected one under the cursor gives 2.
  if (!is_enabled()) return 3;
  if (m_selected) return 2;
  return m_active ? 1 : 0;
}

void BasicButton::play_state_sound(const std::string& state) {
  if (m_sound_path.empty()) return;
  // With the path "snd/%state%.ogg" the state "selected" plays "snd/selected.ogg"; a path without
  // the placeholder plays the same sound for every state. A player that has been set takes the
  // place of the application's.
  const std::string path = substitute(m_sound_path, "%state%", state);
  if (m_sound_player) {
    m_sound_player(path);
  } else if (AppAccess* app = find_app_access()) {
    app->play_sound(path);
  }
}

// --- ImagePushButton ---

ImagePushButton::ImagePushButton(Control& parent, const std::string& skin_path) : BasicButton(parent, skin_path) {
  if (skin_path.empty()) return;
  SkinAccess& skin = skin_access();
  // These are plain pointers that the button does not own, so the images must outlive it.
  m_normal = skin.find_image(skin_path + "/normal");
  m_active_image = skin.find_image(skin_path + "/active");
  m_selected_image = skin.find_image(skin_path + "/selected");
  m_disabled = skin.find_image(skin_path + "/disabled");
  m_current = m_normal;
}

void ImagePushButton::on_selected() {
  BasicButton::on_selected();
  m_current = m_selected_image;
  mark_dirty();
}

void ImagePushButton::on_deselected() {
  BasicButton::on_deselected();
  // A release away from the button finds it no longer active and goes back to the normal image.
  m_current = is_active() ? m_active_image : m_normal;
  mark_dirty();
}

void ImagePushButton::on_activated() {
  BasicButton::on_activated();
  // Covers a cursor that returns while the press is still held: the button looks pressed again.
  m_current = is_selected() ? m_selected_image : m_active_image;
  mark_dirty();
}

void ImagePushButton::on_deactivated() {
  BasicButton::on_deactivated();
  // Shows the normal image even while the button is still selected, as when the cursor is dragged
  // off it.
  m_current = m_normal;
  mark_dirty();
}

void ImagePushButton::on_draw(Gleam::Graphics& g) {
  // Without a disabled image, a disabled button keeps showing the image of its last state.
  Gleam::Image* image = !is_enabled() && m_disabled != nullptr ? m_disabled : m_current;
  if (image == nullptr) return;
  const math::Dimensions2 size = dimensions();
  g.DrawImageSized(image, 0, 0, size.width, size.height);
}

// --- ImageCheckButton ---

ImageCheckButton::ImageCheckButton(Control& parent, const std::string& skin_path) : BasicButton(parent, skin_path) {
  // The order must match the Slot enum, which indexes m_images: entry 5, "/checked-active", is
  // CheckedActive.
  static const char* const kSuffixes[8] = {"/normal",         "/active",         "/selected",
                                           "/disabled",       "/checked-normal", "/checked-active",
                                           "/checked-selected", "/checked-disabled"};
  SkinAccess& skin = skin_access();
  for (int i = 0; i < 8; ++i) m_images[i] = skin.find_image(skin_path + kSuffixes[i]);
  m_current = m_images[Normal];
}

void ImageCheckButton::set_image(Slot slot, Gleam::Image* image) {
  m_images[slot] = image;
  // Only fills an empty current image; otherwise a replaced image appears at the next state
  // change.
  if (slot == Normal && m_current == nullptr) m_current = image;
}

void ImageCheckButton::on_selected() {
  BasicButton::on_selected();
  m_current = m_images[m_checked ? CheckedSelected : Selected];
}

void ImageCheckButton::on_deselected() {
  BasicButton::on_deselected();
  // Releasing over the button toggles the check, releasing elsewhere leaves it. For an unchecked
  // button under the cursor, set_checked(true) picks the CheckedActive image and reports true, all
  // before process_event runs the click callback.
  if (is_active())
    set_checked(!m_checked);
  else
    m_current = m_images[m_checked ? CheckedNormal : Normal];
}

void ImageCheckButton::on_activated() {
  BasicButton::on_activated();
  if (m_checked)
    m_current = m_images[is_selected() ? CheckedSelected : CheckedActive];
  else
    m_current = m_images[is_selected() ? Selected : Active];
}

void ImageCheckButton::on_deactivated() {
  BasicButton::on_deactivated();
  m_current = m_images[m_checked ? CheckedNormal : Normal];
}

void ImageCheckButton::set_checked(bool checked) {
  // An unchanged value returns early, so a callback that sets the same value again does not
  // recurse.
  if (checked == m_checked) return;
  m_checked = checked;
  if (checked)
    m_current = m_images[is_active() ? CheckedActive : CheckedNormal];
  else
    m_current = m_images[is_active() ? Active : Normal];
  if (m_on_check_changed) m_on_check_changed(checked);
}

void ImageCheckButton::on_draw(Gleam::Graphics& g) {
  Gleam::Image* image = !is_enabled() && m_images[Disabled] != nullptr ? m_images[Disabled] : m_current;
  // Drawn at the image's own size, not stretched to the control as in ImagePushButton.
  if (image != nullptr) g.DrawImage(image, 0, 0);
}

// --- PropertiesImagePushButton ---

PropertiesImagePushButton::PropertiesImagePushButton() = default;

PropertiesImagePushButton::PropertiesImagePushButton(Control& parent, const std::string& skin_path)
    : BasicButton(parent, skin_path) {
  // Without a common store nothing holds the paths: the button stays without images.
  if (skin_path.empty() || common_property_manager() == nullptr) return;
  m_holder = std::make_unique<GleamPropertyHolder>(skin_path, true);
  register_path(NormalPath, "normal_image_path");
  register_path(ActivePath, "active_image_path");
  register_path(SelectedPath, "selected_image_path");
  register_path(DisabledPath, "disabled_image_path");
}

PropertiesImagePushButton::~PropertiesImagePushButton() = default;

void PropertiesImagePushButton::register_path(PathSlot slot, const char* name) {
  // The registration hands the stored text over at once, so the images load here.
  m_holder->value(name, "", properties::make_updater([this, slot](const std::string& text) {
                    // The path must be stored first, because reload_images reads all four from
                    // m_paths. While the constructor is still registering, paths not yet delivered
                    // are empty and give null images.
                    m_paths[slot] = text;
                    reload_images();
                  }));
}

void PropertiesImagePushButton::reload_images() {
  SkinAccess& skin = skin_access();
  auto load = [&skin](const std::string& file) {
    return file.empty() ? std::shared_ptr<Gleam::Image>() : skin.get_image_ptr(file, true);
  };
  m_images.normal = load(m_paths[NormalPath]);
  m_images.active = load(m_paths[ActivePath]);
  m_images.selected = load(m_paths[SelectedPath]);
  m_images.disabled = load(m_paths[DisabledPath]);
  // The current image shares ownership, so without this line the old image would stay alive and on
  // screen. The button shows its normal image until the next state change, even if it is active or
  // selected.
  m_images.current = m_images.normal;
}

bool PropertiesImagePushButton::has_missing_image() const {
  return !m_images.normal || !m_images.active || !m_images.selected || !m_images.disabled;
}

void PropertiesImagePushButton::on_selected() {
  BasicButton::on_selected();
  m_images.current = m_images.selected;
  mark_dirty();
}

void PropertiesImagePushButton::on_deselected() {
  BasicButton::on_deselected();
  // The image follows m_active only, because during a release is_selected() still returns true
  // here.
  m_images.current = is_active() ? m_images.active : m_images.normal;
  mark_dirty();
}

void PropertiesImagePushButton::on_activated() {
  BasicButton::on_activated();
  m_images.current = is_selected() ? m_images.selected : m_images.active;
  mark_dirty();
}

void PropertiesImagePushButton::on_deactivated() {
  BasicButton::on_deactivated();
  m_images.current = m_images.normal;
  mark_dirty();
}

void PropertiesImagePushButton::on_draw(Gleam::Graphics& g) {
  // Falls back to the current image when no disabled one is loaded; with neither, nothing is
  // drawn.
  Gleam::Image* image = !is_enabled() && m_images.disabled ? m_images.disabled.get() : m_images.current.get();
  if (image == nullptr) return;
  const math::Dimensions2 size = dimensions();
  g.DrawImageSized(image, 0, 0, size.width, size.height);
}

}  // namespace varok::gleam

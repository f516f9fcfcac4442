#pragma once
// Buttons: BasicButton turns cursor events into the states "active" (the cursor is over it) and
// "selected" (pressed), announces each change, plays a state sound and calls its click callback
// when a press is released over it. The image buttons only pick and draw an image per state.
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/Control.h"

namespace Gleam {
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {

class GleamPropertyHolder;

class BasicButton : public Control {
 public:
  BasicButton();
  BasicButton(Control& parent, const std::string& skin_path);
  ~BasicButton() override;

  bool contains_point(math::Point2<int> p) const override;
  std::shared_ptr<Tooltip> tooltip() const override;
  void accept_event(CaptureResult& result, const events::Event& event) override;
  void process_event(ProcessResult& result, const events::Event& event) override;
  void on_visible_changed() override;
  void on_enabled_changed() override;

  virtual void on_selected();
  virtual void on_deselected();
  virtual void on_activated();
  virtual void on_deactivated();

  void set_on_click(std::function<void()> callback);
  void set_on_activation(std::function<void(bool)> callback);
  void set_sound_player(std::function<void(const std::string&)> player);
  void set_sound_path(const std::string& path);
  // An image switches the hand cursor off and makes the button switch the cursor itself.
  void set_input_mask(std::shared_ptr<Gleam::MemoryImage> mask);
  void set_selected(bool selected);
  void deselect() { set_selected(false); }
  bool is_selected() const { return m_selected; }
  bool is_active() const { return m_active; }
  // 3 disabled, 2 selected, 1 active, 0 normal.
  int state_index() const;
  void play_state_sound(const std::string& state);

 private:
  void load_from_skin();
  void cursor_back_to_arrow();

  std::function<void()> m_on_click;
  std::function<void(bool)> m_on_activation;
  bool m_selected = false;
  bool m_active = false;
  std::shared_ptr<Gleam::MemoryImage> m_input_mask;
  std::string m_sound_path;
  std::function<void(const std::string&)> m_sound_player;
  bool m_manages_cursor = false;
  bool m_hand_shown = false;
};

class ImagePushButton : public BasicButton {
 public:
  ImagePushButton() = default;
  ImagePushButton(Control& parent, const std::string& skin_path);

  bool is_visually_editable() const override { return true; }
  void on_draw(Gleam::Graphics& g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  void set_normal_image(Gleam::Image* image) {
    m_normal = image;
    m_current = image;
  }
  void set_active_image(Gleam::Image* image) { m_active_image = image; }
  void set_selected_image(Gleam::Image* image) { m_selected_image = image; }
  void set_disabled_image(Gleam::Image* image) { m_disabled = image; }
  Gleam::Image* current_image() const { return m_current; }

 private:
  Gleam::Image* m_normal = nullptr;
  Gleam::Image* m_active_image = nullptr;
  Gleam::Image* m_selected_image = nullptr;
  Gleam::Image* m_disabled = nullptr;
  Gleam::Image* m_current = nullptr;
};

class ImageCheckButton : public BasicButton {
 public:
  ImageCheckButton(Control& parent, const std::string& skin_path);

  bool is_visually_editable() const override { return true; }
  void on_draw(Gleam::Graphics& g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  void set_checked(bool checked);
  bool is_checked() const { return m_checked; }
  void set_on_check_changed(std::function<void(bool)> callback) { m_on_check_changed = std::move(callback); }
  Gleam::Image* current_image() const { return m_current; }

  enum Slot { Normal, Active, Selected, Disabled, CheckedNormal, CheckedActive, CheckedSelected, CheckedDisabled };
  void set_image(Slot slot, Gleam::Image* image);

 private:
  Gleam::Image* m_images[8] = {};
  Gleam::Image* m_current = nullptr;
  bool m_checked = false;
  std::function<void(bool)> m_on_check_changed;
};

// An image push button whose four image files are developer properties of its skin path in the
// common store ("normal_image_path" and the others), so the look can be changed while the
// program runs. Each change reloads all four images by file, outside the skin's image cache.
class PropertiesImagePushButton : public BasicButton {
 public:
  PropertiesImagePushButton();
  PropertiesImagePushButton(Control& parent, const std::string& skin_path);
  ~PropertiesImagePushButton() override;

  bool is_visually_editable() const override { return true; }
  void on_draw(Gleam::Graphics& g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

  void set_normal_image(std::shared_ptr<Gleam::Image> image) {
    m_images.normal = image;
    m_images.current = std::move(image);
  }
  void set_active_image(std::shared_ptr<Gleam::Image> image) { m_images.active = std::move(image); }
  void set_selected_image(std::shared_ptr<Gleam::Image> image) { m_images.selected = std::move(image); }
  void set_disabled_image(std::shared_ptr<Gleam::Image> image) { m_images.disabled = std::move(image); }
  const std::shared_ptr<Gleam::Image>& current_image() const { return m_images.current; }
  bool has_missing_image() const;

 private:
  struct ImageSet {
    std::shared_ptr<Gleam::Image> normal, active, selected, disabled, current;
  };
  enum PathSlot { NormalPath, ActivePath, SelectedPath, DisabledPath };

  void register_path(PathSlot slot, const char* name);
  void reload_images();

  ImageSet m_images;
  std::string m_paths[4];
  // Holds the updaters that point at this button; it goes first.
  std::unique_ptr<GleamPropertyHolder> m_holder;
};

}  // namespace varok::gleam

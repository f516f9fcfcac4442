#pragma once
// The galleries: the full-screen pictures of the levels already won. The gallery shows one at a
// time scaled into a picture box of a room, with the level's title; next and previous slide the
// whole room to its mirrored half; a click zooms the picture to the full screen and back. The
// manager has one button per chapter, disabled while the chapter has no picture.
#include <memory>
#include <string>
#include <vector>

#include "Core/LevelActionID.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/screens/SlidingButton.h"
#include "logic/Mover1D.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::gleam {
class ImageTextPushButton;
}

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::gui {

class ScreenSystem;

// The picture's states and what a select press or a finished zoom leads to.
enum GalleryPictureState { picture_by_box = 0, picture_by_screen = 1, picture_box_to_screen = 2, picture_screen_to_box = 3 };
struct GalleryPictureStep {
  int state = picture_by_box;
  // The zoom starts from `zoom_from` to `zoom_to` (1 in the box, 0 full screen) and the sliding
  // buttons start; otherwise, when `stop_slides`, they stop where they go.
  bool start_zoom = false;
  float zoom_from = 0;
  float zoom_to = 0;
  bool stop_slides = false;
  // Empty: nothing changes, nothing sounds.
  std::string sound;
};
// A select press; in the box state it acts only when the pointer is inside the picture box.
GalleryPictureStep gallery_select(int state, bool inside_box);
// The zoom of state 2 or 3 has arrived.
GalleryPictureStep gallery_zoom_finished(int state);

// Where the zooming picture of W x H is drawn at zoom progress t (1 in the box, 0 full screen):
// its scale around its centre and its unscaled top-left.
struct GalleryZoom {
  float scale = 1;
  float x = 0;
  float y = 0;
};
GalleryZoom gallery_zoom(float width, float height, const math::Rect2<int>& box, float t);

class GalleryScreen : public BasicScreen {
 public:
  GalleryScreen(ScreenSystem& system, int chapter);
  ~GalleryScreen() override;
  static std::shared_ptr<GalleryScreen> create(ScreenSystem& system, int chapter);

  // Over the current session's campaign and progress.
  static core::LevelActionID gallery_picture(int chapter, int n);
  static std::string picture_level_name(int chapter, int n);
  static bool chapter_is_empty(int chapter) { return gallery_picture(chapter, 0).level_id.empty(); }
  static bool any_picture() { return !chapter_is_empty(-1); }
  // The level's lowest place's picture when it is screen-sized; null (reported) otherwise.
  static std::shared_ptr<Gleam::MemoryImage> render_level_picture(core::ObjsDataReader& reader,
                                                                 const std::string& level_name);

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_mouse_move(int x, int y) override;
  void on_cancel() override;
  void on_select() override;

  int picture_index() const { return m_picture_index; }
  int picture_state() const { return m_picture_state; }
  bool room_moving() const { return m_room_moving; }
  gleam::ImageTextPushButton& next_button() const { return *m_next; }
  gleam::ImageTextPushButton& prev_button() const { return *m_prev; }
  gleam::ImageTextPushButton& back_button() const { return *m_back; }
  const math::Rect2<int>& picture_box() const { return m_picture_box; }
  Gleam::MemoryImage* picture() const { return m_picture.get(); }
  const std::u16string& title() const { return m_title.text(); }

 private:
  void set_background(const std::shared_ptr<Gleam::Image>& image);
  void load_picture();
  void update_buttons();
  void move_room(int direction);
  void take_step(const GalleryPictureStep& step);
  // Where the coming room's left edge is while it slides in; 0 at rest.
  int room_offset() const;
  void draw_room(Gleam::Graphics& g, int x);
  Gleam::Image* room_background(int index) const;

  int m_chapter;
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
  std::unique_ptr<gleam::ImageTextPushButton> m_next;
  std::unique_ptr<gleam::ImageTextPushButton> m_prev;
  SlidingButton m_next_slide;
  SlidingButton m_prev_slide;
  std::shared_ptr<Gleam::Image> m_background;
  std::shared_ptr<Gleam::MemoryImage> m_background_mirrored;
  std::shared_ptr<Gleam::MemoryImage> m_picture;
  std::shared_ptr<Gleam::MemoryImage> m_box_picture;
  math::Rect2<int> m_picture_box;
  gleam::TextSpot m_title;
  math::Point2<int> m_title_position{};
  int m_picture_index = 0;
  bool m_room_moving = false;
  int m_picture_state = picture_by_box;
  lib::Mover1D m_zoom_mover;
  lib::Mover1D m_room_mover;
  std::shared_ptr<Gleam::MemoryImage> m_room_snapshot;
  int m_room_direction = 1;
  math::Point2<int> m_mouse{};
  int m_screen_width = 1024;
};

class GalleriesManagerScreen : public BasicScreen {
 public:
  explicit GalleriesManagerScreen(ScreenSystem& system);
  ~GalleriesManagerScreen() override;
  static std::shared_ptr<GalleriesManagerScreen> create(ScreenSystem& system);
  // The common skin's switch: the menu opens the manager rather than the gallery of all chapters.
  static bool enabled();

  void on_cancel() override;
  const std::vector<std::unique_ptr<gleam::ImageTextPushButton>>& chapter_buttons() const { return m_chapter_buttons; }

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
  std::vector<std::unique_ptr<gleam::ImageTextPushButton>> m_chapter_buttons;
};

}  // namespace varok::game::gui

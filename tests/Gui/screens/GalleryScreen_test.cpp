#include "Gui/screens/GalleryScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace varok::game::gui {
namespace {

const std::string kSounds = "data/sound/game/GalleryScreen/picture_state__";

// Each state's select press and finished zoom: the next state, the zoom started (from, to) or
// the sliding buttons stopped, and the sound.
TEST(GalleryScreenTest, PictureStatesAndTheirSounds) {
  const struct {
    int state;
    bool inside_box;
    bool by_zoom_end;
    int next;
    bool zoom;
    float from, to;
    bool stop;
    const char* sound;
  } cases[] = {
      {picture_by_box, true, false, picture_box_to_screen, true, 1, 0, false, "from_box_to_screen"},
      {picture_by_box, false, false, picture_by_box, false, 0, 0, false, ""},
      {picture_by_screen, false, false, picture_screen_to_box, true, 0, 1, false, "from_screen_to_box"},
      {picture_box_to_screen, false, false, picture_by_screen, false, 0, 0, true, "by_screen"},
      {picture_screen_to_box, true, false, picture_by_box, false, 0, 0, true, "by_box"},
      {picture_box_to_screen, false, true, picture_by_screen, false, 0, 0, true, "by_screen"},
      {picture_screen_to_box, false, true, picture_by_box, false, 0, 0, true, "by_box"},
      {picture_by_box, false, true, picture_by_box, false, 0, 0, false, ""},
  };
  for (const auto& c : cases) {
    const GalleryPictureStep step = c.by_zoom_end ? gallery_zoom_finished(c.state) : gallery_select(c.state, c.inside_box);
    const std::string at = std::to_string(c.state) + (c.by_zoom_end ? " zoom end" : " select");
    EXPECT_EQ(step.state, c.next) << at;
    EXPECT_EQ(step.start_zoom, c.zoom) << at;
    if (c.zoom) {
      EXPECT_EQ(step.zoom_from, c.from) << at;
      EXPECT_EQ(step.zoom_to, c.to) << at;
    }
    EXPECT_EQ(step.stop_slides, c.stop) << at;
    EXPECT_EQ(step.sound, *c.sound ? kSounds + c.sound : std::string()) << at;
  }
}

// At t = 1 the scaled picture covers the box, at t = 0 the screen at scale 1; a box of the
// picture's own size keeps it in place at every t rather than dividing by zero.
TEST(GalleryScreenTest, TheZoomRunsFromTheBoxToTheScreen) {
  const struct {
    math::Rect2<int> box;
    float t;
    float left, top, width;  // the drawn picture
  } cases[] = {
      {{272, 170, 752, 530}, 1, 272, 170, 480},
      {{272, 170, 752, 530}, 0, 0, 0, 1024},
      {{0, 0, 1024, 768}, 0.5f, 0, 0, 1024},
      {{0, 0, 1024, 768}, 1, 0, 0, 1024},
      {{100, 50, 1124, 818}, 1, 100, 50, 1024},
      {{100, 50, 1124, 818}, 0.25f, 25, 12.5f, 1024},
  };
  for (const auto& c : cases) {
    const GalleryZoom zoom = gallery_zoom(1024, 768, c.box, c.t);
    ASSERT_TRUE(std::isfinite(zoom.scale) && std::isfinite(zoom.x) && std::isfinite(zoom.y)) << c.box.left << " " << c.t;
    EXPECT_NEAR(zoom.x + 1024 * (1 - zoom.scale) / 2, c.left, 0.01f) << c.box.left << " " << c.t;
    EXPECT_NEAR(zoom.y + 768 * (1 - zoom.scale) / 2, c.top, 0.01f) << c.box.left << " " << c.t;
    EXPECT_NEAR(1024 * zoom.scale, c.width, 0.01f) << c.box.left << " " << c.t;
  }
}

}  // namespace
}  // namespace varok::game::gui

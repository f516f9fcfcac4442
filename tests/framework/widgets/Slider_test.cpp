/*
 * Checks how a slider turns mouse input into a value from 0 to 1, when it tells its listener,
 * which cursor it shows and how it tiles its track. Tests using SliderRig feed screen coordinates
 * through the widget manager, while the expected values are worked out in the slider's own
 * coordinates, 100 less each way. A press on the track jumps without a report until the release; a
 * press on the thumb starts a drag that reports changes on the way.
 */
#include "framework/widgets/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/widgets/SliderListener.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::Graphics;
using Gleam::Slider;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::Picture;
using standard_widgets_test::RecordingImage;
using widget_test::Feed;
using widget_test::Mouse;

namespace {

class SliderRecordingListener : public Gleam::SliderListener {
 public:
  void OnSliderValue(int id, double value) override {
    // std::to_string writes a double with six decimals, hence texts such as 4:0.750000.
    values.push_back(std::to_string(id) + ":" + std::to_string(value));
  }
  Log values;
};

// A horizontal slider of 200 x 20 at (100, 100) with a 20 x 20 thumb.
struct SliderRig {
  SliderRig() {
    slider.Resize(100, 100, 200, 20);
    app.manager.AddWidget(&slider);
  }
  App app;
  Picture track{"track", 30, 10};
  Picture thumb{"thumb", 20, 20};
  SliderRecordingListener listener;
  // Takes pointers to the pictures and the listener above, so it has to stay below them: built
  // after them, destroyed before them.
  Slider slider{&track, &thumb, 4, &listener};
};

TEST(Slider, TrackPressJumpsSilentlyAndTheReleaseReports) {
  struct Case {
    uint32_t down, up;
  } cases[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP}, {WM_RBUTTONDOWN, WM_RBUTTONUP}};
  for (const Case& c : cases) {
    SliderRig rig;
    // 250 is 150 inside the slider. A jump divides by the full length, 150 / 200 = 0.75, and not
    // by the 180 that the thumb can travel.
    Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 250, 110), Mouse(c.down, 250, 110)});
    EXPECT_DOUBLE_EQ(rig.slider.value, 0.75);
    EXPECT_TRUE(rig.listener.values.empty());
    Feed(rig.app.manager, {Mouse(c.up, 250, 110)});
    EXPECT_EQ(rig.listener.values, (Log{"4:0.750000"}));
  }
}

TEST(Slider, DraggingTheThumbReportsEveryChangeAndTheRelease) {
  SliderRig rig;
  // The thumb lies at 0..19; the press lands 5 pixels into it.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 105, 110), Mouse(WM_LBUTTONDOWN, 105, 110)});
  EXPECT_TRUE(rig.slider.dragging);
  EXPECT_EQ(rig.app.app.GetCursorType(), 2);
  // At 195 the mouse is 95 inside the slider; less the 5 of the grab that leaves 90, and 90 / 180
  // = 0.5. The heights 140 and 90 are off the slider, which does not end the drag.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 195, 140), Mouse(WM_MOUSEMOVE, 195, 90), Mouse(WM_MOUSEMOVE, 600, 110)});
  Feed(rig.app.manager, {Mouse(WM_LBUTTONUP, 600, 110)});
  // (90 - 5) / (200 - 20) = 0.5 once; the same position again is no change; far right clamps to 1.
  EXPECT_EQ(rig.listener.values, (Log{"4:0.500000", "4:1.000000", "4:1.000000"}));
  EXPECT_FALSE(rig.slider.dragging);
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
}

TEST(Slider, SetValueClampsAndTellsNobody) {
  SliderRig rig;
  const double cases[][2] = {{-0.5, 0}, {1.5, 1}, {0.25, 0.25}};
  for (const auto& c : cases) {
    rig.slider.SetValue(c[0]);
    EXPECT_DOUBLE_EQ(rig.slider.value, c[1]) << c[0];
  }
  EXPECT_TRUE(rig.listener.values.empty());
}

TEST(Slider, CursorShowsDraggingOverTheThumbOnly) {
  SliderRig rig;
  rig.slider.SetValue(0.5);  // thumb at 90..109
  // No button is down, so hovering alone decides the cursor: 195 is 95 inside the slider and on
  // the thumb, while 150 is 50 inside and on bare track.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 195, 105)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 2);
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 150, 105)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
}

TEST(Slider, ThumbAsLongAsTheSliderCannotBeDragged) {
  App app;
  Picture thumb("thumb", 50, 20);
  SliderRecordingListener listener;
  Slider slider(nullptr, &thumb, 1, &listener);
  slider.Resize(0, 0, 50, 20);
  app.manager.AddWidget(&slider);
  // The travel is 50 - 50 = 0 and cannot serve as a divisor, so a move of 30 pixels must change
  // nothing.
  Feed(app.manager, {Mouse(WM_MOUSEMOVE, 10, 10), Mouse(WM_LBUTTONDOWN, 10, 10), Mouse(WM_MOUSEMOVE, 40, 10)});
  EXPECT_DOUBLE_EQ(slider.value, 0);
  EXPECT_TRUE(listener.values.empty());
}

// The track picture is split along its length into three cels of 10: the end caps are drawn once
// and the middle one repeats between them. The thumb sits at the value times its travel, cut to
// whole pixels: 0.5 * (55 - 20) = 17.5 becomes 17.
TEST(Slider, TrackIsDrawnFromItsThreeCels) {
  struct Case {
    bool horizontal;
    int width, height;
    Log expected;
  } cases[] = {
      {true,
       50,
       20,
       {"image track at 0,5 src 0,0,10,10", "image track at 10,5 src 10,0,10,10", "image track at 20,5 src 10,0,10,10",
        "image track at 30,5 src 10,0,10,10", "image track at 40,5 src 20,0,10,10",
        "image thumb at 15,0 src 0,0,20,20"}},
      // The last middle cel is cut where the end cap begins.
      {true,
       55,
       20,
       {"image track at 0,5 src 0,0,10,10", "image track at 10,5 src 10,0,10,10", "image track at 20,5 src 10,0,10,10",
        "image track at 30,5 src 10,0,10,10", "image track at 40,5 src 10,0,5,10", "image track at 45,5 src 20,0,10,10",
        "image thumb at 17,0 src 0,0,20,20"}},
      {false,
       20,
       40,
       {"image vtrack at 0,0 src 0,0,10,10", "image vtrack at 0,10 src 0,10,10,10",
        "image vtrack at 0,20 src 0,10,10,10", "image vtrack at 0,30 src 0,20,10,10",
        "image thumb at 0,10 src 0,0,20,20"}},
  };
  for (const Case& c : cases) {
    // A vertical slider reads its cels down the picture, so the length of 30 moves to the height.
    Picture track(c.horizontal ? "track" : "vtrack", c.horizontal ? 30 : 10, c.horizontal ? 10 : 30);
    Picture thumb("thumb", 20, 20);
    Slider slider(&track, &thumb, 1, nullptr);
    slider.horizontal = c.horizontal;
    slider.Resize(0, 0, c.width, c.height);
    slider.SetValue(0.5);
    RecordingImage image(100, 100);
    Graphics g(&image);
    slider.Draw(&g);
    EXPECT_EQ(image.ops, c.expected) << c.width;
  }
}

}  // namespace

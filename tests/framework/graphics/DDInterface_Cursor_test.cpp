/*
 * Checks the software mouse cursor by comparing, in order, the blits that a fake DirectDraw
 * records. A move reads the screen around the new position, draws the cursor over a copy of it off
 * screen and puts the result up in one blit, so the user does not see the steps. The saved
 * background and the cursorAreaSaved flag are shared by moves, restores and presents, and decide
 * what the next of them has to clean up. Set-up runs Init, sets the drawer and then clears the
 * records, so that only the calls under test are compared.
 */
#include "framework/graphics/DDInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/CursorDrawer.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "platform/Window.h"
#include "support/FakeDirectDraw.h"
#include "support/GraphicsTestHost.h"

using Gleam::DDInterface;
using testing_support::FakeDisplayScript;
using testing_support::FakeFailure;
using testing_support::MakeFakeLibrary;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr Gleam::WindowHandle kWindow = 5;

struct DrawCall {
  Gleam::Image* target;
  int x;
  int y;
  bool operator==(const DrawCall&) const = default;
};

// googletest finds this function by argument-dependent lookup when it prints a mismatch, so it
// must stay in the namespace of DrawCall.
void PrintTo(const DrawCall& call, std::ostream* out) {
  *out << "draw on " << call.target << " at " << call.x << "," << call.y;
}

class RecordingDrawer : public Gleam::BaseCursorDrawer {
 public:
  // Notes the target image and the position but paints nothing, so a test can tell which area was
  // drawn on and where.
  void Draw(Gleam::Graphics* g, int x, int y) override { calls.push_back({g->destImage, x, y}); }
  std::vector<DrawCall> calls;
};

class SoftwareCursorTest : public ::testing::Test {
 protected:
  SoftwareCursorTest() {
    app.request.width = 640;
    app.request.height = 480;
    app.request.want3D = false;
  }

  DDInterface& Device() {
    // Made on first use, so a test can still fill the script and the request beforehand. After
    // device.reset() the next call makes a new device.
    if (!device) device = std::make_unique<DDInterface>(&app, MakeFakeLibrary(script));
    return *device;
  }
  // A windowed display at the given place on the screen, with the drawer set.
  void SetUpWindowed(int originX, int originY) {
    script.originX = originX;
    script.originY = originY;
    ASSERT_EQ(Device().Init(kWindow, true), DDInterface::RESULT_OK);
    Device().SetCursorDrawer(drawer);
    Forget();
  }
  void Forget() {
    script.calls.clear();
    drawer->calls.clear();
  }
  std::vector<std::string> Blits() const {
    // The script records other calls too; rfind with position 0 matches a prefix only. An entry
    // reads target and rectangle, then source and rectangle, each as left, top, right, bottom.
    std::vector<std::string> blits;
    for (const std::string& call : script.calls)
      if (call.rfind("Blt.", 0) == 0) blits.push_back(call);
    return blits;
  }
  // The old area holds the clean background to put back later. The new area is where the cursor is
  // composed before it goes up.
  Gleam::Image* OldArea() { return Device().oldCursorImage.get(); }
  Gleam::Image* NewArea() { return Device().newCursorImage.get(); }

  FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<DDInterface> device;
  std::shared_ptr<RecordingDrawer> drawer = std::make_shared<RecordingDrawer>();
};

}  // namespace

TEST_F(SoftwareCursorTest, WithoutADrawerAMoveOnlyRecordsThePosition) {
  ASSERT_EQ(Device().Init(kWindow, true), DDInterface::RESULT_OK);
  Forget();
  Device().SetCursorPos(200, 150);
  EXPECT_EQ(Device().cursorX, 200);
  EXPECT_EQ(Device().cursorY, 150);
  EXPECT_EQ(Device().drawnCursorX, 200);
  EXPECT_EQ(Device().drawnCursorY, 150);
  EXPECT_FALSE(Device().cursorAreaSaved);
  EXPECT_THAT(Blits(), IsEmpty());
}

// No display is set up here, as changing the drawer does not need one. The result tells whether
// anything changed.
TEST_F(SoftwareCursorTest, TheSameDrawerTwiceIsNoChangeAndANullImageRemovesIt) {
  EXPECT_TRUE(Device().SetCursorDrawer(drawer));
  EXPECT_FALSE(Device().SetCursorDrawer(drawer));
  EXPECT_TRUE(Device().SetCursorImage(nullptr));
  EXPECT_EQ(Device().cursorDrawer, nullptr);
  EXPECT_FALSE(Device().SetCursorImage(nullptr));

  Gleam::MemoryImage image(nullptr);
  image.CreateBlank(8, 8);
  EXPECT_TRUE(Device().SetCursorImage(&image));
  auto* imageDrawer = dynamic_cast<Gleam::CursorImageDrawer*>(Device().cursorDrawer.get());
  ASSERT_NE(imageDrawer, nullptr);
  EXPECT_EQ(imageDrawer->image, &image);
  // Every image gets a drawer of its own, so setting it again is a change.
  EXPECT_TRUE(Device().SetCursorImage(&image));
  // The image drawer keeps a plain pointer to the image, a local that dies before the fixture's
  // device, so the drawer is removed first.
  EXPECT_TRUE(Device().SetCursorImage(nullptr));
}

TEST_F(SoftwareCursorTest, ThePaintedCursorGoesUpInOneBlitOverItsSavedBackground) {
  SetUpWindowed(100, 50);
  Device().SetCursorPos(200, 150);
  // The 64x64 area is centred on the cursor and placed by the window: 100 + 200 - 32 = 268 and 50
  // + 150 - 32 = 168. The three blits save the screen, copy it to the second area and show the
  // painted one.
  EXPECT_THAT(Blits(), ElementsAre("Blt.Plain 0,0,64,64 <- Primary 268,168,332,232",
                                   "Blt.Plain 0,0,64,64 <- Plain 0,0,64,64",
                                   "Blt.Primary 268,168,332,232 <- Plain 0,0,64,64"));
  EXPECT_THAT(drawer->calls, ElementsAre(DrawCall{NewArea(), 32, 32}));
  EXPECT_TRUE(Device().cursorAreaSaved);
  EXPECT_EQ(Device().drawnCursorX, 200);
  EXPECT_EQ(Device().drawnCursorY, 150);

  const DDInterface::DrawnCursor drawn = Device().GetDrawnCursor();
  EXPECT_EQ(drawn.x, 200);
  EXPECT_EQ(drawn.y, 150);
  EXPECT_EQ(drawn.millisPerRefresh, 16u);
}

TEST_F(SoftwareCursorTest, ACursorHalfOutsideTheFrameSavesAndRestoresOnlyTheInsidePart) {
  SetUpWindowed(0, 0);
  Device().SetCursorPos(10, 20);
  // Centred on 10,20 the area would begin at -22,-12. Cut to the frame it covers 0,0 to 42,52 on
  // the screen, which is 22,12 to 64,64 within the area.
  EXPECT_THAT(Blits(), ElementsAre("Blt.Plain 22,12,64,64 <- Primary 0,0,42,52",
                                   "Blt.Plain 22,12,64,64 <- Plain 22,12,64,64",
                                   "Blt.Primary 0,0,42,52 <- Plain 22,12,64,64"));
  Forget();
  // Putting the background back also clears the saved flag, so the second call below finds nothing
  // to do and cannot paint an outdated background.
  Device().RestoreCursorBackground(Device().primarySurface, true);
  EXPECT_THAT(Blits(), ElementsAre("Blt.Primary 0,0,42,52 <- Plain 22,12,64,64"));
  EXPECT_FALSE(Device().cursorAreaSaved);
  Forget();
  Device().RestoreCursorBackground(Device().primarySurface, true);
  EXPECT_THAT(Blits(), IsEmpty()) << "nothing saved, nothing to put back";
}

TEST_F(SoftwareCursorTest, AWindowReachingOffTheScreenSavesWhatIsOnTheScreen) {
  struct Case {
    const char* name;
    int failingTimes;
    bool saved;
  };
  const Case cases[] = {{"the second try succeeds", 1, true}, {"both tries fail", -1, false}};
  for (const Case& c : cases) {
    // The device goes before the script is replaced, so the release of its objects does not count
    // against the fresh script.
    device.reset();
    script = FakeDisplayScript{};
    // The area runs from 1580 + 40 - 32 = 1588 to 1652, past the screen's right edge at 1600. The
    // whole rectangle is refused first, then the 12 columns on the screen are tried; a count of 0
    // lets a call pass and -1 fails it each time.
    script.failures["Blt.Plain 0,0,64,64 <- Primary 1588,68,1652,132"] =
        FakeFailure{Gleam::DDERR_INVALIDRECT, 0, c.failingTimes};
    script.failures["Blt.Plain 0,0,12,64 <- Primary 1588,68,1600,132"] =
        FakeFailure{Gleam::DDERR_INVALIDRECT, 0, c.saved ? 0 : -1};
    SetUpWindowed(1580, 0);
    Device().SetCursorPos(40, 100);
    // The blits are the same in both cases: a failed save does not stop the cursor from being
    // shown. It only leaves the flag unset, so no unread background is restored later.
    EXPECT_THAT(Blits(), ElementsAre("Blt.Plain 0,0,64,64 <- Primary 1588,68,1652,132",
                                     "Blt.Plain 0,0,12,64 <- Primary 1588,68,1600,132",
                                     "Blt.Plain 0,0,12,64 <- Plain 0,0,12,64",
                                     "Blt.Primary 1588,68,1600,132 <- Plain 0,0,12,64"))
        << c.name;
    EXPECT_EQ(Device().cursorAreaSaved, c.saved) << c.name;
  }
}

// A move by less than the area: the new background takes the overlap from the old one, and the
// old place is cleaned with the new cursor already drawn into it.
TEST_F(SoftwareCursorTest, ASmallMoveKeepsTheOldCursorOutOfTheNewBackground) {
  struct Case {
    const char* name;
    int x;
    int y;
    std::vector<std::string> blits;
    // The target stays null in the table because the old area exists only once the case's device
    // is set up; the loop fills it in.
    DrawCall intoOldArea;
  };
  // Moving by 10,5 makes the areas share 54x59 pixels. The screen still shows the old cursor
  // there, so that part comes from the old area, offset by 10,5. In the old area the new cursor
  // lands at 32 + 10 = 42 and 32 + 5 = 37.
  const std::vector<Case> cases = {
      {"right and down",
       210,
       155,
       {"Blt.Plain 0,0,64,64 <- Primary 278,173,342,237", "Blt.Plain 0,0,54,59 <- Plain 10,5,64,64",
        "Blt.Primary 268,168,332,232 <- Plain 0,0,64,64", "Blt.Plain 0,0,64,64 <- Plain 0,0,64,64",
        "Blt.Primary 278,173,342,237 <- Plain 0,0,64,64"},
       {nullptr, 42, 37}},
      {"left and up",
       190,
       140,
       {"Blt.Plain 0,0,64,64 <- Primary 258,158,322,222", "Blt.Plain 10,10,64,64 <- Plain 0,0,54,54",
        "Blt.Primary 268,168,332,232 <- Plain 0,0,64,64", "Blt.Plain 0,0,64,64 <- Plain 0,0,64,64",
        "Blt.Primary 258,158,322,222 <- Plain 0,0,64,64"},
       {nullptr, 22, 22}},
  };
  for (const Case& c : cases) {
    device.reset();
    script = FakeDisplayScript{};
    SetUpWindowed(100, 50);
    Device().SetCursorPos(200, 150);
    Forget();
    Device().SetCursorPos(c.x, c.y);
    EXPECT_EQ(Blits(), c.blits) << c.name;
    DrawCall old = c.intoOldArea;
    old.target = OldArea();
    EXPECT_THAT(drawer->calls, ElementsAre(old, DrawCall{NewArea(), 32, 32})) << c.name;
    EXPECT_EQ(Device().drawnCursorX, c.x) << c.name;
    EXPECT_EQ(Device().drawnCursorY, c.y) << c.name;
    EXPECT_TRUE(Device().cursorAreaSaved) << c.name;
  }
}

TEST_F(SoftwareCursorTest, AMoveFartherThanTheAreaSimplyRestoresTheOldPlace) {
  SetUpWindowed(100, 50);
  Device().SetCursorPos(200, 150);
  Forget();
  Device().SetCursorPos(300, 150);
  // A move of 100 pixels leaves no overlap between the 64-pixel areas, so the new background can
  // be taken straight from the screen and the old place needs no drawing of the new cursor.
  EXPECT_THAT(Blits(), ElementsAre("Blt.Plain 0,0,64,64 <- Primary 368,168,432,232",
                                   "Blt.Primary 268,168,332,232 <- Plain 0,0,64,64",
                                   "Blt.Plain 0,0,64,64 <- Plain 0,0,64,64",
                                   "Blt.Primary 368,168,432,232 <- Plain 0,0,64,64"));
  EXPECT_THAT(drawer->calls, ElementsAre(DrawCall{NewArea(), 32, 32}));
}

TEST_F(SoftwareCursorTest, DuringAPresentAMoveIsLeftToThePresent) {
  SetUpWindowed(0, 0);
  // Set by hand to act as a present in progress. The move then records the wanted position alone,
  // and the drawn position stays behind for the present to catch up.
  Device().inRedraw = true;
  Device().SetCursorPos(5, 6);
  Device().inRedraw = false;
  EXPECT_EQ(Device().cursorX, 5);
  EXPECT_EQ(Device().cursorY, 6);
  EXPECT_EQ(Device().drawnCursorX, 0);
  EXPECT_THAT(Blits(), IsEmpty());
  EXPECT_THAT(drawer->calls, IsEmpty());
}

TEST_F(SoftwareCursorTest, AWindowedPresentShowsTheCursorAndLeavesTheDrawBufferClean) {
  SetUpWindowed(100, 50);
  // The position is set directly, because SetCursorPos would draw at once and add blits of its
  // own.
  Device().cursorX = 200;
  Device().cursorY = 150;
  EXPECT_TRUE(Device().Redraw());
  // The draw buffer under the cursor is saved at 200 - 32 = 168 and 150 - 32 = 118, without the
  // window's origin. The cursor is then drawn on the frame, the frame is shown, and the buffer
  // gets its background back.
  EXPECT_THAT(Blits(), ElementsAre("Blt.Plain 0,0,64,64 <- Plain 168,118,232,182",
                                   "Blt.Primary 100,50,740,530 <- Plain 0,0,640,480",
                                   "Blt.Plain 168,118,232,182 <- Plain 0,0,64,64"));
  Gleam::Image* screen = Device().GetScreenImage();
  EXPECT_THAT(drawer->calls, ElementsAre(DrawCall{screen, 200, 150}));
  EXPECT_EQ(Device().drawnCursorX, 200);
  // The background is kept for the cursor thread's next move on the screen.
  EXPECT_TRUE(Device().cursorAreaSaved);
}

TEST_F(SoftwareCursorTest, WithoutAVisibleSurfaceMovesOnlyRecordThePosition) {
  // As with Direct3D: no primary surface, and the present draws the cursor itself.
  Device().SetCursorDrawer(drawer);
  Device().SetCursorPos(3, 4);
  EXPECT_EQ(Device().drawnCursorX, 3);
  EXPECT_EQ(Device().drawnCursorY, 4);
  EXPECT_FALSE(Device().cursorAreaSaved);
  EXPECT_THAT(drawer->calls, IsEmpty());
  Device().DrawCursorOnScreenImage();
  EXPECT_THAT(drawer->calls, IsEmpty()) << "no frame to draw on";
}

TEST_F(SoftwareCursorTest, TheThreeDimensionalPresentDrawsTheCursorOnTheFrame) {
  SetUpWindowed(0, 0);
  Device().cursorX = 70;
  Device().cursorY = 90;
  // A DirectDraw frame serves here, since the method needs just a screen image to draw on. The
  // position is the cursor's own, not the centre of an area.
  Device().DrawCursorOnScreenImage();
  EXPECT_THAT(drawer->calls, ElementsAre(DrawCall{Device().GetScreenImage(), 70, 90}));
}

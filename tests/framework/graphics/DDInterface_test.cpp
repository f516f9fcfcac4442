/*
 * Tests how DDInterface opens a display, publishes its pixel format and refresh rate, presents
 * frames and gives its objects back. A script drives the fake DirectDraw: it says which calls fail
 * and what the monitor reports, records the calls made and counts the objects still alive. A test
 * fills the script and the application's request, calls Init, and then compares the result code,
 * errorText, the published fields and the recorded calls. Presenting needs a finished Init, and
 * the records are usually cleared after it so that only the frame's own calls are seen.
 */
#include "framework/graphics/DDInterface.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "support/GraphicsTestHost.h"
#include "platform/Clock.h"
#include "support/FakeDirectDraw.h"
#include "support/NoDirect3D.h"
#include "support/ScopedEnv.h"

using Gleam::DDInterface;
using testing_support::FakeDisplayScript;
using testing_support::FakeFailure;
using testing_support::MakeFakeLibrary;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

constexpr Gleam::WindowHandle kDDInterfaceWindow = 5;

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest() {
    app.request.width = 640;
    app.request.height = 480;
    // Selects the DirectDraw set-up; the one test of the 3D path turns it on again.
    app.request.want3D = false;
  }

  DDInterface& Device() {
    // Made on first use, so that a test can change the script and the request first. The fake
    // keeps using this same script afterwards, which is why failures added after Init still take
    // effect.
    if (!device) device = std::make_unique<DDInterface>(&app, MakeFakeLibrary(script));
    return *device;
  }

  FakeDisplayScript script;
  testing_support::GraphicsTestHost app;
  std::unique_ptr<DDInterface> device;
};

}  // namespace

TEST(DDInterfaceResultText, NamesEveryCodeAndCallsTheRestUnknown) {
  // The codes are written as numbers and not by their enumerators, so changing an enumerator's
  // value fails here. The last two rows lie outside the table on either side.
  const std::vector<std::pair<int, std::string>> table = {
      {0, "RESULT_OK"},
      {1, "RESULT_FAIL"},
      {2, "RESULT_DD_CREATE_FAIL"},
      {3, "RESULT_SURFACE_FAIL"},
      {4, "RESULT_EXCLUSIVE_FAIL"},
      {5, "RESULT_DISPCHANGE_FAIL"},
      {6, "RESULT_INVALID_COLORDEPTH"},
      {7, "RESULT_UNKNOWN"},
      {8, "RESULT_UNKNOWN"},
      {-1, "RESULT_UNKNOWN"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(DDInterface::ResultText(code), text) << code;
}

TEST(DDInterfaceErrorText, FailuresNameTheCallAndTheError) {
  FakeDisplayScript script;
  DDInterface device(nullptr, MakeFakeLibrary(script));
  // CheckResult answers true for a failure, so callers read it as "did this fail". A success
  // leaves errorText alone.
  EXPECT_FALSE(device.CheckResult(Gleam::DD_OK, "Anything"));
  EXPECT_TRUE(device.errorText.empty());
  EXPECT_TRUE(device.CheckResult(Gleam::DDERR_OUTOFMEMORY, "CreateSurface Windowed Primary"));
  EXPECT_EQ(device.errorText, "CreateSurface Windowed Primary: E_OUTOFMEMORY");
  // A new failure replaces the earlier text and is not appended to it.
  EXPECT_TRUE(device.CheckResult(Gleam::DDERR_SURFACELOST, "Redraw Windowed"));
  EXPECT_EQ(device.errorText, "Redraw Windowed: DDERR_SURFACELOST");
  // A code without a known name still counts as a failure and is reported as Unknown.
  EXPECT_TRUE(device.CheckResult(static_cast<Gleam::DDResult>(0x88761234u), "Flip"));
  EXPECT_EQ(device.errorText, "Flip: Unknown");
}

namespace {

struct InitCase {
  const char* name;
  bool windowed;
  const char* failingCall;
  Gleam::DDResult failure;
  // How many matching calls succeed before the failure strikes. The two cursor areas are created
  // with the same size, so a skip of 1 is what reaches the second.
  int skip;
  int expectedCode;
  const char* expectedText;
};

}  // namespace

// Every step of the set-up that can fail, with the code it answers and the text it leaves.
TEST_F(DisplayTest, EveryFailingStepAnswersItsCode) {
  // The same error can give different answers: an invalid pixel format for the primary surface
  // means a wrong colour depth (6, with no text) in a window, but an ordinary surface failure (3,
  // with text) in full screen. A failing clipper gives the general code 1 in both modes.
  const InitCase cases[] = {
      {"create ex", true, "DirectDrawCreateEx", Gleam::DDERR_OUTOFMEMORY, 0, 2, "DirectDrawCreateEx: E_OUTOFMEMORY"},
      {"query", true, "QueryDirectDraw", Gleam::DDERR_GENERIC, 0, 2, "QueryrInterface IID_IDirectDraw: E_FAIL"},
      {"windowed primary format", true, "CreateSurface.Primary", Gleam::DDERR_INVALIDPIXELFORMAT, 0, 6, ""},
      {"windowed primary", true, "CreateSurface.Primary", Gleam::DDERR_OUTOFVIDEOMEMORY, 0, 3,
       "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY"},
      {"windowed draw", true, "CreateSurface.Plain.640x480", Gleam::DDERR_OUTOFMEMORY, 0, 3,
       "CreateSurface Windowed DrawSurface: E_OUTOFMEMORY"},
      {"windowed clipper", true, "CreateClipper", Gleam::DDERR_GENERIC, 0, 1, "CreateClipper Windowed: E_FAIL"},
      {"old cursor area", true, "CreateSurface.Plain.64x64", Gleam::DDERR_OUTOFMEMORY, 0, 3,
       "CreateSurface OldCursorArea: E_OUTOFMEMORY"},
      {"new cursor area", true, "CreateSurface.Plain.64x64", Gleam::DDERR_OUTOFMEMORY, 1, 3,
       "CreateSurface NewCursorArea: E_OUTOFMEMORY"},
      {"exclusive", false, "SetCooperativeLevel.Exclusive", Gleam::DDERR_EXCLUSIVEMODEALREADYSET, 0, 4,
       "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
      {"mode", false, "SetDisplayMode 640x480x32", Gleam::DDERR_UNSUPPORTEDMODE, 0, 5,
       "SetDisplayMode FullScreen: DDERR_UNSUPPORTEDMODE"},
      {"full-screen primary", false, "CreateSurface.Primary", Gleam::DDERR_OUTOFVIDEOMEMORY, 0, 3,
       "CreateSurface FullScreen Primary: DDERR_OUTOFVIDEOMEMORY"},
      {"full-screen primary format", false, "CreateSurface.Primary", Gleam::DDERR_INVALIDPIXELFORMAT, 0, 3,
       "CreateSurface FullScreen Primary: DDERR_INVALIDPIXELFORMAT"},
      {"back buffer", false, "GetAttachedSurface", Gleam::DDERR_NOTFOUND, 0, 3, "GetAttachedSurface: DDERR_NOTFOUND"},
      {"full-screen draw", false, "CreateSurface.Plain.640x480", Gleam::DDERR_OUTOFMEMORY, 0, 3,
       "CreateSurface FullScreen DrawSurface: E_OUTOFMEMORY"},
      {"full-screen clipper", false, "CreateClipper", Gleam::DDERR_GENERIC, 0, 1, "CreateClipper FullScreen: E_FAIL"},
  };
  for (const InitCase& c : cases) {
    // Each case has a script and a device of its own, so neither a failure nor its skip count
    // carries over to the next one.
    FakeDisplayScript fresh;
    fresh.failures[c.failingCall] = FakeFailure{c.failure, c.skip};
    DDInterface display(&app, MakeFakeLibrary(fresh));
    EXPECT_EQ(display.Init(kDDInterfaceWindow, c.windowed), c.expectedCode) << c.name;
    EXPECT_EQ(display.errorText, c.expectedText) << c.name;
    EXPECT_FALSE(display.initialised) << c.name;
  }
}

TEST_F(DisplayTest, WithoutTheNewerEntryPointThePlainOneOpensDirectDraw) {
  script.hasCreateEx = false;
  EXPECT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  EXPECT_EQ(script.Count("DirectDrawCreate"), 1u);

  // With the newer entry point missing there is nothing further to fall back on, so a failure of
  // the plain one ends the set-up, and the text names the call that was really made.
  FakeDisplayScript failing;
  failing.hasCreateEx = false;
  failing.failures["DirectDrawCreate"] = FakeFailure{Gleam::DDERR_GENERIC, 0};
  DDInterface display(&app, MakeFakeLibrary(failing));
  EXPECT_EQ(display.Init(kDDInterfaceWindow, true), DDInterface::RESULT_DD_CREATE_FAIL);
  EXPECT_EQ(display.errorText, "DirectDrawCreate: E_FAIL");
}

TEST_F(DisplayTest, ADesktopOfAnotherDepthIsRefusedInAWindow) {
  // The depth is neither 16 nor 32. No DirectDraw call fails here, so the refusal shows in the
  // result code alone and errorText stays empty.
  script.bits = 24;
  EXPECT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_INVALID_COLORDEPTH);
  EXPECT_EQ(Device().primarySurface, nullptr);
  EXPECT_TRUE(Device().errorText.empty());
  // Nothing made before the refusal is left behind once the device goes.
  device.reset();
  EXPECT_EQ(script.liveObjects, 0);
}

TEST_F(DisplayTest, ThreeDimensionalSetUpIsNotAvailable) {
  // Stays in scope for the whole test, so that Direct3D is reported as unavailable when Init asks
  // for it.
  testing_support::NoDirect3D noDirect3D;
  app.request.want3D = true;
  EXPECT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_UNKNOWN);
  EXPECT_EQ(Device().errorText, "3D init error: Direct3DCreate8: D3DERR_NOTAVAILABLE");
  // A failed 3D set-up does not fall back to DirectDraw by itself: the device stays in 3D mode,
  // with its screen image and colour masks in place.
  EXPECT_TRUE(Device().use3D);
  // No DirectDraw was opened for 3D.
  EXPECT_EQ(script.Count("DirectDrawCreate"), 0u);
  // The screen image is the Direct3D one: drawn by 3D, never by the processor.
  ASSERT_NE(Device().GetScreenImage(), nullptr);
  EXPECT_TRUE(Device().GetScreenImage()->IsDrawnBy3D());
  EXPECT_FALSE(Device().GetScreenImage()->LockSurface());
  EXPECT_EQ(Device().redMask, 0xFF0000u);
  // For 3D this field holds a mask of the colour bits, whereas the DirectDraw set-ups below store
  // a bit count of 16 or 32 in it.
  EXPECT_EQ(Device().rgbBits, 0xFFFFFFu);
}

TEST_F(DisplayTest, SetUpPublishesThe565Format) {
  script.bits = 16;
  script.redMask = 0xF800;
  script.greenMask = 0x07E0;
  script.blueMask = 0x001F;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  const DDInterface& d = Device();
  EXPECT_EQ(d.rgbBits, 16u);
  EXPECT_EQ(d.redShift, 11u);
  EXPECT_EQ(d.greenShift, 5u);
  EXPECT_EQ(d.blueShift, 0u);
  EXPECT_EQ(d.redBits, 5u);
  EXPECT_EQ(d.greenBits, 6u);
  EXPECT_EQ(d.blueBits, 5u);
  // The tables are indexed by the sum of two channel values: five bits give at most 31 + 31 = 62,
  // so 63 entries, and six bits give 63 + 63 = 126, so 127.
  EXPECT_EQ(d.redAddTable.size(), 63u);
  EXPECT_EQ(d.greenAddTable.size(), 127u);
  EXPECT_EQ(d.blueAddTable.size(), 63u);
  // Sums within the channel's range come back unchanged, and larger ones stop at its maximum, so
  // 62 gives 31 and does not run over into the neighbouring channel.
  EXPECT_EQ(d.redAddTable[20], 20u);
  EXPECT_EQ(d.redAddTable[31], 31u);
  EXPECT_EQ(d.redAddTable[62], 31u);
  // The table scales the 8-bit value and does not just cut its low bits: 128 * 31 / 255 is 15, and
  // 15 << 11 is 0x7800. A plain shift would give 16 and 0x8000.
  EXPECT_EQ(d.redConvertTable[128], 0x7800u);
  EXPECT_EQ(d.redConvertTable[255], 0xF800u);
  EXPECT_EQ(d.greenConvertTable[255], 0x07E0u);
  // This is a global and not a field of the device, so it describes whichever display was set up
  // last.
  EXPECT_TRUE(Gleam::gRgbOrderedDisplay);
}

TEST_F(DisplayTest, SetUpPublishesThe32BitFormat) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  const DDInterface& d = Device();
  EXPECT_EQ(d.rgbBits, 32u);
  EXPECT_EQ(d.redShift, 16u);
  EXPECT_EQ(d.greenShift, 8u);
  EXPECT_EQ(d.blueShift, 0u);
  EXPECT_EQ(d.redBits, 8u);
  EXPECT_EQ(d.greenBits, 8u);
  EXPECT_EQ(d.blueBits, 8u);
  // Two 8-bit values sum to at most 510, hence 511 entries, the last of which is held at 255.
  EXPECT_EQ(d.greenAddTable.size(), 511u);
  EXPECT_EQ(d.greenAddTable[510], 255u);
  // With eight bits per channel nothing is lost in the scaling, and the value merely moves to
  // red's place.
  for (uint32_t v : {0u, 1u, 127u, 200u, 255u}) EXPECT_EQ(d.redConvertTable[v], v << 16) << v;
}

TEST_F(DisplayTest, BlueAboveRedIsNotTheOrderedDisplay) {
  // Swapping the two masks puts red in the low byte. The set-up still succeeds, and just the
  // shifts and the ordering flag change.
  script.redMask = 0xFF;
  script.blueMask = 0xFF0000;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  EXPECT_FALSE(Gleam::gRgbOrderedDisplay);
  EXPECT_EQ(Device().redShift, 0u);
  EXPECT_EQ(Device().blueShift, 16u);
}

TEST_F(DisplayTest, RefreshRatesOutsideTheTrustedRangeAreClampedAndBreakVSync) {
  struct Case {
    Gleam::DDResult read;
    uint32_t hertz;
    uint32_t rate;
    uint32_t millis;
    bool broken;
  };
  // Rates are held between 60 and 100, and a failed read counts as 60 whatever number came with
  // it, here 85. The milliseconds are 1000 / rate in whole numbers: 13 for 75, 16 for 60 and 10
  // for 100.
  for (const Case& c : {Case{Gleam::DD_OK, 75, 75, 13, false}, Case{Gleam::DD_OK, 50, 60, 16, true},
                        Case{Gleam::DD_OK, 120, 100, 10, true}, Case{Gleam::DDERR_UNSUPPORTED, 85, 60, 16, true}}) {
    // A host for each case, because vsyncBroken is set on the application and would otherwise
    // carry over from an earlier case.
    testing_support::GraphicsTestHost fresh;
    fresh.request.want3D = false;
    FakeDisplayScript display;
    display.monitorResult = c.read;
    display.monitorHertz = c.hertz;
    DDInterface d(&fresh, MakeFakeLibrary(display));
    ASSERT_EQ(d.Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
    EXPECT_EQ(d.refreshRate, c.rate) << c.hertz;
    EXPECT_EQ(d.millisPerRefresh, c.millis) << c.hertz;
    EXPECT_EQ(fresh.vsyncBroken, c.broken) << c.hertz;
  }
}

TEST_F(DisplayTest, ASecondSetUpReleasesTheFirstOne) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  // The baseline for the second set-up: anything left over from the first would push the later
  // count above one more than this.
  const int afterFirst = script.liveObjects;
  Gleam::DDImage* firstScreen = Device().GetScreenImage();
  ASSERT_NE(firstScreen, nullptr);
  // Called without releasing first, since Init itself has to clear away the earlier display.
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, false), DDInterface::RESULT_OK);
  // Full screen adds the back buffer; nothing of the windowed set-up stays.
  EXPECT_EQ(script.liveObjects, afterFirst + 1);
  EXPECT_EQ(Device().initCount, 2);
  // The windowed level is given back before the objects go.
  EXPECT_THAT(script.calls, Contains("SetCooperativeLevel.Normal"));
  // An explicit release leaves the device object usable but without a display, so the screen image
  // is gone and initialised is false again.
  Device().ReleaseDevices();
  EXPECT_EQ(script.liveObjects, 0);
  EXPECT_EQ(Device().GetScreenImage(), nullptr);
  EXPECT_FALSE(Device().initialised);
}

TEST_F(DisplayTest, SetUpLogsItsSizesToTheDebuggerOutput) {
  app.request.width = 800;
  app.request.height = 600;
  script.screen = {1920, 1080};
  // The sizes are a developer's trace, written behind the switch.
  testing_support::ScopedEnv traces{"VAROK_DEBUG_OUTPUT", "1"};
  testing::internal::CaptureStderr();
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, false), DDInterface::RESULT_OK);
  const std::string log = testing::internal::GetCapturedStderr();
  // The ratio in brackets is the size in lowest terms: 800 x 600 divided by 200 is 4:3, and 1920 x
  // 1080 divided by 120 is 16:9.
  EXPECT_THAT(log, HasSubstr("Application requests  800 x  600 [ 4: 3]\n"));
  EXPECT_THAT(log, HasSubstr("Desktop is           1920 x 1080 [16: 9]\n"));
  EXPECT_THAT(log, HasSubstr("Display is            800 x  600 [ 4: 3]\n"));
  EXPECT_THAT(log, HasSubstr("Draw buffer is        800 x  600 [ 4: 3]\n"));
  EXPECT_THAT(script.calls, Contains("SetDisplayMode 800x600x32"));
}

// --- Presenting ---

TEST_F(DisplayTest, NothingIsPresentedBeforeASetUp) { EXPECT_FALSE(Device().Redraw()); }

TEST_F(DisplayTest, AWindowedFrameGoesToTheWindowsPlaceOnTheScreen) {
  script.originX = 100;
  script.originY = 50;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  // The frame keeps its size and is moved by the window's origin: 100 + 640 = 740 and 50 + 480 =
  // 530.
  EXPECT_THAT(script.calls, Contains("Blt.Primary 100,50,740,530 <- Plain 0,0,640,480"));
  // The flag must be down again after a present, because a cursor move made while it is up only
  // records the position and draws nothing.
  EXPECT_FALSE(Device().inRedraw);

  script.calls.clear();
  // Rect takes a position and a size, so this part ends at 40,60 in the draw buffer. With the
  // window's origin added, it goes to 110,70 to 140,110 on the screen.
  const Gleam::Rect part(10, 20, 30, 40);
  EXPECT_TRUE(Device().Redraw(&part));
  EXPECT_THAT(script.calls, Contains("Blt.Primary 110,70,140,110 <- Plain 10,20,40,60"));
}

TEST_F(DisplayTest, AFailedWindowedBlitIsReported) {
  script.failures["Blt.Primary 0,0,640,480 <- Plain 0,0,640,480"] = FakeFailure{Gleam::DDERR_SURFACELOST, 0};
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  EXPECT_FALSE(Device().Redraw());
  EXPECT_EQ(Device().errorText, "Redraw Windowed: DDERR_SURFACELOST");
}

TEST_F(DisplayTest, FullScreenCopiesToTheBackBufferAndFlips) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, false), DDInterface::RESULT_OK);
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  // One blit is enough: the whole draw buffer goes to the back buffer, and the flip then makes it
  // visible.
  ASSERT_EQ(script.Count("Blt."), 1u);
  EXPECT_THAT(script.calls, Contains("Blt.Back all <- Plain all"));
  EXPECT_THAT(script.calls, Contains("Flip"));

  // Added after a successful set-up and a good frame, so the copy still works and the flip alone
  // fails, which the text must tell apart from a failed blit.
  script.failures["Flip"] = FakeFailure{Gleam::DDERR_SURFACELOST, 0};
  EXPECT_FALSE(Device().Redraw());
  EXPECT_EQ(Device().errorText, "Redraw FullScreen Flip: DDERR_SURFACELOST");
}

TEST_F(DisplayTest, FullScreenWithoutPageFlippingBlitsToThePrimary) {
  app.request.pageFlipping = false;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, false), DDInterface::RESULT_OK);
  EXPECT_THAT(script.calls, Contains("FlipToGDISurface"));
  // The set-up's FlipToGDISurface has to be cleared away, because Count goes by the beginning of a
  // call's name and would take it for a Flip below.
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  EXPECT_THAT(script.calls, Contains("Blt.Primary 0,0,640,480 <- Plain 0,0,640,480"));
  EXPECT_EQ(script.Count("Flip"), 0u);

  // The same blit as in a window, but the text names the full-screen path, so the mode of the
  // failure can be read from it.
  script.failures["Blt.Primary 0,0,640,480 <- Plain 0,0,640,480"] = FakeFailure{Gleam::DDERR_GENERIC, 0};
  EXPECT_FALSE(Device().Redraw());
  EXPECT_EQ(Device().errorText, "Redraw FullScreen Blt: E_FAIL");
}

TEST_F(DisplayTest, VideoMemoryDrawingDrawsIntoItsOwnBuffer) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  Device().SetVideoMemoryDrawing(true);
  EXPECT_TRUE(Device().videoMemoryDrawing);
  ASSERT_NE(Device().backSurface, nullptr);
  Gleam::DDImage* screen = Device().GetScreenImage();
  // The screen image is moved over to the new buffer, so whatever draws on the screen image
  // reaches the surface that is presented.
  EXPECT_EQ(screen->surface, Device().backSurface);
  // The processor leaves a video-memory screen alone.
  EXPECT_TRUE(screen->hardwareOnly);
  // Null is the answer for a hardware-only image, so code that wants the words of the screen image
  // must be ready for it.
  EXPECT_EQ(screen->GetBits(), nullptr);
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  EXPECT_THAT(script.calls, Contains("Blt.Primary 0,0,640,480 <- Video 0,0,640,480"));

  // A display without video memory keeps drawing in system memory.
  FakeDisplayScript noVideo;
  // Refuses video memory alone; the system-memory surfaces that Init needs are still made. The
  // switch is then not taken, and the caller can see that from the flag.
  noVideo.failures["CreateSurface.Video"] = FakeFailure{Gleam::DDERR_OUTOFVIDEOMEMORY, 0};
  DDInterface other(&app, MakeFakeLibrary(noVideo));
  ASSERT_EQ(other.Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  other.SetVideoMemoryDrawing(true);
  EXPECT_FALSE(other.videoMemoryDrawing);
  EXPECT_EQ(other.GetScreenImage()->surface, other.drawSurface);
  EXPECT_FALSE(other.GetScreenImage()->hardwareOnly);
}

TEST_F(DisplayTest, TheScreenImageIsOpaqueAndSizedLikeTheDrawBuffer) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  Gleam::DDImage* screen = Device().GetScreenImage();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->Width(), 640);
  EXPECT_EQ(screen->Height(), 480);
  EXPECT_TRUE(screen->surfaceAttached);
  // The two flags checked next are fixed and not worked out from the pixels, so what is drawn on
  // the screen cannot make it count as transparent.
  EXPECT_TRUE(screen->alphaFlagsForced);
  EXPECT_FALSE(screen->hasTransparency);
  EXPECT_FALSE(screen->hasAlpha);
  EXPECT_THAT(Device().surfaceImages, Contains(screen));
}

namespace {

// A clock the test moves by hand.
class StepClock : public platform::Clock {
 public:
  // Moves on before it answers, so a loop that does nothing but read the time still comes to its
  // end. With a step of 0, time stands still except for sleep_ms.
  uint32_t tick_count_ms() override { return now += step; }
  int64_t performance_counter() override { return now; }
  // A frequency of 1000 makes one count of the performance counter a millisecond, in step with the
  // tick count. Reading the counter does not move the time.
  int64_t performance_frequency() override { return 1000; }
  void sleep_ms(uint32_t ms) override { now += ms; }
  uint32_t now = 1000;
  uint32_t step = 0;
};

// Installs a clock for the length of a scope and takes it out again even when an assertion leaves
// the test early. Declare it after the clock it installs, so that the clock outlives it; copying
// is barred because a copy's destructor would remove the clock too soon.
class ClockScope {
 public:
  explicit ClockScope(platform::Clock* clock) { platform::set_clock(clock); }
  ~ClockScope() { platform::set_clock(nullptr); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
};

}  // namespace

TEST_F(DisplayTest, TheSplitPresentBreaksAtTheMiddleRowOfTheApplication) {
  // The height of 800 puts the split at row 400. The screen below is larger, so the window lies
  // wholly on it.
  app.request.width = 1000;
  app.request.height = 800;
  app.waitForVSync = true;
  script.screen = {1600, 1200};
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  // The beam is seen above the split line (400), then passes it; for the lower half it has to
  // come round again (a line below the last one read).
  script.scanLines = {{Gleam::DD_OK, 100}, {Gleam::DD_OK, 300}, {Gleam::DD_OK, 450},
                      {Gleam::DD_OK, 700}, {Gleam::DD_OK, 20}};
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  const std::vector<std::string> blits = [&] {
    std::vector<std::string> out;
    for (const std::string& call : script.calls)
      if (call.rfind("Blt.", 0) == 0) out.push_back(call);
    return out;
  }();
  EXPECT_THAT(blits, ::testing::ElementsAre("Blt.Primary 0,0,1000,400 <- Plain 0,0,1000,400",
                                            "Blt.Primary 0,400,1000,800 <- Plain 0,400,1000,800"));
  EXPECT_EQ(script.Count("WaitForVerticalBlank"), 0u);
  EXPECT_EQ(Device().splitFailures, 0);
}

TEST_F(DisplayTest, TheVerticalBlankEndsTheFirstWaitOnceTheBeamWasSeenAbove) {
  app.waitForVSync = true;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  script.scanLines = {{Gleam::DDERR_VERTICALBLANKINPROGRESS, 0}, {Gleam::DD_OK, 10},
                      {Gleam::DDERR_VERTICALBLANKINPROGRESS, 0}, {Gleam::DD_OK, 5}};
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  EXPECT_EQ(script.Count("Blt.Primary"), 2u);
  EXPECT_EQ(script.Count("WaitForVerticalBlank"), 0u);
}

TEST_F(DisplayTest, ThreeFailedSplitPresentsGiveWayToWholeBlitsAtTheBlank) {
  // The scan-line list stays empty, so the fake has no line to report when asked.
  app.waitForVSync = true;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  // No scan line can be read: each attempt fails at once and the frame goes whole.
  for (int i = 1; i <= 3; ++i) {
    script.calls.clear();
    EXPECT_TRUE(Device().Redraw());
    EXPECT_EQ(Device().splitFailures, i);
    EXPECT_EQ(script.Count("GetScanLine"), 1u);
    EXPECT_THAT(script.calls, Contains("WaitForVerticalBlank"));
    EXPECT_THAT(script.calls, Contains("Blt.Primary 0,0,640,480 <- Plain 0,0,640,480"));
  }
  script.calls.clear();
  EXPECT_TRUE(Device().Redraw());
  // After three failures the device stops asking for the beam's position. The frame waits for the
  // blank and goes up in one piece, which spares it the failed attempt.
  EXPECT_EQ(script.Count("GetScanLine"), 0u);
  EXPECT_THAT(script.calls, Contains("WaitForVerticalBlank"));
  EXPECT_EQ(script.Count("Blt.Primary"), 1u);
}

TEST_F(DisplayTest, ABeamThatNeverPassesTheSplitLineTimesOut) {
  StepClock clock;
  // Each look at the time costs 5 ms, so the waiting loop reaches its limit without any real
  // waiting.
  clock.step = 5;
  ClockScope scope(&clock);
  app.waitForVSync = true;
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  // Row 10 lies above the split at 240, so the beam is seen above but not past it. A hundred
  // readings are more than the wait can use up, so the list does not run dry and fail for another
  // reason.
  for (int i = 0; i < 100; ++i) script.scanLines.push_back({Gleam::DD_OK, 10});
  script.calls.clear();
  // A time-out costs the split and not the frame: the picture still goes out whole at the blank,
  // and the attempt counts as one failure.
  EXPECT_TRUE(Device().Redraw());
  EXPECT_EQ(Device().splitFailures, 1);
  // 200 ms at 5 ms a read.
  EXPECT_LE(script.Count("GetScanLine"), 41u);
  EXPECT_THAT(script.calls, Contains("WaitForVerticalBlank"));
}

TEST_F(DisplayTest, DestroyingTheDeviceLeavesSurfaceImagesAsMemoryImages) {
  ASSERT_EQ(Device().Init(kDDInterfaceWindow, true), DDInterface::RESULT_OK);
  auto image = std::make_unique<Gleam::DDImage>(&Device());
  const uint32_t pixels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
  image->SetBits(pixels, 2, 2, true);
  ASSERT_TRUE(image->BuildSurface());
  // Leaves the surface as the only copy, so the device has to read the picture back while it is
  // being destroyed or the pixels would be lost.
  image->DropMemoryCopies();
  device.reset();
  // The pointer to the device is cleared, so the image can be used and destroyed later without
  // reaching for a device that is gone.
  EXPECT_EQ(image->ddInterface, nullptr);
  EXPECT_EQ(image->surface, nullptr);
  ASSERT_NE(image->bits, nullptr);
  // The exact colour survives because this display has 32 bits; at 16 bits the low bits would have
  // been cut.
  EXPECT_EQ(image->bits[3], 0xFFA0B0C0u);
  image.reset();
  EXPECT_EQ(script.liveObjects, 0);
}

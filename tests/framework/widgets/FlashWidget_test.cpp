/*
 * Checks how FlashWidget drives an embedded player and passes on what the player reports.
 * FakeControl logs the calls it gets and keeps the site and sink handed to it, so a test can play
 * the movie's part by invalidating areas or sending events through them. FlashRig joins fake,
 * listener and widget to an App; tests then send mouse messages, frame updates and draws, and
 * compare whole logs. Those comparisons are exact in content and order, which is why logs are
 * cleared between setup and the step under test. The widget owns the fake, so raw pointers to it
 * last only as long as the widget.
 */
#include "framework/widgets/FlashWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "framework/widgets/ControlSite.h"
#include "framework/graphics/DDImage.h"
#include "framework/widgets/FlashControl.h"
#include "framework/widgets/FlashSink.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetTestSupport.h"

using Gleam::Color;
using Gleam::FlashControl;
using Gleam::FlashSink;
using Gleam::FlashWidget;
using Gleam::Graphics;
using Gleam::Rect;
using Gleam::ole::HResult;
using Gleam::ole::InterfaceId;
using Gleam::ole::Variant;
using Gleam::ole::WinRect;
using platform::WM_LBUTTONDOWN;
using platform::WM_LBUTTONUP;
using platform::WM_MOUSEMOVE;
using platform::WM_RBUTTONDOWN;
using platform::WM_RBUTTONUP;
using standard_widgets_test::App;
using standard_widgets_test::Log;
using standard_widgets_test::RecordingImage;
using standard_widgets_test::Utf8;
using widget_test::Feed;
using widget_test::Mouse;

namespace Ole = Gleam::ole;

namespace {

// A player that notes what the widget asks of it, plays a movie from the moment it is set (as
// the real one does) until told to stop, and paints what it renders in one colour.
class FakeControl : public FlashControl {
 public:
  explicit FakeControl(std::shared_ptr<Log> calls) : log(std::move(calls)) {}
  // Gives back the site reference when Close was not called first; Close nulls the pointer, so the
  // reference is never released twice.
  ~FakeControl() override {
    if (site != nullptr) site->Release();
  }

  HResult SetClientSite(Ole::OleClientSite* clientSite) override {
    log->push_back("client site");
    void* windowless = nullptr;
    // A successful QueryInterface hands out a counted reference. It is kept as the fake's own
    // until Close or the destructor, and tests reach the widget's site through it.
    if (clientSite->QueryInterface(InterfaceId::OleInPlaceSiteWindowless, &windowless) == Ole::kOk)
      site = static_cast<Ole::OleInPlaceSiteWindowless*>(windowless);
    return Ole::kOk;
  }
  HResult DoVerb(int32_t verb, Ole::OleClientSite* /*clientSite*/) override {
    log->push_back("verb " + std::to_string(verb));
    return Ole::kOk;
  }
  HResult Close(bool save) override {
    log->push_back(save ? "close saving" : "close");
    if (site != nullptr) site->Release();
    site = nullptr;
    return Ole::kOk;
  }
  HResult PutWindowMode(const std::u16string& mode) override {
    log->push_back("mode " + Utf8(mode));
    return Ole::kOk;
  }
  HResult PutMovie(const std::u16string& path) override {
    log->push_back("movie " + Utf8(path));
    playing = true;
    return Ole::kOk;
  }
  // The call is logged and the movie counts as running even when refusePlay makes the result a
  // failure, so a test can tell a refused Play from one that was not made.
  HResult Play() override {
    log->push_back("play");
    playing = true;
    return refusePlay ? Ole::kFail : Ole::kOk;
  }
  HResult StopPlay() override {
    log->push_back("stop");
    playing = false;
    return Ole::kOk;
  }
  // Leaves no log entry on purpose to be polled: frame updates learn from it whether the movie
  // still runs, and an entry per frame would upset the exact log comparisons.
  HResult IsPlaying(bool* answer) override {
    *answer = playing;
    return Ole::kOk;
  }
  HResult SetObjectRects(const WinRect& position, const WinRect& clip) override {
    log->push_back("rects " + Edges(position) + " clip " + Edges(clip));
    return Ole::kOk;
  }
  // Logs the message number in hex and the rest in decimal. The position is packed as x in the low
  // word and y in the high word; both are read as signed, so a point of -1,-1 shows as such and
  // not as 65535,65535.
  HResult OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* /*result*/) override {
    std::ostringstream out;
    out << "message " << std::hex << message << std::dec << " keys " << wParam << " at "
        << platform::low_word_signed(static_cast<uintptr_t>(lParam)) << ','
        << platform::high_word_signed(static_cast<uintptr_t>(lParam));
    log->push_back(out.str());
    return Ole::kOk;
  }
  bool HasView() override { return true; }
  // Fills the whole of the bounds but through the clip, so just the clipped pixels change. Right
  // and bottom serve as width and height, which holds because the widget passes bounds that start
  // at 0,0.
  HResult Draw(uint32_t aspect, int32_t index, Gleam::Image* target, const Rect& clip, const WinRect& bounds) override {
    log->push_back("draw " + std::to_string(aspect) + "/" + std::to_string(index) + " clip " +
                   standard_widgets_test::Text(clip) + " bounds " + Edges(bounds));
    Graphics g(target);
    g.ClipRect(clip);
    g.SetColor(paint);
    g.FillRect(0, 0, bounds.right, bounds.bottom);
    return Ole::kOk;
  }
  // Takes its own reference on the sink, to be dropped in Unadvise. The cookie 42 is arbitrary; it
  // lets a test see that the same value comes back as "unadvise 42".
  HResult Advise(Ole::Dispatch* events, uint32_t* cookie) override {
    log->push_back("advise");
    sink = events;
    sink->AddRef();
    *cookie = 42;
    return Ole::kOk;
  }
  HResult Unadvise(uint32_t cookie) override {
    log->push_back("unadvise " + std::to_string(cookie));
    if (sink != nullptr) sink->Release();
    sink = nullptr;
    return Ole::kOk;
  }
  int CursorKind() override { return cursor; }

  static std::string Edges(const WinRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }

  // Shared, not owned by the fake alone, so a test can still read the teardown calls after the
  // widget has destroyed the fake.
  std::shared_ptr<Log> log;
  Ole::OleInPlaceSiteWindowless* site = nullptr;
  Ole::Dispatch* sink = nullptr;
  bool playing = false;
  bool refusePlay = false;
  // What CursorKind answers; tests change it between mouse moves to see the widget follow.
  int cursor = kArrowCursor;
  Color paint{0, 255, 0};
};

// Turns notices into text such as "ended 6" or "command 6 goto(level 2)", with the widget's id in
// each, so order and arguments are checked in one comparison.
class FlashWidgetRecordingListener : public Gleam::FlashEventListener {
 public:
  void OnMovieEnded(int id) override { log.push_back("ended " + std::to_string(id)); }
  void OnMovieCommand(int id, const std::string& command, const std::string& arguments) override {
    log.push_back("command " + std::to_string(id) + " " + command + "(" + arguments + ")");
  }
  Log log;
};

// A widget of 100 x 80 at (10, 20) hosting the fake player.
struct FlashRig {
  // The raw pointer must be taken before the fake is moved into the widget. Clearing the log at
  // the end drops the hosting and resize calls, so a test starts from an empty one.
  FlashRig() {
    auto fake = std::make_unique<FakeControl>(calls);
    control = fake.get();
    widget = std::make_unique<FlashWidget>(6, &listener, std::move(fake));
    widget->Resize(10, 20, 100, 80);
    app.manager.AddWidget(widget.get());
    calls->clear();
  }
  App app;
  std::shared_ptr<Log> calls = std::make_shared<Log>();
  FlashWidgetRecordingListener listener;
  // Not owned: it points into the widget and dangles once the widget is gone.
  FakeControl* control = nullptr;
  // Declared last so that it is destroyed first, while the log, the listener and the app it uses
  // still exist.
  std::unique_ptr<FlashWidget> widget;
};

// With no player the widget must take loading, pausing, focus changes and drawing without leaving
// kNotPlaying or telling the listener anything.
TEST(FlashWidget, WithoutAPlayerShowsOnlyItsBackground) {
  App app;
  FlashWidgetRecordingListener listener;
  FlashWidget widget(1, &listener);
  EXPECT_FALSE(widget.HasControl());
  EXPECT_EQ(widget.liveObjects, 1) << "the site";
  widget.backgroundColor = Color(255, 0, 0);
  widget.Resize(0, 0, 4, 4);
  app.manager.AddWidget(&widget);
  EXPECT_FALSE(widget.LoadMovie("intro.swf"));
  EXPECT_EQ(widget.state, FlashWidget::kNotPlaying);
  widget.SuspendPlayback();
  widget.ResumePlayback();
  app.manager.OnAppLostFocus();
  app.manager.UpdateFrame();
  app.manager.OnAppGotFocus();
  app.manager.UpdateFrame();
  EXPECT_EQ(widget.state, FlashWidget::kNotPlaying);
  RecordingImage screen(10, 10);
  Graphics g(&screen);
  widget.Draw(&g);
  // Pixels are laid out as 0xAARRGGBB, so this is the background's opaque red.
  EXPECT_EQ(widget.renderImage->GetBits()[0], 0xFFFF0000u);
  EXPECT_FALSE(widget.needsRender);
  EXPECT_TRUE(listener.log.empty());
}

TEST(FlashWidget, HostsTheControlWindowlessAndLetsItGo) {
  auto calls = std::make_shared<Log>();
  {
    // The inner scope ends the widget's life before the log is read for the last time.
    App app;
    auto fake = std::make_unique<FakeControl>(calls);
    FakeControl* control = fake.get();
    FlashWidget widget(1, nullptr, std::move(fake));
    // The order matters to the test: the player has its site before it is set to windowless
    // drawing and activated, and events are connected last.
    EXPECT_EQ(*calls, (Log{"client site", "mode Transparent", "verb -5", "advise"}));
    EXPECT_EQ(widget.liveObjects, 2) << "the site and the sink";
    ASSERT_NE(control->site, nullptr);
    widget.Resize(10, 20, 100, 80);
    // The widget's rectangle as edges: 10 + 100 = 110 and 20 + 80 = 100. Position and clip are the
    // same.
    EXPECT_EQ(calls->back(), "rects 10,20-110,100 clip 10,20-110,100");
    calls->clear();
  }
  // Teardown disconnects the events before it closes the player.
  EXPECT_EQ(*calls, (Log{"unadvise 42", "close"}));
}

TEST(FlashWidget, LoadingPlaysTheFullPath) {
  FlashRig rig;
  EXPECT_TRUE(rig.widget->LoadMovie("movies/intro.swf"));
  ASSERT_EQ(rig.calls->size(), 2u);
  EXPECT_EQ((*rig.calls)[0], "movie " + Gleam::GetFullPath("movies/intro.swf"));
  // Play is asked for explicitly, although the fake already runs from PutMovie on.
  EXPECT_EQ((*rig.calls)[1], "play");
  EXPECT_EQ(rig.widget->state, FlashWidget::kPlaying);
  rig.control->refusePlay = true;
  // A player that refuses Play makes the whole load fail, even though the movie itself was
  // accepted.
  EXPECT_FALSE(rig.widget->LoadMovie("movies/other.swf"));
}

// Pauses are counted: the four steps take the count through 1, 2, 1 and 0. The player hears "stop"
// when it leaves 0 and "play" when it is back there; the steps between make no call.
TEST(FlashWidget, NestedPausesStopAndPlayOnce) {
  FlashRig rig;
  rig.widget->LoadMovie("intro.swf");
  rig.calls->clear();
  struct Step {
    bool suspend;
    int state;
    Log calls;
  } steps[] = {
      {true, FlashWidget::kNotPlaying, {"stop"}},
      {true, FlashWidget::kNotPlaying, {}},
      {false, FlashWidget::kNotPlaying, {}},
      {false, FlashWidget::kPlaying, {"play"}},
  };
  for (const Step& s : steps) {
    rig.calls->clear();
    if (s.suspend)
      rig.widget->SuspendPlayback();
    else
      rig.widget->ResumePlayback();
    EXPECT_EQ(rig.widget->state, s.state);
    EXPECT_EQ(*rig.calls, s.calls);
  }
  // A resume without its pause changes nothing.
  rig.calls->clear();
  rig.widget->ResumePlayback();
  // The count stops at 0. Were it to reach -1, the next pause would bring it just to 0.
  EXPECT_EQ(rig.widget->pauseCount, 0);
  EXPECT_TRUE(rig.calls->empty());
}

// Runs a movie to its end twice, once loaded normally and once loaded during a pause. Both reach
// kEnded, but the second must not send the notice.
TEST(FlashWidget, EndOfTheMovieIsToldUnlessPaused) {
  struct Case {
    bool loadWhilePaused;
    Log heard;
  } cases[] = {{false, {"ended 6"}}, {true, {}}};
  for (const Case& c : cases) {
    FlashRig rig;
    if (c.loadWhilePaused) rig.widget->SuspendPlayback();
    rig.widget->LoadMovie("intro.swf");
    EXPECT_EQ(rig.widget->state, FlashWidget::kPlaying);
    rig.app.manager.UpdateFrame();
    EXPECT_EQ(rig.widget->state, FlashWidget::kPlaying);
    // The player gives no signal at its end; the next update finds it no longer running.
    rig.control->playing = false;
    rig.app.manager.UpdateFrame();
    EXPECT_EQ(rig.widget->state, FlashWidget::kEnded);
    // Once ended, pausing and resuming leave it so.
    rig.widget->SuspendPlayback();
    rig.widget->ResumePlayback();
    // Undoes the pause made before loading, so this case goes through 1, 2, 1, 0 and also ends
    // with no pause left. Even that last resume must not restart an ended movie.
    if (c.loadWhilePaused) rig.widget->ResumePlayback();
    EXPECT_EQ(rig.widget->state, FlashWidget::kEnded);
    EXPECT_EQ(rig.listener.log, c.heard) << c.loadWhilePaused;
  }
}

// Losing focus counts as one pause however many frames pass meanwhile, and regaining it as one
// resume.
TEST(FlashWidget, InactiveApplicationPausesOnceAndStopsRedrawing) {
  FlashRig rig;
  rig.widget->LoadMovie("intro.swf");
  rig.calls->clear();
  rig.app.manager.OnAppLostFocus();
  for (int i = 0; i < 3; ++i) rig.app.manager.UpdateFrame();
  EXPECT_EQ(*rig.calls, (Log{"stop"}));
  rig.widget->dirty = false;
  // Sets up a pending render with the dirty flag cleared, so that an inactive update that still
  // asked for a redraw would show.
  rig.widget->needsRender = true;
  rig.app.manager.UpdateFrame();
  EXPECT_FALSE(rig.widget->dirty) << "no redraws while inactive";
  rig.app.manager.OnAppGotFocus();
  for (int i = 0; i < 3; ++i) rig.app.manager.UpdateFrame();
  EXPECT_EQ(*rig.calls, (Log{"stop", "play"}));
  // The render held back while inactive is asked for once focus returns.
  EXPECT_TRUE(rig.widget->dirty);
  // StopPlay made the fake report that it is not running; that must not be taken for the movie's
  // end.
  EXPECT_TRUE(rig.listener.log.empty());
}

TEST(FlashWidget, WithoutAMovieRegainingFocusIsNoEnd) {
  FlashRig rig;
  rig.app.manager.OnAppLostFocus();
  rig.app.manager.UpdateFrame();
  rig.app.manager.OnAppGotFocus();
  rig.app.manager.UpdateFrame();
  // A second update after the return of focus gives a wrongly started movie the chance to be seen
  // as ended.
  rig.app.manager.UpdateFrame();
  EXPECT_EQ(rig.widget->state, FlashWidget::kNotPlaying);
  EXPECT_TRUE(rig.listener.log.empty());
}

TEST(FlashWidget, RendersTheUnionOfWhatWasInvalidated) {
  FlashRig rig;
  rig.widget->backgroundColor = Color(255, 0, 0);
  RecordingImage screen(200, 200);
  Graphics g(&screen);
  rig.widget->Draw(&g);
  // The first draw covers everything. Bounds start at 0,0 and not at 10,20, because the player
  // paints into the widget's own image, which is then put on the screen.
  EXPECT_EQ(*rig.calls, (Log{"draw 1/1 clip 0,0,100,80 bounds 0,0-100,80"}));
  EXPECT_EQ(screen.ops, (Log{"image ? at 0,0 src 0,0,100,80"}));
  rig.calls->clear();
  // Nothing invalidated: the cached picture is drawn again.
  rig.widget->Draw(&g);
  EXPECT_TRUE(rig.calls->empty());
  // Two areas in the widget rectangle's coordinates, then one draw of both.
  rig.control->paint = Color(0, 0, 255);
  const WinRect first{15, 25, 25, 35};
  const WinRect second{50, 40, 60, 50};
  // Less the widget's origin of 10,20, the areas are 5,5-15,15 and 40,20-50,30. Their union is
  // 5,5-50,30, or 45 wide and 25 high, which is the clip expected below.
  rig.control->site->InvalidateRect(&first, false);
  rig.control->site->InvalidateRect(&second, false);
  rig.app.manager.UpdateFrame();
  EXPECT_TRUE(rig.widget->dirty);
  rig.widget->Draw(&g);
  EXPECT_EQ(*rig.calls, (Log{"draw 1/1 clip 5,5,45,25 bounds 0,0-100,80"}));
  // Outside the pending area the first rendering stays; the background was not laid over it.
  const uint32_t* pixels = rig.widget->renderImage->GetBits();
  EXPECT_EQ(pixels[0], 0xFF00FF00u);
  // Pixels are indexed as y * 100 + x. Point 10,10 lies in the repainted union and is blue, while
  // the two corners keep the green of the first draw.
  EXPECT_EQ(pixels[10 * 100 + 10], 0xFF0000FFu);
  EXPECT_EQ(pixels[79 * 100 + 99], 0xFF00FF00u);
}

// An invalidated region, a colour scheme change and a null rectangle each widen the pending area
// to the whole widget. The first draw uses up the initial render, so the three logged draws stem
// from these alone.
TEST(FlashWidget, RegionAndColourChangesRenderEverything) {
  FlashRig rig;
  RecordingImage screen(200, 200);
  Graphics g(&screen);
  rig.widget->Draw(&g);
  rig.calls->clear();
  rig.control->site->InvalidateRgn(0, false);
  rig.widget->Draw(&g);
  rig.widget->NotifyColourSchemeChanged();
  rig.widget->Draw(&g);
  rig.control->site->InvalidateRect(nullptr, false);
  rig.widget->Draw(&g);
  EXPECT_EQ(*rig.calls, (Log(3, "draw 1/1 clip 0,0,100,80 bounds 0,0-100,80")));
}

TEST(FlashWidget, LeftButtonAndMovesGoToTheControl) {
  FlashRig rig;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 15, 26), Mouse(WM_LBUTTONDOWN, 15, 26), Mouse(WM_MOUSEMOVE, 20, 30),
                         Mouse(WM_LBUTTONUP, 20, 30), Mouse(WM_RBUTTONDOWN, 20, 30), Mouse(WM_RBUTTONUP, 20, 30),
                         Mouse(WM_MOUSEMOVE, 500, 500)});
  // Seven events make five messages. Positions stay in the application's coordinates (15,26, not
  // 5,6), the right button is not passed on, and leaving the widget is told as a move to -1,-1.
  EXPECT_EQ(*rig.calls,
            (Log{"message 200 keys 0 at 15,26", "message 201 keys 1 at 15,26", "message 200 keys 1 at 20,30",
                 "message 202 keys 0 at 20,30", "message 200 keys 0 at -1,-1"}));
}

TEST(FlashWidget, CursorFollowsTheControls) {
  FlashRig rig;
  rig.control->cursor = FlashControl::kOwnCursor;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 15, 26)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 1);
  EXPECT_TRUE(rig.widget->customCursor);
  rig.control->cursor = FlashControl::kArrowCursor;
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 16, 26)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
  EXPECT_FALSE(rig.widget->customCursor);
  rig.control->cursor = FlashControl::kOwnCursor;
  // The player still asks for its own cursor when the mouse leaves, yet the widget must put the
  // arrow back.
  Feed(rig.app.manager, {Mouse(WM_MOUSEMOVE, 17, 26), Mouse(WM_MOUSEMOVE, 500, 500)});
  EXPECT_EQ(rig.app.app.GetCursorType(), 0);
  EXPECT_FALSE(rig.widget->customCursor);
}

TEST(FlashWidget, MovieCommandsReachTheListener) {
  FlashRig rig;
  Ole::Dispatch* sink = rig.control->sink;
  ASSERT_NE(sink, nullptr);
  struct Case {
    int32_t id;
    std::vector<Variant> arguments;
    HResult result;
  } cases[] = {
      // The command is the event's first parameter, the last argument.
      {FlashSink::kFsCommand, {Variant(u"level 2"), Variant(u"goto")}, Ole::kOk},
      {FlashSink::kFsCommand, {Variant(u"Привет"), Variant(u"say")}, Ole::kOk},
      {FlashSink::kFsCommand, {Variant(u"only one")}, Ole::kOk},
      {FlashSink::kFsCommand, {Variant(int32_t{3}), Variant(u"goto")}, Ole::kOk},
      {FlashSink::kReadyStateChange, {Variant(int32_t{4})}, Ole::kOk},
      {FlashSink::kProgress, {Variant(int32_t{50})}, Ole::kOk},
      {7, {}, Ole::kMemberNotFound},
  };
  // Events with one argument too few or a number in place of text are accepted but dropped, as are
  // state and progress events; an unknown id is refused. Of the seven, two reach the listener.
  for (const Case& c : cases) EXPECT_EQ(sink->Invoke(c.id, c.arguments), c.result) << c.id;
  // The arguments reach the game in its code page.
  EXPECT_EQ(rig.listener.log, (Log{"command 6 goto(level 2)", "command 6 say(\xCF\xF0\xE8\xE2\xE5\xF2)"}));
}

TEST(FlashWidget, SiteAnswersAsAWindowlessHostWithoutWindowOrDeviceContext) {
  FlashRig rig;
  Ole::OleInPlaceSiteWindowless* site = rig.control->site;
  uintptr_t handle = 0;
  EXPECT_EQ(site->GetWindow(&handle), Ole::kFail);
  EXPECT_EQ(site->CanWindowlessActivate(), Ole::kOk);
  EXPECT_EQ(site->RequestUIActivate(), Ole::kFalse);
  EXPECT_EQ(site->GetCapture(), Ole::kFalse);
  EXPECT_EQ(site->SetCapture(true), Ole::kFalse);
  EXPECT_EQ(site->GetDC(nullptr, 0, &handle), Ole::kInvalidArg);
  EXPECT_EQ(site->AdjustRect(nullptr), Ole::kInvalidArg);
  EXPECT_EQ(site->OnDefWindowMessage(0, 0, 0, nullptr), Ole::kFalse);
  // Output pointers are preset to something other than null here and below, to prove that the site
  // clears them even when it refuses the request.
  void* frame = &handle;
  WinRect position;
  WinRect clip;
  Ole::FrameInfo info{20, true, 1, 2, 3};
  EXPECT_EQ(site->GetWindowContext(&frame, nullptr, &position, &clip, &info), Ole::kOk);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(FakeControl::Edges(position), "10,20-110,100");
  EXPECT_EQ(FakeControl::Edges(clip), "10,20-110,100");
  // The size field belongs to the caller and is left as it was; the fields checked after it
  // started out non-zero and must be cleared.
  EXPECT_EQ(info.size, 20u);
  EXPECT_FALSE(info.mdiApp);
  EXPECT_EQ(info.acceleratorCount, 0u);
  void* other = &handle;
  EXPECT_EQ(site->QueryInterface(InterfaceId::OleInPlaceFrame, &other), Ole::kNotImpl);
  EXPECT_EQ(other, nullptr);
  void* client = nullptr;
  ASSERT_EQ(site->QueryInterface(InterfaceId::OleClientSite, &client), Ole::kOk);
  auto* clientSite = static_cast<Ole::OleClientSite*>(client);
  void* moniker = &handle;
  EXPECT_EQ(clientSite->GetMoniker(0, 0, &moniker), Ole::kNotImpl);
  EXPECT_EQ(moniker, nullptr);
  EXPECT_EQ(clientSite->GetContainer(&other), Ole::kNoInterface);
  // Balances the reference that the successful QueryInterface gave out; without it the site would
  // keep one too many.
  clientSite->Release();
}

}  // namespace

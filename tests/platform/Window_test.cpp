/*
 * Checks how raw window and input events become Windows-style messages, and how windows, timers,
 * the clipboard and mouse tracking behave around the message queue. The usual step is to inject a
 * RawEvent, drain the queue and compare the fields; what goes straight to a window procedure is
 * seen through Recorder instead. Translation is tested on windows that only take messages, the
 * rest on SDL's off-screen driver, skipped where no video is available. The queue, the window
 * classes, the clock and gSent are shared by the whole process, so the fixtures reset what they
 * use and tests drain leftovers before the step they measure.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/WindowSdl.h"
#include "support/ManualClock.h"

using namespace platform;

namespace {

// What a window procedure was sent, and what it answers to WM_QUERYOPEN.
std::vector<Message> gSent;
intptr_t gQueryOpenAnswer = 1;

// Records a message before handling it, so messages that the default processing sends in turn
// stand after the one that caused them. Queued messages do not get here until they are dispatched.
intptr_t Recorder(WindowId window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  gSent.push_back(Message{window, message, wparam, lparam, 0});
  if (message == WM_QUERYOPEN) return gQueryOpenAnswer;
  return default_window_proc(window, message, wparam, lparam);
}

// Empties the queue without dispatching, so default handling such as closing on Alt+F4 does not
// run for what it returns. Timers that are due come out here too.
std::vector<Message> Drain() {
  std::vector<Message> out;
  Message msg;
  while (next_message(msg)) out.push_back(msg);
  return out;
}

struct Expected {
  uint32_t message;
  uintptr_t wparam;
  intptr_t lparam;
};

// Translation runs on windows that only take messages, so it needs no video driver.
class WindowMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The two classes differ only in the flag that asks for double clicks.
    register_window_class("Dbl", true, &Recorder);
    register_window_class("Plain", false, &Recorder);
    WindowDesc desc;
    desc.class_name = "Dbl";
    desc.client_width = 0;
    desc.client_height = 0;
    desc.visible = false;
    window = open_window(desc);
    desc.class_name = "Plain";
    plain = open_window(desc);
    ASSERT_NE(window, kNoWindowId);
    ASSERT_NE(plain, kNoWindowId);
    // Opening a window already sends messages to its procedure and may queue others, so both
    // records are emptied before the test starts.
    clear_messages();
    gSent.clear();
    gQueryOpenAnswer = 1;
  }
  void TearDown() override {
    close_window(window);
    close_window(plain);
    clear_messages();
    // The clock is process-wide and would otherwise carry over into later tests.
    set_clock(nullptr);
  }

  RawEvent Key(RawEvent::Kind kind, uint32_t key, char32_t symbol = 0, uint32_t mods = 0, bool repeat = false) const {
    RawEvent e;
    e.kind = kind;
    e.window = window;
    e.key = key;
    e.symbol = symbol;
    e.modifiers = mods;
    e.repeat = repeat;
    return e;
  }

  WindowId window = kNoWindowId;
  WindowId plain = kNoWindowId;
};

constexpr auto kDown = RawEvent::Kind::KeyDown;
constexpr auto kUp = RawEvent::Kind::KeyUp;

}  // namespace

// Letters and digits give only the key message here, since their characters come from separate
// Text events. Return, Escape, Backspace and Ctrl or Alt combinations get their character message
// from the key press itself.
TEST_F(WindowMessages, KeysBecomeVirtualKeysWithPackedParameters) {
  struct Row {
    const char* what;
    RawEvent::Kind kind;
    uint32_t key;  // USB HID usage
    char32_t symbol;
    uint32_t mods;
    bool repeat;
    std::vector<Expected> out;
  };
  // In lparam the low word is the repeat count, bits 16 to 23 the scan code, bit 24 the extended
  // flag, bit 29 Alt held, bit 30 already down and bit 31 released. So 0x001E0001 is one press of
  // scan code 0x1E, its release adds the top two bits to give 0xC01E0001, and Alt+R is 0x20130001.
  // A Latin symbol decides the virtual key, as in the AZERTY row, where the scan code still
  // follows the position; with a Cyrillic symbol the position decides both.
  const std::vector<Row> rows = {
      {"letter", kDown, 4, U'a', 0, false, {{WM_KEYDOWN, 'A', 0x001E0001}}},
      {"letter released", kUp, 4, U'a', 0, false, {{WM_KEYUP, 'A', 0xC01E0001}}},
      {"held letter repeats", kDown, 4, U'a', 0, true, {{WM_KEYDOWN, 'A', 0x401E0001}}},
      {"digit", kDown, 39, U'0', 0, false, {{WM_KEYDOWN, '0', 0x000B0001}}},
      {"AZERTY A on the Q key", kDown, 20, U'a', 0, false, {{WM_KEYDOWN, 'A', 0x00100001}}},
      {"Cyrillic layout keeps the Latin key", kDown, 4, U'\u0444', 0, false, {{WM_KEYDOWN, 'A', 0x001E0001}}},
      {"Return types a carriage return", kDown, 40, U'\r', 0, false,
       {{WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_CHAR, '\r', 0x001C0001}}},
      {"keypad Enter is extended", kDown, 88, U'\r', 0, false,
       {{WM_KEYDOWN, VK_RETURN, 0x011C0001}, {WM_CHAR, '\r', 0x011C0001}}},
      {"Escape", kDown, 41, U'\x1b', 0, false, {{WM_KEYDOWN, VK_ESCAPE, 0x00010001}, {WM_CHAR, 0x1B, 0x00010001}}},
      {"Backspace", kDown, 42, U'\b', 0, false, {{WM_KEYDOWN, VK_BACK, 0x000E0001}, {WM_CHAR, 0x08, 0x000E0001}}},
      {"arrow is extended", kDown, 79, 0, 0, false, {{WM_KEYDOWN, VK_RIGHT, 0x014D0001}}},
      {"Delete is extended", kDown, 76, U'\x7f', 0, false, {{WM_KEYDOWN, VK_DELETE, 0x01530001}}},
      {"keypad digit", kDown, 89, 0, 0, false, {{WM_KEYDOWN, VK_NUMPAD1, 0x004F0001}}},
      {"left Shift", kDown, 225, 0, kModShift, false, {{WM_KEYDOWN, VK_SHIFT, 0x002A0001}}},
      {"right Ctrl is extended", kDown, 228, 0, kModCtrl, false, {{WM_KEYDOWN, VK_CONTROL, 0x011D0001}}},
      {"F2", kDown, 59, 0, 0, false, {{WM_KEYDOWN, VK_F2, 0x003C0001}}},
      {"F10 is a system key", kDown, 67, 0, 0, false, {{WM_SYSKEYDOWN, VK_F10, 0x00440001}}},
      {"F11", kDown, 68, 0, 0, false, {{WM_KEYDOWN, VK_F11, 0x00570001}}},
      {"Alt pressed", kDown, 226, 0, kModAlt, false, {{WM_SYSKEYDOWN, VK_MENU, 0x20380001}}},
      {"Alt released", kUp, 226, 0, 0, false, {{WM_SYSKEYUP, VK_MENU, 0xC0380001}}},
      {"Alt+Return", kDown, 40, U'\r', kModAlt, false,
       {{WM_SYSKEYDOWN, VK_RETURN, 0x201C0001}, {WM_SYSCHAR, '\r', 0x201C0001}}},
      {"Alt+R", kDown, 21, U'r', kModAlt, false, {{WM_SYSKEYDOWN, 'R', 0x20130001}, {WM_SYSCHAR, 'r', 0x20130001}}},
      {"Alt+Shift+R", kDown, 21, U'r', kModAlt | kModShift, false,
       {{WM_SYSKEYDOWN, 'R', 0x20130001}, {WM_SYSCHAR, 'R', 0x20130001}}},
      {"Alt+F4", kDown, 61, 0, kModAlt, false, {{WM_SYSKEYDOWN, VK_F4, 0x203E0001}}},
      {"key released under Alt", kUp, 61, 0, kModAlt, false, {{WM_SYSKEYUP, VK_F4, 0xE03E0001}}},
      {"Ctrl+Alt+D is an ordinary key", kDown, 7, U'd', kModCtrl | kModAlt, false, {{WM_KEYDOWN, 'D', 0x00200001}}},
      {"Ctrl+C types a control character", kDown, 6, U'c', kModCtrl, false,
       {{WM_KEYDOWN, 'C', 0x002E0001}, {WM_CHAR, 3, 0x002E0001}}},
      {"right Alt is AltGr, not the system menu", kDown, 230, 0, 0, false, {{WM_KEYDOWN, VK_MENU, 0x01380001}}},
      {"unknown key", kDown, 0x100, 0, 0, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    inject(Key(row.kind, row.key, row.symbol, row.mods, row.repeat));
    std::vector<Message> got = Drain();
    // Stops at a wrong count, because the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), row.out.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].window, window);
      EXPECT_EQ(got[i].message, row.out[i].message) << i;
      EXPECT_EQ(got[i].wparam, row.out[i].wparam) << i;
      // With a 64-bit intptr_t the release value 0xC01E0001 is positive, so the translation must
      // not sign-extend it.
      EXPECT_EQ(got[i].lparam, row.out[i].lparam) << std::hex << got[i].lparam;
    }
    // Releases every key again, so the next row starts from keys up.
    if (row.kind == kDown) {
      // A key left down would add bit 30 to its next press: usage 4 is pressed in several rows,
      // and the Cyrillic one would then give 0x401E0001.
      inject(Key(kUp, row.key, row.symbol, 0));
      Drain();
    }
  }
}

// All four events leave the repeat field false, so the flag must come from remembered key state.
// Index 2 is the release, which makes index 3 a first press again.
TEST_F(WindowMessages, APressedKeyPressedAgainCountsAsRepeated) {
  inject(Key(kDown, 4, U'a'));
  inject(Key(kDown, 4, U'a'));
  inject(Key(kUp, 4, U'a'));
  inject(Key(kDown, 4, U'a'));
  std::vector<Message> got = Drain();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].lparam & KF_REPEAT_BIT, 0);
  EXPECT_NE(got[1].lparam & KF_REPEAT_BIT, 0);
  EXPECT_EQ(got[3].lparam & KF_REPEAT_BIT, 0);
}

TEST_F(WindowMessages, TypedTextArrivesAsUtf16Units) {
  struct Row {
    const char* text;
    uint32_t mods;
    // One WM_CHAR is expected for each UTF-16 unit. U+1D11E less 0x10000 is 0xD11E; its upper bits
    // 0x34 give 0xD834 and its lower ten bits 0x11E give 0xDD1E.
    std::vector<uintptr_t> units;
  };
  const std::vector<Row> rows = {
      {"a", 0, {'a'}},
      {"\xC3\xA9", 0, {0xE9}},                          // é
      {"\xD0\xB6", 0, {0x0436}},                        // ж
      {"\xF0\x9D\x84\x9E", 0, {0xD834, 0xDD1E}},        // a surrogate pair
      {"ab", 0, {'a', 'b'}},
      {"r", kModAlt, {}},                               // Alt made WM_SYSCHAR already
      {"c", kModCtrl, {}},                              // Ctrl made the control character
      {"\xE2\x82\xAC", kModCtrl | kModAlt, {0x20AC}},   // AltGr typing €
      {"\xFF", 0, {0xFFFD}},                            // broken UTF-8
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    RawEvent e;
    e.kind = RawEvent::Kind::Text;
    e.window = window;
    e.text = row.text;
    e.modifiers = row.mods;
    inject(e);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), row.units.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, WM_CHAR);
      EXPECT_EQ(got[i].wparam, row.units[i]);
    }
  }
}

TEST_F(WindowMessages, MouseButtonsBecomeClicksAndDoubleClicksWhereTheClassWantsThem) {
  struct Row {
    const char* what;
    bool double_class;
    RawEvent::Kind kind;
    // 1 is left, 2 middle, 3 right and 4 the first extra button.
    int button;
    // Even counts make a double click and odd ones a plain press, so four quick clicks give down,
    // double, down, double. A class without double clicks gets a plain press for count 2 as well.
    int clicks;
    uint32_t message;
    // Holds the buttons still down after the event, hence 0 for a release. Extra buttons also put
    // their number in the high word, even when released.
    uintptr_t wparam;
  };
  constexpr auto D = RawEvent::Kind::ButtonDown;
  constexpr auto U = RawEvent::Kind::ButtonUp;
  const std::vector<Row> rows = {
      {"left", true, D, 1, 1, WM_LBUTTONDOWN, MK_LBUTTON},
      {"left up", true, U, 1, 1, WM_LBUTTONUP, 0},
      {"left double", true, D, 1, 2, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {"left double up", true, U, 1, 2, WM_LBUTTONUP, 0},
      {"third click starts again", true, D, 1, 3, WM_LBUTTONDOWN, MK_LBUTTON},
      {"fourth is a double again", true, D, 1, 4, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {"left up", true, U, 1, 4, WM_LBUTTONUP, 0},
      {"right", true, D, 3, 1, WM_RBUTTONDOWN, MK_RBUTTON},
      {"right double", true, D, 3, 2, WM_RBUTTONDBLCLK, MK_RBUTTON},
      {"right up", true, U, 3, 1, WM_RBUTTONUP, 0},
      {"middle double", true, D, 2, 2, WM_MBUTTONDBLCLK, MK_MBUTTON},
      {"middle up", true, U, 2, 1, WM_MBUTTONUP, 0},
      {"extra button", true, D, 4, 1, WM_XBUTTONDOWN, MK_XBUTTON1 | (XBUTTON1 << 16)},
      {"extra up", true, U, 4, 1, WM_XBUTTONUP, XBUTTON1 << 16},
      {"no double clicks for this class", false, D, 1, 2, WM_LBUTTONDOWN, MK_LBUTTON},
      {"up", false, U, 1, 2, WM_LBUTTONUP, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RawEvent e;
    e.kind = row.kind;
    e.window = row.double_class ? window : plain;
    e.button = row.button;
    e.clicks = row.clicks;
    e.x = 7;
    e.y = -3;  // a captured mouse may be outside the client area
    inject(e);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, row.message);
    EXPECT_EQ(got[0].wparam, row.wparam);
    // The coordinates are packed as 16-bit halves and must be read back signed: -3 is stored as
    // 0xFFFD, which would otherwise read as 65533.
    EXPECT_EQ(low_word_signed(static_cast<uintptr_t>(got[0].lparam)), 7);
    EXPECT_EQ(high_word_signed(static_cast<uintptr_t>(got[0].lparam)), -3);
  }
}

TEST_F(WindowMessages, MovesWaitAsOneMessageWithTheLatestPosition) {
  RawEvent e;
  e.kind = RawEvent::Kind::MouseMove;
  e.window = window;
  e.x = 1;
  e.y = 2;
  inject(e);
  e.x = 30;
  e.y = 40;
  e.modifiers = kModShift;
  // The first move is still waiting, so this one overwrites its position and its modifiers instead
  // of adding a message. The cursor request made on entering is not repeated.
  inject(e);
  std::vector<Message> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_SETCURSOR) << "entering the window asks for its cursor";
  EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[1].lparam, make_lparam(30, 40));
  EXPECT_EQ(got[1].wparam, MK_SHIFT);
}

// Vertical notches go to WM_MOUSEWHEEL and horizontal ones to WM_MOUSEHWHEEL. The high word is
// notches times 120, so -2 gives -240, and the low word holds the modifier keys.
TEST_F(WindowMessages, WheelNotchesAreMultiplesOfTheWheelDelta) {
  struct Row {
    int y;
    int x;
    uint32_t mods;
    std::vector<Expected> out;
  };
  const std::vector<Row> rows = {
      {1, 0, 0, {{WM_MOUSEWHEEL, make_wparam(0, 120), 0}}},
      {-2, 0, 0, {{WM_MOUSEWHEEL, make_wparam(0, -240), 0}}},
      {1, 0, kModCtrl, {{WM_MOUSEWHEEL, make_wparam(MK_CONTROL, 120), 0}}},
      {0, 1, 0, {{WM_MOUSEHWHEEL, make_wparam(0, 120), 0}}},
  };
  for (const Row& row : rows) {
    RawEvent e;
    e.kind = RawEvent::Kind::Wheel;
    e.window = window;
    e.wheel_x = row.x;
    e.wheel_y = row.y;
    e.modifiers = row.mods;
    inject(e);
    std::vector<Message> got = Drain();
    ASSERT_EQ(got.size(), row.out.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, row.out[i].message);
      EXPECT_EQ(got[i].wparam, row.out[i].wparam);
      // A signed read is needed here for backward turns: -240 / 120 is -2.
      EXPECT_EQ(high_word_signed(got[i].wparam) / WHEEL_DELTA, row.y != 0 ? row.y : row.x);
    }
  }
}

TEST_F(WindowMessages, WindowEventsBecomeActivationSizeAndCloseMessages) {
  // Drains after every event, so each step below sees only its own messages.
  auto event = [&](RawEvent::Kind kind) {
    RawEvent e;
    e.kind = kind;
    e.window = window;
    inject(e);
    return Drain();
  };
  std::vector<Message> got = event(RawEvent::Kind::FocusGained);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[0].wparam, 1u);
  EXPECT_EQ(got[1].message, WM_ACTIVATE);
  EXPECT_EQ(got[1].wparam, WA_ACTIVE);
  EXPECT_EQ(got[2].message, WM_SETFOCUS);
  EXPECT_EQ(active_window(), window);

  // The first two messages swap places compared with gaining the focus: the window is deactivated
  // before the application, and the focus message stays last.
  got = event(RawEvent::Kind::FocusLost);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_ACTIVATE);
  EXPECT_EQ(got[0].wparam, WA_INACTIVE);
  EXPECT_EQ(got[1].message, WM_ACTIVATEAPP);
  EXPECT_EQ(got[1].wparam, 0u);
  EXPECT_EQ(got[2].message, WM_KILLFOCUS);
  EXPECT_EQ(active_window(), kNoWindowId);

  got = event(RawEvent::Kind::Minimized);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SIZE);
  EXPECT_EQ(got[0].wparam, SIZE_MINIMIZED);

  // The procedure may keep the window an icon.
  gQueryOpenAnswer = 0;
  // The question goes straight to the procedure during the restore, so it shows up in gSent and
  // not in the queue. A refusal leaves the queue empty and the window minimized, which lets the
  // same event be tried again below.
  gSent.clear();
  got = event(RawEvent::Kind::Restored);
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].message, WM_QUERYOPEN);

  gQueryOpenAnswer = 1;
  got = event(RawEvent::Kind::Restored);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SIZE);
  EXPECT_EQ(got[0].wparam, SIZE_RESTORED);

  // The request only queues a system command; the window stays open until someone dispatches it.
  got = event(RawEvent::Kind::CloseRequest);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SYSCOMMAND);
  EXPECT_EQ(got[0].wparam, SC_CLOSE);
}

TEST_F(WindowMessages, DefaultProcessingClosesOnAltF4AndDestroysOnClose) {
  gSent.clear();
  inject(Key(kDown, 61, 0, kModAlt));
  std::vector<Message> got = Drain();
  ASSERT_EQ(got.size(), 1u);
  // One dispatch runs the whole chain: the default processing turns the key into SC_CLOSE, that
  // into WM_CLOSE, and that into destruction. All four messages are recorded before the call
  // returns, with no further drain.
  dispatch_message(got[0]);
  std::vector<uint32_t> sent;
  for (const Message& m : gSent) sent.push_back(m.message);
  EXPECT_EQ(sent, (std::vector<uint32_t>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
  EXPECT_FALSE(is_window(window));
  // TearDown closes whatever id is stored here, so the id of the destroyed window is dropped.
  window = kNoWindowId;
}

TEST_F(WindowMessages, F4WithoutAltDoesNotClose) {
  // An lparam of 0 has bit 29 clear, so Alt counts as up although the message and the key are
  // those of Alt+F4, whose lparam was 0x203E0001 above.
  EXPECT_EQ(default_window_proc(window, WM_SYSKEYDOWN, VK_F4, 0), 0);
  EXPECT_TRUE(is_window(window));
  EXPECT_EQ(default_window_proc(window, WM_QUERYOPEN, 0, 0), 1);
}

TEST_F(WindowMessages, TimersFireOnceWhenDueAndOnlyWhenNothingElseWaits) {
  testing_support::ManualClock clock{1000};
  // Must come before set_timer, so that the due time is counted from this clock: started at 1000
  // with an interval of 10, the timer is silent at 1009 and due at 1010.
  set_clock(&clock);
  ASSERT_TRUE(set_timer(window, 100, 10));
  clock.ms += 9;
  EXPECT_TRUE(Drain().empty());
  clock.ms += 1;
  // Posted when the timer is already due, yet delivered first, because a timer message is handed
  // out only once the queue is empty.
  post_message(window, WM_USER, 1, 2);
  std::vector<Message> got = Drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_USER);
  EXPECT_EQ(got[1].message, WM_TIMER);
  EXPECT_EQ(got[1].wparam, 100u);
  // A stall of many intervals gives one late message, not a burst.
  clock.ms += 95;
  // The clock went from 1010 to 1105, more than nine intervals, and still a single message is
  // waiting.
  got = Drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_TIMER);
  kill_timer(window, 100);
  clock.ms += 50;
  EXPECT_TRUE(Drain().empty());
}

// The same string must give the same number each time, and the number must stay in the range kept
// for registered messages, up to 0xFFFF.
TEST_F(WindowMessages, RegisteredMessagesAreStableAndInTheirRange) {
  uint32_t a = register_window_message("NotifyProduct");
  EXPECT_EQ(a, register_window_message("NotifyProduct"));
  EXPECT_GE(a, WM_REGISTERED_FIRST);
  EXPECT_LE(a, 0xFFFFu);
}

TEST_F(WindowMessages, DisabledWindowsGetNoInput) {
  enable_window(window, false);
  // The notice is sent directly to the procedure, not queued. The ASSERT keeps back() from being
  // called on an empty list.
  ASSERT_FALSE(gSent.empty());
  EXPECT_EQ(gSent.back().message, WM_ENABLE);
  EXPECT_EQ(gSent.back().wparam, 0u);
  inject(Key(kDown, 4, U'a'));
  EXPECT_TRUE(Drain().empty());
  enable_window(window, true);
  inject(Key(kDown, 4, U'a'));
  // Only the new press arrives, so input injected while the window was disabled was dropped and
  // not held back.
  EXPECT_EQ(Drain().size(), 1u);
}

TEST(Letterbox, FitsThePictureWithBarsOnTheSidesLeftOver) {
  struct Row {
    // The outer area comes first, then the picture. For 1024x768 in 1920x1080 the height limits
    // the scale to 1080 / 768, the width becomes 1440, and the 480 left over is split into bars of
    // 240.
    int ow, oh, w, h;
    WindowRect out;
  };
  const Row rows[] = {
      {1024, 768, 1024, 768, {0, 0, 1024, 768}},
      {1920, 1080, 1024, 768, {240, 0, 1440, 1080}},
      {1024, 768, 640, 400, {0, 64, 1024, 640}},
      {800, 600, 1024, 768, {0, 0, 800, 600}},
      {1280, 1024, 1024, 768, {0, 32, 1280, 960}},
  };
  for (const Row& r : rows) {
    WindowRect got = letterbox(r.ow, r.oh, r.w, r.h);
    EXPECT_EQ(got.x, r.out.x);
    EXPECT_EQ(got.y, r.out.y);
    EXPECT_EQ(got.width, r.out.width);
    EXPECT_EQ(got.height, r.out.height);
  }
}

// --- Real windows on the off-screen video driver ---

class RealWindow : public ::testing::Test {
 protected:
  // SDL picks its drivers from the environment when it starts, so the variables must be set before
  // SetUp first asks for video.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    if (!video_available()) GTEST_SKIP() << "no video driver";
    register_window_class("Real", true, &Recorder);
    gSent.clear();
  }
  void TearDown() override {
    for (WindowId id : opened) close_window(id);
    clear_messages();
  }
  // Remembers each window that opened, so TearDown closes it even when an ASSERT ends the test
  // early.
  WindowId Open(const WindowDesc& desc) {
    WindowId id = open_window(desc);
    if (id != kNoWindowId) opened.push_back(id);
    return id;
  }
  std::vector<WindowId> opened;
};

TEST_F(RealWindow, OpensShowsAndClosesWithTheMessagesOfAWindow) {
  WindowDesc desc;
  desc.class_name = "Real";
  desc.title = u"Gleam \u0416";
  desc.client_width = 320;
  desc.client_height = 200;
  desc.x = 40;
  desc.y = 30;
  WindowId id = Open(desc);
  ASSERT_NE(id, kNoWindowId);
  ASSERT_FALSE(gSent.empty());
  // The procedure gets WM_CREATE while open_window is still running, so it is recorded before the
  // id is even returned.
  EXPECT_EQ(gSent.front().message, WM_CREATE);
  EXPECT_EQ(window_show_state(id), SW_SHOWNORMAL);
  WindowRect client = client_rect(id);
  EXPECT_EQ(client.width, 320);
  EXPECT_EQ(client.height, 200);
  WindowRect pixels = window_pixel_size(id);
  EXPECT_EQ(pixels.width, 320);

  std::vector<Message> got = Drain();
  bool activated = false;
  bool painted = false;
  // Looks through the whole queue because only the presence of the two messages matters, not their
  // order.
  for (const Message& m : got) {
    activated = activated || (m.message == WM_ACTIVATEAPP && m.wparam == 1);
    painted = painted || m.message == WM_PAINT;
  }
  EXPECT_TRUE(activated) << "a shown window takes the focus even without a window manager";
  EXPECT_TRUE(painted);
  EXPECT_EQ(active_window(), id);

  show_window(id, SW_MINIMIZE);
  EXPECT_EQ(window_show_state(id), SW_SHOWMINIMIZED);
  show_window(id, SW_RESTORE);
  EXPECT_EQ(window_show_state(id), SW_SHOWNORMAL);

  gSent.clear();
  close_window(id);
  // The window is already closed, so TearDown must not close it again.
  opened.clear();
  // Closing directly sends WM_DESTROY alone; WM_CLOSE belongs to the request to close, which a
  // procedure can answer.
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].message, WM_DESTROY);
  EXPECT_FALSE(is_window(id));
}

TEST_F(RealWindow, AFullScreenWindowKeepsItsLogicalSizeAndMapsTheMouseIntoIt) {
  WindowRect screen = screen_size();
  // The numbers below are worked out for this desktop, so another size ends the test here.
  ASSERT_EQ(screen.width, 1024) << "the off-screen driver's desktop";
  ASSERT_EQ(screen.height, 768);
  WindowDesc desc;
  desc.class_name = "Real";
  desc.client_width = 640;
  desc.client_height = 400;
  desc.full_screen = true;
  WindowId id = Open(desc);
  ASSERT_NE(id, kNoWindowId);
  // Discards the messages of opening, so that the move's own can be checked below.
  Drain();

  WindowRect client = client_rect(id);
  EXPECT_EQ(client.width, 640);
  EXPECT_EQ(client.height, 400);
  WindowRect pixels = window_pixel_size(id);
  EXPECT_EQ(pixels.width, 1024);
  EXPECT_EQ(pixels.height, 768);
  // The picture scales by the smaller of 1024 / 640 = 1.6 and 768 / 400 = 1.92. That makes it
  // 1024x640 and leaves bars of 64 above and below.
  WindowRect vp = client_viewport(id);
  EXPECT_EQ(vp.x, 0);
  EXPECT_EQ(vp.y, 64);
  EXPECT_EQ(vp.width, 1024);
  EXPECT_EQ(vp.height, 640);

  RawEvent e;
  e.kind = RawEvent::Kind::MouseMove;
  e.window = id;
  e.x = 512;
  // Real pixels, measured with the upper bar: 512 / 1.6 = 320 and (384 - 64) / 1.6 = 200, the
  // logical centre expected in the message.
  e.y = 64 + 320;
  inject(e);
  std::vector<Message> got = Drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, WM_MOUSEMOVE);
  EXPECT_EQ(got.back().lparam, make_lparam(320, 200));

  int x = 0;
  int y = 0;
  // The logical origin lies at the corner of the picture, below the bar, and not at the corner of
  // the window.
  client_to_screen(id, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 64);
  int cx = 0;
  int cy = 0;
  // The cursor is reported in screen pixels, where the injected event left it, and
  // screen_to_client must map it to the same logical point as the message.
  ASSERT_TRUE(cursor_position(cx, cy));
  EXPECT_EQ(cx, 512);
  EXPECT_EQ(cy, 384);
  EXPECT_EQ(window_from_point(cx, cy), id);
  screen_to_client(id, cx, cy);
  EXPECT_EQ(cx, 320);
  EXPECT_EQ(cy, 200);
}

// Headless, where the events left the pointer is forgotten with the last window: a window opened
// later in the process does not find it there.
TEST_F(RealWindow, HeadlessThePointerIsForgottenWithTheLastWindow) {
  WindowDesc desc;
  desc.class_name = "Real";
  desc.client_width = 640;
  desc.client_height = 480;
  // The second round is the real check: a position left over from the first would make
  // cursor_position succeed too early. The window is therefore closed inside the loop and not left
  // to TearDown.
  for (int round = 0; round < 2; ++round) {
    WindowId id = open_window(desc);
    ASSERT_NE(id, kNoWindowId);
    Drain();
    int x = 0;
    int y = 0;
    EXPECT_FALSE(cursor_position(x, y)) << "nothing known yet, round " << round;
    RawEvent e;
    e.kind = RawEvent::Kind::MouseMove;
    e.window = id;
    e.x = 100;
    e.y = 50;
    inject(e);
    Drain();
    EXPECT_TRUE(cursor_position(x, y));
    close_window(id);
    Drain();
  }
}

TEST_F(RealWindow, ClipboardKeepsUtf16Text) {
  // The last character needs a surrogate pair, so both of its units must survive the clipboard.
  std::u16string text = u"\u041F\u0440\u0438\u0432\u0435\u0442 \U0001D11E";
  ASSERT_TRUE(set_clipboard_text(text));
  auto got = clipboard_text();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, text);
}

TEST_F(RealWindow, DesktopMetricsAreThereWithoutAWindow) {
  WindowRect area = work_area();
  EXPECT_GT(area.width, 0);
  EXPECT_GT(area.height, 0);
  // Zero passes here, so a caller must not divide by the rate without checking it.
  EXPECT_GE(refresh_rate(kNoWindowId), 0);
}

// Hover and leave notices on a real window, with the pointer moved by injected events and the
// time by hand.
class MouseTracking : public RealWindow {
 protected:
  void SetUp() override {
    RealWindow::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check a window
    // would be opened with no video driver.
    if (IsSkipped()) return;
    WindowDesc desc;
    desc.class_name = "Real";
    desc.client_width = 320;
    desc.client_height = 200;
    id = Open(desc);
    ASSERT_NE(id, kNoWindowId);
    set_clock(&clock);
    Drain();
  }
  void TearDown() override {
    // The manual clock is a member and dies with the fixture, so it is detached before the base
    // class closes the windows.
    set_clock(nullptr);
    RealWindow::TearDown();
  }
  void Event(RawEvent::Kind kind, int x = 0, int y = 0) {
    RawEvent e;
    e.kind = kind;
    e.window = id;
    e.x = x;
    e.y = y;
    inject(e);
  }
  // The tracking notices now waiting, in order.
  std::vector<Message> Notices() {
    std::vector<Message> out;
    // Draining also throws away the moves and cursor requests that stand between the notices.
    for (const Message& m : Drain())
      if (m.message == WM_MOUSEHOVER || m.message == WM_MOUSELEAVE) out.push_back(m);
    return out;
  }
  testing_support::ManualClock clock{5000};
  WindowId id = kNoWindowId;
};

TEST_F(MouseTracking, HoverComesOnceAfterThePointerRestsForTheHoverTime) {
  struct Row {
    const char* what;
    uint32_t hover_time;
    int nudge_x, nudge_y;  // a move halfway through the wait
    uint32_t due_after;    // from the request
  };
  // A twitch of (2, -2) keeps the deadline of 50. A move of 3 leaves the square, so the 50 ms
  // start again at 25 and end at 75.
  const Row rows[] = {
      {"still", 50, 0, 0, 50},
      {"a twitch within the square keeps the rest", 50, 2, -2, 50},
      {"a move out of the square starts it again", 50, 3, 0, 75},
      {"the system's hover time", HOVER_DEFAULT, 0, 0, kSystemHoverTimeMs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Brings the pointer back to the same spot for each row, since the row before may have left it
    // nudged.
    Event(RawEvent::Kind::MouseMove, 100, 100);
    Drain();
    ASSERT_TRUE(track_mouse_event(id, TME_HOVER, row.hover_time));
    EXPECT_EQ(tracked_mouse_events(id), TME_HOVER);
    const uint32_t start = clock.ms;
    clock.ms = start + 25;
    Event(RawEvent::Kind::MouseMove, 100 + row.nudge_x, 100 + row.nudge_y);
    // One millisecond early nothing may come, and exactly at the deadline the notice must.
    clock.ms = start + row.due_after - 1;
    EXPECT_TRUE(Notices().empty());
    clock.ms = start + row.due_after;
    std::vector<Message> got = Notices();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEHOVER);
    // The notice carries the latest position, even after a twitch that did not restart the wait.
    EXPECT_EQ(got[0].lparam, make_lparam(100 + row.nudge_x, 100 + row.nudge_y));
    EXPECT_EQ(tracked_mouse_events(id), 0u);
    clock.ms += 1000;
    EXPECT_TRUE(Notices().empty()) << "one notice per request";
  }
}

TEST_F(MouseTracking, LeaveIsToldOnlyWhenAskedAndEndsEveryRequest) {
  Event(RawEvent::Kind::MouseMove, 10, 10);
  Event(RawEvent::Kind::Leave);
  EXPECT_TRUE(Notices().empty()) << "nobody asked";

  // The pointer has to come back in first, because a request made while it is outside is answered
  // at once, as the end of the test shows.
  Event(RawEvent::Kind::MouseMove, 10, 10);
  Drain();
  ASSERT_TRUE(track_mouse_event(id, TME_HOVER | TME_LEAVE, 50));
  EXPECT_EQ(tracked_mouse_events(id), TME_HOVER | TME_LEAVE);
  Event(RawEvent::Kind::Leave);
  std::vector<Message> got = Notices();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_MOUSELEAVE);
  // Leaving also ends the hover request, so the jump of 1000 ms past its 50 ms wait brings
  // nothing.
  EXPECT_EQ(tracked_mouse_events(id), 0u);
  clock.ms += 1000;
  Event(RawEvent::Kind::Leave);
  EXPECT_TRUE(Notices().empty());

  // Asked while the pointer is elsewhere: it has left already.
  ASSERT_TRUE(track_mouse_event(id, TME_HOVER | TME_LEAVE, 50));
  got = Notices();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_MOUSELEAVE);
  EXPECT_EQ(tracked_mouse_events(id), 0u);
}

TEST_F(MouseTracking, ACancelledRequestGivesNothing) {
  Event(RawEvent::Kind::MouseMove, 10, 10);
  ASSERT_TRUE(track_mouse_event(id, TME_HOVER | TME_LEAVE, 50));
  ASSERT_TRUE(track_mouse_event(id, TME_CANCEL | TME_HOVER, 0));
  // Cancelling removes just the named kind: hover is gone and leave stays asked for.
  EXPECT_EQ(tracked_mouse_events(id), TME_LEAVE);
  clock.ms += 100;
  EXPECT_TRUE(Notices().empty());
  ASSERT_TRUE(track_mouse_event(id, TME_CANCEL | TME_LEAVE, 0));
  Event(RawEvent::Kind::Leave);
  EXPECT_TRUE(Notices().empty());
  // An id that belongs to no open window is refused.
  EXPECT_FALSE(track_mouse_event(id + 1000, TME_LEAVE, 0));
}

TEST_F(RealWindow, AClassIconReachesItsWindowsOpenAndToCome) {
  WindowDesc desc;
  desc.class_name = "Real";
  desc.client_width = 64;
  desc.client_height = 48;
  WindowId before = Open(desc);
  ASSERT_NE(before, kNoWindowId);
  EXPECT_EQ(window_icon(before), nullptr);

  // Six values for a 3 by 2 icon, expected back unchanged from windows opened both before and
  // after the icon was set.
  const std::vector<uint32_t> pixels = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFABCDEF, 0x11223344, 0xFF000000};
  ASSERT_TRUE(set_class_icon("Real", 3, 2, pixels.data()));
  WindowId after = Open(desc);
  ASSERT_NE(after, kNoWindowId);
  for (WindowId id : {before, after}) {
    const WindowIcon* icon = window_icon(id);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 3);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->pixels, pixels);
  }
  EXPECT_FALSE(set_class_icon("NoSuchClass", 3, 2, pixels.data()));
  // A zero height beside a real width is refused, while zero for both with no pixels, further
  // down, removes the icon.
  EXPECT_FALSE(set_class_icon("Real", 3, 0, pixels.data()));
  EXPECT_NE(window_icon(after), nullptr) << "a refused icon changes nothing";

  ASSERT_TRUE(set_class_icon("Real", 0, 0, nullptr));
  EXPECT_EQ(window_icon(before), nullptr);
  // Gives the class an icon again, so that registering it anew has something to drop.
  ASSERT_TRUE(set_class_icon("Real", 3, 2, pixels.data()));
  register_window_class("Real", true, &Recorder);
  EXPECT_EQ(window_icon(Open(desc)), nullptr) << "a class registered again starts without one";
}

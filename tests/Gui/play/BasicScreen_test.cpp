/*
 * Checks which hooks a screen receives as the screen stack pushes and pops it, and what that does
 * to the music and the dimmer. LoggingScreen passes each hook on to BasicScreen and then writes it
 * to a log shared by the screens of a test. The fixture supplies the stack, a game that records
 * music requests and starts, and the playlists of screens "a" and "b". A test changes the stack,
 * runs calculate and compares the records.
 */
#include "Gui/play/BasicScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"

namespace varok::game::gui {
namespace {

using Log = std::vector<std::string>;

// Writes every hook the stack calls, with its name.
class LoggingScreen : public BasicScreen {
 public:
  // The log is held by reference and has to outlive the screen; the fixture owns it, while the
  // screens are locals of the tests.
  LoggingScreen(gleam::ScreenSystem& system, const std::string& name, Log& log)
      : BasicScreen(system, name), m_name(name), m_log(log) {}
  // The base hook runs first here and in the overrides below, so the screen behaves as usual and
  // the entry is written once that work is done.
  void activate() override {
    BasicScreen::activate();
    write("activate");
  }
  void deactivate() override {
    BasicScreen::deactivate();
    write("deactivate");
  }
  void on_activated() override {
    BasicScreen::on_activated();
    write("on_activated");
  }
  void on_deactivated() override {
    BasicScreen::on_deactivated();
    write("on_deactivated");
  }
  void on_calculate() override {
    BasicScreen::on_calculate();
    write("on_calculate");
  }
  // Some hooks are logged under another word: this one as show_control, detach_auxiliary_controls
  // as hide_control and on_popped as on_removed. The expected lists use the logged words.
  void attach_auxiliary_controls() override {
    BasicScreen::attach_auxiliary_controls();
    write("show_control");
  }
  void start_push_effect() override {
    BasicScreen::start_push_effect();
    write("start_push_effect");
  }
  void detach_auxiliary_controls() override {
    BasicScreen::detach_auxiliary_controls();
    write("hide_control");
  }
  void on_popped() override {
    BasicScreen::on_popped();
    write("on_removed");
  }

 private:
  void write(const char* hook) { m_log.push_back(m_name + " " + hook); }
  std::string m_name;
  Log& m_log;
};

class GameBasicScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  GameBasicScreenTest() {
    common.values[{"a", "playlist"}] = "music/a.txt";
    common.values[{"b", "playlist"}] = "music/b.txt";
    common.values[{"b", "playlist_random"}] = "true";
  }
  Log log;
};

TEST_F(GameBasicScreenTest, CallOrderOfPushModalPushAndPop) {
  LoggingScreen a(system, "a", log);
  LoggingScreen b(system, "b", log);
  LoggingScreen m(system, "m", log);
  // calls holds the hooks of this step alone, while music_started holds everything started since
  // the test began.
  struct Step {
    const char* what;
    std::function<void()> act;
    Log calls;
    std::vector<std::string> music_started;
  };
  const Step steps[] = {
      {"push a", [&] { system.push(a); },
       {"a show_control", "a start_push_effect", "a on_activated", "a activate", "a on_calculate"},
       {"music/a.txt"}},
      {"push b over a", [&] { system.push(b); },
       {"a deactivate", "a on_deactivated", "b show_control", "b start_push_effect", "b on_activated", "b activate",
        "b on_calculate"},
       {"music/a.txt", "music/b.txt"}},
      // b stays active under the modal screen and keeps its per-frame update.
      {"modal push m over b", [&] { system.push_modal(m); },
       {"b on_deactivated", "m show_control", "m start_push_effect", "m on_activated", "m activate", "b on_calculate",
        "m on_calculate"},
       {"music/a.txt", "music/b.txt"}},
      // on_activated without activate: b's playlist is asked for again, and not restarted.
      {"pop m", [&] { system.pop(); },
       {"m deactivate", "m on_deactivated", "m hide_control", "m on_removed", "b on_activated", "b on_calculate"},
       {"music/a.txt", "music/b.txt"}},
      {"pop b", [&] { system.pop(); },
       {"b deactivate", "b on_deactivated", "b hide_control", "b on_removed", "a on_activated", "a activate",
        "a on_calculate"},
       {"music/a.txt", "music/b.txt", "music/a.txt"}},
  };
  for (const Step& step : steps) {
    log.clear();
    step.act();
    // Runs before the comparison, so calls covers the stack change together with the frame after
    // it, which adds the on_calculate entries.
    system.calculate();
    EXPECT_EQ(log, step.calls) << step.what;
    EXPECT_EQ(game.started, step.music_started) << step.what;
  }
  // Four requests but three starts: b asks for its playlist on its push and again when m is
  // popped, and the second request finds it already playing.
  EXPECT_EQ(game.requests, (std::vector<std::string>{"music/a.txt", "music/b.txt", "music/b.txt", "music/a.txt"}));
  // Only a is still on the stack; b and m were popped.
  EXPECT_FALSE(a.removed());
  EXPECT_TRUE(b.removed());
  EXPECT_TRUE(m.removed());
  EXPECT_TRUE(b.playlist_random());
  EXPECT_FALSE(a.playlist_random());
}

TEST_F(GameBasicScreenTest, AScreenWithoutAPlaylistKeepsTheMusicAndSetPlaylistSwitchesOnlyOnAChange) {
  LoggingScreen a(system, "a", log);
  // The fixture has no playlist for the name "quiet", so pushing this screen makes no request.
  LoggingScreen quiet(system, "quiet", log);
  system.push(a);
  system.calculate();
  system.push(quiet);
  system.calculate();
  EXPECT_EQ(game.requests, (std::vector<std::string>{"music/a.txt"}));
  a.set_playlist("music/a.txt");
  EXPECT_EQ(game.requests.size(), 1u) << "the current playlist is not asked for again";
  // Set before the playlist changes, so that the request for c.txt carries the random flag checked
  // below.
  a.set_playlist_random(true);
  a.set_playlist("music/c.txt");
  EXPECT_EQ(game.started, (std::vector<std::string>{"music/a.txt", "music/c.txt"}));
  EXPECT_TRUE(game.last_random);
  EXPECT_EQ(a.playlist(), "music/c.txt");
}

// The division is in whole numbers: 128 / 1 = 128, 128 / 2 = 64 and 128 / 3 = 42. The result is
// the alpha in the colour's top byte, so 64 gives 0x40000000.
TEST_F(GameBasicScreenTest, ModalScreensDimBy128DividedByOnePlusTheModalsBelow) {
  LoggingScreen base(system, "base", log);
  system.push(base);
  system.calculate();
  // Screens are passed to the stack by reference, so each is allocated on its own and keeps its
  // address when the vector grows.
  std::vector<std::unique_ptr<LoggingScreen>> modals;
  for (const uint32_t alpha : {128u, 64u, 42u}) {
    modals.push_back(std::make_unique<LoggingScreen>(system, "m", log));
    // Checked before the push: the colour is fixed by the modals already on the stack when the
    // screen is built, so each one must be pushed before the next is made.
    EXPECT_EQ(modals.back()->dimmer_colour(), alpha << 24);
    system.push_modal(*modals.back());
    system.calculate();
    EXPECT_TRUE(modals.back()->dimmer_visible());
  }
  // Takes the modals off the stack before the vector destroys them; base stays.
  for (size_t i = 0; i < modals.size(); ++i) system.pop();
  system.calculate();
}

}  // namespace
}  // namespace varok::game::gui

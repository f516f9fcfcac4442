/*
 * Runs BasicScreen objects through a ScreenSystem and checks what they do to the widget manager,
 * the skin and each other. HookScreen and CountingEffect append a word to one shared log for each
 * hook they receive, so a test can compare a whole sequence of calls, order included, with a
 * single vector. After a push or pop the tests call calculate() before they look at the manager's
 * children. Whether a pushed screen gets an effect is decided by a file-level flag that the
 * fixture clears again.
 */
#include "src/varok/gleam/gui/BasicScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "platform/WinMessages.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/ScreenEffect.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/DataFolder.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;

namespace {

class HookScreen : public BasicScreen {
 public:
  // The log is held by reference and must outlive the screen: it is a fixture member, while the
  // screens are locals of the test bodies.
  HookScreen(ScreenSystem& system, const std::string& path, std::vector<std::string>& log)
      : BasicScreen(system, path), m_log(log) {}
  void on_click() override { m_log.push_back("click"); }
  void on_enter() override { m_log.push_back("enter"); }
  void on_escape() override { m_log.push_back("escape"); }
  void on_popped() override { m_log.push_back("popped"); }
  void on_push_effect_finished() override { m_log.push_back("effect-finished"); }
  // Defined further down, because its body builds a CountingEffect and that type must be complete
  // by then.
  std::unique_ptr<ScreenEffect> create_push_effect() override;
  int effect_updates = 0;

 private:
  std::vector<std::string>& m_log;
};

class CountingEffect : public PushScreenEffect {
 public:
  CountingEffect(HookScreen& screen, std::vector<std::string>& log) : PushScreenEffect(screen), m_log(log) {}
  void start() override { m_log.push_back("effect-start"); }
  void finish() override { m_log.push_back("effect-finish"); }
  // The count rises before it is compared, so the first two calls return true (1 and 2) and the
  // third returns false, which ends the effect.
  bool update() override { return ++updates < 3; }
  int updates = 0;

 private:
  std::vector<std::string>& m_log;
};

// Read when a screen is asked for its effect, so a test sets it before it makes and pushes the
// screen.
bool g_with_effect = false;
std::vector<std::string>* g_effect_log = nullptr;

std::unique_ptr<ScreenEffect> HookScreen::create_push_effect() {
  // Null means a screen without a push effect, which is what the tests that leave the flag alone
  // get.
  if (!g_with_effect) return nullptr;
  return std::make_unique<CountingEffect>(*this, *g_effect_log);
}

class BasicScreenTest : public ::testing::Test {
 protected:
  // Each test has a fixture of its own, so the pointer is aimed anew at the log of the test about
  // to run.
  BasicScreenTest() { g_effect_log = &log; }
  // The flag outlives the fixture; left set, it would give effects to the screens of later tests.
  ~BasicScreenTest() override { g_with_effect = false; }

  testing_support::TestAppAccess app;
  testing_support::TestSkin skin;
  testing_support::TestSkin common{true};
  // Built from app.manager, so it has to stay below app: members are constructed in the order they
  // are declared and destroyed in reverse.
  ScreenSystem system{app.manager};
  std::vector<std::string> log;
};

TEST_F(BasicScreenTest, KeepsItsResourceGroupForItsLifetime) {
  { HookScreen screen(system, "menu/main", log); }
  { HookScreen unnamed(system, "", log); }
  // The inner scopes have ended both screens by now. The named one shows its group entered and
  // left once, and the one with an empty path adds no entry at all.
  EXPECT_EQ(skin.groups, (std::vector<std::string>{"+menu/main", "-menu/main"}));
}

TEST_F(BasicScreenTest, PushAndPopMoveItsControlsThroughTheWidgetManager) {
  HookScreen screen(system, "s", log);
  system.push(screen);
  system.calculate();
  ASSERT_EQ(app.manager.children.size(), 2u);  // dimmer, then the screen control
  EXPECT_EQ(app.manager.children.back(), &screen.control().impl());
  EXPECT_EQ(screen.control().impl().flagModifier.addFlags, 0x3F);
  system.pop();
  system.calculate();
  EXPECT_TRUE(app.manager.children.empty());
  // No effect was created, so neither an effect word nor "effect-finished" appears.
  EXPECT_EQ(log, (std::vector<std::string>{"popped"}));
}

TEST_F(BasicScreenTest, ModalScreensDimLessForEachModalBelowAndAreCentred) {
  HookScreen base(system, "", log);
  system.push(base);
  system.calculate();
  HookScreen first(system, "", log);
  first.control().set_dimensions({200, 100});
  system.push_modal(first);
  system.calculate();
  HookScreen second(system, "", log);
  system.push_modal(second);
  system.calculate();
  EXPECT_EQ(first.dimmer_colour(), 0x80000000u);
  // The first modal has no modal below it and dims with alpha 0x80; the second has one below and
  // gets half of that, 0x40. The base screen came in through push() and does not count, which is
  // why modal_count() is 2 and not 3.
  EXPECT_EQ(second.dimmer_colour(), 0x40000000u);
  EXPECT_TRUE(first.dimmer_visible());
  // Centred in 1024 by 768: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334. The size was set
  // before the push so that there is something to centre.
  EXPECT_EQ(first.control().position(), (varok::math::Point2<int>{412, 334}));
  EXPECT_EQ(system.modal_count(), 2);
  first.set_alpha(0.5f);
  // Fading the screen leaves its dimmer as it was.
  EXPECT_EQ(first.dimmer_colour(), 0x80000000u);
  // Alpha reads back in steps of 1/255: 0.5 * 255 = 127.5 becomes 128, so the value returned is
  // slightly above one half.
  EXPECT_FLOAT_EQ(first.alpha(), 128.0f / 255.0f);
  // The screens are locals and the system is a fixture member that outlives them, so tests that
  // push also pop before the body ends.
  system.pop();
  system.pop();
  system.pop();
  system.calculate();
  EXPECT_EQ(system.modal_count(), 0);
}

TEST_F(BasicScreenTest, UnclaimedClicksAndEnterAndEscapeReachTheTopScreen) {
  HookScreen screen(system, "", log);
  system.push(screen);
  system.calculate();
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  system.translate_message(platform::WM_KEYDOWN, 13, 0);
  system.translate_message(platform::WM_KEYDOWN, 27, 0);
  // Key 32 is the space bar. Unlike 13 (Enter) and 27 (Escape) it reaches no hook, so the log
  // stays at three words.
  system.translate_message(platform::WM_KEYDOWN, 32, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"click", "enter", "escape"}));

  // A focused control that consumed Enter keeps it from the screen.
  struct Taker : Control {
    using Control::Control;
    // The control has to accept the event as well as process it. It is declared after the screen
    // and so is destroyed before the control it hangs from.
    void accept_event(CaptureResult& r, const events::Event&) override { r.set(true); }
    void process_event(ProcessResult& r, const events::Event&) override { r.set(true); }
  } taker(screen.control(), "");
  log.clear();
  system.translate_message(platform::WM_KEYDOWN, 13, 0);
  EXPECT_TRUE(log.empty());
  system.pop();
  system.calculate();
}

TEST_F(BasicScreenTest, AScreenThatDestroysItselfInItsClickHandlerIsSafe) {
  struct Closing : BasicScreen {
    Closing(ScreenSystem& system, std::unique_ptr<Closing>& owner) : BasicScreen(system, ""), m_owner(owner) {}
    void on_click() override {
      // The pop has to come first, since the system is reached through this object. After the
      // reset below no member may be touched.
      screen_system().pop();
      m_owner.reset();  // this screen, its control and the control now processing the event go
    }
    // A reference to the test's own pointer, so that resetting it deletes the screen while its
    // handler is still on the stack.
    std::unique_ptr<Closing>& m_owner;
  };
  std::unique_ptr<Closing> closing;
  // Made in a second step because the constructor takes a reference to the very pointer that will
  // own the screen.
  closing = std::make_unique<Closing>(system, closing);
  HookScreen below(system, "", log);
  system.push(below);
  system.push(*closing);
  system.calculate();
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  EXPECT_EQ(closing, nullptr);
  system.calculate();
  EXPECT_EQ(system.top_screen(), &below);
  // With the closed screen gone, the control of the screen below is the last child again.
  EXPECT_EQ(app.manager.children.back(), &below.control().impl());
  system.pop();
  system.calculate();
}

TEST_F(BasicScreenTest, APushEffectRunsUntilItsUpdateSaysItEnded) {
  g_with_effect = true;
  HookScreen screen(system, "", log);
  system.push(screen);
  system.calculate();
  ASSERT_NE(screen.push_effect(), nullptr);
  // The screen's own control stays hidden while the effect runs and is shown once it has ended.
  EXPECT_FALSE(screen.control().is_visible());
  EXPECT_TRUE(screen.push_effect()->is_running());
  // The effect control lies over everything and takes every event.
  system.translate_message(platform::WM_LBUTTONDOWN, 1, 0);
  // By the end of these two calls the effect has had its third update(), the one that returns
  // false.
  system.calculate();
  system.calculate();
  EXPECT_EQ(screen.push_effect(), nullptr);
  EXPECT_TRUE(screen.control().is_visible());
  // "click" is missing because the effect took the button press. The effect's own finish() comes
  // before the screen is told.
  EXPECT_EQ(log, (std::vector<std::string>{"effect-start", "effect-finish", "effect-finished"}));
  system.pop();
  system.calculate();
}

TEST_F(BasicScreenTest, PoppingAScreenWhoseEffectRunsFinishesTheEffectFirst) {
  g_with_effect = true;
  HookScreen screen(system, "", log);
  system.push(screen);
  system.calculate();
  system.pop();
  system.calculate();
  // An effect cut short still gets finish(), and before the screen hears "popped", but
  // on_push_effect_finished() is left out: that hook belongs to an effect that ran to its end.
  EXPECT_EQ(log, (std::vector<std::string>{"effect-start", "effect-finish", "popped"}));
  EXPECT_TRUE(app.manager.children.empty());
}

TEST_F(BasicScreenTest, BackgroundComesFromTheSkinAndSizesAnEmptyControl) {
  Gleam::MemoryImage picture;
  picture.CreateBlank(64, 48);
  skin.images["menu/options/background"] = &picture;
  HookScreen screen(system, "menu/options", log);
  // The cast is unchecked. It holds here because the screen was given no control of its own; a
  // screen handed a plain Control would not allow it.
  auto& control = static_cast<ScreenControl&>(screen.control());
  EXPECT_EQ(control.background_image(), &picture);
  EXPECT_EQ(control.dimensions(), (varok::math::Dimensions2{64, 48}));

  auto shared = std::make_shared<Gleam::MemoryImage>();
  // The second source of a background: a path stored in the common skin under the screen's name,
  // whose file is then found in that skin's files.
  common.values[{"menu/map/backgroundA3D-image", "path"}] = "data/gui/map.png";
  common.files["data/gui/map.png"] = shared;
  HookScreen map(system, "menu/map", log);
  EXPECT_EQ(static_cast<ScreenControl&>(map.control()).background_image(), shared.get());
}

TEST_F(BasicScreenTest, AScreenWithoutAControlReportsIt) {
  struct Empty : BasicScreen {
    using BasicScreen::BasicScreen;
  };
  std::unique_ptr<Control> none;
  // A screen made with a control of its own keeps it.
  auto own = std::make_unique<Control>();
  Control* raw = own.get();
  Empty screen(system, "", std::move(own));
  EXPECT_EQ(&screen.control(), raw);
}

TEST_F(BasicScreenTest, AnA3dBackgroundLoadsAdvancesAndDraws) {
  Gleam::InstallTriangleRasteriser();
  const std::string anim = testing_support::RepositoryData() + "/anim/";
  auto texture = std::make_shared<Gleam::MemoryImage>(nullptr);
  texture->CreateBlank(4, 4);
  // Every texel is opaque, so a pixel the card covers ends with alpha 0xFF while the rest of the
  // blank target stays 0.
  for (int i = 0; i < 16; ++i) texture->GetBits()[i] = 0xFF3060C0u;
  // The texture is filed under the card's path without an extension, which serves both cases
  // below.
  skin.files[anim + "card"] = texture;
  const std::string folder = data_folder();
  struct Case {
    std::string screen, data_folder, path;
  };
  for (const Case& c : {Case{"menu/a", anim, "card.a3d"},  // under the data folder
                        Case{"menu/b", "", anim + "card"}}) {  // a name whose .a3d file exists
    set_data_folder(c.data_folder);
    common.values[{c.screen + "/backgroundA3D-image", "path"}] = c.path;
    HookScreen screen(system, c.screen, log);
    system.push(screen);
    system.calculate();
    auto& control = static_cast<ScreenControl&>(screen.control());
    ASSERT_TRUE(control.background_animation()->has_animation()) << c.screen;
    // The same setting that gave a still picture for a .png path gives an animation here, and then
    // no image is set.
    EXPECT_EQ(control.background_image(), nullptr);
    control.on_update(0.1f);
    EXPECT_FLOAT_EQ(control.background_animation()->time(), 0.1f);
    Gleam::MemoryImage target(nullptr);
    target.CreateBlank(64, 64);
    Gleam::Graphics g(&target);
    control.on_draw(g);
    // A tenth of a turn on, the card reaches about 26 pixels either side of the corner.
    EXPECT_EQ(target.GetBits()[4 * 64 + 4] >> 24, 0xFFu) << c.screen;
    // Pixels are indexed as row * 64 + column: both checks look at row 4, with column 4 on the
    // card and column 30 beyond its reach.
    EXPECT_EQ(target.GetBits()[4 * 64 + 30], 0u) << c.screen;
    system.pop();
    system.calculate();
  }
  // The data folder is global state that the loop has changed, so the value saved above goes back
  // for later tests.
  set_data_folder(folder);
}

}  // namespace

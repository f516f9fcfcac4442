#include "Gui/screens/ComicsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/editor/GameScreensHost.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

// Two fragments under "menu/comics/study": the first told in two texts, the second in one.
class ComicsScreenTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  ComicsScreenTest() {
    base.control().set_dimensions({1024, 768});
    system.push(base);
    system.calculate();
    for (int i = 0; i < 2; ++i) {
      auto picture = std::make_shared<Gleam::MemoryImage>();
      picture->CreateBlank(200, 100);
      skin.files["comics/image" + std::to_string(i)] = picture;
      const std::string place = "menu/comics/study/fragment" + std::to_string(i);
      common.positions[place] = {40 + 500 * i, 60};
      common.sizes[place] = {400, 200};
      common.values[{place, "position"}] = "";
    }
    skin.texts["menu/comics/study/@text0"] = u"The storm came at night.";
    skin.texts["menu/comics/study/@text0_0"] = u"The lamp went out.";
    skin.texts["menu/comics/study/@text1_0"] = u"By morning the boat was gone.";
    common.values[{"menu/comics", "position_y"}] = "300";
  }
  std::shared_ptr<ComicsScreen> Pushed() {
    auto screen = ComicsScreen::create(system, "comics", "menu/comics/study", [this] { ++closed; });
    system.push(*screen);
    system.calculate();
    return screen;
  }

  BasicScreen base{system, "base"};
  int closed = 0;
};

TEST_F(ComicsScreenTest, FragmentsTheirPlacesAndTexts) {
  auto screen = Pushed();
  ASSERT_EQ(screen->fragments().size(), 2u);
  EXPECT_EQ(screen->fragments()[1].rect.x, 540);
  EXPECT_EQ(screen->fragments()[1].rect.width, 400);
  EXPECT_EQ(screen->fragments()[0].texts, (std::vector<std::u16string>{u"The storm came at night.", u"The lamp went out."}));
  EXPECT_EQ(screen->fragments()[1].texts, (std::vector<std::u16string>{u"By morning the boat was gone."}));
  EXPECT_EQ(screen->text().text(), u"The storm came at night.");
  EXPECT_TRUE(ComicsScreen::has_fragments("menu/comics/study"));
  EXPECT_FALSE(ComicsScreen::has_fragments("menu/comics/intro"));
}

// Each "next" in turn: the texts, the flight cut short, the last flight, the page and the close.
TEST_F(ComicsScreenTest, NextStepsThroughTextsFlightsAndTheDonePage) {
  auto screen = Pushed();
  struct Step {
    int32_t mode;
    uint32_t fragment;
    uint32_t text;
    int closed;
  };
  const Step after_next[] = {
      {ComicsScreen::reading, 0, 1, 0},       // the fragment's second text
      {ComicsScreen::placing_mode, 0, 1, 0},  // its flight starts
      {ComicsScreen::reading, 1, 0, 0},       // a click places it at once; the next one reads
      {ComicsScreen::placing_mode, 1, 0, 0},
      {ComicsScreen::done, 1, 0, 0},          // the last placed: the page is whole
      {ComicsScreen::done, 1, 0, 1},          // and the page closes, once
      {ComicsScreen::done, 1, 0, 1},          // a click before the pop runs closes nothing more
  };
  for (const Step& s : after_next) {
    SCOPED_TRACE(&s - after_next);
    screen->on_next();
    EXPECT_EQ(screen->mode(), s.mode);
    EXPECT_EQ(screen->fragment_index(), s.fragment);
    EXPECT_EQ(screen->fragment_text_index(), s.text);
    EXPECT_EQ(closed, s.closed);
  }
  system.calculate();
  EXPECT_EQ(system.top_screen(), &base);
}

// The flight speeds up by 7.5 % an update (at 32 ms steps as Python's recurrence p = (p + 0.016)
// x 1.075 gives it) and lands after 24 updates, when the next fragment begins; reading fades the
// picture in by 2 an update up to 255.
TEST_F(ComicsScreenTest, TheFlightAndTheFadeByUpdates) {
  auto screen = Pushed();
  for (int i = 1; i <= 130; ++i) {
    system.calculate();
    EXPECT_EQ(screen->alpha(), std::min(2 * (i + 1), 255)) << i;
  }
  EXPECT_EQ(screen->alpha(), 255);
  screen->on_next();
  screen->on_next();
  ASSERT_EQ(screen->mode(), ComicsScreen::placing_mode);
  const float python[] = {0.0172f, 0.0357f, 0.0556f, 0.0769f, 0.0999f, 0.1246f, 0.1511f, 0.1797f,
                          0.2104f, 0.2433f, 0.2788f, 0.3169f, 0.3579f, 0.4019f, 0.4492f, 0.5001f,
                          0.5548f, 0.6137f, 0.6769f, 0.7448f, 0.8179f, 0.8964f, 0.9809f};
  for (float expected : python) {
    system.calculate();
    ASSERT_EQ(screen->mode(), ComicsScreen::placing_mode);
    EXPECT_NEAR(screen->placing(), expected, 1e-4f);
  }
  system.calculate();
  EXPECT_EQ(screen->mode(), ComicsScreen::reading) << "landed on the 24th update";
  EXPECT_EQ(screen->fragment_index(), 1u);
  EXPECT_EQ(screen->alpha(), 0);
}

TEST_F(ComicsScreenTest, WithoutAPictureTheScreenClosesAtItsPush) {
  auto screen = ComicsScreen::create(system, "no_such_comics", "menu/comics/study", [this] { ++closed; });
  system.push(*screen);
  system.calculate();
  system.calculate();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(screen->mode(), ComicsScreen::done);
  EXPECT_EQ(system.top_screen(), &base);
}

// The reveal's step time from the common skin: a step of 1e-10 seconds shows the text in one
// update, a negative one is reported with its key and leaves the text whole.
TEST_F(ComicsScreenTest, TheRevealStepTimeOfTheSkinIsChecked) {
  common.values[{"menu/comics/text", "char_appear_speed"}] = "1e-10";
  auto tiny = Pushed();
  system.calculate();
  EXPECT_TRUE(tiny->text().is_revealed());

  common.values[{"menu/comics/text", "char_appear_speed"}] = "-0.5";
  LogCapture log;
  auto negative = ComicsScreen::create(system, "comics", "menu/comics/study", nullptr);
  EXPECT_EQ(log.count("menu/comics/text/@char_appear_speed in the skin: \"-0.5\" is outside"), 1) << log.text();
}

TEST_F(ComicsScreenTest, AFragmentWithoutTextsStaysAndSaysSo) {
  skin.texts.clear();
  LogCapture log;
  auto screen = Pushed();
  EXPECT_EQ(screen->fragments().size(), 2u);
  EXPECT_TRUE(log.has("EXPECT: !fragment.texts.empty()")) << log.text();
  EXPECT_TRUE(log.has("EXPECT: fragment_text_index < m_fragments[m_fragment_index].texts.size()")) << log.text();
}

}  // namespace
}  // namespace varok::game::gui

/*
 * Builds modal dialogs from skin entries and checks what they take from where. The entry "type" of
 * the screen's own key, menu/ask, leads to menu/dialogs/frame, which supplies fonts, colours,
 * positions, music and push effect, while the texts and the background come from the screen's key.
 * The constructor reads all this, so a test changes the skin before it makes the screen; later
 * changes need set_title_and_text() or set_text(). A captured log shows whether a failed
 * expectation was reported along the way.
 */
#include "Gui/screens/ModalScreenWithText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Gui/editor/GameScreensHost.h"
#include "Gui/play/PushScreenEffects.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "support/SpotTestFont.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

class ModalScreenWithTextTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  ModalScreenWithTextTest() {
    skin.values[{"menu/ask", "type"}] = "frame";
    // Fonts are found in two steps: the path gives an id, and the id gives the font.
    skin.values[{"menu/dialogs/frame/title/font", "id"}] = "TITLE";
    skin.values[{"menu/dialogs/frame/text/font", "id"}] = "TEXT";
    skin.fonts["TITLE"] = &title_font;
    skin.fonts["TEXT"] = &text_font;
    skin.colours["menu/dialogs/frame/title"] = Gleam::Color(200, 100, 50, 255);
    skin.colours["menu/dialogs/frame/text"] = Gleam::Color(10, 20, 30, 255);
    skin.positions["menu/dialogs/frame/title"] = {0, 24};
    // The title is centred on the frame of the type, which the background then replaces.
    skin.sizes["menu/dialogs/frame"] = {300, 200};
    skin.texts["menu/ask/@title"] = u"Sure?";
    skin.texts["menu/ask/@text"] = u"Really sure?";
    skin.values[{"menu/ask", "background"}] = "data/gui/ask.png";
    background->CreateBlank(300, 200);
    skin.files["data/gui/ask.png"] = background;
    // Playlist and effect are read from the common skin and not from the game's. The effect is
    // chosen by its type name and has its fade time under a key of its own.
    common.values[{"menu/dialogs/frame", "playlist"}] = "music/dialog.txt";
    common.values[{"menu/dialogs/frame", "push_screen_effect_type"}] = "WavePushScreenEffect";
    common.values[{"menu/wave_push_screen_effect", "fade_time"}] = "0.5";
  }
  // The number is the width of one character, which the title's expected sizes build on. The two
  // fonts differ so that a mix-up would show.
  testing_support::SpotTestFont title_font{10};
  testing_support::SpotTestFont text_font{6};
  std::shared_ptr<Gleam::MemoryImage> background = std::make_shared<Gleam::MemoryImage>();
};

TEST_F(ModalScreenWithTextTest, ADialogTypeGivesFrameMusicEffectAndFontsTheScreenKeyTheTexts) {
  LogCapture log;
  ModalScreenWithText screen(system, "menu/ask");
  EXPECT_EQ(skin.groups, (std::vector<std::string>{"+menu/dialogs/frame"})) << "the type's resources";
  // With a type, skin_path() is the type's path, and the screen's own key remains available from
  // screen_skin_path().
  EXPECT_EQ(screen.skin_path(), "menu/dialogs/frame");
  EXPECT_EQ(screen.screen_skin_path(), "menu/ask");
  EXPECT_EQ(screen.screen_type_skin_path(), "menu/dialogs/frame");
  EXPECT_EQ(screen.playlist(), "music/dialog.txt");
  EXPECT_NE(dynamic_cast<WavePushScreenEffect*>(screen.push_screen_effect()), nullptr);
  EXPECT_EQ(screen.title().font(), &title_font);
  EXPECT_EQ(screen.text().font(), &text_font);
  EXPECT_EQ(screen.text().color(), Gleam::Color(10, 20, 30, 255));
  EXPECT_EQ(screen.title().text(), u"Sure?");
  EXPECT_EQ(screen.text().text(), u"Really sure?");
  EXPECT_EQ(screen.background(), background);
  EXPECT_EQ(screen.control().dimensions(), (math::Dimensions2{300, 200}));
  // The title's box is its text's width plus 20 and the font's height, centred on the screen.
  EXPECT_EQ(screen.title().dimensions(), (math::Dimensions2{70, 12}));
  // "Sure?" is 5 characters of 10, plus 20 makes 70, and (300 - 70) / 2 = 115. The 24 is the y of
  // the title's position in the skin.
  EXPECT_EQ(screen.title().position(), (math::Point2<int>{115, 24}));
  EXPECT_EQ(log.count("EXPECT"), 0);
}

// A background picture of several cells (a button-like strip) shows one cell: the screen takes
// the cell's size, not the whole picture's.
TEST_F(ModalScreenWithTextTest, ABackgroundOfCellsSizesTheScreenByOneCell) {
  // Each picture divides into cells of the same size, for example 600 / 2 columns = 300 and 600 /
  // 3 rows = 200.
  const struct {
    int width, height, columns, rows;
    math::Dimensions2 size;
  } cases[] = {{300, 200, 1, 1, {300, 200}}, {300, 400, 1, 2, {300, 200}}, {900, 200, 3, 1, {300, 200}},
               {600, 600, 2, 3, {300, 200}}};
  for (const auto& c : cases) {
    background = std::make_shared<Gleam::MemoryImage>();
    background->CreateBlank(c.width, c.height);
    background->columns = c.columns;
    background->rows = c.rows;
    // The new picture must be in the skin before the screen is constructed, as the size is settled
    // there.
    skin.files["data/gui/ask.png"] = background;
    ModalScreenWithText screen(system, "menu/ask");
    EXPECT_EQ(screen.background(), background);
    EXPECT_EQ(screen.control().dimensions(), c.size) << c.width << "x" << c.height << " in " << c.columns << "x" << c.rows;
  }
}

TEST_F(ModalScreenWithTextTest, ATitleWiderThanTheScreenStartsLeftOfIt) {
  ModalScreenWithText screen(system, "menu/ask");
  skin.texts["menu/wide/@title"] = std::u16string(40, u'W');
  screen.set_title_and_text("menu/wide");
  // 40 characters of 10 plus 20 make 420, so x is -60: the title stays centred and is not held at
  // the left edge.
  EXPECT_EQ(screen.title().position(), (math::Point2<int>{(300 - 420) / 2, 24}));
  EXPECT_EQ(screen.text().text(), u"menu/wide/@text") << "a missing text shows its key";
}

TEST_F(ModalScreenWithTextTest, WithoutADialogTypeTheScreenKeepsNoFontNorTextAndSaysSoAtLayout) {
  skin.values.erase({"menu/ask", "type"});
  // Without a type the playlist is looked up under the screen's own key.
  common.values[{"menu/ask", "playlist"}] = "music/own.txt";
  LogCapture log;
  ModalScreenWithText screen(system, "menu/ask");
  EXPECT_EQ(screen.skin_path(), "menu/ask");
  EXPECT_EQ(screen.playlist(), "music/own.txt");
  EXPECT_EQ(screen.push_screen_effect(), nullptr);
  EXPECT_EQ(screen.title().font(), nullptr);
  EXPECT_EQ(screen.text().text(), u"");
  EXPECT_EQ(log.count("EXPECT"), 0);
  // Construction without a type reports nothing; setting a text starts the layout, which needs the
  // type's path and reports that it is empty.
  screen.set_text(u"late");
  EXPECT_EQ(log.count("EXPECT: !m_screen_type_skin_path.empty()"), 1);
  // The total equals the count of that one message, so nothing else was reported.
  EXPECT_EQ(log.count("EXPECT"), 1);
}

}  // namespace
}  // namespace varok::game::gui

// The demo dialog of skinned controls on the real program's screen stack, run headless on the
// software path: a name typed into the edit box, a list filled past its height (its scroll bar
// appears), a slide bar, and a page of texts placed by the talk table; a golden picture of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "framework/graphics/Graphics.h"
#include "main/GameApp.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/TextGrid.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/EditBox.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/ScrollBar.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/gui/Slidebar.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gleam = varok::gleam;
const char* const kPath = "menu/demo_dialog";

// The dialog as a profile or options screen would build it from the skin.
class DemoDialogScreen : public varok::game::gui::BasicScreen {
 public:
  explicit DemoDialogScreen(gleam::ScreenSystem& system)
      : varok::game::gui::BasicScreen(system, kPath),
        name(control().impl(), std::string(kPath) + "/name"),
        players(control().impl(), std::string(kPath) + "/players"),
        volume(control().impl(), std::string(kPath) + "/volume") {
    gleam::TextGrid grid(gleam::skin_file_path(), std::string(kPath) + "/talk_table");
    for (const char* cell : {"title", "talker", "text", "note"}) {
      auto spot = std::make_unique<gleam::TextSpot>();
      spot->set_font(gleam::skin().font("FONT_TEXT"));
      spot->set_color(Gleam::Color(60, 40, 20));
      spot->set_text(gleam::skin().text(std::string(kPath) + "/@" + cell));
      // Lines wrap at the widest a page cell may be, then the spot takes the text's size.
      spot->set_dimensions({280, 0});
      spot->fit_to_text();
      grid.attach_spot(spot.get(), cell);
      page.push_back(std::move(spot));
    }
  }

  void on_draw(Gleam::Graphics& g) override {
    g.SetColor(Gleam::Color(236, 226, 204));
    g.FillRect(0, 0, size().x, size().y);
    for (const auto& spot : page) spot->draw(g);
  }

  gleam::EditBox name;
  gleam::ListBox players;
  gleam::Slidebar volume;
  std::vector<std::unique_ptr<gleam::TextSpot>> page;
};

class DemoDialogTest : public testing_support::SoftwareGameRun {};

TEST_F(DemoDialogTest, TypedNameLongListSlideBarAndTalkPageShowAsTheSkinSays) {
  testing_support::ProgramInItsFolder app;
  app.Init();
  const Gleam::WindowHandle window = app.GetMainWindow();
  Step(app, 2);
  platform::send_message(window, platform::WM_LBUTTONDOWN, 1, (300 << 16) | 200);  // past the logos
  Step(app, 4);

  auto dialog = std::make_shared<DemoDialogScreen>(*app.game_screen_system());
  DemoDialogScreen& d = *dialog;
  app.game_screen_system()->session_controller()->push_screen(dialog);
  Step(app, 2);

  d.name.focus();
  for (char16_t c : std::u16string(u"Ann Lee")) platform::send_message(window, platform::WM_CHAR, c, 0);
  // The program's loop hands typed characters to the widget with the focus.
  app.HandleQueuedMessage(false);
  for (int i = 1; i <= 12; ++i) d.players.add_line(u"Captain number " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
  d.players.set_selected_index(2);
  d.volume.set_value(70);
  Step(app, 3);

  EXPECT_EQ(d.name.text(), u"Ann Lee");
  ASSERT_NE(d.players.scroll_bar(), nullptr) << "twelve lines do not fit";
  EXPECT_EQ(d.players.scroll_bar()->parent, &d.players);
  EXPECT_EQ(d.volume.value(), 70);
  EXPECT_EQ(d.page[2]->line_count(), 2) << "the escape in the text breaks its line";
  EXPECT_GT(d.page[2]->position().x, d.page[1]->position().x) << "the text stands right of its talker";
  ExpectGolden(Area{"demo_dialog", 162, 94, 700, 580});
}

}  // namespace

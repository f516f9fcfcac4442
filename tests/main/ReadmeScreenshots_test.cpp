// The pictures of the real program that the README shows, made headless on the software path from
// the bundled data, as the golden frames are made: the main menu greeting a player, the campaign
// map with the garden's tooltip, and the garden being played. Disabled in the test runs;
// scripts/make_screenshots.sh runs it with VAROK_SCREENSHOTS naming the folder to write into.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "main/CampaignScreen.h"
#include "main/GameScreen.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/PngFile.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;

class ReadmeScreenshots : public testing_support::SoftwareGameRun {
 protected:
  // The whole frame shown last, opaque, written as `name`.png into the folder asked for.
  void Save(const std::string& name) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = screen.GetBits()[i] | 0xFF000000u;
    const std::string path = folder_out + "/" + name + ".png";
    ASSERT_TRUE(testing_support::WritePng(path, kWidth, kHeight, pixels.data())) << path;
  }

  std::string folder_out;
};

TEST_F(ReadmeScreenshots, DISABLED_MenuMapAndLevel) {
  const char* out = std::getenv("VAROK_SCREENSHOTS");
  ASSERT_NE(out, nullptr) << "VAROK_SCREENSHOTS names the folder the pictures go to";
  folder_out = out;
  testing_support::ProgramInItsFolder app;

  // The main menu greeting the player made on the first run, the pointer resting on Play.
  ToTheMainMenu(app, u"Ann Lee");
  MoveTo(app, 540, 322);
  Step(app, 30);
  Save("main_menu");

  // The campaign map once the pier is played: the garden's button faded in over the harbour, its
  // tooltip shown under the pointer.
  PlayThroughProgress(app, {"0;0"});
  Click(app, 512, 320);  // Play
  Step(app, 4);
  ReadTheStartComics(app);
  gui::CampaignScreen* map = WaitFor<gui::CampaignScreen>(app);
  ASSERT_NE(map, nullptr) << TopName(app);
  Step(app, 40);
  ASSERT_EQ(map->level_buttons().size(), 1u);
  const auto at = map->level_buttons()[0].button->absolute_position();
  const uint32_t middle = static_cast<uint32_t>(((at.y + 32) << 16) | (at.x + 32));
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, middle);
  Step(app);
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEHOVER, 0, middle);
  Step(app, 20);
  Save("campaign_map");

  // The garden a few seconds into play: the task list faded in, the apple clicked and taken.
  Choose(app, "0;1");
  ASSERT_NE(WaitFor<gui::GameScreen>(app), nullptr) << TopName(app);
  Step(app, 90);
  Click(app, 145, 428);
  Step(app, 12);
  MoveTo(app, 600, 470);
  Step(app, 6);
  Save("level_garden");
}

}  // namespace

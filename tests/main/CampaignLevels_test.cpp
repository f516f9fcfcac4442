// The demo levels opened by their folder names, found as the game actions of the demo campaign's levels, and
// played in the real program, headless, into the player's progress.
#include "support/CampaignLevels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/play/HudInterface.h"
#include "Gui/screens/PauseScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/GameScreen.h"
#include "platform/Random.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/GameProgram.h"
#include "support/SoftwareGameRun.h"

namespace varok::game::gui {
namespace {

TEST(CampaignLevelsTest, EachDemoLevelIsTheGameActionOfItsCampaignLevel) {
  gleam::XmlAttributesReader xml;
  ASSERT_TRUE(xml.load(std::string(VAROK_REPOSITORY) + "/data/logic/levels/campaign.xml"));
  const core::CampaignGraph campaign(xml);
  const struct {
    const char* name;
    const char* level_id;  // "" outside the campaign
    uint32_t action_index;
  } cases[] = {
      {"pier", "0;0", 1},  {"garden", "0;1", 0}, {"pantry", "1;0", 0}, {"study", "1;1", 1},
      {"orchard", "1;2", 0}, {"attic", "2;0", 0}, {"twins", "2;1", 0},  {"cellar", "1;3", 0},
      {"loft", "2;2", 0},  {"gard", "", 0},     {"", "", 0},
  };
  for (const auto& c : cases) {
    const core::LevelActionID id = campaign_game_action(campaign, c.name);
    EXPECT_EQ(id.level_id.str(), c.level_id) << c.name;
    EXPECT_EQ(id.action_index, c.action_index) << c.name;
  }
}

class CampaignLevelsRunTest : public testing_support::SoftwareGameRun {};

// With ghosts for fouls, each foul in the garden opened from the map costs the player's progress
// one foul and the head-up display one ghost; what is left stays when the level is left.
TEST_F(CampaignLevelsRunTest, GhostFoulsSpendTheProgressesFouls) {
  const std::string skin_path = "data/common_skin.xml";
  std::ifstream in(skin_path, std::ios::binary);
  std::string skin((std::istreambuf_iterator<char>(in)), {});
  const std::string empty = "<fouls type=\"empty\"";
  ASSERT_NE(skin.find(empty), std::string::npos);
  skin.replace(skin.find(empty), empty.size(), "<fouls type=\"ghosts\"");
  std::ofstream(skin_path, std::ios::binary | std::ios::trunc) << skin;

  testing_support::ProgramInItsFolder app;
  PastTheLogos(app);
  ScreenSystem& screens = *app.game_screen_system();
  core::Session& session = *screens.session_controller()->session();
  auto fouls = [&session] { return session.progress()->num_fouls(logic::location_level); };
  ASSERT_EQ(fouls(), 3);
  platform::srand(7);
  StartDemoLevel(app, '2');
  Step(app, 3);
  auto* game = dynamic_cast<GameScreen*>(screens.top_screen());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(session.progress()->level_id_curr().str(), "0;1");
  GameDesktop& desktop = game->desktop();
  Step(app, 2);
  ASSERT_NE(desktop.interface_(), nullptr);
  EXPECT_EQ(desktop.interface_()->ghost_count(), 3u);
  // Clicks on the open sky are bad ones; the third fills the meter and costs a foul, whose ghost
  // then flies over the field and holds the clicks after it.
  desktop.set_cursor_pos({512, 20});
  Step(app);
  const int expected[] = {3, 3, 2, 2};
  for (int left : expected) {
    desktop.on_select_press();
    Step(app);
    EXPECT_EQ(fouls(), left);
    EXPECT_EQ(desktop.interface_()->ghost_count(), static_cast<size_t>(left));
  }
  game->open_break_screen();
  Step(app, 2);
  game->on_break_button(GameBreakScreen::kExit);
  Step(app, 3);
  EXPECT_TRUE(session.progress()->level_id_curr().empty());
  EXPECT_EQ(fouls(), 2) << "the fouls left run on to the next level";
}

}  // namespace
}  // namespace varok::game::gui

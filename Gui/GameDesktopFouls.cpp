// What a foul costs the player. Only the count of ghosts is kept here so far: the other fouls
// kinds' penalties, the ghost's flight over the level and the foul's sound come with the penalties.
#include "Gui/GameDesktop.h"
#include "Gui/HudInterface.h"
#include "logic/CampaignProgressData.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

void GameDesktop::on_foul() {
  if (fouls_type() != "ghosts") return;
  logic::CampaignProgressData* progress = campaign_progress();
  Interface* hud = interface_();
  if (!hud || !progress || progress->num_fouls(logic::location_level) <= 0) {
    expect_failed("game_interface && player->campaign_progress().num_fouls(CampaignProgressData::location_level) > 0");
    return;
  }
  progress->dec_fouls(logic::location_level, 1);
  hud->take_ghost();
}

}  // namespace varok::game::gui

#pragma once
// The real program at its main menu with a trophy room to push over it: the logged-in player, their
// purse and their trophies, for the trophy room's tests.
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "logic/CampaignProgressData.h"
#include "main/GameApp.h"
#include "main/TrophyScreen.h"
#include "support/SoftwareGameRun.h"

namespace testing_support {

class TrophyRoomRun : public SoftwareGameRun {
 protected:
  // Past the logos to the menu, with the player the room will serve.
  void ToTheMenuWithPlayer(varok::game::GameApp& app) {
    ToTheMainMenu(app);
    screens = app.game_screen_system();
    player = screens->session_controller()->session()->campaign_player();
    if (!player) throw std::runtime_error("no player");
  }
  void Purse(int32_t amount) {
    varok::game::core::CampaignProgressBase& progress = *player->campaign_progress();
    progress.dec_score(progress.score(varok::game::logic::location_purse) - amount,
                       varok::game::logic::score_trophy_buy);
  }
  int32_t PurseNow() const { return player->campaign_progress()->score(varok::game::logic::location_purse); }
  bool Owns(const varok::game::core::TrophyKey& key) const {
    for (const varok::game::core::TrophyKey& k : player->trophies())
      if (k == key) return true;
    return false;
  }

  varok::game::gui::ScreenSystem* screens = nullptr;
  std::shared_ptr<varok::game::core::CampaignPlayer> player;
};

}  // namespace testing_support

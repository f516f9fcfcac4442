#pragma once
// Sells a tip during a hidden-object level for part of the level's score: the text names the
// price in place of "%cost%", OK is disabled while the level score is below it, and OK (or
// Enter) charges the level score and gives the tip back its charge. Either answer pops the screen.
#include "Gui/screens/ConfirmationScreens.h"

namespace varok::game::core {
class CampaignPlayer;
}

namespace varok::game::logic {
class Game;
}

namespace varok::game::gui {

class TipBuyScreen : public ConfirmationScreen {
 public:
  // Without a player (or a progress) nothing can pay: OK stays disabled and buys nothing.
  TipBuyScreen(gleam::ScreenSystem& system, logic::Game& game, core::CampaignPlayer* player);
  ~TipBuyScreen() override;

  void on_forward() override;
  void on_cancel() override;

 private:
  // The level score, or -1 without a progress to pay from.
  int level_score() const;

  logic::Game* m_game;
  core::CampaignPlayer* m_player;
};

}  // namespace varok::game::gui

/*
 * Checks the level score against the tip's price twice, once to set up the OK button and again
 * when the answer arrives, because the answer can come without the button. Both checks go through
 * one score helper, which also covers a missing player or progress.
 */
#include "Gui/screens/TipBuyScreen.h"

#include <map>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "logic/CampaignProgressData.h"
#include "logic/Game.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTipBuy = "menu/TipBuyScreen";

}  // namespace

TipBuyScreen::TipBuyScreen(gleam::ScreenSystem& system, logic::Game& game, core::CampaignPlayer* player)
    : ConfirmationScreen(system, kTipBuy, true), m_game(&game), m_player(player) {
  const int cost = m_game->tip_buy_cost();
  std::u16string text = gleam::skin_access().text(std::string(kTipBuy) + "/@text");
  gleam::Skin::substitute(std::map<std::u16string, std::u16string>{{u"%cost%", to_wide(std::to_string(cost))}}, text);
  set_text(text);
  ok_button().set_enabled(level_score() >= cost);
}

TipBuyScreen::~TipBuyScreen() = default;

// The -1 lies below any price of zero or more, so even a free tip is refused when there is no
// progress.
int TipBuyScreen::level_score() const {
  if (m_player == nullptr || !m_player->campaign_progress()) return -1;
  return m_player->campaign_progress()->score(logic::location_level);
}

void TipBuyScreen::on_forward() {
  ConfirmationScreen::on_forward();
  // Enter answers as OK whatever the button's state, so the score is checked again here.
  const int cost = m_game->tip_buy_cost();
  // Passing this test also proves that the player and progress exist, which the charge below
  // relies on. A score equal to the price is enough.
  if (level_score() >= cost) {
    m_player->campaign_progress()->dec_score(cost, logic::score_tip_buy);
    m_game->add_tip_charge(1.0f);
  }
  system().pop();
}

void TipBuyScreen::on_cancel() {
  ConfirmationScreen::on_cancel();
  system().pop();
}

}  // namespace varok::game::gui

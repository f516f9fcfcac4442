// What a foul costs the player, by the session's kind of penalty: a ghost over the play field, a
// loss of level score, a hidden cursor or blots to rub off. Every kind plays the foul's sound.
#include <algorithm>
#include <limits>

#include "Core/Session.h"
#include "Gui/play/FoulBlots.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/GhostRenderer.h"
#include "Gui/play/HudInterface.h"
#include "logic/CampaignProgressData.h"
#include "logic/CursorManager.h"
#include "logic/Mission.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// Applies one penalty per foul: on_foul picks a helper by the session's kind, and the helper
// changes the desktop, its HUD or the level's progress. A helper that lacks what it needs returns
// early, yet the sound still follows. For a ghost, the level's foul count must be above zero and
// drops by one before the HUD is asked, so it drops even when no ghost comes back.
void release_ghost(GameDesktop& desktop) {
  logic::CampaignProgressData* progress = desktop.campaign_progress();
  Interface* hud = desktop.interface_();
  if (!hud || !progress || progress->num_fouls(logic::location_level) <= 0) {
    expect_failed("game_interface && player->campaign_progress().num_fouls(CampaignProgressData::location_level) > 0");
    return;
  }
  progress->dec_fouls(logic::location_level, 1);
  if (std::shared_ptr<Ghost> ghost = hud->take_ghost()) desktop.add_renderer(std::make_shared<GhostRenderer>(&desktop, ghost));
}

void take_score(GameDesktop& desktop) {
  logic::CampaignProgressData* progress = desktop.campaign_progress();
  if (!progress) return;
  const int32_t value =
      gleam::common_skin_access().int_value_in("menu/game/fouls", "value", 0, Range<int>{0, 1'000'000'000});
  // Capped so that the loss never exceeds the level score: with a value of 500 and a score of 300,
  // the loss is 300.
  const int32_t loss = std::min(value, progress->score(logic::location_level));
  progress->dec_score(loss, logic::score_foul);
  const std::shared_ptr<logic::Mission>& mission = desktop.game().mission();
  // Read after the deduction, so a foul that uses up the score fails the mission, as does one at a
  // score already 0.
  if (progress->score(logic::location_level) == 0 && mission) mission->fail();
}

void hide_cursor(GameDesktop& desktop) {
  const core::FoulsParams* fouls = desktop.fouls_params();
  const auto* params = fouls ? dynamic_cast<const core::FoulCursorHideParams*>(fouls->params.get()) : nullptr;
  if (!params) {
    expect_failed("dynamic_cast<const FoulCursorHideParams*>(session.foul().foul_params())");
    return;
  }
  const float until = desktop.cursor_hidden_until();
  // Infinity means no hiding is under way. The end is counted in play time, and further fouls add
  // to it: with a value of 5, a foul at 10 gives 15, and another at 12 gives 20, not 17.
  if (until == std::numeric_limits<float>::infinity()) {
    desktop.set_cursor_hidden_until(desktop.game().play_time() + params->value);
    if (CursorManager* cursors = desktop.cursor_manager()) cursors->hide_system_cursor();
  } else {
    desktop.set_cursor_hidden_until(until + params->value);
  }
}

}  // namespace

void GameDesktop::on_foul() {
  switch (fouls_kind()) {
    case core::fouls_type_ghosts:
      release_ghost(*this);
      break;
    case core::fouls_type_score:
      take_score(*this);
      break;
    case core::fouls_type_cursor_hide:
      hide_cursor(*this);
      break;
    case core::fouls_type_blot:
      foul_blots().add();
      break;
    default:
      break;
  }
  sound("data//sound//game//foul");
}

}  // namespace varok::game::gui

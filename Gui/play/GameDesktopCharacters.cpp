// The play field's characters: the fairies its timer makes and the persons of its level.
#include <memory>

#include "Gui/play/FairyRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/PersonRenderer.h"
#include "Gui/play/TrophyAction.h"
#include "logic/GameAction.h"
#include "logic/Person.h"

namespace varok::game::gui {

// Puts characters on the play field as renderers. A fairy gets a new renderer each time, which is
// then also sent out inside a game action, while a person gets one only if none shows it yet.
void GameDesktop::make_fairy() {
  auto fairy = std::make_shared<FairyRenderer>(this);
  add_renderer(fairy);
  play_sound("data//sound//game//fairy_appear");
  logic::GameAction action(logic::game_action_fairy, std::make_shared<GameActionData_Fairy>(fairy));
  on_game_action(action);
}

void GameDesktop::add_person_renderer(const std::shared_ptr<logic::Person>& person) {
  for (const std::shared_ptr<BasicGameRenderer>& renderer : renderers()) {
    const auto* shown = dynamic_cast<const PersonRenderer*>(renderer.get());
    // A repeated call for a person already shown ends here; renderers of other types fail the cast
    // and are passed over.
    if (shown && shown->is_of(*person)) return;
  }
  add_renderer(std::make_shared<PersonRenderer>(this, person));
}

}  // namespace varok::game::gui

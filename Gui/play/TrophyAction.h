#pragma once
// The payload of the fairy's game action: action 25 (a fairy appeared) carries the new fairy. (The
// trophies' actions 40 and 41 carry the trophy's record, declared beside the trophy's appearance
// among the effect renderers, which posts and hears them.)
#include <memory>
#include <utility>

#include "logic/GameAction.h"

namespace varok::game::gui {

class FairyRenderer;

// Game action 25. The fairy may be gone by the time a listener looks.
struct GameActionData_Fairy : logic::GameActionData {
  explicit GameActionData_Fairy(std::weak_ptr<FairyRenderer> f) : fairy(std::move(f)) {}
  std::weak_ptr<FairyRenderer> fairy;
};

}  // namespace varok::game::gui

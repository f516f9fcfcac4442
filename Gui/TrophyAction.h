#pragma once
// The payloads of the fairy's and the trophies' game actions: action 25 (a fairy appeared) carries
// the new fairy, actions 40 (a trophy shows up) and 41 (the player points at a trophy in the
// trophy room) the trophy's record.
#include <memory>
#include <string>

#include "logic/GameAction.h"
#include "src/varok/math/Vector.h"

namespace varok::game::gui {

class FairyRenderer;

// Game action 25. The fairy may be gone by the time a listener looks.
struct GameActionData_Fairy : logic::GameActionData {
  explicit GameActionData_Fairy(std::weak_ptr<FairyRenderer> f) : fairy(std::move(f)) {}
  std::weak_ptr<FairyRenderer> fairy;
};

// A trophy among the player's trophies (chapter, slot, index) and how the trophy room shows it.
struct TrophyActionParams {
  // Negative when the trophy room's node belongs to no chapter.
  int chapter = 0;
  int slot = 0;
  int index = 0;
  // The picture under "data/gui/trophy/".
  std::string fname;
  int price = 0;
  math::Point2<int> pos;
  int depth = 0;
  std::string group;

  // Another step of the same trophy: the same group, other numbers.
  bool same_numbers(const TrophyActionParams& other) const {
    return chapter == other.chapter && slot == other.slot && index == other.index;
  }
};

// Game actions 40 and 41.
struct GameActionData_Trophy : logic::GameActionData {
  GameActionData_Trophy() = default;
  explicit GameActionData_Trophy(TrophyActionParams p) : params(std::move(p)) {}
  TrophyActionParams params;
};

}  // namespace varok::game::gui

#pragma once
// Stands in for the trophy records of the play screen until it is built: what a trophy's
// appearance posts and compares.
#include <string>

#include "logic/GameAction.h"

namespace varok::game::gui {

struct TrophyActionParams {
  int number0 = 0;
  int number1 = 0;
  int number2 = 0;
  std::string name;
  int number3 = 0;
  int x = 0;
  int y = 0;
  int level = 0;
  std::string text2;

  // Another step of the same trophy: the same second text, other leading numbers.
  bool same_numbers(const TrophyActionParams& other) const {
    return number0 == other.number0 && number1 == other.number1 && number2 == other.number2;
  }
};

// Game actions 40 and 41.
struct GameActionData_Trophy : logic::GameActionData {
  TrophyActionParams params;
};

}  // namespace varok::game::gui

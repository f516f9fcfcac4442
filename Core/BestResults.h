#pragma once
// The game's one high-score list: a table of the results manager, ten rows of a name and a game
// score, best first, equal scores in the order they came; and the rows the language skin gives it
// when it is empty or cleared.
#include <vector>

#include "Core/Profile.h"

namespace varok::gleam {
class SkinAccess;
}

namespace varok::game::core {

inline constexpr const char* best_results_table_name = "A7CCE641-3829-4cbb-B7FA-0FEA98260907";
inline constexpr int32_t best_results_limit = 10;

// "menu/best-results/default/player" + n from 1 while its "score" exists: the score and, as the
// name, the language text of that key (the key itself when it has none).
std::vector<ResultEntry> default_best_results(gleam::SkinAccess& skin);

}  // namespace varok::game::core

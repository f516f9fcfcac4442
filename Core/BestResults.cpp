/*
 * Collects the default rows from numbered skin keys, reading each score with 0 to 1000000000 as
 * its range.
 */
#include "Core/BestResults.h"

#include <string>

#include "Core/PlayResult.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {

std::vector<ResultEntry> default_best_results(gleam::SkinAccess& skin) {
  std::vector<ResultEntry> rows;
  for (int n = 1;; ++n) {
    const std::string key = "menu/best-results/default/player" + std::to_string(n);
    // The first number without a score ends the list, so player4 is not read when player3 has
    // none.
    if (!skin.value_exist(key, "score")) break;
    rows.emplace_back(to_narrow(skin.text(key)), std::make_shared<GameScoreResult>(skin.int_value_in(key, "score", 0, Range<int>{0, 1000000000})));
  }
  return rows;
}

}  // namespace varok::game::core

#pragma once
// What a mini-game computes before its screen opens, on the screen-data loader's thread.
#include <map>
#include <string>

namespace varok::gleam {

// Stands in for the mini-games' own settings until the mini-games are built: the values of the
// key's element in "mini_games.xml", by their paths below it ("@screen_skin_name", "field/@size").
struct MiniGameSettings {
  std::map<std::string, std::string> values;
};

// The precomputed data of a mini-game, filled by its load given the kind's settings.
class MiniGamePrecomputeDataBase {
 public:
  virtual ~MiniGamePrecomputeDataBase() = default;
  virtual void load(const MiniGameSettings& settings) = 0;
};

}  // namespace varok::gleam

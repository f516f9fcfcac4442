#pragma once
// One buyable trophy of the trophy room, as the common skin describes it.
#include <cstdint>
#include <string>

#include "Core/ProgressRecord.h"

namespace varok::gleam {
class SkinAccess;
}

namespace varok::game::core {

struct Trophy {
  std::string fname;  // the trophy's picture
  int32_t price = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t depth = 0;  // drawing depth in the room
  std::string group;
  // Which chapter list (-1: the shared one), slot and item the trophy is: set by whoever reads
  // the list, and the key the player keeps once it is bought.
  Key12 key;
};

// Reads "fname", "price", "pos" ("x;y"), "depth" and "group" at the skin path; false, with the
// item unchanged, when any of the first three is missing.
bool read_trophy_item(Trophy& item, const std::string& path, gleam::SkinAccess& skin);
// The same from the common skin.
bool read_trophy_item(Trophy& item, const std::string& path);

}  // namespace varok::game::core

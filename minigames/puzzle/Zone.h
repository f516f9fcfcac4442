#pragma once
// The areas in which the jigsaw scatters its pieces, under the jigsaw's own stream names.
#include "logic/Zone.h"

namespace varok::puzzle {

using Vector2F = math::Vector2<float>;
using Zone = game::lib::Zone<game::lib::PuzzleZoneNames>;
using ZoneBox = game::lib::ZoneBox<game::lib::PuzzleZoneNames>;
using ZoneCompound = game::lib::ZoneCompound<game::lib::PuzzleZoneNames>;

}  // namespace varok::puzzle

#pragma once
// The areas in which the pipe move scatters its loose pieces, under the pipe move's own stream
// names. The game reads its zones from the settings for each game.
#include "logic/Zone.h"

namespace varok::pipe_move {

using Vector2F = math::Vector2<float>;
using Zone = game::lib::Zone<game::lib::PipeMoveZoneNames>;
using ZoneBox = game::lib::ZoneBox<game::lib::PipeMoveZoneNames>;
using ZoneCompound = game::lib::ZoneCompound<game::lib::PipeMoveZoneNames>;

}  // namespace varok::pipe_move

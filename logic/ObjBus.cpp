/*
 * Asks the game for a packet sender through a shared request and hands it to a client that has
 * none yet.
 */
#include "logic/ObjBus.h"

#include <memory>

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/Report.h"

namespace varok::game::logic {

bool attach_client_once(Game& game, GamePacketClient& client) {
  if (client.attached()) return false;
  auto request = std::make_shared<GameActionData_GamePacketSender>();
  GameAction ask(game_action_get_sender, request);
  game.send(ask);
  // A receiver must have filled in the sender before send returns.
  if (!request->game_packet_sender) {
    report("data->game_packet_sender");
    return false;
  }
  client.set_sender(request->game_packet_sender);
  return true;
}

}  // namespace varok::game::logic

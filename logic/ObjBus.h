#pragma once
// How a level object joins the game-action bus: it asks the level for the hub (action 32) and
// attaches its own client. Objects attach from more than one hook (a new object on joining the
// level, a restored one on loading and then on joining), so attaching is idempotent: a client
// already attached is left as it is and its subscriptions are not made twice.
namespace varok::game::logic {

class Game;
class GamePacketClient;

// True when the client was attached now, so the caller subscribes its listeners; false when it
// was attached already or the level gave no hub (reported as "data->game_packet_sender").
bool attach_client_once(Game& game, GamePacketClient& client);

}  // namespace varok::game::logic

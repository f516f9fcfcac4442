#pragma once
// The game-action bus as far as the program's start and end use it: listeners subscribe to an
// action id and are called, in subscription order, on the sending thread. The play rules bring
// the actions' payloads and the rest of the bus.
#include <functional>
#include <map>
#include <vector>

namespace varok::game::logic {

struct GameAction {
  explicit GameAction(int action_id) : id(action_id) {}
  int id;
};

// The ids the program's start and end send.
inline constexpr int kActionSkinsLoaded = 59;
inline constexpr int kActionApplicationExit = 44;

class GamePacketSender {
 public:
  using Listener = std::function<void(const GameAction&)>;

  void subscribe(int id, Listener listener);
  // Listeners added while an action is sent hear the next one.
  void send(const GameAction& action);

 private:
  std::map<int, std::vector<Listener>> m_listeners;
};

}  // namespace varok::game::logic

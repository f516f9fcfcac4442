/*
 * Dispatches each action synchronously to the listeners stored under its id.
 */
#include "main/GamePacketSender.h"

namespace varok::game::logic {

void GamePacketSender::subscribe(int id, Listener listener) { m_listeners[id].push_back(std::move(listener)); }

void GamePacketSender::send(const GameAction& action) {
  auto it = m_listeners.find(action.id);
  if (it == m_listeners.end()) return;
  // Looping over a copy stays valid when a listener subscribes to this id and the stored vector
  // reallocates.
  const std::vector<Listener> listeners = it->second;
  for (const Listener& listener : listeners) listener(action);
}

}  // namespace varok::game::logic

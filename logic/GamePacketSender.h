#pragma once
// The game-action bus: one listener list per action id, called synchronously in subscription
// order. Dispatch is re-entrant on the one thread that uses it: a listener may unsubscribe itself
// or others, subscribe new listeners and post further actions while it runs.
#include <cstdint>
#include <functional>
#include <list>
#include <vector>

#include "logic/GameAction.h"

namespace varok::game::logic {

class GamePacketSender {
 public:
  using Callback = std::function<void(GameAction&)>;

  // The id and the serial number of one entry; valid until the entry is removed, and harmless
  // afterwards (unsubscribing it again does nothing).
  struct Subscription {
    int id = -1;
    uint64_t serial = 0;
  };

  GamePacketSender();
  // Announces its end with action 45, so that every attached client lets go of its handles.
  ~GamePacketSender();
  GamePacketSender(const GamePacketSender&) = delete;
  GamePacketSender& operator=(const GamePacketSender&) = delete;

  // Appends the callback to the list of the id. An id outside 0..67 is refused (soft check) and
  // gives a handle that names nothing.
  Subscription subscribe(int id, Callback callback);
  void unsubscribe(const Subscription& subscription);
  // Calls every listener of the action's id with the action; an exception of a listener passes out.
  void send(GameAction& action);

  // Listeners of one id (tests and the developer overlay).
  size_t listeners_count(int id) const;

 private:
  struct Entry {
    Callback callback;
    uint64_t serial = 0;
    int running = 0;  // calls of this entry in progress (nested dispatches may call it again)
  };
  using List = std::list<Entry>;
  struct DispatchRecord {
    int id;
    List::iterator next;
  };

  void release_removed();

  std::vector<List> m_lists;
  std::vector<DispatchRecord> m_dispatch_stack;
  // Entries removed while their callback runs: kept alive until no dispatch is in progress, so a
  // listener that unsubscribes itself does not destroy the function object it is running in.
  List m_removed;
  uint64_t m_next_serial = 1;
};

class GamePacketClient {
 public:
  GamePacketClient() = default;
  explicit GamePacketClient(GamePacketSender* sender) { set_sender(sender); }
  ~GamePacketClient() { disconnect_all(); }
  GamePacketClient(const GamePacketClient&) = delete;
  GamePacketClient& operator=(const GamePacketClient&) = delete;

  // Attaches the client; it lets go of everything when the sender announces its end.
  void set_sender(GamePacketSender* sender);
  void subscribe(int id, GamePacketSender::Callback callback);
  void send(GameAction& action);
  void disconnect_all();

  GamePacketSender* sender() const { return m_sender; }
  bool attached() const { return m_sender != nullptr; }
  size_t subscriptions_count() const { return m_subscriptions.size(); }

 private:
  GamePacketSender* m_sender = nullptr;
  std::vector<GamePacketSender::Subscription> m_subscriptions;
};

}  // namespace varok::game::logic

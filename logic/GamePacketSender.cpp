#include "logic/GamePacketSender.h"

#include "src/varok/Error.h"

namespace varok::game::logic {

GamePacketSender::GamePacketSender() : m_lists(game_actions_count) {}

GamePacketSender::~GamePacketSender() {
  GameAction end(game_action_sender_end);
  try {
    send(end);
  } catch (const std::exception& e) {
    // A destructor must not throw; the lists are freed all the same.
    report_at(VAROK_PLACE, e);
  }
}

GamePacketSender::Subscription GamePacketSender::subscribe(int id, Callback callback) {
  if (!VAROK_EXPECT(id >= 0 && id < game_actions_count)) return {};
  const uint64_t serial = m_next_serial++;
  m_lists[static_cast<size_t>(id)].push_back(Entry{std::move(callback), serial, 0});
  return {id, serial};
}

void GamePacketSender::unsubscribe(const Subscription& subscription) {
  if (subscription.id < 0 || subscription.id >= game_actions_count) return;
  List& list = m_lists[static_cast<size_t>(subscription.id)];
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->serial != subscription.serial) continue;
    for (DispatchRecord& record : m_dispatch_stack)
      if (record.id == subscription.id && record.next == it) ++record.next;
    if (it->running > 0)
      m_removed.splice(m_removed.end(), list, it);
    else
      list.erase(it);
    return;
  }
}

void GamePacketSender::send(GameAction& action) {
  const int id = action.id;
  if (!VAROK_EXPECT(id >= 0 && id < game_actions_count)) return;
  List& list = m_lists[static_cast<size_t>(id)];
  if (list.empty()) return;
  const size_t depth = m_dispatch_stack.size();
  m_dispatch_stack.push_back({id, list.begin()});
  struct Pop {
    GamePacketSender& sender;
    size_t depth;
    ~Pop() {
      sender.m_dispatch_stack.resize(depth);
      if (depth == 0) sender.release_removed();
    }
  } pop{*this, depth};
  while (m_dispatch_stack[depth].next != list.end()) {
    List::iterator entry = m_dispatch_stack[depth].next;
    ++m_dispatch_stack[depth].next;
    // The entry stays valid while it runs: unsubscribing moves it to m_removed instead of
    // freeing it.
    ++entry->running;
    struct Done {
      List::iterator entry;
      ~Done() { --entry->running; }
    } done{entry};
    if (!entry->callback) throw std::bad_function_call();
    entry->callback(action);
  }
}

size_t GamePacketSender::listeners_count(int id) const {
  if (id < 0 || id >= game_actions_count) return 0;
  return m_lists[static_cast<size_t>(id)].size();
}

void GamePacketSender::release_removed() {
  // A callback's destructor may post, and that post ends by releasing again: the list is taken
  // out before anything in it is freed.
  List removed;
  removed.swap(m_removed);
}

void GamePacketClient::set_sender(GamePacketSender* sender) {
  // A client holds handles of one sender only.
  disconnect_all();
  m_sender = sender;
  if (!m_sender) return;
  subscribe(game_action_sender_end, [this](GameAction&) { disconnect_all(); });
}

void GamePacketClient::subscribe(int id, GamePacketSender::Callback callback) {
  if (!VAROK_EXPECT(m_sender)) return;
  m_subscriptions.push_back(m_sender->subscribe(id, std::move(callback)));
}

void GamePacketClient::send(GameAction& action) {
  if (!VAROK_EXPECT(m_sender)) return;
  m_sender->send(action);
}

void GamePacketClient::disconnect_all() {
  if (!m_sender) return;
  // Taken out first: an unsubscription may run a destructor that reaches this client again.
  std::vector<GamePacketSender::Subscription> subscriptions;
  subscriptions.swap(m_subscriptions);
  GamePacketSender* sender = m_sender;
  m_sender = nullptr;
  for (const auto& s : subscriptions) sender->unsubscribe(s);
}

}  // namespace varok::game::logic

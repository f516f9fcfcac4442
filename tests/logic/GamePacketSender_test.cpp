/*
 * Exercises the action bus: GamePacketSender keeps listeners by action id, and GamePacketClient
 * ties a group of subscriptions to its own lifetime. A table of cases fixes the order of calls
 * while listeners add, remove or send during a dispatch. Further tests cover payloads shared
 * between poster and listeners, exceptions, ids out of range and the release of removed callbacks.
 * The client tests look at teardown from both ends, where id 45 carries the notice that a sender
 * is going away.
 */
#include "logic/GamePacketSender.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/LogCapture.h"

namespace varok::game::logic {
namespace {

// Listeners that record their calls into one trace ("A", "B", ...) and may act on the bus.
struct Bus {
  GamePacketSender sender;
  std::vector<std::string> trace;
  std::vector<GamePacketSender::Subscription> subs;

  // Handles land in subs in the order of adding, so a case can name a listener by its position
  // there. The name is recorded before the extra action runs, which puts an outer listener ahead
  // of the calls it triggers.
  GamePacketSender::Subscription add(int id, std::string name, std::function<void(GameAction&)> also = {}) {
    GamePacketSender::Subscription s = sender.subscribe(id, [this, name, also](GameAction& a) {
      trace.push_back(name);
      if (also) also(a);
    });
    subs.push_back(s);
    return s;
  }
  std::string calls() const {
    std::string all;
    for (const auto& t : trace) all += t + " ";
    return all;
  }
};

// In the expected text each name is followed by a space and each send ends with a bar, so two
// sends give two groups.
struct DispatchCase {
  const char* name;
  std::function<void(Bus&)> setup;
  int sends;
  const char* expected;
};

class DispatchTable : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTable, CallsListenersInOrderAsTheyChangeDuringDispatch) {
  Bus bus;
  GetParam().setup(bus);
  for (int i = 0; i < GetParam().sends; ++i) {
    GameAction action(7);
    bus.sender.send(action);
    bus.trace.push_back("|");
  }
  EXPECT_EQ(bus.calls(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTable,
    testing::Values(
        DispatchCase{"SubscriptionOrder",
                     [](Bus& b) {
                       b.add(7, "A");
                       b.add(7, "B");
                       b.add(8, "X");
                       b.add(7, "C");
                     },
                     1, "A B C | "},
        DispatchCase{"UnsubscribeSelfThenNextStillCalled",
                     [](Bus& b) {
                       // A is taken out during its own call, yet B must still get its turn in the
                       // same send. The second send reaches B alone.
                       b.add(7, "A", [&b](GameAction&) { b.sender.unsubscribe(b.subs[0]); });
                       b.add(7, "B");
                     },
                     2, "A B | B | "},
        DispatchCase{"UnsubscribeNextIsNotCalled",
                     [](Bus& b) {
                       // B is removed before its turn comes, so the running dispatch has to skip
                       // it and go on to C.
                       b.add(7, "A", [&b](GameAction&) { b.sender.unsubscribe(b.subs[1]); });
                       b.add(7, "B");
                       b.add(7, "C");
                     },
                     1, "A C | "},
        DispatchCase{"UnsubscribeEarlierDoesNotDisturb",
                     [](Bus& b) {
                       b.add(7, "A");
                       // Removing a listener that has already run must not make the dispatch skip
                       // or repeat C.
                       b.add(7, "B", [&b](GameAction&) { b.sender.unsubscribe(b.subs[0]); });
                       b.add(7, "C");
                     },
                     2, "A B C | B C | "},
        DispatchCase{"NestedPostRunsToItsEndFirst",
                     [](Bus& b) {
                       // Sending is synchronous: both listeners of 9 finish before the outer
                       // dispatch reaches B.
                       b.add(7, "A", [&b](GameAction&) {
                         GameAction inner(9);
                         b.sender.send(inner);
                       });
                       b.add(9, "N1");
                       b.add(9, "N2");
                       b.add(7, "B");
                     },
                     1, "A N1 N2 B | "},
        DispatchCase{"NestedSameIdAndRemovalSeenByBothDispatches",
                     [](Bus& b) {
                       b.add(7, "A", [&b](GameAction&) {
                         // The trace already holds two entries when the inner send calls A, so it
                         // returns here and the nesting stops at one level.
                         if (b.trace.size() > 1) return;
                         GameAction inner(7);
                         b.sender.send(inner);
                       });
                       // The inner B removes C before either dispatch gets to it. The outer
                       // dispatch goes on to its own B and finds C gone too, which gives A A B B.
                       b.add(7, "B", [&b](GameAction&) { b.sender.unsubscribe(b.subs[2]); });
                       b.add(7, "C");
                     },
                     1, "A A B B | "},
        DispatchCase{"SubscribeWhileNotLastIsCalled",
                     [](Bus& b) {
                       b.add(7, "A", [&b](GameAction&) {
                         // Only A and B are registered at this point, so the condition holds once
                         // and New is not added again.
                         if (b.subs.size() == 2) b.add(7, "New");
                       });
                       b.add(7, "B");
                     },
                     1, "A B New | "},
        DispatchCase{"SubscribeWhileLastIsNotCalled",
                     [](Bus& b) {
                       b.add(7, "A");
                       // B is the last listener when it adds New, so the current send ends without
                       // calling it. The second send does reach New.
                       b.add(7, "B", [&b](GameAction&) {
                         if (b.subs.size() == 2) b.add(7, "New");
                       });
                     },
                     2, "A B | A B New | "},
        DispatchCase{"UnsubscribeUnknownHandleIsIgnored",
                     [](Bus& b) {
                       b.add(7, "A");
                       // The first handle has a valid id but an unknown listener, and the second
                       // an id below the table. A is then removed twice, and B, added afterwards,
                       // must work as usual.
                       b.sender.unsubscribe({7, 999});
                       b.sender.unsubscribe({-3, 1});
                       b.sender.unsubscribe(b.subs[0]);
                       b.sender.unsubscribe(b.subs[0]);
                       b.add(7, "B");
                     },
                     1, "B | "}),
    [](const testing::TestParamInfo<DispatchCase>& param_info) { return std::string(param_info.param.name); });

TEST(GamePacketSender, ListenerThatUnsubscribesItselfKeepsItsOwnStateUntilItReturns) {
  // The callback owns a large capture; erasing it while it runs would free what it is using.
  GamePacketSender sender;
  GamePacketSender::Subscription self;
  std::string seen;
  auto state = std::make_shared<std::string>(1000, 'x');
  // self is captured by reference because it gets its value only after subscribe returns.
  self = sender.subscribe(3, [&sender, &self, &seen, state](GameAction&) {
    sender.unsubscribe(self);
    seen = state->substr(0, 3);
  });
  // From here on the callback's capture is the only owner of the string, so reading it after
  // unsubscribe works only if the sender keeps the removed callback until it returns.
  state.reset();
  GameAction action(3);
  sender.send(action);
  EXPECT_EQ(seen, "xxx");
  EXPECT_EQ(sender.listeners_count(3), 0u);
}

// Freeing a removed listener runs its capture's destructor; one that posts ends its own dispatch
// by releasing the removed listeners again, which freed the same entry twice.
TEST(GamePacketSender, AListenerWhoseCapturePostsWhenFreedIsFreedOnce) {
  GamePacketSender sender;
  int heard = 0;
  sender.subscribe(4, [&heard](GameAction&) { ++heard; });
  // The sender is declared first in the test and so outlives this object, whose destructor still
  // uses it.
  struct PostsWhenFreed {
    explicit PostsWhenFreed(GamePacketSender& s) : sender(s) {}
    ~PostsWhenFreed() {
      GameAction goodbye(4);
      sender.send(goodbye);
    }
    GamePacketSender& sender;
  };
  GamePacketSender::Subscription self;
  auto capture = std::make_shared<PostsWhenFreed>(sender);
  self = sender.subscribe(3, [&sender, &self, capture](GameAction&) { sender.unsubscribe(self); });
  // The listener now holds the last reference, so the destructor runs when the sender releases the
  // removed entry.
  capture.reset();
  GameAction action(3);
  sender.send(action);
  // One goodbye means that the capture was destroyed exactly once, and before the outer send
  // returned.
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(sender.listeners_count(3), 0u);
}

TEST(GamePacketSender, IdWithoutListenersLeavesThePayloadAlone) {
  GamePacketSender sender;
  auto data = std::make_shared<GameActionBeforeTakeObj>();
  GameAction action(game_action_before_take_obj, data);
  sender.send(action);
  // These are the payload's initial values, which a poster sees when nobody answers.
  EXPECT_TRUE(data->allowed);
  EXPECT_EQ(data->task_element_index, -1);
}

TEST(GamePacketSender, PosterReadsBackWhatListenersWrote) {
  GamePacketSender sender;
  sender.subscribe(game_action_before_take_obj, [](GameAction& a) {
    auto d = a.data<GameActionBeforeTakeObj>();
    // ASSERT leaves only this lambda, not the test, but that is enough to avoid using a null
    // payload.
    ASSERT_TRUE(d);
    d->allowed = false;
  });
  sender.subscribe(game_action_get_sender, [&sender](GameAction& a) {
    a.data<GameActionData_GamePacketSender>()->game_packet_sender = &sender;
  });
  auto veto = std::make_shared<GameActionBeforeTakeObj>();
  GameAction take(game_action_before_take_obj, veto);
  sender.send(take);
  EXPECT_FALSE(veto->allowed);

  auto ask = std::make_shared<GameActionData_GamePacketSender>();
  GameAction hub(game_action_get_sender, ask);
  sender.send(hub);
  EXPECT_EQ(ask->game_packet_sender, &sender);
  // Asking for a payload type other than the stored one yields a null pointer.
  EXPECT_FALSE(hub.data<GameActionData_OnClick>());
}

TEST(GamePacketSender, ListenerExceptionReachesThePosterAndTheBusStaysUsable) {
  GamePacketSender sender;
  int calls = 0;
  sender.subscribe(5, [](GameAction&) { throw std::runtime_error("boom"); });
  sender.subscribe(6, [&calls](GameAction&) { ++calls; });
  GameAction a(5);
  // The exception passes through send to the caller. The next send shows that the interrupted
  // dispatch left nothing behind that blocks another id.
  EXPECT_THROW(sender.send(a), std::runtime_error);
  GameAction b(6);
  sender.send(b);
  EXPECT_EQ(calls, 1);
}

TEST(GamePacketSender, EmptyCallbackRaisesBadFunctionCall) {
  GamePacketSender sender;
  // Subscribing an empty callback is accepted; the exception comes when a send tries to call it.
  sender.subscribe(5, GamePacketSender::Callback());
  GameAction a(5);
  EXPECT_THROW(sender.send(a), std::bad_function_call);
}

TEST(GamePacketSender, IdsOutsideTheTableAreRefusedWithoutTouchingMemory) {
  test::LogCapture log;
  GamePacketSender sender;
  const auto s = sender.subscribe(68, [](GameAction&) {});
  GameAction a(-1);
  sender.send(a);
  sender.unsubscribe(s);
  // One message comes from subscribing to 68 and one from sending -1. Removing the handle of the
  // refused subscription adds none.
  EXPECT_EQ(log.count("EXPECT: id >= 0 && id < game_actions_count"), 2);
}

TEST(GamePacketClient, SenderThatGoesAwayDetachesEveryClient) {
  auto sender = std::make_unique<GamePacketSender>();
  GamePacketClient first(sender.get());
  GamePacketClient second;
  second.set_sender(sender.get());
  int heard = 0;
  first.subscribe(7, [&heard](GameAction&) { ++heard; });
  second.subscribe(7, [&heard](GameAction&) { ++heard; });
  second.subscribe(45, [&heard](GameAction&) { heard += 100; });
  GameAction take(7);
  first.send(take);
  // Each client's listener of 7 counts once.
  EXPECT_EQ(heard, 2);

  // Destroying the sender has to detach the clients, since they would otherwise keep a dangling
  // pointer to it.
  sender.reset();
  EXPECT_FALSE(first.attached());
  EXPECT_FALSE(second.attached());
  EXPECT_EQ(first.subscriptions_count(), 0u);
  EXPECT_EQ(second.subscriptions_count(), 0u);
  // The second client's own listener of 45 runs before or after its disconnect; either way once.
  EXPECT_TRUE(heard == 2 || heard == 102);

  test::LogCapture log;
  GameAction again(7);
  first.send(again);
  first.subscribe(7, [](GameAction&) {});
  // Once detached, sending and subscribing each log one failed check and do nothing else.
  EXPECT_EQ(log.count("EXPECT: m_sender"), 2);
}

TEST(GamePacketClient, AttachingToAnotherSenderLetsGoOfTheFirst) {
  GamePacketSender first;
  auto second = std::make_unique<GamePacketSender>();
  {
    GamePacketClient client(&first);
    client.subscribe(7, [](GameAction&) {});
    client.set_sender(second.get());
    // Changing senders removes the client's own subscription and its listener of 45 from the old
    // one. Only the listener of 45 is set up again on the new sender.
    EXPECT_EQ(first.listeners_count(7), 0u);
    EXPECT_EQ(first.listeners_count(45), 0u);
    EXPECT_EQ(second->listeners_count(45), 1u);
  }
  EXPECT_EQ(second->listeners_count(45), 0u);
}

TEST(GamePacketClient, DestroyedClientLeavesNoListenerBehind) {
  GamePacketSender sender;
  {
    GamePacketClient client(&sender);
    client.subscribe(7, [](GameAction&) {});
    client.subscribe(7, [](GameAction&) {});
    EXPECT_EQ(sender.listeners_count(7), 2u);
    // Attaching adds a single listener of 45, however many subscriptions the client makes.
    EXPECT_EQ(sender.listeners_count(45), 1u);
  }
  EXPECT_EQ(sender.listeners_count(7), 0u);
  EXPECT_EQ(sender.listeners_count(45), 0u);
}

TEST(GamePacketClient, ListenerThatDestroysItsOwnerDuringDispatchIsSafe) {
  // An object whose click handler removes the object (and its client) from the level.
  GamePacketSender sender;
  struct Owner {
    GamePacketClient client;
  };
  auto owner = std::make_unique<Owner>();
  owner->client.set_sender(&sender);
  int after = 0;
  // This destroys the client whose callback is running, and with it both of the client's
  // subscriptions.
  owner->client.subscribe(7, [&owner](GameAction&) { owner.reset(); });
  owner->client.subscribe(7, [&after](GameAction&) { ++after; });
  sender.subscribe(7, [&after](GameAction&) { after += 10; });
  GameAction a(7);
  sender.send(a);
  EXPECT_FALSE(owner);
  // The owner's second listener would have made this 11. Only the one subscribed directly on the
  // sender still runs, adding 10.
  EXPECT_EQ(after, 10);
  EXPECT_EQ(sender.listeners_count(7), 1u);
}

}  // namespace
}  // namespace varok::game::logic

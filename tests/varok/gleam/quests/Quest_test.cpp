/*
 * Checks the quest model in memory: running actions, evaluating conditions, enabling quests,
 * carrying state from an older quest to a newer one and deciding whether all locations are open.
 * Actions and conditions that the model knows are handled against the collection, and the others
 * go to the events object. RecordingEvents keeps those calls in order, so the tests compare both
 * the changed state and the sequence of calls. Most cases share the fixture's quests and therefore
 * reset what they depend on.
 */
#include "src/varok/gleam/quests/Quest.h"

#include <gtest/gtest.h>

#include "varok/gleam/quests/QuestsTestSupport.h"

namespace varok::gleam::quests {
namespace {

using test::action;
using test::RecordingEvents;
using Names = std::vector<std::string>;

// Quest "q" with the sub-quests "s" (the one whose actions run) and "t"; quest "other" is done.
class QuestModel : public testing::Test {
 protected:
  // Sub-quests are given a plain pointer to their quest, so the shared pointer q in the fixture
  // has to outlive their use.
  QuestModel() {
    q = std::make_shared<Quest>(&quests, "q");
    s = std::make_shared<SubQuest>(q.get(), "s");
    t = std::make_shared<SubQuest>(q.get(), "t");
    q->add_sub_quest(s);
    q->add_sub_quest(t);
    add_quest(quests, q);
    auto other = std::make_shared<Quest>(&quests, "other");
    other->set_status(Quest::status_done);
    add_quest(quests, other);
  }

  Quests quests;
  std::shared_ptr<Quest> q;
  std::shared_ptr<SubQuest> s, t;
  RecordingEvents events;
};

TEST_F(QuestModel, BuiltInActions) {
  struct Case {
    QuestAction action;
    uint32_t status_before;
    Names calls;
    uint32_t status;
    bool t_opened;
    std::u16string detail;
  };
  // An empty name stands for the sub-quest whose actions run, so disable_sub_quest gives "disable
  // s", while a missing name does nothing. next_sub_quest enables the named one first and then
  // disables s, and it disables s even if the name is unknown. Setting the quest to done also
  // disables s; an unknown status such as "later" leaves the old one.
  const Case cases[] = {
      {action("enable_sub_quest", {{"name", "t"}}), 0, {"enable t"}, 0, false, u""},
      {action("enable_sub_quest", {{"name", "ghost"}}), 0, {}, 0, false, u""},
      {action("enable_sub_quest"), 0, {}, 0, false, u""},
      {action("disable_sub_quest", {{"name", ""}}), 0, {"disable s"}, 0, false, u""},
      {action("disable_sub_quest", {{"name", "t"}}), 0, {"disable t"}, 0, false, u""},
      {action("disable_sub_quest"), 0, {}, 0, false, u""},
      {action("next_sub_quest", {{"name", "t"}}), 0, {"enable t", "disable s"}, 0, false, u""},
      {action("next_sub_quest", {{"name", "ghost"}}), 0, {"disable s"}, 0, false, u""},
      {action("next_sub_quest"), 0, {}, 0, false, u""},
      {action("open_next_sub_quest", {{"name", "t"}}), 0, {"enable t", "disable s"}, 0, true, u""},
      {action("set_detail", {{"text", "Low tide"}}), 0, {}, 0, false, u"Low tide"},
      {action("set_quest_status", {{"status", "done"}}), 0, {"disable s"}, 1, false, u""},
      {action("set_quest_status", {{"status", "none"}}), 1, {}, 0, false, u""},
      {action("set_quest_status", {{"status", "later"}}), 1, {}, 1, false, u""},
      {action("set_quest_status"), 1, {}, 1, false, u""},
      {action("give_item", {{"item", "rope"}, {"count", "2"}}), 0, {"action give_item count=2 item=rope"}, 0, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.name + " " + std::to_string(c.action.args.size()));
    events.calls.clear();
    // The cases work on the same objects, so what an earlier action changed is put back first.
    t->set_opened(false);
    q->set_detail(u"");
    q->set_status(c.status_before);
    s->actions() = {c.action};
    s->run_actions(events);
    EXPECT_EQ(events.calls, c.calls);
    EXPECT_EQ(q->status(), c.status);
    EXPECT_EQ(t->opened(), c.t_opened);
    EXPECT_EQ(q->detail(), c.detail);
    // The result tells whether the name is built in, even if its arguments are missing or unknown.
    // The call comes last because it runs the action again and would add to the recorded calls.
    EXPECT_EQ(s->execute_action(events, c.action), c.action.name != "give_item");
  }
}

TEST_F(QuestModel, AnswerActionsRunForTheQuestionsSubQuest) {
  QuestDialogQuestion question(t.get());
  auto answer = std::make_shared<QuestDialogAnswer>(&question);
  question.add_answer(answer);
  // The empty name now means t, the sub-quest that owns the question, and not s as in the test
  // above.
  answer->actions() = {action("disable_sub_quest", {{"name", ""}}), action("ring_bell")};
  answer->run_actions(events);
  EXPECT_EQ(events.calls, (Names{"disable t", "action ring_bell"}));
  EXPECT_EQ(question.index_of_answer(answer.get()), 0);
  EXPECT_EQ(question.index_of_answer(nullptr), -1);
}

TEST_F(QuestModel, Conditions) {
  struct Case {
    QuestAction condition;
    bool holds;
    Names calls;
  };
  // quest_status is answered from the collection without asking the events, and an unknown quest,
  // an unknown status or a missing one makes it false. Other names are passed to check_condition,
  // which leaves a "check" entry.
  const Case cases[] = {
      {action("quest_status", {{"name", "other"}, {"status", "done"}}), true, {}},
      {action("quest_status", {{"name", "other"}, {"status", "none"}}), false, {}},
      {action("quest_status", {{"name", "q"}, {"status", "none"}}), true, {}},
      {action("quest_status", {{"name", "ghost"}, {"status", "done"}}), false, {}},
      {action("quest_status", {{"name", "other"}, {"status", "later"}}), false, {}},
      {action("quest_status", {{"name", "other"}}), false, {}},
      {action("has_rope"), true, {"check has_rope"}},
      {action("has_map"), false, {"check has_map"}},
  };
  events.holding = {"has_rope"};
  QuestDialogQuestion question(s.get());
  QuestDialogAnswer answer(&question);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition.name + " " + std::to_string(c.condition.args.size()));
    events.calls.clear();
    answer.conditions() = {c.condition};
    EXPECT_EQ(answer.is_active(events), c.holds);
    EXPECT_EQ(events.calls, c.calls);
    // Without this, a quest enabled by an earlier case would look as if the present condition had
    // held.
    q->set_enabled(false);
    q->enable_conditions() = {c.condition};
    q->try_enable(events);
    EXPECT_EQ(q->enabled(), c.holds);
  }
  // The first failing condition ends the evaluation; an empty list holds.
  events.calls.clear();
  answer.conditions() = {action("has_map"), action("has_rope")};
  EXPECT_FALSE(answer.is_active(events));
  EXPECT_EQ(events.calls, Names{"check has_map"});
  answer.conditions().clear();
  EXPECT_TRUE(answer.is_active(events));
}

TEST_F(QuestModel, EnablingOnceWithThePendingSubQuests) {
  // "ghost" has no sub-quest behind it: it yields no enable call below, yet stays in the list of
  // enabled names.
  for (const char* name : {"ghost", "t", "s"}) q->add_enabled_sub_quest(name);
  q->enable_conditions() = {action("tide_low")};
  QuestsEvents base;
  enable_quests(quests, base);
  EXPECT_FALSE(q->enabled()) << "the base events hold no custom condition";

  events.holding = {"tide_low"};
  enable_quests(quests, events);
  // The condition is checked before the quest is announced, and its sub-quests follow in the order
  // their names were added, t before s.
  EXPECT_EQ(events.calls, (Names{"check tide_low", "quest q", "enable t", "enable s"}));
  EXPECT_TRUE(q->enabled());
  // Enabling uses up the pending names but keeps the declared ones.
  EXPECT_TRUE(q->pending_sub_quests().empty());
  EXPECT_EQ(q->enabled_sub_quests(), (Names{"ghost", "t", "s"}));
  events.calls.clear();
  enable_quests(quests, events);
  EXPECT_TRUE(events.calls.empty());
}

TEST_F(QuestModel, AddingAnEnabledNameAgainMovesItToTheEnd) {
  for (const char* name : {"a", "b", "a"}) q->add_enabled_sub_quest(name);
  // The earlier "a" is the one dropped, in both lists, which keeps each name once.
  EXPECT_EQ(q->enabled_sub_quests(), (Names{"b", "a"}));
  EXPECT_EQ(q->pending_sub_quests(), (Names{"b", "a"}));
}

TEST_F(QuestModel, ANewerQuestTakesOverTheOldersState) {
  struct Case {
    Names older_declared, newer_declared, pending;
  };
  // The older quest's pending list {"b"} is taken over only where both declare the same names in
  // the same order. In the second case the order differs, so the newer quest keeps its own pending
  // names, "b" and "a".
  const Case cases[] = {
      {{"a", "b"}, {"a", "b"}, {"b"}},
      {{"a", "b"}, {"b", "a"}, {"b", "a"}},
      {{"a"}, {"a", "b"}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    Quest older(&quests, "q"), newer(&quests, "q");
    older.set_enabled_sub_quests(c.older_declared);
    older.set_pending_sub_quests({"b"});
    older.set_status(Quest::status_done);
    older.set_enabled(true);
    // Adding the names one by one fills the pending list as well, which gives the newer quest
    // something to keep.
    for (const std::string& name : c.newer_declared) newer.add_enabled_sub_quest(name);
    newer.restore_state_from(older);
    EXPECT_EQ(newer.pending_sub_quests(), c.pending);
    EXPECT_EQ(newer.status(), Quest::status_done);
    EXPECT_TRUE(newer.enabled());
  }
}

TEST_F(QuestModel, AllLocationsOpen) {
  struct Case {
    std::string name;
    uint32_t status;
    Names declared;
    bool open;
  };
  // A quest holds the locations closed while it is not done and declares sub-quests to enable; the
  // name open_all_locations lifts that whatever its status.
  const Case cases[] = {
      {"map", Quest::status_none, {"a"}, false},
      {"map", Quest::status_done, {"a"}, true},
      {"map", Quest::status_none, {}, true},
      {"open_all_locations", Quest::status_none, {"a"}, true},
  };
  for (const Case& c : cases) {
    Quests collection;
    auto quest = std::make_shared<Quest>(&collection, c.name);
    quest->set_status(c.status);
    quest->set_enabled_sub_quests(c.declared);
    add_quest(collection, quest);
    EXPECT_EQ(all_locations_open(collection), c.open) << c.name;
  }
}

}  // namespace
}  // namespace varok::gleam::quests

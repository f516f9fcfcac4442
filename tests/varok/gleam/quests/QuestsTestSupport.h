/*
 * Gives the quest tests their common tools: the recording events, a sample document and a short
 * way to build actions. The model calls the events while it runs actions, checks conditions or
 * enables quests, and each call adds one line to a list that a test compares and clears between
 * cases. The document begins with a byte order mark and mixes escaped characters, Cyrillic text, a
 * line break and a nested dialog, so that readers and writers meet them all.
 */
#pragma once
// An events object that records what the quests model asks of the application.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/varok/gleam/quests/Quest.h"

namespace varok::gleam::quests::test {

struct RecordingEvents : QuestsEvents {
  std::vector<std::string> calls;
  std::set<std::string> holding;  // custom conditions that hold

  void on_quest_enabled(Quest& quest) override { calls.push_back("quest " + quest.name()); }
  void enable_sub_quest(SubQuest& sub_quest) override { calls.push_back("enable " + sub_quest.name()); }
  void disable_sub_quest(SubQuest& sub_quest) override { calls.push_back("disable " + sub_quest.name()); }
  void on_action(const QuestAction& action) override {
    std::string call = "action " + action.name;
    // Arguments come out sorted by name, not as the test listed them: item and count give "count=2
    // item=rope".
    for (const auto& [name, value] : action.args) call += " " + name + "=" + value;
    calls.push_back(call);
  }
  bool check_condition(const QuestAction& condition) override {
    // Recorded before the answer is known, so refused conditions show up too. The answer depends
    // on the name alone, not on the arguments.
    calls.push_back("check " + condition.name);
    return holding.count(condition.name) > 0;
  }
};

// Every attribute the writer writes is present, so that the writer's output can be compared
// with this document element for element.
inline const char* const harbour_document = "\xEF\xBB\xBF" R"(<?xml version="1.0" encoding="UTF-8"?>
<quests>
  <q header="Harbour" enabled_sub_quests="intro; pantry; ghost">
    <enable_condition>
      <quest_status name="prologue" status="done" />
    </enable_condition>
    <sub_quests>
      <intro holder="pier" header="Arrival">
        <dialog>
          <phrase talker="sailor" text="Fish &amp; chips &lt;3 &quot;fresh&quot; &apos;n&apos; &gt; all" />
          <question talker="keeper" text="Ёлка?">
            <answer text="Yes" />
            <answer text="No">
              <active_if>
                <quest_status name="q" status="none" />
              </active_if>
              <dialog>
                <phrase talker="sailor" text="Suit yourself." />
              </dialog>
              <actions>
                <give_item item="rope" note="a &amp; b" />
              </actions>
            </answer>
          </question>
          <phrase talker="Смотритель" text="Line one&#10;line two" background="fog.png" />
          <question talker="keeper" text="Again?">
            <answer text="Fine" />
          </question>
          <diary_record lang_xml_path="data/diary_en.xml" diary_chapter="2" />
        </dialog>
        <actions>
          <next_sub_quest name="pantry" />
        </actions>
      </intro>
      <pantry holder="" header="">
        <actions>
        </actions>
      </pantry>
    </sub_quests>
  </q>
</quests>
)";

// Leaving out args gives an action without arguments, which the model treats differently from one
// whose argument is empty.
inline QuestAction action(std::string name, std::map<std::string, std::string> args = {}) {
  return QuestAction{std::move(name), std::move(args)};
}

}  // namespace varok::gleam::quests::test

#pragma once
// A dialog: phrases (a talker says a text) and questions (a talker asks, the player answers),
// shown item by item to a page through QuestDialogEvents.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/quests/DiaryRecord.h"
#include "src/varok/gleam/quests/QuestAction.h"

namespace varok::gleam::quests {

class QuestDialog;
class QuestDialogAnswer;
class QuestDialogQuestion;
class QuestsEvents;
class SubQuest;

struct QuestDialogPhrase {
  std::string talker;      // the id by which screens find the talker's pictures and name
  std::u16string text;
  std::string background;  // a picture behind the phrase; empty for none

  friend bool operator==(const QuestDialogPhrase&, const QuestDialogPhrase&) = default;
};

class QuestDialogEvents {
 public:
  virtual ~QuestDialogEvents();
  // `key`: the language-text key of the phrase's text.
  virtual void on_phrase(const QuestDialogPhrase& phrase, const std::string& key);
  virtual void on_question(const QuestDialogQuestion& question);
};

class QuestDialogAnswer {
 public:
  explicit QuestDialogAnswer(QuestDialogQuestion* question) : m_question(question) {}

  QuestDialogQuestion* question() const { return m_question; }
  const std::u16string& text() const { return m_text; }
  void set_text(std::u16string text) { m_text = std::move(text); }
  const std::shared_ptr<QuestDialog>& dialog() const { return m_dialog; }
  void set_dialog(std::shared_ptr<QuestDialog> dialog) { m_dialog = std::move(dialog); }
  const QuestActions& actions() const { return m_actions; }
  QuestActions& actions() { return m_actions; }
  const QuestActions& conditions() const { return m_conditions; }
  QuestActions& conditions() { return m_conditions; }

  // Each action through the question's sub-quest, else the application.
  void run_actions(QuestsEvents& events) const;
  // Every condition holds (an empty list holds).
  bool is_active(QuestsEvents& events) const;

 private:
  QuestDialogQuestion* m_question;
  std::u16string m_text;
  std::shared_ptr<QuestDialog> m_dialog;
  QuestActions m_actions;
  QuestActions m_conditions;
};

class QuestDialogQuestion {
 public:
  explicit QuestDialogQuestion(SubQuest* sub_quest) : m_sub_quest(sub_quest) {}

  SubQuest* sub_quest() const { return m_sub_quest; }
  const QuestDialogPhrase& talker() const { return m_talker; }
  void set_talker(QuestDialogPhrase talker) { m_talker = std::move(talker); }
  size_t answers_count() const { return m_answers.size(); }
  const std::shared_ptr<QuestDialogAnswer>& answer_at(size_t index) const { return m_answers.at(index); }
  void add_answer(std::shared_ptr<QuestDialogAnswer> answer) { m_answers.push_back(std::move(answer)); }
  void clear_answers() { m_answers.clear(); }
  // Searched from the last answer; -1 when the answer is not one of this question's.
  int32_t index_of_answer(const QuestDialogAnswer* answer) const;

 private:
  SubQuest* m_sub_quest;
  QuestDialogPhrase m_talker;
  std::vector<std::shared_ptr<QuestDialogAnswer>> m_answers;
};

class QuestDialog {
 public:
  // Exactly one of the two is set for every item a document gives.
  struct Item {
    std::shared_ptr<QuestDialogPhrase> phrase;
    std::shared_ptr<QuestDialogQuestion> question;
  };

  size_t size() const { return m_items.size(); }
  QuestDialogPhrase* phrase_at(size_t index) const { return index < m_items.size() ? m_items[index].phrase.get() : nullptr; }
  QuestDialogQuestion* question_at(size_t index) const {
    return index < m_items.size() ? m_items[index].question.get() : nullptr;
  }
  void add_phrase(const QuestDialogPhrase& phrase) { m_items.push_back({std::make_shared<QuestDialogPhrase>(phrase), {}}); }
  void add_question(std::shared_ptr<QuestDialogQuestion> question) { m_items.push_back({{}, std::move(question)}); }
  void add_item(Item item) { m_items.push_back(std::move(item)); }
  const std::vector<Item>& items() const { return m_items; }
  void clear_items() { m_items.clear(); }
  const DiaryRecord& diary_record() const { return m_diary_record; }
  void set_diary_record(DiaryRecord record) { m_diary_record = std::move(record); }

 private:
  std::vector<Item> m_items;
  DiaryRecord m_diary_record;
};

// Shows item `index` to the events: a phrase with `key` extended by "/phrase_<index + 1>/@text"
// (phrases are numbered by their place among all items), a question after "/question/@text" is
// appended to `key`. An index at or past the end shows nothing and leaves the key.
void dialog_item_at(const QuestDialog& dialog, QuestDialogEvents& events, int32_t index, std::string& key);

}  // namespace varok::gleam::quests

/*
 * Checks how an item of a dialog is shown by index: dialog_item_at reports the phrase or question
 * to the events object and extends the caller's key to the text's place in the document. An index
 * outside the dialog does neither.
 */
#include "src/varok/gleam/quests/QuestDialog.h"

#include <gtest/gtest.h>

namespace varok::gleam::quests {
namespace {

// Turns each event into a line of text, so a case can compare what was shown and in which order.
struct Page : QuestDialogEvents {
  std::vector<std::string> seen;
  void on_phrase(const QuestDialogPhrase& phrase, const std::string& key) override {
    seen.push_back("phrase " + phrase.talker + " " + key);
  }
  void on_question(const QuestDialogQuestion& question) override { seen.push_back("question " + question.talker().talker); }
};

TEST(QuestDialog, ItemKeysCountEveryItem) {
  QuestDialog dialog;
  dialog.add_phrase({"sailor", u"Ahoy", ""});
  dialog.add_question(std::make_shared<QuestDialogQuestion>(nullptr));
  dialog.add_phrase({"keeper", u"Aye", "fog.png"});
  // An item with neither phrase nor question still counts towards the size, but gives no event and
  // leaves the key alone.
  dialog.add_item({});

  const std::string base = "menu/dialogs/quests/q/sub_quests/s/dialog";
  struct Case {
    int32_t index;
    std::string key;   // the key afterwards
    std::string seen;  // empty: no event
  };
  // Phrase numbers are the item index plus one, with questions counted too: index 2 gives phrase_3
  // although it is the second phrase.
  const Case cases[] = {
      {0, base + "/phrase_1/@text", "phrase sailor " + base + "/phrase_1/@text"},
      {1, base + "/question/@text", "question "},
      {2, base + "/phrase_3/@text", "phrase keeper " + base + "/phrase_3/@text"},
      {3, base, ""},
      {4, base, ""},
      {-1, base, ""},
  };
  for (const Case& c : cases) {
    Page page;
    std::string key = base;
    dialog_item_at(dialog, page, c.index, key);
    EXPECT_EQ(key, c.key) << c.index;
    EXPECT_EQ(page.seen, c.seen.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.seen}) << c.index;
  }
  EXPECT_EQ(dialog.size(), 4u);
  EXPECT_TRUE(dialog.phrase_at(0) && !dialog.question_at(0));
  EXPECT_TRUE(!dialog.phrase_at(1) && dialog.question_at(1));
  EXPECT_TRUE(!dialog.phrase_at(9) && !dialog.question_at(9));
}

}  // namespace
}  // namespace varok::gleam::quests

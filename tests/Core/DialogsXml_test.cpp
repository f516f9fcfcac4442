/*
 * Checks how a DialogsLoader turns a quests document into sub-quests that callers ask for by name.
 * Each loader is given a callback that fills a Quests collection, either with a quest built by
 * hand or through read_dialogs with a dialogs file and a texts file; dialog() then hands out the
 * sub-quests of quest "q", or null. Where messages matter, a LogCapture is alive before the loader
 * is used, so that EXPECT lines can be counted. The document reader is also called directly where
 * the ValueError it throws has to be inspected.
 */
#include "Core/DialogsXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <fstream>
#include <thread>

#include "RepositoryFolders.h"
#include "logic/LogCapture.h"
#include "src/varok/Bounded.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/quests/QuestsXml.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

using gleam::quests::QuestDialog;
using gleam::quests::Quests;
using gleam::quests::SubQuest;
using logic::test::LogCapture;

// Builds the message logged for an unknown name; the Russian part goes through to_narrow so that
// it can be compared with the narrow text of the log.
std::string not_found(const std::string& name) { return "EXPECT: " + to_narrow(u"Не найден диалог с name = ") + name; }

// Two threads released together ask a fresh loader for a dialog: the document is read once, and
// both get the same sub-quest. Many rounds, so that a window between testing and setting a
// loading flag would be hit.
TEST(DialogsLoader, TwoFirstCallersReadOnce) {
  for (int round = 0; round < 200; ++round) {
    // Atomic because the callback would run on both threads at once if the loader let two reads
    // through, and a plain int could then lose a count.
    std::atomic<int> reads{0};
    DialogsLoader loader([&](Quests& quests) {
      ++reads;
      auto q = std::make_shared<gleam::quests::Quest>(&quests, "q");
      q->add_sub_quest(std::make_shared<SubQuest>(q.get(), "intro"));
      // A second reader adding to the collection would replace the first one's sub-quest.
      if (auto older = gleam::quests::find_quest(quests, "q")) q = older;
      gleam::quests::add_quest(quests, q);
    });
    // Both threads wait here until the second has arrived. Without it the main thread could often
    // finish its call before the new thread has even started, and the two would not compete.
    std::barrier start(2);
    std::shared_ptr<SubQuest> got[2];
    auto ask = [&](int i) {
      start.arrive_and_wait();
      got[i] = loader.dialog("intro");
    };
    std::thread other(ask, 1);
    ask(0);
    // Each thread writes its own element of got, and the join makes the other thread's write
    // visible before the checks read it.
    other.join();
    ASSERT_EQ(reads.load(), 1) << "round " << round;
    ASSERT_TRUE(got[0]);
    ASSERT_EQ(got[0], got[1]);
  }
}

// Three ways to end up without quest "q": no file, a root other than quests, and quests that hold
// only "p". Each gives null for every name asked; the missing quest is logged once although two
// dialogs are requested, while each name gets its own line.
TEST(DialogsLoader, BadDocuments) {
  testing_support::TempFolder folder;
  std::ofstream(folder / "no_quests.xml") << "<dialogs><q/></dialogs>";
  std::ofstream(folder / "no_q.xml") << "<quests><p><sub_quests><intro/></sub_quests></p></quests>";
  for (const char* name : {"missing.xml", "no_quests.xml", "no_q.xml"}) {
    LogCapture log;
    DialogsLoader loader([&](Quests& quests) { read_dialogs(quests, folder / name, folder / "none.xml"); });
    EXPECT_FALSE(loader.dialog("intro")) << name;
    EXPECT_FALSE(loader.dialog("ending")) << name;
    EXPECT_EQ(log.count("EXPECT: g_q"), 1) << name;
    EXPECT_EQ(log.count(not_found("intro")), 1) << name;
    EXPECT_EQ(log.count(not_found("ending")), 1) << name;
  }
}

// The path is the folder under levels/@dir followed by the fixed file name, and a change of the
// setting takes effect on the next call.
TEST(DialogsLoader, DocumentPathFromTheConfiguration) {
  EXPECT_EQ(dialogs_xml_path(), "data/logic/levels/dialogs.xml");
  gleam::app_config().set<std::string>("levels/@dir", "elsewhere/levels");
  EXPECT_EQ(dialogs_xml_path(), "elsewhere/levels/dialogs.xml");
  // The configuration outlives this test, so the folder is put back for the tests that run later.
  // The checks above are EXPECT, which carry on after a failure, so this line is still reached.
  gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
}

// A diary chapter is the index of a chapter button of the diary screen, the text's leading integer:
// one outside [0, 99] refuses the document with its file and the record's place in it, wherever in
// the dialog the record stands.
TEST(DialogsLoader, ADiaryChapterOutsideItsRangeNamesTheFileAndTheRecord) {
  testing_support::TempFolder folder;
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and be accepted, so the range has to
  // be judged on the full number.
  const struct {
    bool in_answer;
    const char* chapter;
    bool ok;
  } cases[] = {{false, "0", true},     {false, "99", true},    {true, "1", true},     {false, "100", false},
               {false, "-1", false},   {true, "-2", false},    {true, "12ab", true}, {false, "4294967297", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chapter << (c.in_answer ? " in an answer's dialog" : ""));
    const std::string record = std::string(R"(<diary_record lang_xml_path="menu/diary/x/@text" diary_chapter=")") +
                               c.chapter + R"("/>)";
    const std::string answer_dialog = c.in_answer ? "<dialog><phrase text=\"a\"/>" + record + "</dialog>" : "";
    const std::string top_record = c.in_answer ? "" : record;
    const std::string document = folder / "dialogs.xml";
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // read_dialogs opens it. Each case overwrites the previous document.
    std::ofstream(document) << R"(<quests><q enabled_sub_quests="letter"><sub_quests><letter><dialog>)"
                            << R"(<phrase text="p"/><question text="?"><answer text="y">)" << answer_dialog
                            << "</answer></question>" << top_record
                            << "</dialog></letter></sub_quests></q></quests>";
    Quests quests;
    try {
      read_dialogs(quests, document, folder / "none.xml");
      EXPECT_TRUE(c.ok);
      const QuestDialog& dialog = *quests.at("q")->find_sub_quest("letter")->dialog();
      // Phrases and questions share one numbering: the phrase is entry 0 and the question entry 1.
      const QuestDialog& holder = c.in_answer ? *dialog.question_at(1)->answer_at(0)->dialog() : dialog;
      // std::stoi also stops at the first character that is not a digit, so "12ab" is expected as
      // 12.
      EXPECT_EQ(holder.diary_record().diary_chapter, std::stoi(c.chapter));
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.ok) << e.what();
      EXPECT_EQ(e.file(), document);
      EXPECT_EQ(e.key(), std::string("quests/q/sub_quests/letter/dialog/") +
                             (c.in_answer ? "question/answer/dialog/" : "") + "diary_record/@diary_chapter");
      EXPECT_EQ(e.text(), c.chapter);
    }
  }
}

// The demo's dialogs with their English texts: every phrase, question and answer has words.
TEST(DemoDialogs, ReadWithTheirTexts) {
  const std::string document = test::repository_root() + "/data/logic/levels/dialogs.xml";
  const testing_support::ProgramRun lint = testing_support::XmllintNoout(document);
  // An exit code of -1 stands for a program that could not be run, which is told apart here from a
  // document that xmllint rejects.
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0);

  LogCapture log;
  DialogsLoader loader([&](Quests& quests) { read_dialogs(quests, document, test::repository_root() + "/data/en.xml"); });
  struct Expected {
    const char* name;
    std::vector<std::string> kinds;  // talker of each phrase, "?" for a question
    std::string diary;
  };
  const Expected dialogs[] = {
      {"intro", {"sailor", "keeper", "sailor", "keeper"}, ""},
      {"pantry_hint", {"keeper", "?"}, ""},
      {"chapter_1", {"sailor", "keeper"}, ""},
      {"first_night_log", {"keeper"}, "menu/diary/chapter_1/@text"},
      {"garden_letter", {"keeper"}, "menu/diary/garden_letter/@text"},
      {"ending", {"keeper", "sailor"}, ""},
      {"home_port_log", {"keeper"}, "menu/diary/ending/@text"},
  };
  // A std::function rather than auto, because the lambda calls itself for the dialog inside an
  // answer; an answer without a dialog ends the recursion.
  std::function<void(const QuestDialog&)> all_worded = [&](const QuestDialog& dialog) {
    for (size_t i = 0; i < dialog.size(); ++i) {
      if (dialog.phrase_at(i)) EXPECT_FALSE(dialog.phrase_at(i)->text.empty()) << i;
      if (auto* question = dialog.question_at(i)) {
        EXPECT_FALSE(question->talker().text.empty());
        for (size_t j = 0; j < question->answers_count(); ++j) {
          EXPECT_FALSE(question->answer_at(j)->text().empty());
          if (question->answer_at(j)->dialog()) all_worded(*question->answer_at(j)->dialog());
        }
      }
    }
  };
  for (const Expected& e : dialogs) {
    SCOPED_TRACE(e.name);
    std::shared_ptr<SubQuest> sub_quest = loader.dialog(e.name);
    ASSERT_TRUE(sub_quest && sub_quest->dialog());
    EXPECT_FALSE(sub_quest->header().empty());
    const QuestDialog& dialog = *sub_quest->dialog();
    // Must stop the test on a mismatch, since the loop below indexes kinds by the dialog's
    // entries.
    ASSERT_EQ(dialog.size(), e.kinds.size());
    for (size_t i = 0; i < dialog.size(); ++i)
      EXPECT_EQ(dialog.phrase_at(i) ? dialog.phrase_at(i)->talker : "?", e.kinds[i]);
    EXPECT_EQ(dialog.diary_record().lang_xml_path, e.diary);
    all_worded(dialog);
  }
  const auto& question = *loader.dialog("pantry_hint")->dialog()->question_at(1);
  EXPECT_EQ(question.answers_count(), 2u);
  EXPECT_EQ(loader.dialog("intro")->dialog()->phrase_at(2)->background, "data/images/quay_dusk.jpg");
  // The capture spans all the reads and lookups above, so one EXPECT line from any of them fails
  // here and the whole log is printed.
  EXPECT_EQ(log.count("EXPECT"), 0) << log.text();
}

}  // namespace
}  // namespace varok::game::core

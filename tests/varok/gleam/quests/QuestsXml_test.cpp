/*
 * Checks how quests are read from an XML document into a Quests collection, how a second texts
 * file is laid over them, and how both are written back. The fixture puts the harbour document
 * into a fresh temporary folder, and tests add further files beside it before calling the readers.
 * The texts reader works on quests that are already loaded, so read_quests comes first where both
 * are used. Round trips compare the writer's output as whole strings, and xmllint and Python act
 * as independent judges of the written XML.
 */
#include "src/varok/gleam/quests/QuestsXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "logic/LogCapture.h"
#include "support/RunProgram.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/XmlNode.h"
#include "support/TempFolder.h"
#include "varok/gleam/quests/QuestsTestSupport.h"

namespace varok::gleam::quests {
namespace {

using Names = std::vector<std::string>;
using test::harbour_document;

// Binary mode keeps the line ends of the raw strings as they are. The temporary stream closes at
// the end of the statement, so the file is complete before a reader opens it.
void quests_xml_write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gathers the writer's output in memory so that whole documents can be compared. With with_texts
// false the text attributes are left out and the structure remains.
std::string written(const Quests& quests, bool with_texts) {
  std::ostringstream out;
  write_quests_xml(out, quests, with_texts);
  return out.str();
}


class QuestsXml : public testing::Test {
 protected:
  // Runs before each test body, so a test that needs another dialogs.xml can simply overwrite this
  // one.
  void SetUp() override { quests_xml_write_file(folder / "dialogs.xml", harbour_document); }
  testing_support::TempFolder folder;
  Quests quests;
};

TEST(QuestsXmlNames, SplittingEnabledSubQuests) {
  // Blanks around a name are trimmed and an empty last part is dropped, but an empty part followed
  // by a separator is kept. So "a;;b" gives three names, and ";" gives one empty name: the part
  // before the separator stays, the one after it goes.
  const std::pair<std::string, Names> cases[] = {
      {"a;  b; c;", {"a", "b", "c"}}, {"a;;b", {"a", "", "b"}}, {"", {}},
      {" a ", {"a"}},                 {"a; \t", {"a"}},         {";", {""}},
  };
  for (const auto& [text, names] : cases) EXPECT_EQ(split_sub_quest_names(text), names) << text;
}

TEST_F(QuestsXml, ReadsTheDocument) {
  read_quests(quests, folder / "dialogs.xml");
  ASSERT_EQ(quests.size(), 1u);
  const Quest& q = *quests.at("q");
  EXPECT_EQ(q.header(), u"Harbour");
  EXPECT_EQ(q.enabled_sub_quests(), (Names{"intro", "pantry", "ghost"}));
  // A quest that has just been read starts with its pending list equal to the enabled list.
  EXPECT_EQ(q.pending_sub_quests(), q.enabled_sub_quests());
  ASSERT_EQ(q.enable_conditions().size(), 1u);
  EXPECT_TRUE(q.enable_conditions()[0].same_as({"quest_status", {{"name", "prologue"}, {"status", "done"}}}));
  std::shared_ptr<SubQuest> intro = q.find_sub_quest("intro");
  // Stops the test here if either pointer is null, since the lines below dereference both.
  ASSERT_TRUE(intro && intro->dialog());
  EXPECT_EQ(intro->holder(), "pier");
  EXPECT_EQ(intro->actions().size(), 1u);
  const QuestDialog& dialog = *intro->dialog();
  // Phrases and questions share one index: 0 and 2 are phrases, 1 and 3 are questions. Asking for
  // phrase_at(2) therefore means the third entry of the dialog, not the third phrase.
  ASSERT_EQ(dialog.size(), 4u);
  // The text holds & and <, which XML cannot carry unescaped in an attribute, so this also shows
  // that the reader decodes them.
  EXPECT_EQ(dialog.phrase_at(0)->text, u"Fish & chips <3 \"fresh\" 'n' > all");
  EXPECT_EQ(dialog.phrase_at(2)->talker, to_narrow(u"Смотритель"));
  EXPECT_EQ(dialog.phrase_at(2)->text, u"Line one\nline two");
  const QuestDialogQuestion& question = *dialog.question_at(1);
  // The question points back to the very sub-quest object that owns the dialog, so addresses are
  // compared.
  EXPECT_EQ(question.sub_quest(), intro.get());
  EXPECT_EQ(question.talker().text, u"Ёлка?");
  ASSERT_EQ(question.answers_count(), 2u);
  const QuestDialogAnswer& no = *question.answer_at(1);
  EXPECT_EQ(no.conditions().size(), 1u);
  ASSERT_TRUE(no.dialog());
  EXPECT_EQ(no.dialog()->phrase_at(0)->text, u"Suit yourself.");
  ASSERT_EQ(no.actions().size(), 1u);
  EXPECT_EQ(no.actions()[0].args.at("note"), "a & b");
  EXPECT_EQ(dialog.phrase_at(2)->background, "fog.png");
  EXPECT_EQ(dialog.diary_record(), (DiaryRecord{"data/diary_en.xml", 2}));
}

TEST_F(QuestsXml, DiaryRecordsAndRepeatedElements) {
  // The capture has to exist before the document is read, or the message counted at the end would
  // be missed.
  game::logic::test::LogCapture log;
  quests_xml_write_file(folder / "d.xml", R"(<quests>
  <q enabled_sub_quests="a">
    <sub_quests>
      <a><dialog><phrase text="old"/></dialog><dialog><phrase text="new"/>
        <diary_record lang_xml_path="data/diary.xml" diary_chapter="2"/><diary_record lang_xml_path="x" diary_chapter="9"/>
      </dialog></a>
      <b><dialog><diary_record diary_chapter="4"/></dialog></b>
      <b holder="later"/>
    </sub_quests>
  </q>
</quests>)");
  read_quests(quests, folder / "d.xml");
  const Quest& q = *quests.at("q");
  const QuestDialog& a = *q.find_sub_quest("a")->dialog();
  // The second dialog of sub-quest "a" replaces the first one instead of being appended; appending
  // would give two phrases.
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a.phrase_at(0)->text, u"new");
  // Within one dialog the first diary record wins, and the second is refused with the log message
  // counted below.
  EXPECT_EQ(a.diary_record(), (DiaryRecord{"data/diary.xml", 2}));
  EXPECT_EQ(q.find_sub_quest("b")->holder(), "later");
  // The second "b" replaces the first one as a whole, so the dialog of the earlier element is gone
  // and is not merged in.
  EXPECT_FALSE(q.find_sub_quest("b")->dialog());
  EXPECT_EQ(log.count("EXPECT: !lang_xml_path_loaded && !diary_chapter_loaded"), 1);
}

TEST_F(QuestsXml, ALaterQuestTakesOverTheEarliersState) {
  quests_xml_write_file(folder / "twice.xml", R"(<quests><q enabled_sub_quests="a;b"/><q enabled_sub_quests="a;b" header="2nd"/></quests>)");
  read_quests(quests, folder / "twice.xml");
  // Holding the shared pointer keeps the first quest alive after the collection drops it.
  // Otherwise its address could be used again for the new quest, and the address comparison below
  // would mean nothing.
  std::shared_ptr<Quest> first = quests.at("q");
  EXPECT_EQ(first->header(), u"2nd");
  first->set_status(Quest::status_done);
  first->set_enabled(true);
  // The document would give the pending list "a", "b", so a list of only "b" can be told from a
  // freshly read one.
  first->set_pending_sub_quests({"b"});
  read_quests(quests, folder / "twice.xml");
  const Quest& again = *quests.at("q");
  // Reading again creates a new Quest object; status, enabled flag and pending list are copied
  // over from the one it replaces.
  EXPECT_NE(&again, first.get());
  EXPECT_EQ(again.status(), Quest::status_done);
  EXPECT_TRUE(again.enabled());
  EXPECT_EQ(again.pending_sub_quests(), Names{"b"});
}

TEST_F(QuestsXml, MissingDocumentOrQuestsLeaveTheCollection) {
  // The document is well-formed and has a "q" element, but its root is not quests. If that element
  // were read anyway, the collection would grow to two.
  quests_xml_write_file(folder / "other.xml", "<dialogs><q/></dialogs>");
  add_quest(quests, std::make_shared<Quest>(&quests, "kept"));
  for (const char* name : {"missing.xml", "other.xml"}) {
    read_quests(quests, folder / name);
    EXPECT_EQ(quests.size(), 1u) << name;
  }
}

TEST_F(QuestsXml, TextsOverrideTheDocument) {
  read_quests(quests, folder / "dialogs.xml");
  const std::string prefix = "menu/dialogs/quests/q/sub_quests/intro";
  // The texts file mirrors the tree of the quests by element name. The numbers count from 1, so
  // phrase_1 belongs to phrase_at(0) and answer_2 to answer_at(1).
  quests_xml_write_file(folder / "en.xml", R"XML(<?xml version="1.0" encoding="UTF-8"?>
<menu><title caption="x"/><dialogs><quests><q header="Harbour (en)"><sub_quests><intro header="Arrival (en)"><dialog>
  <phrase_1 text="Ahoy!"/>
  <question text="Shared question"><answer_2 text="Nay"><phrase_1 text="As you like."/></answer_2></question>
</dialog></intro></sub_quests></q></quests></dialogs></menu>)XML");
  // A texts file that does not exist gives false and no exception. The second argument is the path
  // of the element that holds the quests element.
  EXPECT_FALSE(read_quest_texts(folder / "none.xml", "menu/dialogs", quests));
  ASSERT_TRUE(read_quest_texts(folder / "en.xml", "menu/dialogs", quests));
  const Quest& q = *quests.at("q");
  const SubQuest& intro = *q.find_sub_quest("intro");
  const QuestDialog& dialog = *intro.dialog();
  EXPECT_EQ(q.header(), u"Harbour (en)");
  EXPECT_EQ(intro.header(), u"Arrival (en)");
  EXPECT_EQ(dialog.phrase_at(0)->text, u"Ahoy!");
  EXPECT_EQ(dialog.phrase_at(2)->text, u"Line one\nline two") << "no texts entry: the document's";
  EXPECT_EQ(dialog.question_at(1)->talker().text, u"Shared question");
  // This question has the text "Again?" in the document. The single question entry reaches both
  // questions of the dialog and overrides it.
  EXPECT_EQ(dialog.question_at(3)->talker().text, u"Shared question") << "questions are not numbered";
  // There is no answer_1 entry, so this answer keeps the text of the document.
  EXPECT_EQ(dialog.question_at(1)->answer_at(0)->text(), u"Yes");
  EXPECT_EQ(dialog.question_at(1)->answer_at(1)->text(), u"Nay");
  EXPECT_EQ(dialog.question_at(1)->answer_at(1)->dialog()->phrase_at(0)->text, u"As you like.");
}

TEST(QuestsXmlWriter, OneQuestExactly) {
  Quests quests;
  auto q = std::make_shared<Quest>(&quests, "q");
  q->add_enabled_sub_quest("s");
  q->add_enabled_sub_quest("t");
  // The arguments are given with status first, while the expected output has name first: the order
  // in which they are listed here does not carry over to the file.
  q->enable_conditions().push_back({"quest_status", {{"status", "done"}, {"name", "p"}}});
  // Sub-quest, question and answer each take a pointer to their parent, so the tree is built from
  // the outside in.
  auto s = std::make_shared<SubQuest>(q.get(), "s");
  s->set_holder("pier");
  auto dialog = std::make_shared<QuestDialog>();
  dialog->add_phrase({"sailor", u"Hi", "bg.png"});
  auto question = std::make_shared<QuestDialogQuestion>(s.get());
  question->set_talker({"keeper", u"Go?", ""});
  // An answer without any content is written as a self-closing element; the one added after it has
  // an action and so gets a body.
  question->add_answer(std::make_shared<QuestDialogAnswer>(question.get()));
  auto answer = std::make_shared<QuestDialogAnswer>(question.get());
  answer->actions().push_back({"ring", {}});
  question->add_answer(answer);
  dialog->add_question(question);
  s->set_dialog(dialog);
  s->actions().push_back({"next_sub_quest", {{"name", "t"}}});
  q->add_sub_quest(s);
  add_quest(quests, q);

  // An empty collection writes nothing at all, not even an empty quests element.
  EXPECT_EQ(written(Quests{}, true), "");
  // The enabled names are joined with "; ", which the splitter takes apart again. The name "t" is
  // listed although no such sub-quest exists. Neither "Hi" nor "Go?" appears because texts are
  // off, and there is no newline after the closing tag.
  EXPECT_EQ(written(quests, false),
            "<quests>\n"
            "\n"
            "  <!-- //////////////////// q //////////////////// -->\n"
            "  <q enabled_sub_quests=\"s; t\">\n"
            "\n"
            "    <enable_condition>\n"
            "      <quest_status name=\"p\" status=\"done\" />\n"
            "    </enable_condition>\n"
            "\n"
            "    <sub_quests>\n"
            "\n"
            "      <!-- s -->\n"
            "      <s holder=\"pier\">\n"
            "        <dialog>\n"
            "          <phrase\n"
            "            talker=\"sailor\"\n"
            "          />\n"
            "          <question\n"
            "            talker=\"keeper\"\n"
            "          >\n"
            "            <answer />\n"
            "            <answer>\n"
            "              <actions>\n"
            "                <ring />\n"
            "              </actions>\n"
            "            </answer>\n"
            "          </question>\n"
            "        </dialog>\n"
            "        <actions>\n"
            "          <next_sub_quest name=\"t\" />\n"
            "        </actions>\n"
            "      </s>\n"
            "\n"
            "    </sub_quests>\n"
            "\n"
            "  </q>\n"
            "\n"
            "\n"
            "</quests>");
}

// The writer's output with texts is well-formed for xmllint and, for Python's ElementTree, has
// the source document's elements and attributes (less what the writer leaves out: backgrounds
// and diary records); read back by our reader it writes the same text again.
TEST_F(QuestsXml, WrittenDocumentParsesElsewhereAndKeepsTheStructure) {
  read_quests(quests, folder / "dialogs.xml");
  const std::string text = written(quests, true);
  // The loop variable is unsigned so that bytes from 0x80 up compare as large values and not as
  // negative ones. The document has Cyrillic text, which therefore has to be written as character
  // references.
  for (unsigned char c : text) ASSERT_LT(c, 0x80) << "plain ASCII";
  quests_xml_write_file(folder / "out.xml", text);
  const testing_support::ProgramRun lint = testing_support::XmllintNoout(folder / "out.xml");
  // The exit code -1 stands for a tool that could not be run, which is told apart here from
  // xmllint rejecting the document.
  ASSERT_NE(lint.exitCode, -1) << "xmllint is missing: install libxml2-utils (scripts/deps.sh)";
  EXPECT_EQ(lint.exitCode, 0);

  // The script compares tag, attributes and children recursively. The order of children counts,
  // the order of attributes does not, and text between elements is ignored, so indentation makes
  // no difference. On a mismatch it prints both shapes, which then show up in the failure message.
  quests_xml_write_file(folder / "compare.py", R"(
import sys, xml.etree.ElementTree as ET
def shape(e):
    attrib = {k: v for k, v in e.attrib.items() if k != 'background'}
    return (e.tag, sorted(attrib.items()), [shape(c) for c in e if c.tag != 'diary_record'])
a, b = ET.parse(sys.argv[1]).getroot(), ET.parse(sys.argv[2]).getroot()
if shape(a) != shape(b):
    print(shape(a)); print(shape(b)); sys.exit(1)
print('same')
)");
  const testing_support::ProgramRun python =
      testing_support::RunProgram({"/usr/bin/python3", folder / "compare.py", folder / "dialogs.xml", folder / "out.xml"}, true);
  EXPECT_EQ(python.exitCode, 0) << python.output;
  EXPECT_EQ(python.output, "same\n");

  // A new collection, so that nothing read earlier can fill in for something the written file
  // lacks.
  Quests again;
  read_quests(again, folder / "out.xml");
  EXPECT_EQ(written(again, true), text);
}

TEST_F(QuestsXml, TextsWrittenAndReadBack) {
  // Questions of one dialog share their texts entry, so only one of them keeps its own texts.
  std::string document = harbour_document;
  // The search starts at the line's indentation so that the whole line goes. If the harbour
  // document no longer had this line, find would give npos and erase would throw
  // std::out_of_range.
  const size_t second = document.find("          <question talker=\"keeper\" text=\"Again?\">");
  // The closing tag has 11 characters, and the twelfth is the newline after it. Searching from
  // second skips the closing tag of the earlier question.
  document.erase(second, document.find("</question>", second) + 12 - second);
  quests_xml_write_file(folder / "dialogs.xml", document);
  read_quests(quests, folder / "dialogs.xml");
  ASSERT_EQ(quests.at("q")->find_sub_quest("intro")->dialog()->size(), 3u);
  // The file already exists with a title beside the dialogs element and a stale entry inside it.
  // Writing should replace what is inside menu/dialogs and leave the rest alone.
  quests_xml_write_file(folder / "en.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<menu><title caption="kept"/><dialogs><stale text="gone"/></dialogs></menu>)");
  ASSERT_TRUE(write_quest_texts(folder / "en.xml", "menu/dialogs", quests));
  EXPECT_EQ(testing_support::XmllintNoout(folder / "en.xml").exitCode, 0);

  // The structure without texts and the texts file together must give back everything that one
  // document with texts holds.
  quests_xml_write_file(folder / "bare.xml", written(quests, false));
  Quests bare;
  read_quests(bare, folder / "bare.xml");
  // A text attribute that is absent is read as an empty string.
  EXPECT_EQ(bare.at("q")->find_sub_quest("intro")->dialog()->phrase_at(0)->text, u"");
  ASSERT_TRUE(read_quest_texts(folder / "en.xml", "menu/dialogs", bare));
  EXPECT_EQ(written(bare, true), written(quests, true));

  // Looks at the file through the node reader, independent of the quest code, to see what was kept
  // and what was removed.
  xml::XmlNodeReader texts(folder / "en.xml");
  std::u16string value;
  EXPECT_TRUE(xml::Node::attribute_text(texts.nodes(), "menu/title", "caption", value));
  EXPECT_FALSE(xml::Node::find(texts.nodes(), "menu/dialogs/stale"));
  // Nothing is written to a folder that does not exist as a file's place.
  quests_xml_write_file(folder / "blocker", "");
  // A regular file stands where the path needs a folder, so the file cannot be created; the writer
  // reports that with false.
  EXPECT_FALSE(write_quest_texts(folder / "blocker/en.xml", "menu/dialogs", quests));
}

}  // namespace
}  // namespace varok::gleam::quests

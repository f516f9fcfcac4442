/*
 * Checks the binary form of a quest collection by writing it, reading it back and reading it with
 * a separate Python program. The fixture loads two XML documents and then changes the state of one
 * quest, so that more than defaults is written. Both readers are compared through a text
 * description: describe prints the C++ objects, and the Python script prints the same lines
 * straight from the bytes. Streams put together by hand cover older versions, the long form of a
 * count, cut data and very deep nesting.
 */
#include "src/varok/gleam/quests/QuestsStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/quests/QuestsXml.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "varok/gleam/quests/QuestsTestSupport.h"

namespace varok::gleam::quests {
namespace {

using Bytes = std::string;

// Puts the low byte first, whatever the byte order of the machine running the test.
Bytes u32(uint32_t v) {
  return Bytes{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

Bytes stream_bytes(const Quests& quests) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write_quests(out, quests);
  return Bytes(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

// Fills a buffer with the given bytes and reads a collection from its start; an io::Failure from
// the reader passes through to the caller.
void read_bytes(const Bytes& bytes, Quests& quests) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  read_quests_stream(in, quests);
}

// One line per record, texts as their code units in hex, so that the C++ side and the Python
// reader print the same text for the same collection.
std::string hex(std::u16string_view text) {
  std::ostringstream out;
  for (char16_t c : text) out << std::hex << static_cast<unsigned>(c) << '.';
  return out.str();
}
std::string hex(std::string_view text) {
  std::ostringstream out;
  // The step through unsigned char matters where char is signed: byte 0xD0 would otherwise print
  // as ffffffd0, while Python prints d0.
  for (char c : text) out << std::hex << static_cast<unsigned>(static_cast<unsigned char>(c)) << '.';
  return out.str();
}
std::string actions_text(const QuestActions& actions) {
  std::string text = "[";
  for (const QuestAction& action : actions) {
    text += hex(action.name) + "(";
    for (const auto& [name, value] : action.args) text += hex(name) + "=" + hex(value) + ",";
    text += ")";
  }
  return text + "]";
}
// An answer's own dialog is described right after the answer's line, by recursion, and the diary
// line closes each dialog. The script's dialog() has to keep the same order, or the texts differ.
void describe_dialog(std::ostream& out, const QuestDialog& dialog) {
  out << "dialog " << dialog.size() << "\n";
  for (const QuestDialog::Item& item : dialog.items()) {
    auto phrase = [&](const QuestDialogPhrase& p) {
      out << hex(p.talker) << " " << hex(p.text) << " " << hex(p.background) << "\n";
    };
    if (item.phrase) {
      out << "phrase ";
      phrase(*item.phrase);
    }
    if (item.question) {
      out << "question ";
      phrase(item.question->talker());
      for (size_t j = 0; j < item.question->answers_count(); ++j) {
        const QuestDialogAnswer& answer = *item.question->answer_at(j);
        out << "answer " << hex(answer.text()) << " " << actions_text(answer.actions()) << " "
            << actions_text(answer.conditions()) << "\n";
        if (answer.dialog()) describe_dialog(out, *answer.dialog());
      }
    }
  }
  out << "diary " << hex(dialog.diary_record().lang_xml_path) << " " << std::dec << dialog.diary_record().diary_chapter << "\n";
}
std::string describe(const Quests& quests) {
  std::ostringstream out;
  for (const auto& [name, quest] : quests) {
    out << "quest " << hex(name) << " " << hex(quest->header()) << " " << hex(quest->detail()) << " "
        << quest->enabled() << " " << quest->status() << " " << actions_text(quest->enable_conditions());
    for (const auto* list : {&quest->enabled_sub_quests(), &quest->pending_sub_quests()}) {
      out << " [";
      for (const std::string& text : *list) out << hex(text) << ",";
      out << "]";
    }
    out << "\n";
    for (const auto& [sub_name, sub] : quest->sub_quests()) {
      out << "sub " << hex(sub_name) << " " << hex(sub->header()) << " " << hex(sub->holder()) << " "
          << actions_text(sub->actions()) << "\n";
      if (sub->dialog()) describe_dialog(out, *sub->dialog());
    }
  }
  return out.str();
}

// Decodes the stream without using any of the C++ reader. A text is a length and its bytes, a wide
// text a count of 16-bit units, and a count of 0xFFFFFFFE says that the real one follows. A phrase
// has a background, and a dialog a diary record, only if its version is not 0. The asserts hold
// the other versions to 0 and demand that the last byte is used up, so a change of format has to
// be made here too.
const char* const python_reader = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
def u32():
    global at
    v, = struct.unpack_from('<I', data, at); at += 4; return v
def u8():
    global at
    v = data[at]; at += 1; return v
def hexs(units): return ''.join('%x.' % u for u in units)
def text():
    global at
    n = u32(); s = data[at:at + n]; at += n; return hexs(s)
def wide():
    global at
    n = u32(); s = struct.unpack_from('<%dH' % n, data, at); at += 2 * n; return hexs(s)
def count():
    n = u32()
    return u32() if n == 0xFFFFFFFE else n
def actions():
    out = '['
    for _ in range(count()):
        assert u32() == 0
        out += text() + '('
        for _ in range(u32()):
            out += text() + '=' + text() + ','
        out += ')'
    return out + ']'
def phrase():
    version = u32()
    t, x = text(), wide()
    b = text() if version else ''
    return '%s %s %s\n' % (t, x, b)
def dialog():
    version = u32(); n = u32(); out = 'dialog %d\n' % n
    for _ in range(n):
        assert u32() == 0
        if u8(): out += 'phrase ' + phrase()
        if u8():
            assert u32() == 0
            out += 'question ' + phrase()
            for _ in range(u32()):
                assert u32() == 0
                t = wide(); d = dialog() if u8() else ''
                a = actions(); c = actions()
                out += 'answer %s %s %s\n' % (t, a, c) + d
    if version:
        assert u8() == 0
        path = text(); chapter, = struct.unpack('<i', struct.pack('<I', u32()))
        out += 'diary %s %d\n' % (path, chapter)
    return out
out = ''
assert u32() == 0
for _ in range(u32()):
    assert u32() == 0
    name, header, detail = text(), wide(), wide()
    enabled, status = u8(), u32()
    conds = actions()
    lists = [' [' + ''.join(text() + ',' for _ in range(count())) + ']' for _ in range(2)]
    out += 'quest %s %s %s %d %d %s%s\n' % (name, header, detail, enabled, status, conds, ''.join(lists))
    for _ in range(u32()):
        assert u32() == 0
        name, header, holder = text(), wide(), text()
        acts = actions()
        out += 'sub %s %s %s %s\n' % (name, header, holder, acts)
        if u8(): out += dialog()
assert at == len(data), (at, len(data))
sys.stdout.write(out)
)";

class QuestsStream : public testing::Test {
 protected:
  void SetUp() override {
    write_file(folder / "dialogs.xml", test::harbour_document);
    read_quests(quests, folder / "dialogs.xml");
    // A quest without a sub_quests element, so names are declared and pending with nothing behind
    // them.
    write_file(folder / "more.xml", "<quests><done_one enabled_sub_quests=\"x;y\"/></quests>");
    read_quests(quests, folder / "more.xml");
    std::shared_ptr<Quest> q = quests.at("q");
    // These values differ from what the document gives: the pending list, for one, is shorter than
    // the three declared names. A field lost on the way would otherwise go unnoticed.
    q->set_status(Quest::status_done);
    q->set_enabled(true);
    q->set_pending_sub_quests({"pantry"});
    q->set_detail(u"At the pier");
  }
  testing_support::TempFolder folder;
  Quests quests;
};

TEST_F(QuestsStream, ReadBackAsWritten) {
  const Bytes bytes = stream_bytes(quests);
  Quests back;
  // Reading replaces the collection instead of adding to it, so this quest must be gone
  // afterwards.
  add_quest(back, std::make_shared<Quest>(&back, "dropped"));
  game::logic::test::LogCapture log;
  read_bytes(bytes, back);
  EXPECT_EQ(describe(back), describe(quests));
  // Writing the copy again also catches differences that the description does not print.
  EXPECT_EQ(stream_bytes(back), bytes);
  EXPECT_FALSE(back.count("dropped"));
  // The logged word follows the status and not the name: done_one was not set to done, so it is in
  // progress.
  EXPECT_EQ(log.count("done_one in progress"), 1);
  EXPECT_EQ(log.count("q done"), 1);
  // The owners are the new objects.
  const SubQuest& intro = *back.at("q")->find_sub_quest("intro");
  EXPECT_EQ(intro.quest(), back.at("q").get());
  // Index 1 counts the dialog's items, phrases included, so this is the first question; its second
  // answer is the one with a nested dialog.
  EXPECT_EQ(intro.dialog()->question_at(1)->sub_quest(), &intro);
  EXPECT_EQ(intro.dialog()->question_at(1)->answer_at(1)->question(), intro.dialog()->question_at(1));
}

TEST_F(QuestsStream, PythonStructReaderReadsTheSame) {
  write_file(folder / "quests.bin", stream_bytes(quests));
  write_file(folder / "reader.py", python_reader);
  const testing_support::ProgramRun python =
      testing_support::RunProgram({"/usr/bin/python3", folder / "reader.py", folder / "quests.bin"}, true);
  // A failed assert in the script ends it with a nonzero exit code, and its output then says
  // where.
  ASSERT_EQ(python.exitCode, 0) << python.output;
  EXPECT_EQ(python.output, describe(quests));
}

TEST(QuestsStreamForm, OlderVersionsAndLongCounts) {
  auto text = [&](const std::string& s) { return u32(static_cast<uint32_t>(s.size())) + s; };
  // Widens ASCII only, by putting a zero byte after each character; the length in front counts
  // characters, not bytes.
  auto wide = [&](const std::string& s) {
    Bytes out = u32(static_cast<uint32_t>(s.size()));
    for (char c : s) out += Bytes{c, 0};
    return out;
  };
  // Bytes(1, 1) is a single byte of value 1, used for the enabled state and as the flag that a
  // part follows. The two long counts stand for 0 conditions and 2 declared names. Dialog and
  // phrase have version 0, so the phrase ends after its text, and the stream ends after the flag
  // for no question, with no diary record.
  const Bytes bytes = u32(0) + u32(1) +                                                 // collection
                      u32(0) + text("q") + wide("H") + wide("") + Bytes(1, 1) + u32(0) +  // quest
                      u32(0xFFFFFFFE) + u32(0) +                                         // conditions
                      u32(0xFFFFFFFE) + u32(2) + text("a") + text("b") + u32(0) +        // declared, pending
                      u32(1) +                                                           // sub-quests
                      u32(0) + text("a") + wide("") + text("") + u32(0) + Bytes(1, 1) +  // sub-quest
                      u32(0) + u32(1) +                                                  // dialog, version 0
                      u32(0) + Bytes(1, 1) + u32(0) + text("sailor") + wide("Hi") + Bytes(1, 0);
  Quests quests;
  read_bytes(bytes, quests);
  const Quest& q = *quests.at("q");
  EXPECT_TRUE(q.enabled());
  EXPECT_EQ(q.enabled_sub_quests(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(q.pending_sub_quests().empty());
  const QuestDialog& dialog = *q.find_sub_quest("a")->dialog();
  EXPECT_EQ(*dialog.phrase_at(0), (QuestDialogPhrase{"sailor", u"Hi", ""}));
  EXPECT_TRUE(dialog.diary_record().empty());
}

TEST_F(QuestsStream, CutOrDeeplyNestedStreamsFail) {
  const Bytes bytes = stream_bytes(quests);
  // Stops one byte short of the full size, so each proper beginning of the stream, the empty one
  // included, has to fail.
  for (size_t size = 0; size < bytes.size(); ++size) {
    Quests back;
    EXPECT_THROW(read_bytes(bytes.substr(0, size), back), io::Failure) << size;
  }
  // Answers whose dialogs hold a question with one answer, nested far deeper than any document.
  const Bytes level = u32(1) + u32(1) + u32(0) + Bytes(1, 0) + Bytes(1, 1) + u32(0) + u32(1) + u32(0) + u32(0) +
                      u32(0) + u32(1) + u32(0) + u32(0) + Bytes(1, 1);
  // Opens a quest "q" with one sub-quest "a" and ends on the flag that its dialog follows, which
  // is where the first level fits in.
  Bytes nested = u32(0) + u32(1) + u32(0) + u32(1) + "q" + u32(0) + u32(0) + Bytes(1, 0) + u32(0) + u32(0) + u32(0) +
                 u32(0) + u32(1) + u32(0) + u32(1) + "a" + u32(0) + u32(0) + u32(0) + Bytes(1, 1);
  // Each level is 47 bytes and ends on the flag that the answer has a dialog, so the next level
  // becomes that dialog. A reader going one call deeper for each of the 100000 levels could run
  // out of stack before the data ends, so it must give up with a failure.
  for (int i = 0; i < 100000; ++i) nested += level;
  Quests deep;
  EXPECT_THROW(read_bytes(nested, deep), io::Failure);
}

}  // namespace
}  // namespace varok::gleam::quests

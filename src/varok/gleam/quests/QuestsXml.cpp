/*
 * Turns quest documents into the quest model and back, and exchanges its texts with language-text
 * files. read_quests builds each quest from its element, lets it take over the state of an older
 * quest of the same name and adds it to the collection. read_quest_texts and write_quest_texts
 * share one walk, visit_texts, which pairs headers and dialog texts with keys; the visitor decides
 * whether a text is replaced or copied out. The XML writers print from the quests down to the
 * dialogs, where DialogFlusher receives the items from dialog_item_at.
 */
#include "src/varok/gleam/quests/QuestsXml.h"

#include <functional>
#include <optional>
#include <ostream>

#include "src/varok/Error.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/XmlText.h"

namespace varok::gleam::quests {
namespace {

using xml::Node;
using xml::NodePtr;

// A missing attribute reads as empty text, the same as one that is present but empty.
std::u16string wide_attribute(const Node& node, const char* name) {
  const xml::Attribute* attribute = node.attribute(name);
  return attribute ? attribute->value() : std::u16string();
}

std::string narrow_attribute(const Node& node, const char* name) {
  std::string text;
  read_attribute_text(node, name, text);
  return text;
}

// The element is the action: its name becomes the action's name and each attribute an argument, so
// an element open with place="x" gives "open" with place = x. Its children are not looked at.
QuestAction read_action(const Node& node) {
  QuestAction action;
  action.name = node.name;
  for (const xml::Attribute& attribute : node.attributes)
    action.args[attribute.name()] = detail::narrow_xml(attribute.value());
  return action;
}

void append_actions(const Node& list, QuestActions& actions) {
  for (const NodePtr& child : list.children) actions.push_back(read_action(*child));
}

QuestDialogPhrase read_phrase(const Node& node) {
  return {narrow_attribute(node, "talker"), wide_attribute(node, "text"), narrow_attribute(node, "background")};
}

// `where` is the element path of the dialog in the document, for the errors of its values.
std::shared_ptr<QuestDialog> read_dialog(const Node& node, SubQuest* sub_quest, const std::string& where);

// Children may come in any order. Several active_if or actions elements add up, while a later
// dialog replaces an earlier one; elements of other names are skipped.
std::shared_ptr<QuestDialogAnswer> read_answer(const Node& node, QuestDialogQuestion* question,
                                               const std::string& where) {
  auto answer = std::make_shared<QuestDialogAnswer>(question);
  answer->set_text(wide_attribute(node, "text"));
  for (const NodePtr& child : node.children) {
    if (child->name == "active_if") append_actions(*child, answer->conditions());
    else if (child->name == "dialog") answer->set_dialog(read_dialog(*child, question->sub_quest(), where + "/dialog"));
    else if (child->name == "actions") append_actions(*child, answer->actions());
  }
  return answer;
}

// Phrases and questions go into one list in document order, which the numbering in the text keys
// depends on. Of several diary records the first counts.
std::shared_ptr<QuestDialog> read_dialog(const Node& node, SubQuest* sub_quest, const std::string& where) {
  auto dialog = std::make_shared<QuestDialog>();
  const Node* diary_record = nullptr;
  for (const NodePtr& child : node.children) {
    if (child->name == "phrase") {
      dialog->add_phrase(read_phrase(*child));
    } else if (child->name == "question") {
      auto question = std::make_shared<QuestDialogQuestion>(sub_quest);
      question->set_talker(read_phrase(*child));
      for (const NodePtr& answer : child->children)
        if (answer->name == "answer")
          question->add_answer(read_answer(*answer, question.get(), where + "/question/answer"));
      dialog->add_question(std::move(question));
    } else if (child->name == "diary_record" && !diary_record) {
      diary_record = child.get();
    }
  }
  if (diary_record) {
    DiaryRecord record;
    record.read_xml(*diary_record, where + "/diary_record");
    dialog->set_diary_record(std::move(record));
  }
  return dialog;
}

// `where` grows with the element names, so the dialog of sub-quest s1 in quest q1 is reported
// under quests/q1/sub_quests/s1/dialog.
std::shared_ptr<SubQuest> read_sub_quest(const Node& node, Quest* quest, const std::string& where) {
  auto sub_quest = std::make_shared<SubQuest>(quest, node.name);
  sub_quest->set_holder(narrow_attribute(node, "holder"));
  sub_quest->set_header(wide_attribute(node, "header"));
  for (const NodePtr& child : node.children) {
    if (child->name == "dialog")
      sub_quest->set_dialog(read_dialog(*child, sub_quest.get(), where + "/" + node.name + "/dialog"));
    else if (child->name == "actions") append_actions(*child, sub_quest->actions());
  }
  return sub_quest;
}

std::shared_ptr<Quest> read_quest(const Node& node, Quests& quests) {
  auto quest = std::make_shared<Quest>(&quests, node.name);
  quest->set_header(wide_attribute(node, "header"));
  for (const NodePtr& child : node.children) {
    if (child->name == "enable_condition") {
      append_actions(*child, quest->enable_conditions());
    } else if (child->name == "sub_quests") {
      for (const NodePtr& sub : child->children)
        quest->add_sub_quest(read_sub_quest(*sub, quest.get(), "quests/" + node.name + "/sub_quests"));
    }
  }
  // add_enabled_sub_quest moves a repeated name to the end, so "a; b; a" leaves b, a in both
  // lists.
  for (const std::string& name : split_sub_quest_names(narrow_attribute(node, "enabled_sub_quests")))
    quest->add_enabled_sub_quest(name);
  return quest;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Every header and text of the collection with its language-text key (element path, attribute);
// `visit` answers a replacement or nothing.
using TextVisit = std::function<std::optional<std::u16string>(const std::string& path, const char* attribute,
                                                              const std::u16string& text)>;

// Builds the same phrase keys as dialog_item_at, and the two have to change together: the number
// is the place among all items, from 1, so phrase, question, phrase gives phrase_1 and phrase_3. A
// dialog inside an answer continues from the answer's path, as in question/answer_2/phrase_1.
void visit_dialog_texts(const QuestDialog& dialog, const std::string& path, const TextVisit& visit) {
  for (size_t i = 0; i < dialog.size(); ++i) {
    if (QuestDialogPhrase* phrase = dialog.phrase_at(i)) {
      if (auto text = visit(path + "/phrase_" + std::to_string(i + 1), "text", phrase->text)) phrase->text = *text;
    } else if (QuestDialogQuestion* question = dialog.question_at(i)) {
      const std::string question_path = path + "/question";
      // The question gives its talker out as const only, so a copy is changed and set back.
      QuestDialogPhrase talker = question->talker();
      if (auto text = visit(question_path, "text", talker.text)) {
        talker.text = *text;
        question->set_talker(std::move(talker));
      }
      for (size_t j = 0; j < question->answers_count(); ++j) {
        QuestDialogAnswer& answer = *question->answer_at(j);
        const std::string answer_path = question_path + "/answer_" + std::to_string(j + 1);
        if (auto text = visit(answer_path, "text", answer.text())) answer.set_text(*text);
        if (answer.dialog()) visit_dialog_texts(*answer.dialog(), answer_path, visit);
      }
    }
  }
}

// The collection is const but the quests behind its pointers are not, so a visitor's replacement
// still changes them. A key looks like prefix/quests/q1/sub_quests/s1/dialog/phrase_1. The quest's
// detail is not visited.
void visit_texts(const Quests& quests, const std::string& prefix, const TextVisit& visit) {
  for (const auto& [quest_name, quest] : quests) {
    const std::string quest_path = prefix + "/quests/" + quest_name;
    if (auto header = visit(quest_path, "header", quest->header())) quest->set_header(*header);
    for (const auto& [sub_name, sub_quest] : quest->sub_quests()) {
      const std::string sub_path = quest_path + "/sub_quests/" + sub_name;
      if (auto header = visit(sub_path, "header", sub_quest->header())) sub_quest->set_header(*header);
      if (sub_quest->dialog()) visit_dialog_texts(*sub_quest->dialog(), sub_path + "/dialog", visit);
    }
  }
}

// What XML 1.0 cannot carry even as a reference.
bool xml_char(uint32_t code) {
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// An attribute value for double quotes: the five markup characters as the reader decodes them,
// line ends and tabs as references (a parser would make spaces of them otherwise), and every
// character beyond ASCII as a reference. Characters that XML cannot carry are left out.
std::string escaped(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    // A surrogate pair becomes one character: D83D DE00 gives 10000 + F400 + 200 = 1F600 in
    // hexadecimal, written as a reference to 128512. The increment consumes the second half.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    // A surrogate without its partner keeps its own code and is dropped here.
    if (!xml_char(code)) continue;
    switch (code) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // 7F is within XML's range yet also becomes a reference, so the output holds only
        // printable ASCII.
        if (code < 0x20 || code >= 0x7F) out += "&#" + std::to_string(code) + ";";
        else out += static_cast<char>(code);
    }
  }
  return out;
}

void line_break(std::ostream& out) { out << '\n' << std::flush; }

// A negative n means no indentation; without the max the cast would turn it into a huge length.
std::ostream& indent(std::ostream& out, int n) { return out << std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

void attribute(std::ostream& out, const std::string& name, std::u16string_view value) {
  out << name << "=\"" << escaped(value) << '"';
}
// Narrow values are widened first so that both kinds pass through the same escaping. Names are
// written as they are and must be valid attribute names.
void attribute(std::ostream& out, const std::string& name, const std::string& value) {
  attribute(out, name, detail::widen_xml(value));
}

// An empty list still gives the opening and closing tags. The closing tag has no line break after
// it; the caller adds one.
void actions_block(std::ostream& out, const char* tag, const QuestActions& actions, int n) {
  indent(out, n) << '<' << tag << '>';
  line_break(out);
  for (const QuestAction& action : actions) {
    indent(out, n + 2);
    write_action_xml(out, action);
    line_break(out);
  }
  indent(out, n) << "</" << tag << '>';
}

// Prints each item that dialog_item_at shows it. m_indent stays fixed: a nested dialog gets a
// flusher of its own, so nothing needs restoring after it. The keys are not used, as the texts are
// taken from the items themselves.
class DialogFlusher : public QuestDialogEvents {
 public:
  DialogFlusher(std::ostream& out, int indentation, bool with_texts)
      : m_out(out), m_indent(indentation), m_with_texts(with_texts) {}

  void on_phrase(const QuestDialogPhrase& phrase, const std::string&) override {
    opening("<phrase", phrase);
    indent(m_out, m_indent) << "/>";
  }

  void on_question(const QuestDialogQuestion& question) override {
    opening("<question", question.talker());
    indent(m_out, m_indent) << '>';
    line_break(m_out);
    for (size_t j = 0; j < question.answers_count(); ++j) answer(*question.answer_at(j));
    indent(m_out, m_indent) << "</question>";
  }

 private:
  void opening(const char* tag, const QuestDialogPhrase& phrase) {
    indent(m_out, m_indent) << tag;
    line_break(m_out);
    indent(m_out, m_indent + 2);
    attribute(m_out, "talker", phrase.talker);
    line_break(m_out);
    if (m_with_texts) {
      indent(m_out, m_indent + 2);
      attribute(m_out, "text", phrase.text);
      line_break(m_out);
    }
  }

  void answer(const QuestDialogAnswer& answer) {
    const int m = m_indent;
    indent(m_out, m + 2) << "<answer";
    if (m_with_texts) {
      m_out << ' ';
      attribute(m_out, "text", answer.text());
    }
    // With nothing inside, the answer closes itself on one line. Otherwise each part below starts
    // with a line break, since whatever was written before it ends without one.
    if (answer.conditions().empty() && !answer.dialog() && answer.actions().empty()) {
      m_out << " />";
      line_break(m_out);
      return;
    }
    m_out << '>';
    if (!answer.conditions().empty()) {
      line_break(m_out);
      actions_block(m_out, "active_if", answer.conditions(), m + 4);
    }
    if (answer.dialog()) {
      line_break(m_out);
      // Recurses through a new flusher: with the question at indentation 6, its answers stand at 8
      // and this dialog at 10.
      write_dialog_xml(m_out, *answer.dialog(), m + 4, m_with_texts);
    }
    if (!answer.actions().empty()) {
      line_break(m_out);
      actions_block(m_out, "actions", answer.actions(), m + 4);
    }
    line_break(m_out);
    indent(m_out, m + 2) << "</answer>";
    line_break(m_out);
  }

  std::ostream& m_out;
  int m_indent;
  bool m_with_texts;
};

}  // namespace

// White space after a semicolon is skipped before the end is tested, so "a; b; " gives a and b
// without an empty last name. Between two semicolons an empty name does result: "a;;b" gives three
// names. Empty text gives none.
std::vector<std::string> split_sub_quest_names(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  for (size_t semicolon; (semicolon = text.find(';', at)) != std::string::npos;) {
    names.push_back(trimmed(text.substr(at, semicolon - at)));
    at = semicolon + 1;
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) ++at;
  }
  if (at < text.size()) names.push_back(trimmed(text.substr(at)));
  return names;
}

// A file that does not load or has no quests element leaves the collection as it was. A parse
// error is reported but does not stop the reading; the elements before it are still used.
void read_quests(Quests& quests, const std::string& path) {
  xml::XmlNodeReader reader;
  if (!reader.load(path)) return;
  if (!reader.error().empty()) report_data_fault(reader.error() + "; only what comes before it was read");
  NodePtr root = Node::find(reader.nodes(), "quests");
  if (!root) return;
  for (const NodePtr& child : root->children) {
    std::shared_ptr<Quest> quest = read_quest(*child, quests);
    // Must come before add_quest, while the name still finds the older quest.
    if (std::shared_ptr<Quest> older = find_quest(quests, quest->name())) quest->restore_state_from(*older);
    add_quest(quests, std::move(quest));
  }
}

// Texts without an entry in the file keep their present value, so a partial file can be laid over
// the document's own texts. False only when the file does not load.
bool read_quest_texts(const std::string& texts_path, const std::string& prefix, Quests& quests) {
  xml::XmlNodeReader texts;
  if (!texts.load(texts_path)) return false;
  visit_texts(quests, prefix,
              [&](const std::string& path, const char* name, const std::u16string&) -> std::optional<std::u16string> {
                std::u16string text;
                if (Node::attribute_text(texts.nodes(), path, name, text)) return text;
                return std::nullopt;
              });
  return true;
}

bool write_quest_texts(const std::string& texts_path, const std::string& prefix, const Quests& quests) {
  xml::XmlNodeReader texts;
  // Only the subtree under the prefix is emptied, so entries of quests that are gone disappear
  // while the rest of the file stays. A file that does not load is no error here: the keys are
  // then created and saved.
  if (texts.load(texts_path)) {
    if (NodePtr node = Node::find(texts.nodes(), prefix)) {
      node->attributes.clear();
      node->children.clear();
      node->text.clear();
    }
  }
  visit_texts(quests, prefix,
              [&](const std::string& path, const char* name, const std::u16string& text) -> std::optional<std::u16string> {
                NodePtr node = Node::find(texts.nodes(), path);
                if (!node) node = Node::find_or_create(texts.nodes(), path);
                node->attributes.erase(xml::Attribute{name, {}});
                node->attributes.insert(xml::Attribute{name, text});
                // Nothing is replaced; this visit only copies texts out of the quests.
                return std::nullopt;
              });
  return texts.save(texts_path);
}

// The reverse of read_action: the name becomes the tag, unescaped, and the arguments come out in
// the map's order, which need not be the order they had in the document.
void write_action_xml(std::ostream& out, const QuestAction& action) {
  out << '<' << action.name;
  for (const auto& [name, value] : action.args) {
    out << ' ';
    attribute(out, name, value);
  }
  out << " />";
}

void write_dialog_xml(std::ostream& out, const QuestDialog& dialog, int n, bool with_texts) {
  indent(out, n) << "<dialog>";
  line_break(out);
  DialogFlusher flusher(out, n + 2, with_texts);
  for (size_t i = 0; i < dialog.size(); ++i) {
    // A fresh key for each item, since dialog_item_at appends to the one it is given.
    std::string key;
    dialog_item_at(dialog, flusher, static_cast<int32_t>(i), key);
    line_break(out);
  }
  indent(out, n) << "</dialog>";
}

// The name is written unescaped into a comment and the tags, so it has to be a valid element name;
// read_sub_quest takes it back from the tag.
void write_sub_quest_xml(std::ostream& out, const SubQuest& sub_quest, int n, bool with_texts) {
  line_break(out);
  indent(out, n) << "<!-- " << sub_quest.name() << " -->";
  line_break(out);
  indent(out, n) << '<' << sub_quest.name() << ' ';
  attribute(out, "holder", sub_quest.holder());
  if (with_texts) {
    out << ' ';
    attribute(out, "header", sub_quest.header());
  }
  out << '>';
  line_break(out);
  if (sub_quest.dialog()) write_dialog_xml(out, *sub_quest.dialog(), n + 2, with_texts);
  line_break(out);
  actions_block(out, "actions", sub_quest.actions(), n + 2);
  line_break(out);
  indent(out, n) << "</" << sub_quest.name() << '>';
  line_break(out);
}

// Writes what a document declares, not the progress made: status, the enabled flag and the pending
// list are left to the object streams.
void write_quest_xml(std::ostream& out, const Quest& quest, int n, bool with_texts) {
  indent(out, n) << "<!-- //////////////////// " << quest.name() << " //////////////////// -->";
  line_break(out);
  indent(out, n) << '<' << quest.name();
  if (with_texts) {
    out << ' ';
    attribute(out, "header", quest.header());
  }
  std::string names;
  // Joined by "; ", which split_sub_quest_names takes apart again. No names give an empty
  // attribute, which reads back as an empty list.
  for (size_t i = 0; i < quest.enabled_sub_quests().size(); ++i)
    names += (i == 0 ? "" : "; ") + quest.enabled_sub_quests()[i];
  out << ' ';
  attribute(out, "enabled_sub_quests", names);
  out << '>';
  line_break(out);
  line_break(out);
  actions_block(out, "enable_condition", quest.enable_conditions(), n + 2);
  line_break(out);
  line_break(out);
  indent(out, n + 2) << "<sub_quests>";
  line_break(out);
  for (const auto& [name, sub_quest] : quest.sub_quests()) write_sub_quest_xml(out, *sub_quest, n + 4, with_texts);
  line_break(out);
  indent(out, n + 2) << "</sub_quests>";
  line_break(out);
  line_break(out);
  out << "  </" << quest.name() << '>';
  line_break(out);
  line_break(out);
}

// An empty collection writes nothing at all, not even the quests element.
void write_quests_xml(std::ostream& out, const Quests& quests, bool with_texts) {
  if (quests.empty()) return;
  out << "<quests>";
  line_break(out);
  line_break(out);
  for (const auto& [name, quest] : quests) write_quest_xml(out, *quest, 2, with_texts);
  line_break(out);
  out << "</quests>";
}

}  // namespace varok::gleam::quests


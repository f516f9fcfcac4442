/*
 * Writes a quest collection as nested binary records and reads it back, each read function
 * mirroring its write counterpart field by field. The order of calls is the format: a field added
 * on one side only shifts everything after it. Records open with a number; for phrases and dialogs
 * it tells whether a later field follows, elsewhere the reader drops it. Reading builds objects
 * from the top down, since each child takes a raw pointer to its owner.
 */
#include "src/varok/gleam/quests/QuestsStream.h"

#include "src/varok/Log.h"
#include "src/varok/Stream.h"

namespace varok::gleam::quests {
namespace {

// Answers hold dialogs that hold questions with answers; a dialogs document cannot nest them
// deeper than its parser's path limit allows, far below this.
constexpr int max_dialog_depth = 256;

void write_texts(io::OStream& out, const std::vector<std::string>& texts) {
  out.write_u32(static_cast<uint32_t>(texts.size()));
  for (const std::string& text : texts) out.write_string(text);
}

std::vector<std::string> read_texts(io::IStream& in) {
  std::vector<std::string> texts;
  uint32_t count = 0;
  in.read_count(count, 4);
  texts.resize(count);
  for (std::string& text : texts) in.read_string(text);
  return texts;
}

// The list itself has only a count; the 0 belongs to each action and is dropped by read_actions.
void write_actions(io::OStream& out, const QuestActions& actions) {
  out.write_u32(static_cast<uint32_t>(actions.size()));
  for (const QuestAction& action : actions) {
    out.write_u32(0);
    out.write_string(action.name);
    out.write_u32(static_cast<uint32_t>(action.args.size()));
    for (const auto& [name, value] : action.args) {
      out.write_string(name);
      out.write_string(value);
    }
  }
}

QuestActions read_actions(io::IStream& in) {
  QuestActions actions;
  uint32_t count = 0;
  in.read_count(count, 12);
  actions.resize(count);
  for (QuestAction& action : actions) {
    in.read_u32();
    in.read_string(action.name);
    uint32_t args = 0;
    in.read_count(args, 8);
    for (uint32_t i = 0; i < args; ++i) {
      std::string name, value;
      in.read_string(name);
      in.read_string(value);
      // Repeated names in the stream collapse to the last value, as args is a map.
      action.args[name] = value;
    }
  }
  return actions;
}

void write_phrase(io::OStream& out, const QuestDialogPhrase& phrase) {
  // The 1 announces the background at the end; read_phrase leaves it empty for records that begin
  // with 0.
  out.write_u32(1);
  out.write_string(phrase.talker);
  out.write_wstring(phrase.text);
  out.write_string(phrase.background);
}

QuestDialogPhrase read_phrase(io::IStream& in) {
  QuestDialogPhrase phrase;
  const uint32_t version = in.read_u32();
  in.read_string(phrase.talker);
  in.read_wstring(phrase.text);
  if (version != 0) in.read_string(phrase.background);
  return phrase;
}

// Needed ahead of write_answer: a dialog holds answers and an answer may hold a dialog, so the two
// call each other.
void write_dialog(io::OStream& out, const QuestDialog& dialog);

void write_answer(io::OStream& out, const QuestDialogAnswer& answer) {
  out.write_u32(0);
  out.write_wstring(answer.text());
  out.write_bool(answer.dialog() != nullptr);
  if (answer.dialog()) write_dialog(out, *answer.dialog());
  write_actions(out, answer.actions());
  write_actions(out, answer.conditions());
}

void write_dialog(io::OStream& out, const QuestDialog& dialog) {
  out.write_u32(1);
  out.write_u32(static_cast<uint32_t>(dialog.size()));
  for (const QuestDialog::Item& item : dialog.items()) {
    out.write_u32(0);
    // The two flags are independent, so an item with neither a phrase nor a question also comes
    // back as it was.
    out.write_bool(item.phrase != nullptr);
    if (item.phrase) write_phrase(out, *item.phrase);
    out.write_bool(item.question != nullptr);
    if (item.question) {
      out.write_u32(0);
      write_phrase(out, item.question->talker());
      out.write_u32(static_cast<uint32_t>(item.question->answers_count()));
      for (size_t j = 0; j < item.question->answers_count(); ++j) write_answer(out, *item.question->answer_at(j));
    }
  }
  write_diary_record(out, dialog.diary_record());
}

std::shared_ptr<QuestDialog> read_dialog(io::IStream& in, SubQuest* sub_quest, int depth);

std::shared_ptr<QuestDialogAnswer> read_answer(io::IStream& in, QuestDialogQuestion* question, int depth) {
  auto answer = std::make_shared<QuestDialogAnswer>(question);
  in.read_u32();
  std::u16string text;
  in.read_wstring(text);
  answer->set_text(std::move(text));
  // Only this step deepens the nesting, so depth counts dialogs inside answers. The nested dialog
  // gets the same sub-quest, which lets its answers run their actions there too.
  if (in.read_bool()) answer->set_dialog(read_dialog(in, question->sub_quest(), depth + 1));
  answer->actions() = read_actions(in);
  answer->conditions() = read_actions(in);
  return answer;
}

std::shared_ptr<QuestDialog> read_dialog(io::IStream& in, SubQuest* sub_quest, int depth) {
  // The sub-quest's own dialog has depth 0, so depth 256 is still read and 257 fails. The check
  // bounds the recursion whatever the stream holds; the answer is then left without a dialog.
  if (depth > max_dialog_depth) {
    in.set_state(io::Stream::failbit);
    return nullptr;
  }
  auto dialog = std::make_shared<QuestDialog>();
  const uint32_t version = in.read_u32();
  uint32_t count = 0;
  in.read_count(count, 6);
  for (uint32_t i = 0; i < count; ++i) {
    QuestDialog::Item item;
    in.read_u32();
    if (in.read_bool()) item.phrase = std::make_shared<QuestDialogPhrase>(read_phrase(in));
    if (in.read_bool()) {
      item.question = std::make_shared<QuestDialogQuestion>(sub_quest);
      in.read_u32();
      item.question->set_talker(read_phrase(in));
      uint32_t answers = 0;
      in.read_count(answers, 13);
      // Answers keep a raw pointer to the question, which stays valid when the item is moved
      // below, because only the shared pointer moves.
      for (uint32_t j = 0; j < answers; ++j) item.question->add_answer(read_answer(in, item.question.get(), depth));
    }
    dialog->add_item(std::move(item));
  }
  // Records that begin with 0 end before the diary record; the dialog then keeps a default one.
  if (version != 0) {
    DiaryRecord record;
    read_diary_record(in, record);
    dialog->set_diary_record(std::move(record));
  }
  return dialog;
}

// The opened flag is not part of the record, so a sub-quest read back starts with it false.
void write_sub_quest(io::OStream& out, const SubQuest& sub_quest) {
  out.write_u32(0);
  out.write_string(sub_quest.name());
  out.write_wstring(sub_quest.header());
  out.write_string(sub_quest.holder());
  write_actions(out, sub_quest.actions());
  out.write_bool(sub_quest.dialog() != nullptr);
  if (sub_quest.dialog()) write_dialog(out, *sub_quest.dialog());
}

std::shared_ptr<SubQuest> read_sub_quest(io::IStream& in, Quest* quest) {
  in.read_u32();
  std::string name;
  in.read_string(name);
  // The name has no setter, so it must be read before the object can be made.
  auto sub_quest = std::make_shared<SubQuest>(quest, std::move(name));
  std::u16string header;
  in.read_wstring(header);
  sub_quest->set_header(std::move(header));
  std::string holder;
  in.read_string(holder);
  sub_quest->set_holder(std::move(holder));
  sub_quest->actions() = read_actions(in);
  if (in.read_bool()) sub_quest->set_dialog(read_dialog(in, sub_quest.get(), 0));
  return sub_quest;
}

void write_quest(io::OStream& out, const Quest& quest) {
  out.write_u32(0);
  out.write_string(quest.name());
  out.write_wstring(quest.header());
  out.write_wstring(quest.detail());
  out.write_bool(quest.enabled());
  out.write_u32(quest.status());
  write_actions(out, quest.enable_conditions());
  write_texts(out, quest.enabled_sub_quests());
  write_texts(out, quest.pending_sub_quests());
  out.write_u32(static_cast<uint32_t>(quest.sub_quests().size()));
  for (const auto& [name, sub_quest] : quest.sub_quests()) write_sub_quest(out, *sub_quest);
}

// The quest keeps the address of `quests`, so the collection has to stay in place as long as its
// quests use it.
std::shared_ptr<Quest> read_quest(io::IStream& in, Quests& quests) {
  in.read_u32();
  std::string name;
  in.read_string(name);
  auto quest = std::make_shared<Quest>(&quests, std::move(name));
  std::u16string text;
  in.read_wstring(text);
  quest->set_header(text);
  in.read_wstring(text);
  quest->set_detail(text);
  quest->set_enabled(in.read_bool());
  quest->set_status(in.read_u32());
  quest->enable_conditions() = read_actions(in);
  quest->set_enabled_sub_quests(read_texts(in));
  quest->set_pending_sub_quests(read_texts(in));
  uint32_t count = 0;
  in.read_count(count, 17);
  for (uint32_t i = 0; i < count; ++i) quest->add_sub_quest(read_sub_quest(in, quest.get()));
  return quest;
}

}  // namespace

void write_quests(io::OStream& out, const Quests& quests) {
  out.write_u32(0);
  out.write_u32(static_cast<uint32_t>(quests.size()));
  for (const auto& [name, quest] : quests) write_quest(out, *quest);
}

void read_quests_stream(io::IStream& in, Quests& quests) {
  // Unlike in read_quests, nothing of the former quests is carried over: status, enabled flag and
  // both name lists come from the stream.
  quests.clear();
  in.read_u32();
  uint32_t count = 0;
  in.read_count(count, 30);
  for (uint32_t i = 0; i < count; ++i) {
    std::shared_ptr<Quest> quest = read_quest(in, quests);
    // Logged before add_quest, since the pointer is moved away there. Every status but status_done
    // is shown as in progress, status_none too.
    LogLine line = log_unnamed_information().begin_line();
    if (line.active()) {
      line << quest->name() << (quest->status() == Quest::status_done ? " done" : " in progress");
      line.end();
    }
    add_quest(quests, std::move(quest));
  }
}

}  // namespace varok::gleam::quests

#pragma once
// The dialogs document: reading it into a quest collection, its texts in the language texts
// document, and writing a collection back as a document.
#include <iosfwd>
#include <string>

#include "src/varok/gleam/quests/Quest.h"

namespace varok::gleam::quests {

// Reads the document's "quests" element into the collection. A quest that the collection already
// holds is replaced by the one read, which takes over the older one's state. A document that
// cannot be opened, or has no "quests", leaves the collection as it was.
void read_quests(Quests& quests, const std::string& path);

// Overwrites headers and texts with those that the texts document holds under `prefix` (keys as
// the screens look them up); false when the texts document cannot be opened.
bool read_quest_texts(const std::string& texts_path, const std::string& prefix, Quests& quests);
// Replaces everything under `prefix` by the collection's headers and texts and saves the texts
// document (as a whole, or not at all); false when it cannot be saved.
bool write_quest_texts(const std::string& texts_path, const std::string& prefix, const Quests& quests);

// The collection as a dialogs document, headers and texts only `with_texts`; nothing at all for
// an empty collection. Values are escaped and characters beyond ASCII written as character
// references, so that the text is plain ASCII whatever the code page; phrases' backgrounds and
// dialogs' diary records are not written.
void write_quests_xml(std::ostream& out, const Quests& quests, bool with_texts);
void write_quest_xml(std::ostream& out, const Quest& quest, int indent, bool with_texts);
void write_sub_quest_xml(std::ostream& out, const SubQuest& sub_quest, int indent, bool with_texts);
void write_dialog_xml(std::ostream& out, const QuestDialog& dialog, int indent, bool with_texts);
// "<name arg="value" ... />", the arguments in name order.
void write_action_xml(std::ostream& out, const QuestAction& action);

// Splits an "enabled_sub_quests" value at ";": white space around each name is dropped, a
// trailing ";" gives no empty last name, two in a row give an empty one.
std::vector<std::string> split_sub_quest_names(const std::string& text);

}  // namespace varok::gleam::quests

#pragma once
// The game's dialogs: every dialog is a sub-quest of the quest "q" of the dialogs document in the
// levels folder, its words in the language texts under "menu/dialogs". The document is read once
// per process, on the first request, from whichever thread asks first.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "src/varok/gleam/quests/Quest.h"

namespace varok::game::core {

class DialogsLoader {
 public:
  using Read = std::function<void(gleam::quests::Quests&)>;
  // `read` fills the collection on the first request.
  explicit DialogsLoader(Read read) : m_read(std::move(read)) {}

  // The sub-quest of "q" of that name, or null (noted in the error log). Callers that arrive
  // while the first one reads wait for it; the collection is read once and only read after.
  std::shared_ptr<gleam::quests::SubQuest> dialog(const std::string& name);

 private:
  void load();

  Read m_read;
  std::once_flag m_loaded;
  gleam::quests::Quests m_quests;
  std::shared_ptr<gleam::quests::Quest> m_q;
};

// `levels/@dir` of the application configuration (default "data/logic/levels") and
// "/dialogs.xml"; the language's copy of that file when it exists.
std::string dialogs_xml_path();
// The document into the collection, then the texts under "menu/dialogs" of the texts document. A
// value the document holds outside its ends throws ValueError naming the document and the key.
void read_dialogs(gleam::quests::Quests& quests, const std::string& document, const std::string& texts);

// The process's dialogs, read from dialogs_xml_path() and the language texts.
std::shared_ptr<gleam::quests::SubQuest> load_dialogs_xml(const std::string& name);

}  // namespace varok::game::core

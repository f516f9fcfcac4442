#include "Core/DialogsXml.h"

#include "framework/media/PakInterface.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/quests/QuestsXml.h"

namespace varok::game::core {

using gleam::quests::Quests;
using gleam::quests::SubQuest;

void DialogsLoader::load() {
  m_read(m_quests);
  m_q = gleam::quests::find_quest(m_quests, "q");
  if (!m_q) expect_failed("g_q");
}

std::shared_ptr<SubQuest> DialogsLoader::dialog(const std::string& name) {
  // The main thread and the screen-data loader may both ask first; one reads, the other waits.
  std::call_once(m_loaded, [this] { load(); });
  if (m_q)
    if (std::shared_ptr<SubQuest> found = m_q->find_sub_quest(name)) return found;
  expect_failed((to_narrow(u"Не найден диалог с name = ") + name).c_str());
  return nullptr;
}

std::string dialogs_xml_path() {
  const std::string path = gleam::app_config().get<std::string>("levels/@dir", "data/logic/levels") + "/dialogs.xml";
  const std::string local = gleam::resource_local_path(path);
  return !local.empty() && p_FileExists(local.c_str()) ? local : path;
}

void read_dialogs(Quests& quests, const std::string& document, const std::string& texts) {
  // A value the document refuses (a diary chapter past its ends) names the document's file.
  logic::with_document_file(document, [&] { gleam::quests::read_quests(quests, document); });
  gleam::quests::read_quest_texts(texts, "menu/dialogs", quests);
}

std::shared_ptr<SubQuest> load_dialogs_xml(const std::string& name) {
  static DialogsLoader loader([](Quests& quests) { read_dialogs(quests, dialogs_xml_path(), gleam::texts_file_path()); });
  return loader.dialog(name);
}

}  // namespace varok::game::core

#include "src/varok/gleam/GleamVisualHoldersManager.h"

#include <algorithm>

#include "src/varok/Log.h"

namespace varok::gleam {

namespace {

GleamVisualHoldersManager* g_manager = nullptr;

LogCategory& visual_holders_log() {
  static LogCategory category("VisualHolders", log_information_bit);
  return category;
}

void say(const char* text) {
  LogLine line = visual_holders_log().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

}  // namespace

void GleamVisualHoldersManager::show() {
  say("on-screen editing of holders is not available in this program; nothing is shown");
}

void GleamVisualHoldersManager::hide() {
  say("on-screen editing of holders is not available in this program; nothing to hide");
}

void GleamVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
  if (holder && std::find(m_holders.begin(), m_holders.end(), holder) == m_holders.end()) m_holders.push_back(holder);
}

void GleamVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
  auto it = std::find(m_holders.begin(), m_holders.end(), holder);
  if (it != m_holders.end()) m_holders.erase(it);
}

void visual_holders_manager_set(GleamVisualHoldersManager* manager) { g_manager = manager; }

GleamVisualHoldersManager* visual_holders_manager() { return g_manager; }

bool visual_holders_shown() { return g_manager && g_manager->is_shown(); }

}  // namespace varok::gleam

#include "src/varok/gleam/GleamVisualHoldersManager.h"

#include <algorithm>

#include "framework/widgets/WidgetManager.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/PropertyValueSelecters.h"

namespace varok::gleam {

namespace {

GleamVisualHoldersManager* g_manager = nullptr;
PropertyValueSelecters* g_selecters = nullptr;

bool key_down(int virtual_key) {
  AppAccess* app = find_app_access();
  Gleam::WidgetManager* widgets = app != nullptr ? app->widget_manager() : nullptr;
  return widgets != nullptr && widgets->keyDown[static_cast<size_t>(virtual_key)];
}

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
  m_listeners.erase(holder);
  if (m_selected == holder) m_selected = nullptr;
}

void GleamVisualHoldersManager::add_listener(RectanglePropertyHolderBase* holder,
                                             std::shared_ptr<GleamVisualHoldersEventListener> listener) {
  if (holder != nullptr && listener) m_listeners.emplace(holder, std::move(listener));
}

std::vector<std::shared_ptr<GleamVisualHoldersEventListener>> GleamVisualHoldersManager::listeners_of(
    RectanglePropertyHolderBase* holder) const {
  std::vector<std::shared_ptr<GleamVisualHoldersEventListener>> found;
  auto [first, last] = m_listeners.equal_range(holder);
  for (auto it = first; it != last; ++it) found.push_back(it->second);
  return found;
}

void GleamVisualHoldersManager::select(RectanglePropertyHolderBase* holder) {
  if (holder == m_selected) return;
  RectanglePropertyHolderBase* previous = m_selected;
  m_selected = holder;
  if (previous != nullptr)
    for (const auto& listener : listeners_of(previous)) listener->on_deselect();
  if (holder != nullptr)
    for (const auto& listener : listeners_of(holder)) listener->on_select();
}

void GleamVisualHoldersManager::key(int virtual_key) {
  if (m_selected != nullptr)
    for (const auto& listener : listeners_of(m_selected)) listener->on_key(virtual_key);
}

void GleamVisualHoldersManager::character(char16_t c) {
  if (m_selected != nullptr)
    for (const auto& listener : listeners_of(m_selected)) listener->on_char(c);
}

bool GleamVisualHoldersEventListener::is_control_down() { return key_down(17); }

bool GleamVisualHoldersEventListener::is_shift_down() { return key_down(16); }

void visual_holders_manager_set(GleamVisualHoldersManager* manager) { g_manager = manager; }

GleamVisualHoldersManager* visual_holders_manager() { return g_manager; }

bool visual_holders_shown() { return g_manager && g_manager->is_shown(); }

PropertyValueSelecters* property_value_selecters() { return g_selecters; }

void property_value_selecters_set(PropertyValueSelecters* selecters) { g_selecters = selecters; }

}  // namespace varok::gleam

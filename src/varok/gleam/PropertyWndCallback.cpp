/*
 * Mirrors the registered property stores for the window: a list of groups and a count of holders
 * for each group, filled from the stores at construction and kept current by their events. The
 * same events are passed on to the window when one is set. Requests from the window go the other
 * way: the group list is cleared of stale entries before it answers, while edits, copies, removals
 * and saves act on the stores themselves.
 */
#include "src/varok/gleam/PropertyWndCallback.h"

#include <algorithm>
#include <exception>

#include "src/varok/Log.h"
#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyValueSelecters.h"

namespace varok::gleam {

namespace {

LogCategory& callback_errors() {
  static LogCategory category("GleamWrapper.PropertyWndCallback", log_error_bit);
  return category;
}

void log_callback_error(const std::string& text) {
  LogLine line = callback_errors().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

// The comparison stops at the end of the text, so "ab" does not start with "abc", and an empty
// prefix fits any text.
bool starts_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

PropertyWndCallback::PropertyWndCallback() {
  PropertyManagerRegistry* registry = property_managers();
  if (registry == nullptr) return;
  for (const auto& [id, store] : *registry) {
    if (!store) continue;
    for (const auto& [name, group] : store->groups()) m_groups.push_back(group);
    // No window is set yet, so this call just fills the holder counts.
    for (properties::PropertyHolder* holder : store->holders()) on_holder_added(*holder);
    store->add_listener(this);
    m_stores.push_back(store);
  }
}

// The weak pointers keep no store alive; a store that is already gone fails to lock and is
// skipped.
PropertyWndCallback::~PropertyWndCallback() {
  for (const auto& weak : m_stores)
    if (auto store = weak.lock()) store->remove_listener(this);
}

// Compares addresses, not just names: after a group was replaced by another of its name, the
// lookup succeeds but returns the new one, and the old one counts as gone.
bool PropertyWndCallback::is_live(const properties::Properties& group) {
  properties::PropertyManager* store = group.store();
  return store != nullptr && store->find_properties(group.name()).get() == &group;
}

// The remaining groups keep their order but move up, so an index does not outlast a removal: with
// a, b and c known and b gone, index 1 now means c.
void PropertyWndCallback::prune() {
  std::erase_if(m_groups, [](const auto& group) { return !group || !is_live(*group); });
}

int PropertyWndCallback::holders_count() {
  prune();
  return static_cast<int>(m_groups.size());
}

// With 3 known groups the indices 0 to 2 are answered, while -1 or 3 is logged and gives null. The
// list is pruned first, so it may be shorter than an earlier holders_count said.
std::shared_ptr<properties::Properties> PropertyWndCallback::holder_at(int index) {
  prune();
  if (index < 0 || static_cast<size_t>(index) >= m_groups.size()) {
    log_callback_error("The property window asked for group " + std::to_string(index) + " of " +
              std::to_string(m_groups.size()) + "; it gets none");
    return nullptr;
  }
  return m_groups[static_cast<size_t>(index)];
}

// Counts are erased when they reach zero, so an entry means at least one holder. The address
// serves purely as a key.
bool PropertyWndCallback::has_live_holders(const properties::Properties& group) {
  return m_live_holders.count(&group) != 0;
}

properties::PropertyValueSelecter* PropertyWndCallback::value_selecter(const std::string& holder_path,
                                                                       const std::string& property_name) {
  PropertyValueSelecters* registry = property_value_selecters();
  return registry != nullptr ? registry->find(holder_path, property_name) : nullptr;
}

// A property without an owner, or whose group has left its store, is refused without a log line. A
// text the group does not accept is logged and refused before anything is set.
bool PropertyWndCallback::set_value(properties::Property& property, const std::string& text) {
  properties::Properties* group = property.owner();
  if (group == nullptr || !is_live(*group)) return false;
  if (!group->accepts(property, text)) {
    log_callback_error("The text '" + text + "' does not fit " + group->name() + "/@" + property.name() +
              "; the property keeps '" + property.value() + "'");
    return false;
  }
  property.set_value(text);
  return true;
}

// Copies into the store of the first known group outside the language store whose name starts with
// to_prefix; without such a group nothing is copied, not even language groups. Sources from the
// language store are written back to that store. Prefixes are compared as plain text, so "menu/a"
// also selects "menu/ab".
void PropertyWndCallback::copy_holders(const std::string& from_prefix, const std::string& to_prefix) {
  prune();
  properties::PropertyManager* lang = lang_property_manager();
  std::vector<std::shared_ptr<properties::Properties>> sources;
  properties::PropertyManager* target = nullptr;
  for (const auto& group : m_groups) {
    if (starts_with(group->name(), from_prefix)) sources.push_back(group);
    if (target == nullptr && starts_with(group->name(), to_prefix) && group->store() != lang) target = group->store();
  }
  if (target == nullptr) return;
  for (const auto& source : sources) {
    // Copying may remove or add groups (and the stores tell this object): the source is read as
    // it was collected.
    properties::PropertyManager* destination = source->store() == lang && lang != nullptr ? lang : target;
    // From "menu/a" to "menu/b", the source "menu/a/x" becomes "menu/b/x".
    const std::string name = to_prefix + source->name().substr(from_prefix.size());
    properties::PropertyHolder holder(*destination, name);
    const std::vector<std::shared_ptr<properties::Property>> values = source->properties();
    for (const auto& value : values) {
      // Tested again for each value, since a store can take the group away from its holder between
      // two of them.
      if (!holder.group()) break;
      if (auto existing = holder.group()->find_own(value->name()))
        existing->set_value(value->value());
      else
        holder.get(value->name(), value->value());
    }
  }
}

void PropertyWndCallback::remove_holders(const std::string& path) {
  // Matches the whole path, so "menu/a/x" stays listed when "menu/a" is removed. Groups of that
  // name from several stores all go at once.
  std::erase_if(m_groups, [&](const auto& group) { return group->name() == path; });
  PropertyManagerRegistry* registry = property_managers();
  if (registry == nullptr) return;
  for (const auto& [id, store] : *registry)
    if (store) store->remove_properties(path);
}

void PropertyWndCallback::save_all() {
  PropertyManagerRegistry* registry = property_managers();
  if (registry == nullptr) return;
  for (const auto& [id, store] : *registry) {
    if (!store) continue;
    try {
      store->save_if_modified();
    } catch (const std::exception& e) {
      // The store has shown and logged why; the other stores are still saved.
      log_callback_error(std::string("Saving ") + id + " failed: " + e.what());
    }
  }
}

void PropertyWndCallback::on_group_added(properties::Properties& group) {
  properties::PropertyManager* store = group.store();
  if (store == nullptr) return;
  // The event brings a bare reference, but the list shares ownership, so the pointer is fetched
  // back from the store. If the store holds another group under that name, the event is ignored.
  std::shared_ptr<properties::Properties> shared = store->find_properties(group.name());
  if (shared.get() != &group) return;
  if (std::find(m_groups.begin(), m_groups.end(), shared) == m_groups.end()) m_groups.push_back(shared);
  if (m_window != nullptr) m_window->group_added(group);
}

void PropertyWndCallback::on_group_removed(properties::Properties& group) {
  std::erase_if(m_groups, [&](const auto& known) { return known.get() == &group; });
  if (m_window != nullptr) m_window->group_removed(group);
}

void PropertyWndCallback::on_property_changed(properties::Property& property) {
  if (m_window != nullptr) m_window->property_changed(property);
}

// A holder announced twice is counted once, because emplace keeps the first record. One without a
// group is recorded with null and not counted.
void PropertyWndCallback::on_holder_added(properties::PropertyHolder& holder) {
  const properties::Properties* group = holder.group().get();
  auto [it, added] = m_holder_groups.emplace(&holder, group);
  if (added && group != nullptr) ++m_live_holders[group];
  if (m_window != nullptr) m_window->holder_added(holder);
}

// Lowers the count of the group recorded at arrival. With two holders on a group the count goes
// from 2 to 1 and the group still has live holders; the second removal erases the entry. A null
// record matches no count.
void PropertyWndCallback::on_holder_removed(properties::PropertyHolder& holder) {
  auto it = m_holder_groups.find(&holder);
  if (it != m_holder_groups.end()) {
    const properties::Properties* group = it->second;
    m_holder_groups.erase(it);
    auto count = m_live_holders.find(group);
    if (count != m_live_holders.end() && --count->second <= 0) m_live_holders.erase(count);
  }
  // Told last, so a window that calls has_live_holders from here gets the answer without this
  // holder.
  if (m_window != nullptr) m_window->holder_removed(holder);
}

}  // namespace varok::gleam

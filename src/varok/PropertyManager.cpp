/*
 * Keeps named groups of text properties in a map, loads them from and saves them to one file, and
 * lets objects read a group through holders. A holder registers itself with the store, finds or
 * creates its group, and asks for each value with a default that becomes a property when none is
 * found. Changes to the groups and notify_changed set m_modified, which the destructor and
 * save_if_modified check before writing. Store and holders point at each other with plain
 * pointers, so whichever goes first clears the other's. Listeners are told once the store's own
 * lists are up to date.
 */
#include "src/varok/PropertyManager.h"

#include <algorithm>
#include <exception>
#include <locale>
#include <sstream>
#include <string_view>
#include <utility>

#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/FStream.h"
#include "src/varok/File.h"
#include "src/varok/Folder.h"
#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok::properties {

namespace {

// Loading and saving both set this mask, so a stream error arrives as an exception; the
// damaged-file branch of load_file_contents depends on that.
constexpr uint32_t stream_exceptions =
    io::Stream::badbit | io::Stream::failbit | io::Stream::objectbit;

// A group takes at least its name's count and its property count; a property its two counts.
constexpr size_t min_group_bytes = 8;
constexpr size_t min_property_bytes = 8;

void log_error(const std::string& text) {
  LogLine line = log_io_error().begin_line();
  if (!line.active()) return;
  line << text;
  line.end();
}

// Removes the first match only, which is enough here because add_listener and add_holder refuse
// duplicates. The result tells remove_holder whether there is anything to report.
template <class T>
bool erase_item(std::vector<T>& items, const T& item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

}  // namespace

void PropertyManagerEvents::on_group_added(Properties&) {}
void PropertyManagerEvents::on_property_changed(Property&) {}
void PropertyManagerEvents::on_holder_added(PropertyHolder&) {}
void PropertyManagerEvents::on_holder_removed(PropertyHolder&) {}
void PropertyManagerEvents::on_group_removed(Properties&) {}

// ---------------------------------------------------------------------------------------------
// PropertyManager

PropertyManager::PropertyManager() = default;

PropertyManager::~PropertyManager() {
  if (!m_read_only && m_modified && !m_file_name.empty()) {
    // An exception that left a destructor would end the program.
    try {
      PropertyManager::save(m_file_name);
      m_modified = false;
    } catch (const std::exception& e) {
      log_error("Properties not saved to '" + m_file_name + "': " + e.what());
    }
  }
  // With m_store null, a holder destroyed later skips remove_holder instead of calling into a
  // store that is gone.
  for (PropertyHolder* holder : m_holders) holder->m_store = nullptr;
  m_holders.clear();
  m_listeners.clear();
  // Links may form loops of shared groups; cut them so that the groups can go.
  for (auto& [name, group] : m_groups) {
    // The keys are copied first because unlink works on the group while the loop runs; walking
    // m_links_by_text itself could leave the iterator invalid.
    std::vector<std::string> texts;
    for (const auto& [text, linked] : group->m_links_by_text) texts.push_back(text);
    for (const std::string& text : texts) group->unlink(text);
    // Someone else may still own the group, so it must not keep a pointer to this store.
    group->m_store = nullptr;
  }
  m_groups.clear();
}

PropertyManager::GroupPtr PropertyManager::find_properties(const std::string& name) const {
  auto it = m_groups.find(name);
  return it == m_groups.end() ? nullptr : it->second;
}

// The group starts without a store, so add_group has no earlier owner to take it from. An existing
// group of the same name is replaced; callers that want to keep it look it up first.
PropertyManager::GroupPtr PropertyManager::add_properties(const std::string& name) {
  auto group = std::make_shared<Properties>(nullptr, name);
  add_group(group);
  return group;
}

void PropertyManager::detach_group(const std::string& name) {
  auto it = m_groups.find(name);
  if (it == m_groups.end()) return;
  // This copy keeps the group alive after the map entry is erased, until the listeners have been
  // told. The name passed by add_group belongs to the group as well.
  GroupPtr group = it->second;
  for (PropertyHolder* holder : m_holders) {
    if (holder->m_group != group) continue;
    // A holder that no longer shows the group could not take its updaters away when it goes.
    group->remove_updaters(holder);
    holder->m_group.reset();
  }
  m_groups.erase(it);
  group->m_store = nullptr;
  m_modified = true;
  tell_group_removed(*group);
}

void PropertyManager::tell_group_removed(Properties& group) {
  // Listeners may register or leave while being told, so the loop runs over a copy. One removed
  // during the round still gets this call. The other notifications work the same way.
  const std::vector<PropertyManagerEvents*> listeners = m_listeners;
  for (PropertyManagerEvents* listener : listeners) listener->on_group_removed(group);
}

void PropertyManager::add_group(const GroupPtr& group) {
  if (!group) return;
  // A store pointer alone does not prove membership: the owner must also list this very group
  // under its name. If it does and is this store, nothing changes and nobody is told; if it is
  // another store, the group is detached there and that store's listeners hear of it first.
  if (PropertyManager* owner = group->m_store) {
    if (owner->find_properties(group->name()) == group) {
      if (owner == this) return;
      owner->detach_group(group->name());
    }
    group->m_store = nullptr;
  }
  // For a new name the index operator creates an empty slot, so replaced stays null and no removal
  // is reported. For a taken name, listeners hear of the old group's removal before the new
  // group's arrival, and both calls come after the map holds the new one.
  GroupPtr& slot = m_groups[group->name()];
  const GroupPtr replaced = slot;
  if (slot) slot->m_store = nullptr;
  slot = group;
  group->m_store = this;
  m_modified = true;
  if (replaced) tell_group_removed(*replaced);
  const std::vector<PropertyManagerEvents*> listeners = m_listeners;
  for (PropertyManagerEvents* listener : listeners) listener->on_group_added(*group);
}

void PropertyManager::remove_properties(const std::string& name) {
  auto it = m_groups.find(name);
  if (it == m_groups.end()) return;
  GroupPtr group = it->second;
  for (PropertyHolder* holder : m_holders) {
    if (holder->m_group == group) holder->m_group.reset();
  }
  std::vector<std::string> texts;
  for (const auto& [text, linked] : group->m_links_by_text) texts.push_back(text);
  for (const std::string& text : texts) group->unlink(text);
  // Copied because remove changes the group's own list; the copied pointers also keep each
  // property, and the name passed to remove, alive during the call.
  const std::vector<Properties::PropertyPtr> properties = group->properties();
  for (const Properties::PropertyPtr& property : properties) group->remove(property->name());
  // The holders that registered them no longer show the group.
  group->m_updaters.clear();
  group->m_store = nullptr;
  // The name must not be used after this line: remove_all passes the key stored in the very entry
  // erased here.
  m_groups.erase(name);
  m_modified = true;
  tell_group_removed(*group);
}

// Starts again from the first group each time, so no iterator is held across a removal or the
// listener calls it makes.
void PropertyManager::remove_all() {
  while (!m_groups.empty()) remove_properties(m_groups.begin()->first);
}

void PropertyManager::notify_changed(Property& property) {
  // Set before the listeners run, so one that calls save_if_modified already sees the change.
  m_modified = true;
  const std::vector<PropertyManagerEvents*> listeners = m_listeners;
  for (PropertyManagerEvents* listener : listeners) listener->on_property_changed(property);
}

void PropertyManager::add_listener(PropertyManagerEvents* listener) {
  if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
    m_listeners.push_back(listener);
}

void PropertyManager::remove_listener(PropertyManagerEvents* listener) {
  erase_item(m_listeners, listener);
}

// Called at the end of the PropertyHolder constructors: listeners see the group and base already
// set, but the parts of a derived holder do not exist yet.
void PropertyManager::add_holder(PropertyHolder* holder) {
  if (!holder || std::find(m_holders.begin(), m_holders.end(), holder) != m_holders.end()) return;
  m_holders.push_back(holder);
  const std::vector<PropertyManagerEvents*> listeners = m_listeners;
  for (PropertyManagerEvents* listener : listeners) listener->on_holder_added(*holder);
}

void PropertyManager::remove_holder(PropertyHolder* holder) {
  if (!erase_item(m_holders, holder)) return;
  const std::vector<PropertyManagerEvents*> listeners = m_listeners;
  for (PropertyManagerEvents* listener : listeners) listener->on_holder_removed(*holder);
}

// The name is set before loading, so later saves go to this path even when the load fails. The
// flag is cleared by a local object's destructor because load may throw, and remove_all has just
// set it for each group removed.
bool PropertyManager::load_file(const std::string& path) {
  m_file_name = path;
  remove_all();
  // Whatever the load ends with, the store now stands for the file, not for changes to save:
  // a file that could not be opened is not to be overwritten by the emptied store.
  struct ClearModified {
    PropertyManager& store;
    ~ClearModified() { store.m_modified = false; }
  } clear_modified{*this};
  return load(path);
}

void PropertyManager::save_if_modified() {
  if (m_read_only || !m_modified || m_file_name.empty()) return;
  save(m_file_name);
  m_modified = false;
}

std::string PropertyManager::bad_file_name(const std::string& path) {
  // For "data/props.txt" the name starts at 5 and the dot is at 10, giving "data/props.bad.txt".
  // For "a.b/props" the dot at 1 lies before the name at 4 and belongs to the folder, giving
  // "a.b/props.bad".
  size_t name_start = path.find_last_of("/\\");
  name_start = name_start == std::string::npos ? 0 : name_start + 1;
  size_t dot = path.rfind('.');
  // A leading dot starts a name, not an extension.
  if (dot == std::string::npos || dot <= name_start) return path + ".bad";
  return path.substr(0, dot) + ".bad" + path.substr(dot);
}

// ---------------------------------------------------------------------------------------------
// The file

void PropertyManager::save(const std::string& path) { save_file(path); }

void PropertyManager::save_file(const std::string& path) {
  // The whole file is built in memory and then replaces the old one in one step.
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.set_exceptions(stream_exceptions);
  out.write_header();
  out.write_u32(0);
  out.write_u32(static_cast<uint32_t>(m_groups.size()));
  // Read-only properties are left out. The count precedes the pairs in the file, so the ones to
  // write are collected first; a group with none is still written, with count 0.
  std::vector<const Property*> written;
  for (const auto& [name, group] : m_groups) {
    written.clear();
    for (const Properties::PropertyPtr& property : group->properties()) {
      if (!property->read_only()) written.push_back(property.get());
    }
    out.write_string(name);
    out.write_u32(static_cast<uint32_t>(written.size()));
    for (const Property* property : written) {
      out.write_string(property->name());
      out.write_string(property->value());
    }
  }

  create_folder_chain(path);
  std::string_view bytes(buffer.data(), buffer.size());
  if (!platform::write_file_atomically(path, bytes)) {
    // The system error is read straight after the failed write, before another call can change it.
    SystemErrorInfo reason(static_cast<uint32_t>(platform::last_error()));
    TextualErrorInfo info("Saving properties failed: ", path.c_str(), &reason);
    // With the exception mask set above, this throws the failure with its reason, so
    // save_if_modified never reaches the line that clears the flag.
    out.set_state(io::Stream::failbit, &info);
  }
}

bool PropertyManager::load(const std::string& path) { return load_file_contents(path); }

bool PropertyManager::load_file_contents(const std::string& path) {
  io::IFStream in;
  try {
    in.open(path, 0, stream_exceptions);
    in.read_u32();  // reserved
    uint32_t group_count = 0;
    // The smallest size of a group goes along with the count: 1000 groups would need at least 8000
    // more bytes.
    in.read_count(group_count, min_group_bytes);
    for (uint32_t i = 0; i < group_count && in.ok(); ++i) {
      std::string name;
      in.read_string(name);
      auto group = std::make_shared<Properties>(this, name);
      // Groups enter the map directly, without add_group and its on_group_added call. When a name
      // occurs twice in the file, the later group takes the slot and the earlier one forgets the
      // store.
      GroupPtr& slot = m_groups[name];
      if (slot) slot->m_store = nullptr;
      slot = group;
      uint32_t property_count = 0;
      in.read_count(property_count, min_property_bytes);
      for (uint32_t j = 0; j < property_count && in.ok(); ++j) {
        std::string key, value;
        in.read_string(key);
        in.read_string(value);
        if (in.ok()) group->add(std::make_shared<Property>(std::move(key), std::move(value)));
      }
    }
    if (in.ok()) return true;
    // Reached when the loops stopped on a bad state without an exception; raising the failure here
    // sends that case through the same handling below.
    in.set_state(io::Stream::failbit);
  } catch (const std::exception& e) {
    // A file that cannot be opened is the caller's to handle; one that cannot be read is kept
    // for a look and the program goes on with its defaults.
    if (!in.is_open()) throw;
    // Closed before the move, since some systems refuse to rename an open file. The groups read so
    // far are dropped too, so the store is never left half filled.
    in.close();
    remove_all();
    const std::string bad = bad_file_name(path);
    // An earlier kept file would be in the way of the move; only the latest damaged one is kept.
    if (file_exists(bad)) delete_file(bad);
    if (move_file(path, bad)) {
      log_error("Property file '" + path + "' is damaged: " + e.what() + "; kept as '" + bad +
                "', going on without it.");
    } else {
      log_error("Property file '" + path + "' is damaged: " + e.what() +
                "; it could not be moved aside, going on without it.");
    }
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// PropertyHolder

PropertyHolder::PropertyHolder(PropertyManager& store, const std::string& group_name)
    : m_store(&store) {
  m_group = store.find_properties(group_name);
  if (!m_group) m_group = store.add_properties(group_name);
  store.add_holder(this);
}

// The base holder is not owned and find_or_add reads its group, so it must live as long as values
// are asked for through this holder.
PropertyHolder::PropertyHolder(PropertyManager& store, PropertyHolder* base,
                               std::shared_ptr<Properties> group)
    : m_store(&store), m_group(std::move(group)), m_base(base) {
  store.add_holder(this);
}

PropertyHolder::~PropertyHolder() {
  // With a base holder the updaters live under the base holder's key and go with it.
  if (m_group && !m_base) m_group->remove_updaters(this);
  // Null when the store was destroyed first.
  if (m_store) m_store->remove_holder(this);
}

std::shared_ptr<Property> PropertyHolder::find_or_add(const std::string& name,
                                                      const std::string& default_text,
                                                      UpdaterPtr updater) {
  if (!m_group) return nullptr;
  std::shared_ptr<Property> property = m_group->find(name);
  if (!property) {
    property = std::make_shared<Property>(name, default_text);
    m_group->add(property);
  }
  // The base group gets the default text, not the value found above, and only when it has no such
  // property yet.
  std::shared_ptr<Properties> base_group = m_base ? m_base->m_group : nullptr;
  if (base_group && !base_group->find(name)) {
    base_group->add(std::make_shared<Property>(name, default_text));
  }
  if (updater) {
    if (m_base) {
      // When the base holder has no group, the updater is registered nowhere.
      if (base_group) base_group->add_updater(name, m_base, std::move(updater));
    } else {
      m_group->add_updater(name, this, std::move(updater));
    }
  }
  return property;
}

std::string PropertyHolder::get(const std::string& name, const std::string& default_text,
                                UpdaterPtr updater) {
  if (!m_group) return default_text;
  // The updater is passed as a copy because it is needed again below for its first call.
  std::shared_ptr<Property> property = find_or_add(name, default_text, updater);
  if (updater) updater->update(property->value());
  return property->value();
}

float PropertyHolder::get_float(const std::string& name, float default_value,
                                UpdaterPtr updater) {
  if (!m_group) return default_value;
  // The classic locale keeps the decimal point a point whatever the program's locale is. The
  // default makes the trip through text too: 1234567 is stored as "1.23457e+06" and comes back as
  // 1234570. Text that is not a number gives 0, not the default.
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << default_value;
  std::istringstream value(get(name, text.str(), std::move(updater)));
  value.imbue(std::locale::classic());
  float result = 0.0f;
  value >> result;
  return result;
}

std::shared_ptr<Properties> PropertyHolder::link_group(const std::string& name,
                                                       const std::string& default_text) {
  if (!m_group) return nullptr;
  std::shared_ptr<Property> property = find_or_add(name, default_text, nullptr);
  property->set_link(true);
  return m_group->link(property->value());
}

std::shared_ptr<Properties> PropertyHolder::link_or_create_group(const std::string& name,
                                                                 const std::string& default_text) {
  std::shared_ptr<Properties> linked = link_group(name, default_text);
  if (linked || !m_group || !m_store) return linked;
  std::shared_ptr<Property> property = m_group->find(name);
  if (!property) return nullptr;
  // Copied, because add_properties runs listeners before the name is used for the second link
  // attempt.
  const std::string target = property->value();
  // A group of that name that exists already (this very group, say) is not replaced.
  if (!m_store->find_properties(target)) m_store->add_properties(target);
  return m_group->link(target);
}

std::string PropertyHolder::object_name() const { return m_group ? m_group->name() : std::string(); }

}  // namespace varok::properties

#pragma once
// The property store: groups by name, a file it loads from and saves to when modified, the
// listeners that follow it (the developer property editor) and the holders through which
// objects read their values.
//
// The file is an object stream: a reserved uint32, the group count, then per group its name,
// its property count and name/value pairs. It is saved through a temporary file that replaces
// the old one only once complete, so a failed save leaves the previous file as it was; a file
// that cannot be read is kept aside (".bad" before the extension) for a look, never deleted.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/Properties.h"

namespace varok::properties {

// The defaults do nothing.
class PropertyManagerEvents {
 public:
  PropertyManagerEvents() = default;
  PropertyManagerEvents(const PropertyManagerEvents&) = delete;
  PropertyManagerEvents& operator=(const PropertyManagerEvents&) = delete;
  virtual ~PropertyManagerEvents() = default;
  virtual void on_group_added(Properties& group);
  virtual void on_property_changed(Property& property);
  virtual void on_holder_added(PropertyHolder& holder);
  virtual void on_holder_removed(PropertyHolder& holder);
  // The group left the store (removed, or taken by another store); it is gone from the store's
  // list when this is told.
  virtual void on_group_removed(Properties& group);
};

class PropertyManager {
 public:
  using GroupPtr = std::shared_ptr<Properties>;

  PropertyManager();
  PropertyManager(const PropertyManager&) = delete;
  PropertyManager& operator=(const PropertyManager&) = delete;
  // Saves when modified (through this class's own save; a failure is logged), then lets go of
  // holders, listeners and groups. Holders that outlive the store forget it.
  virtual ~PropertyManager();

  // Reads the file into the store; true when it was read completely. A file that cannot be
  // opened throws io::Failure. A damaged one is moved aside (see above) with an error line,
  // the store is left without groups and the result is false.
  virtual bool load(const std::string& path);
  // Writes the store to the path: complete or not at all. Any failure throws io::Failure
  // naming the path and the reason; the previous file stays.
  virtual void save(const std::string& path);

  GroupPtr find_properties(const std::string& name) const;
  // Creates an empty group and adds it.
  GroupPtr add_properties(const std::string& name);
  // Takes the group from the store it belongs to (with its properties and links), replaces any
  // group of its name here, marks the store modified and tells the listeners.
  void add_group(const GroupPtr& group);
  // Holders showing the group lose it; its links and properties go; it forgets the store.
  void remove_properties(const std::string& name);
  // Removes every group.
  void remove_all();
  const std::map<std::string, GroupPtr>& groups() const { return m_groups; }

  // Tells the listeners and marks the store modified.
  void notify_changed(Property& property);

  // A listener is registered once; it must be removed before it goes.
  void add_listener(PropertyManagerEvents* listener);
  void remove_listener(PropertyManagerEvents* listener);
  // Called by the holders themselves.
  void add_holder(PropertyHolder* holder);
  void remove_holder(PropertyHolder* holder);
  // In order of registration.
  const std::vector<PropertyHolder*>& holders() const { return m_holders; }

  // Sets the file name, removes every group, loads the file and clears the modified flag.
  // Passes on the failure to open the file; false for a damaged file.
  bool load_file(const std::string& path);
  // When not read-only, modified and a file name is set: saves and clears the flag. A failed
  // save keeps the flag (so a later call tries again) and passes the failure on.
  void save_if_modified();

  bool modified() const { return m_modified; }
  void set_modified(bool modified) { m_modified = modified; }
  bool read_only() const { return m_read_only; }
  // The store is never saved again.
  void set_read_only() { m_read_only = true; }
  const std::string& file_name() const { return m_file_name; }
  void set_file_name(const std::string& path) { m_file_name = path; }

  // Where a damaged file is kept: ".bad" before the extension.
  static std::string bad_file_name(const std::string& path);

 private:
  // Takes the group out of the map without emptying it.
  void detach_group(const std::string& name);
  void tell_group_removed(Properties& group);
  void save_file(const std::string& path);
  bool load_file_contents(const std::string& path);

  std::map<std::string, GroupPtr> m_groups;
  bool m_modified = false;
  bool m_read_only = false;
  std::string m_file_name;
  std::vector<PropertyManagerEvents*> m_listeners;
  std::vector<PropertyHolder*> m_holders;
};

// An object's view of one group. Values missing in the group are created with the default the
// object asks with, so a store fills itself with every value the program reads.
class PropertyHolder {
 public:
  using UpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

  // The group of that name, created when missing.
  PropertyHolder(PropertyManager& store, const std::string& group_name);
  // A holder over `group` whose new properties are also copied into the base holder's group,
  // where its updaters are registered under the base holder's key.
  PropertyHolder(PropertyManager& store, PropertyHolder* base, std::shared_ptr<Properties> group);
  PropertyHolder(const PropertyHolder&) = delete;
  PropertyHolder& operator=(const PropertyHolder&) = delete;
  // Removes its updaters from its group (when it has no base holder) and leaves the store.
  virtual ~PropertyHolder();

  // The property's text (created with the default when missing); without a group the default.
  // An updater is called once now with the text, and again on every change.
  virtual std::string get(const std::string& name, const std::string& default_text,
                          UpdaterPtr updater = nullptr);
  // The default goes in as a decimal text of six significant digits.
  float get_float(const std::string& name, float default_value, UpdaterPtr updater = nullptr);
  // The property found through the group and its links, else a new one in the group.
  std::shared_ptr<Property> find_or_add(const std::string& name, const std::string& default_text,
                                        UpdaterPtr updater);

  // Gets the property, marks it a link and links the group its value names (null when the
  // store has none).
  std::shared_ptr<Properties> link_group(const std::string& name, const std::string& default_text);
  // The same, creating a missing group.
  std::shared_ptr<Properties> link_or_create_group(const std::string& name,
                                                   const std::string& default_text);

  // The group's name, or empty.
  std::string object_name() const;
  const std::shared_ptr<Properties>& group() const { return m_group; }
  PropertyHolder* base() const { return m_base; }
  PropertyManager* store() const { return m_store; }

 private:
  friend class PropertyManager;

  PropertyManager* m_store;
  std::shared_ptr<Properties> m_group;
  PropertyHolder* m_base = nullptr;
};

}  // namespace varok::properties

#pragma once
// Named groups of named text properties, the tunable values that objects read (skins, layout
// rectangles) and the developer property editor changes while the program runs. A group can
// include other groups through link properties: a name missing in a group is looked up in the
// groups it links, depth first in link order. A change of a value reaches every updater that
// was registered for its name in the group and in the groups that include it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varok::properties {

class Properties;
class PropertyHolder;
class PropertyManager;

// Told the new text whenever a property it was registered for changes.
class PropertyValueUpdaterBase {
 public:
  PropertyValueUpdaterBase() = default;
  PropertyValueUpdaterBase(const PropertyValueUpdaterBase&) = delete;
  PropertyValueUpdaterBase& operator=(const PropertyValueUpdaterBase&) = delete;
  virtual ~PropertyValueUpdaterBase() = default;
  virtual void update(const std::string& text) = 0;
  // Whether update would apply the text rather than refuse it; a text every updater of a
  // property accepts is safe to set from an editor.
  virtual bool accepts(const std::string& /*text*/) const { return true; }
};

// An updater that passes the text to a function.
std::shared_ptr<PropertyValueUpdaterBase> make_updater(std::function<void(const std::string&)> f);

class Property {
 public:
  Property(std::string name, std::string value);
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  const std::string& name() const { return m_name; }
  const std::string& value() const { return m_value; }
  // When the text differs: changes it and tells the owner, which calls the updaters.
  void set_value(const std::string& text);

  Properties* owner() const { return m_owner; }
  // Its own flag, or the owner's group is read-only. Read-only properties are not saved.
  bool read_only() const;
  void set_read_only(bool read_only) { m_read_only = read_only; }
  // The value names a group that the owner links.
  bool is_link() const { return m_link; }
  void set_link(bool link) { m_link = link; }

 private:
  friend class Properties;

  std::string m_name;
  std::string m_value;
  Properties* m_owner = nullptr;
  bool m_read_only = false;
  bool m_link = false;
};

class Properties {
 public:
  using PropertyPtr = std::shared_ptr<Property>;
  using GroupPtr = std::shared_ptr<Properties>;

  Properties(PropertyManager* store, std::string name);
  Properties(const Properties&) = delete;
  Properties& operator=(const Properties&) = delete;
  // Lets go of the groups it links and of its properties.
  ~Properties();

  const std::string& name() const { return m_name; }
  PropertyManager* store() const { return m_store; }
  bool read_only() const { return m_read_only; }
  void set_read_only(bool read_only) { m_read_only = read_only; }

  // The property of that name here, else the first found in the linked groups in turn, depth
  // first; null when absent. A group reached twice (links that form a loop) is searched once.
  PropertyPtr find(const std::string& name) const;
  // Only this group's own property.
  PropertyPtr find_own(const std::string& name) const;
  // The property becomes this group's (replacing one of the same name); marks the store
  // modified.
  void add(const PropertyPtr& property);
  // Takes the property out, with the updaters registered under its name; marks the store
  // modified.
  void remove(const std::string& name);
  // In order of addition.
  const std::vector<PropertyPtr>& properties() const { return m_order; }

  // The group linked under the text, or the store's group of that name, which then becomes
  // linked (and this group its parent); null when the store has none. A group never links
  // itself.
  GroupPtr link(const std::string& text);
  // Removes the link in both directions; the group it named, or null.
  GroupPtr unlink(const std::string& text);
  // In link order.
  const std::vector<GroupPtr>& linked_groups() const { return m_linked; }
  // The groups that link this one.
  const std::vector<Properties*>& parents() const { return m_parents; }

  // Registers an updater for the name on behalf of a holder.
  void add_updater(const std::string& name, const PropertyHolder* holder,
                   std::shared_ptr<PropertyValueUpdaterBase> updater);
  // Removes every updater of the holder; a name left without updaters is erased.
  void remove_updaters(const PropertyHolder* holder);
  size_t updater_count(const std::string& name) const;
  // Whether every updater that a change of the property to the text would call (here and in
  // the groups that include this one) accepts the text.
  bool accepts(const Property& property, const std::string& text) const;

  // Calls the updaters of the property's name here and in every group that includes this one
  // (each group once), relinks a link property, and tells the store.
  void property_changed(Property& property, const std::string& old_text);

 private:
  friend class PropertyManager;

  struct HolderUpdaters {
    const PropertyHolder* holder;
    std::vector<std::shared_ptr<PropertyValueUpdaterBase>> updaters;
  };
  using Visited = std::vector<const Properties*>;

  PropertyPtr find_in(const std::string& name, Visited& visited) const;
  // The updaters of the name here, when this group sees that very property under it.
  void call_updaters(const Property& property);
  // Calls the updaters here and upwards, each group once.
  void propagate(const Property& property, Visited& visited);
  bool accepts_in(const Property& property, const std::string& text, Visited& visited) const;
  void mark_modified();

  PropertyManager* m_store;
  std::string m_name;
  bool m_read_only = false;
  std::map<std::string, PropertyPtr> m_by_name;
  std::vector<PropertyPtr> m_order;
  // Insertion order keeps lookups and updates the same from run to run.
  std::vector<GroupPtr> m_linked;
  std::map<std::string, GroupPtr> m_links_by_text;
  std::vector<Properties*> m_parents;
  std::map<std::string, std::vector<HolderUpdaters>> m_updaters;
};

}  // namespace varok::properties

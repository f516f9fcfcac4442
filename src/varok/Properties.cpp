/*
 * Holds groups of text properties and carries changes to the updaters registered for their names.
 * A new text set on a property goes to its owner's property_changed, which calls the updaters of
 * that group, relinks if the property names a group, climbs through the parents and ends at the
 * store. Lookups run the other way, down through the linked groups. Both walks carry a list of
 * visited groups, so links that form a loop neither repeat a group nor run forever.
 */
#include "src/varok/Properties.h"

#include <algorithm>
#include <utility>

#include "src/varok/PropertyManager.h"

namespace varok::properties {

namespace {

class FunctionUpdater : public PropertyValueUpdaterBase {
 public:
  explicit FunctionUpdater(std::function<void(const std::string&)> f) : m_f(std::move(f)) {}
  void update(const std::string& text) override {
    if (m_f) m_f(text);
  }

 private:
  std::function<void(const std::string&)> m_f;
};

// Removes at most one match. Should two texts lead to the same group, dropping one link leaves the
// entry of the other in place.
template <class T>
void erase_one(std::vector<T>& items, const T& item) {
  auto it = std::find(items.begin(), items.end(), item);
  if (it != items.end()) items.erase(it);
}

}  // namespace

std::shared_ptr<PropertyValueUpdaterBase> make_updater(std::function<void(const std::string&)> f) {
  return std::make_shared<FunctionUpdater>(std::move(f));
}

// ---------------------------------------------------------------------------------------------
// Property

Property::Property(std::string name, std::string value)
    : m_name(std::move(name)), m_value(std::move(value)) {}

void Property::set_value(const std::string& text) {
  if (text == m_value) return;
  // The new text is in place before the owner is told, so updaters that read the property see it.
  // The old text goes along because a link property needs it to find the link to undo.
  std::string old = std::exchange(m_value, text);
  if (m_owner) m_owner->property_changed(*this, old);
}

bool Property::read_only() const { return m_read_only || (m_owner && m_owner->read_only()); }

// ---------------------------------------------------------------------------------------------
// Properties

Properties::Properties(PropertyManager* store, std::string name)
    : m_store(store), m_name(std::move(name)) {}

Properties::~Properties() {
  // Linked groups hold plain pointers back to this one, and properties may live on through other
  // shared pointers, so both must forget this group before it goes.
  for (const GroupPtr& group : m_linked) erase_one(group->m_parents, this);
  for (const PropertyPtr& property : m_order) {
    if (property->m_owner == this) property->m_owner = nullptr;
  }
}

void Properties::mark_modified() {
  if (m_store) m_store->set_modified(true);
}

Properties::PropertyPtr Properties::find_own(const std::string& name) const {
  auto it = m_by_name.find(name);
  return it == m_by_name.end() ? nullptr : it->second;
}

Properties::PropertyPtr Properties::find(const std::string& name) const {
  Visited visited;
  return find_in(name, visited);
}

Properties::PropertyPtr Properties::find_in(const std::string& name, Visited& visited) const {
  // The list covers the whole search, not just the current path: a group that was searched without
  // success need not be searched again when a second link leads to it.
  if (std::find(visited.begin(), visited.end(), this) != visited.end()) return nullptr;
  visited.push_back(this);
  if (PropertyPtr own = find_own(name)) return own;
  for (const GroupPtr& group : m_linked) {
    if (PropertyPtr found = group->find_in(name, visited)) return found;
  }
  return nullptr;
}

void Properties::add(const PropertyPtr& property) {
  if (!property) return;
  // A property lives in one group: its owner is where changes are reported.
  Properties* previous_owner = property->m_owner;
  if (previous_owner && previous_owner != this &&
      previous_owner->find_own(property->name()) == property) {
    previous_owner->remove(property->name());
  }
  auto [it, inserted] = m_by_name.try_emplace(property->name(), property);
  if (!inserted && it->second != property) {
    // The replaced property loses its owner, so later changes to it are reported nowhere. Updaters
    // registered under the name stay and serve the new property, but they are not called for the
    // replacement itself.
    PropertyPtr previous = std::exchange(it->second, property);
    erase_one(m_order, previous);
    if (previous->m_owner == this) previous->m_owner = nullptr;
  }
  // Adding a property that is already here moves it to the end: a, b, c becomes b, c, a after
  // adding a again.
  erase_one(m_order, property);
  m_order.push_back(property);
  property->m_owner = this;
  mark_modified();
}

void Properties::remove(const std::string& name) {
  auto it = m_by_name.find(name);
  if (it == m_by_name.end()) return;
  // This copy keeps the property alive until the end. The name passed in may be the property's own
  // text, as when add calls this, and it is still needed after the map and order entries are gone.
  PropertyPtr property = it->second;
  m_by_name.erase(it);
  erase_one(m_order, property);
  if (property->m_owner == this) property->m_owner = nullptr;
  m_updaters.erase(name);
  mark_modified();
}

Properties::GroupPtr Properties::link(const std::string& text) {
  auto it = m_links_by_text.find(text);
  if (it != m_links_by_text.end()) return it->second;
  if (!m_store) return nullptr;
  GroupPtr group = m_store->find_properties(text);
  // A group that included itself would hold itself alive forever.
  if (!group || group.get() == this) return nullptr;
  // m_linked gives the search order, the map lets unlink find the group by its old text, and the
  // parent entry lets changes climb. The link down shares ownership while the pointer up does not,
  // so the destructor and unlink must take it back.
  m_linked.push_back(group);
  m_links_by_text.emplace(text, group);
  group->m_parents.push_back(this);
  return group;
}

Properties::GroupPtr Properties::unlink(const std::string& text) {
  auto it = m_links_by_text.find(text);
  if (it == m_links_by_text.end()) return nullptr;
  GroupPtr group = it->second;
  m_links_by_text.erase(it);
  erase_one(m_linked, group);
  erase_one(group->m_parents, this);
  return group;
}

void Properties::add_updater(const std::string& name, const PropertyHolder* holder,
                             std::shared_ptr<PropertyValueUpdaterBase> updater) {
  if (!updater) return;
  std::vector<HolderUpdaters>& per_holder = m_updaters[name];
  auto it = std::find_if(per_holder.begin(), per_holder.end(),
                         [&](const HolderUpdaters& entry) { return entry.holder == holder; });
  if (it == per_holder.end()) {
    per_holder.push_back(HolderUpdaters{holder, {}});
    it = per_holder.end() - 1;
  }
  it->updaters.push_back(std::move(updater));
}

void Properties::remove_updaters(const PropertyHolder* holder) {
  for (auto it = m_updaters.begin(); it != m_updaters.end();) {
    // Entries of other holders under the same name stay in their order, which is the order in
    // which updaters are called.
    std::erase_if(it->second, [&](const HolderUpdaters& entry) { return entry.holder == holder; });
    it = it->second.empty() ? m_updaters.erase(it) : std::next(it);
  }
}

size_t Properties::updater_count(const std::string& name) const {
  auto it = m_updaters.find(name);
  if (it == m_updaters.end()) return 0;
  size_t n = 0;
  for (const HolderUpdaters& entry : it->second) n += entry.updaters.size();
  return n;
}

void Properties::call_updaters(const Property& property) {
  // A group whose own property (or an earlier link) shadows the name still sees its old value.
  if (find(property.name()).get() != &property) return;
  auto it = m_updaters.find(property.name());
  if (it == m_updaters.end()) return;
  // Updaters may register further updaters while they run.
  std::vector<std::shared_ptr<PropertyValueUpdaterBase>> calls;
  // The copied shared pointers keep an updater alive even if an earlier one in this round
  // unregisters it, and it still gets this round's text.
  for (const HolderUpdaters& entry : it->second) {
    calls.insert(calls.end(), entry.updaters.begin(), entry.updaters.end());
  }
  const std::string text = property.value();
  for (const auto& updater : calls) updater->update(text);
}

bool Properties::accepts(const Property& property, const std::string& text) const {
  Visited visited;
  return accepts_in(property, text, visited);
}

bool Properties::accepts_in(const Property& property, const std::string& text, Visited& visited) const {
  // A group seen before has already given its verdict, and a refusal would have ended the walk, so
  // true adds nothing here.
  if (std::find(visited.begin(), visited.end(), this) != visited.end()) return true;
  visited.push_back(this);
  // The same test as in call_updaters, so only updaters that would be called are asked. A group
  // that shadows the property has no say, but its parents are still visited, since they may reach
  // the property through another link.
  if (find(property.name()).get() == &property) {
    auto it = m_updaters.find(property.name());
    if (it != m_updaters.end())
      for (const HolderUpdaters& entry : it->second)
        for (const auto& updater : entry.updaters)
          if (!updater->accepts(text)) return false;
  }
  for (const Properties* parent : m_parents)
    if (!parent->accepts_in(property, text, visited)) return false;
  return true;
}

void Properties::propagate(const Property& property, Visited& visited) {
  if (std::find(visited.begin(), visited.end(), this) != visited.end()) return;
  visited.push_back(this);
  call_updaters(property);
  // Copied because updaters may link or unlink groups, which changes m_parents during the loop.
  const std::vector<Properties*> parents = m_parents;
  for (Properties* parent : parents) parent->propagate(property, visited);
}

void Properties::property_changed(Property& property, const std::string& old_text) {
  // This group is marked as visited from the start, so a loop of links leading back here does not
  // call its updaters a second time.
  Visited visited{this};
  call_updaters(property);

  if (property.is_link()) {
    unlink(old_text);
    if (GroupPtr included = link(property.value())) {
      // The newly included values reach the updaters of this group and the groups above it.
      const std::vector<PropertyPtr> values = included->properties();
      for (const PropertyPtr& value : values) {
        // Each value needs a fresh list: with a shared one, every group would count as visited
        // after the first value and the rest would reach no updater.
        Visited seen;
        propagate(*value, seen);
      }
    }
  }

  // Parents are told after the relinking, so their lookups already go through the new link.
  const std::vector<Properties*> parents = m_parents;
  for (Properties* parent : parents) parent->propagate(property, visited);
  if (m_store) m_store->notify_changed(property);
}

}  // namespace varok::properties

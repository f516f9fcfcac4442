/*
 * Keeps shared selecters in a map of maps, by path and then by property, and owns the single
 * registry. The pointers it hands out are borrowed: they do not keep a selecter or the registry
 * alive.
 */
#include "src/varok/gleam/PropertyValueSelecters.h"

#include "src/varok/PropertyValueSelecter.h"

namespace varok::gleam {

namespace {

std::unique_ptr<PropertyValueSelecters>& registry() {
  static std::unique_ptr<PropertyValueSelecters> held;
  return held;
}

}  // namespace

void PropertyValueSelecters::set(const std::string& holder_path, const std::string& property,
                                 std::shared_ptr<properties::PropertyValueSelecter> selecter) {
  m_selecters[holder_path][property] = std::move(selecter);
}

properties::PropertyValueSelecter* PropertyValueSelecters::find(const std::string& holder_path,
                                                                const std::string& property) const {
  // Looked up with find, as indexing would add an entry for each unknown path asked about.
  auto path = m_selecters.find(holder_path);
  if (path == m_selecters.end()) return nullptr;
  auto entry = path->second.find(property);
  return entry != path->second.end() ? entry->second.get() : nullptr;
}

PropertyValueSelecters* property_value_selecters() { return registry().get(); }

PropertyValueSelecters& create_property_value_selecters() {
  // Pointers and references to an earlier registry are invalid from here on.
  registry() = std::make_unique<PropertyValueSelecters>();
  return *registry();
}

void release_property_value_selecters() { registry().reset(); }

}  // namespace varok::gleam

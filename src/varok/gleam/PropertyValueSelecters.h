#pragma once
// The value selecters offered to the developer property window, by holder path and property
// name: for some properties the window offers a fixed choice of values instead of free text.
// The process-wide registry exists from create_property_value_selecters on; the application
// makes it at start, so that the panel offers its lists, and empties it at its end.
#include <map>
#include <memory>
#include <string>

namespace varok::properties {
class PropertyValueSelecter;
}

namespace varok::gleam {

class PropertyValueSelecters {
 public:
  // An earlier selecter of the pair loses the registry's reference.
  void set(const std::string& holder_path, const std::string& property,
           std::shared_ptr<properties::PropertyValueSelecter> selecter);
  // Not shared: null when the pair was not registered.
  properties::PropertyValueSelecter* find(const std::string& holder_path, const std::string& property) const;
  // Releases every selecter.
  void clear() { m_selecters.clear(); }
  bool empty() const { return m_selecters.empty(); }

 private:
  std::map<std::string, std::map<std::string, std::shared_ptr<properties::PropertyValueSelecter>>> m_selecters;
};

// Null until created.
PropertyValueSelecters* property_value_selecters();
// A new empty registry; one made before is deleted.
PropertyValueSelecters& create_property_value_selecters();
// Deletes the registry; none afterwards.
void release_property_value_selecters();

}  // namespace varok::gleam

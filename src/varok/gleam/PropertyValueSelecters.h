#pragma once
// The value selecters offered to the developer property window, by holder object name and
// property name. The registry exists only while the property window is on.
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace varok::properties {
class PropertyValueSelecter;
}

namespace varok::gleam {

class PropertyValueSelecters {
 public:
  void add(const std::string& object_name, const std::string& property,
           std::shared_ptr<properties::PropertyValueSelecter> selecter) {
    m_selecters[{object_name, property}] = std::move(selecter);
  }
  // Empty when none was registered.
  std::shared_ptr<properties::PropertyValueSelecter> find(const std::string& object_name,
                                                          const std::string& property) const {
    auto it = m_selecters.find({object_name, property});
    return it != m_selecters.end() ? it->second : nullptr;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::shared_ptr<properties::PropertyValueSelecter>> m_selecters;
};

// Null while the property window is off.
PropertyValueSelecters* property_value_selecters();
void property_value_selecters_set(PropertyValueSelecters* selecters);

}  // namespace varok::gleam

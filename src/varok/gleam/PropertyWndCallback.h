#pragma once
// The program's side of the property window: what the window reads and changes of the property
// stores, and the stores' events passed on to it. It knows the groups of every registered store
// in the order they became known, and how many live holders each has.
//
// A group that leaves its store (removed by the window, emptied by a move between the stores,
// dropped at exit, or its whole store gone) is dropped from the known list at once, and the list
// is checked again before each use: the window is never handed a group that no store holds.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/PropertyManager.h"
#include "src/varok/gleam/PropertyWndInterface.h"

namespace varok::gleam {

class PropertyWndCallback : public prop_wnd::PropertyWndCallback, public properties::PropertyManagerEvents {
 public:
  // Learns the groups and holders of every registered store and listens to each.
  PropertyWndCallback();
  ~PropertyWndCallback() override;

  void set_interface(prop_wnd::PropertyWndInterface* window) { m_window = window; }
  prop_wnd::PropertyWndInterface* window() const { return m_window; }

  int holders_count() override;
  std::shared_ptr<properties::Properties> holder_at(int index) override;
  bool has_live_holders(const properties::Properties& group) override;
  properties::PropertyValueSelecter* value_selecter(const std::string& holder_path,
                                                    const std::string& property_name) override;
  bool set_value(properties::Property& property, const std::string& text) override;
  void copy_holders(const std::string& from_prefix, const std::string& to_prefix) override;
  void remove_holders(const std::string& path) override;
  void save_all() override;

  void on_group_added(properties::Properties& group) override;
  void on_property_changed(properties::Property& property) override;
  void on_holder_added(properties::PropertyHolder& holder) override;
  void on_holder_removed(properties::PropertyHolder& holder) override;
  void on_group_removed(properties::Properties& group) override;

  // Whether a store still holds the group as its own.
  static bool is_live(const properties::Properties& group);

 private:
  // Drops the groups that left their stores.
  void prune();

  prop_wnd::PropertyWndInterface* m_window = nullptr;
  std::vector<std::shared_ptr<properties::Properties>> m_groups;
  // Each live holder's group as it was when the holder came: a removed group takes itself out of
  // its holders before they go.
  std::map<const properties::PropertyHolder*, const properties::Properties*> m_holder_groups;
  std::map<const properties::Properties*, int> m_live_holders;
  // The stores it listens to, to leave them even when the registry changed meanwhile.
  std::vector<std::weak_ptr<properties::PropertyManager>> m_stores;
};

}  // namespace varok::gleam

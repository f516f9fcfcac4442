#pragma once
// The two sides of the developer property window: the window's operations that the program
// calls, and the callback through which the window reads and changes the property stores. The
// window hands out its interface through the entry "property_wnd_interface" of its library.
#include <memory>
#include <string>
#include <vector>

namespace varok::properties {
class Properties;
class Property;
class PropertyHolder;
class PropertyValueSelecter;
}  // namespace varok::properties

namespace varok::prop_wnd {

using GroupList = std::vector<std::shared_ptr<properties::Properties>>;

class PropertyWndCallback {
 public:
  PropertyWndCallback() = default;
  PropertyWndCallback(const PropertyWndCallback&) = delete;
  PropertyWndCallback& operator=(const PropertyWndCallback&) = delete;
  virtual ~PropertyWndCallback() = default;

  // The groups known to the window, in the order they became known.
  virtual int holders_count() = 0;
  // Null for an index outside the list.
  virtual std::shared_ptr<properties::Properties> holder_at(int index) = 0;
  virtual bool has_live_holders(const properties::Properties& group) = 0;
  // Null when nothing offers a choice for the property.
  virtual properties::PropertyValueSelecter* value_selecter(const std::string& holder_path,
                                                            const std::string& property_name) = 0;
  // False, with the property unchanged, when an object bound to it could not take the text.
  virtual bool set_value(properties::Property& property, const std::string& text) = 0;
  virtual void copy_holders(const std::string& from_prefix, const std::string& to_prefix) = 0;
  virtual void remove_holders(const std::string& path) = 0;
  virtual void save_all() = 0;
};

class PropertyWndInterface {
 public:
  PropertyWndInterface() = default;
  PropertyWndInterface(const PropertyWndInterface&) = delete;
  PropertyWndInterface& operator=(const PropertyWndInterface&) = delete;
  virtual ~PropertyWndInterface() = default;

  // Null: the window calls back no more.
  virtual void set_callback(PropertyWndCallback* callback) = 0;
  // The groups of one path (in one or both stores), presented near the point in screen
  // coordinates.
  virtual void show_groups(const GroupList& groups, int screen_x, int screen_y) = 0;
  // Empty for none.
  virtual GroupList selected_groups() = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void property_changed(properties::Property& property) = 0;
  virtual void group_added(properties::Properties& group) = 0;
  // The group has left its store (removed, moved to the other store, replaced by a group of its
  // name); a store that goes takes its groups without a word.
  virtual void group_removed(properties::Properties& group) = 0;
  virtual void holder_added(properties::PropertyHolder& holder) = 0;
  virtual void holder_removed(properties::PropertyHolder& holder) = 0;
};

}  // namespace varok::prop_wnd

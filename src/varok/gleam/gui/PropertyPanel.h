#pragma once
// The program's own property window: a panel inside the main window (one window and one GL
// context, so golden frames and full screen see it) that lists the known property groups,
// shows the groups the on-screen editor or the list selects as labelled edit rows with each
// row's store ("common" or "lang"), and sets a typed value through the property window's
// callback when Return is pressed. A value that the objects bound to it cannot take is refused:
// the property keeps its text and the row is marked. The panel is handed out as the library
// "property_wnd" through PropertyPanelLibrary.
//
// Skin "menu/property_panel": its place and size, "/background" colour, "/title" colour
// and font, the group list under "/groups" and the rows under "/rows" (see EditRowList).
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/widgets/Widget.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/PropertyWndInterface.h"

namespace Gleam {
class Font;
}

namespace varok::gleam {

class EditRowList;
class ListBox;

class PropertyPanel : public Gleam::Widget, public prop_wnd::PropertyWndInterface {
 public:
  static constexpr const char* kSkinPath = "menu/property_panel";

  PropertyPanel();
  ~PropertyPanel() override;

  void set_callback(prop_wnd::PropertyWndCallback* callback) override { m_callback = callback; }
  void show_groups(const prop_wnd::GroupList& groups, int screen_x, int screen_y) override;
  prop_wnd::GroupList selected_groups() override;
  void show() override;
  void hide() override;
  void property_changed(properties::Property& property) override;
  void group_added(properties::Properties& group) override;
  void group_removed(properties::Properties& group) override;
  void holder_added(properties::PropertyHolder& holder) override;
  void holder_removed(properties::PropertyHolder& holder) override;

  void Update() override;
  void Draw(Gleam::Graphics* g) override;

  bool is_shown() const { return m_shown; }
  EditRowList& rows() { return *m_rows; }
  ListBox& group_list() { return *m_group_list; }
  // The row that shows the property, or -1.
  int row_of(const std::string& group, const std::string& store_tag, const std::string& property) const;
  // "common" for the common store, "lang" for the language store.
  static std::string store_tag(const properties::Properties& group);

 private:
  struct RowSource {
    std::weak_ptr<properties::Properties> group;
    std::weak_ptr<properties::Property> property;
  };
  void build_rows();
  void refresh_group_list();
  void show_listed(int index);
  bool commit(int row, const std::u16string& text);

  prop_wnd::PropertyWndCallback* m_callback = nullptr;
  std::unique_ptr<ListBox> m_group_list;
  std::unique_ptr<EditRowList> m_rows;
  prop_wnd::GroupList m_selected;
  std::vector<RowSource> m_sources;
  prop_wnd::GroupList m_listed;
  Gleam::Font* m_font = nullptr;
  Gleam::Color m_background{60, 64, 80, 235};
  Gleam::Color m_title{255, 255, 255};
  bool m_shown = false;
  bool m_list_stale = true;
};

// The built-in panel as the library "property_wnd" with its entry "property_wnd_interface"; the
// panel is made at the entry's first call and goes when the library is unloaded.
class PropertyPanelLibrary : public PropertyWindowLibrary {
 public:
  bool load(const std::string& name) override;
  Entry entry(const std::string& name) override;
  void unload() override { m_panel.reset(); }
  // Null until made.
  PropertyPanel* panel() const { return m_panel.get(); }

 private:
  std::unique_ptr<PropertyPanel> m_panel;
};

}  // namespace varok::gleam

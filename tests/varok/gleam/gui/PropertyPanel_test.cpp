/*
 * Checks the property panel from the outside: it is opened through the shared property window,
 * shows the groups the property managers hold, and passes typed text back to the holders. The
 * managers, the window library and the value selecters are global, so each test installs them
 * before use and takes them down afterwards. The first test runs without the panel's skin and
 * expects no window; the second edits rows, steps through a choice and then removes the group
 * while it is on show.
 */
#include "src/varok/gleam/gui/PropertyPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/varok/Properties.h"
#include "src/varok/PropertyValueSelecter.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyValueSelecters.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/gui/EditRowList.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "support/ScreenTestApp.h"
#include "SkinnedControls.h"

namespace {

using namespace varok::gleam;

// Data without the panel's resource group: the window does not open, as without its library.
TEST(PropertyPanelTest, DataWithoutThePanelsSkinOpensNoWindowAndChangesNothing) {
  // An empty menu gives the panel nothing to build from, so show() has to leave the window pointer
  // and the library's panel null.
  testing_support::SkinnedControls skin{"<menu/>", {}};
  std::unique_ptr<PropertyManagerRegistry> registry = init_property_manager_registry();
  // The registry is handed over as a raw pointer and must be in place before the managers are
  // created. The pointer is set back to null at the end, before the unique_ptr frees the registry.
  set_property_managers(registry.get());
  create_property_manager(common_property_manager_id, "");
  create_property_manager(lang_property_manager_id, "");
  auto library = std::make_shared<PropertyPanelLibrary>();
  set_property_window_library(library);
  PropertyWindow& bridge = property_window();
  bridge.show();
  EXPECT_FALSE(bridge.is_shown());
  EXPECT_EQ(bridge.window(), nullptr);
  EXPECT_EQ(library->panel(), nullptr);
  varok::prop_wnd::GroupList groups;
  EXPECT_FALSE(bridge.selected_groups(groups));
  release_property_window();
  set_property_window_library(nullptr);
  remove_property_manager(common_property_manager_id);
  remove_property_manager(lang_property_manager_id);
  set_property_managers(nullptr);
}

const char* const kPanelSkin = R"(<menu><property_panel position="0;0" dimensions="400;400">
  <groups position="0;30" dimensions="400;100"><scrollbar dimensions="16;100"/></groups>
  <rows position="0;140" dimensions="400;250" row_height="25"><scrollbar dimensions="16;250"/></rows>
</property_panel></menu>)";

// A two-entry list of choices. Any index other than 0 answers "right", so count() is what bounds
// the list.
struct Sides : varok::properties::StringListPropertyValueSelecter {
  int count() const override { return 2; }
  std::string string_at(int index) const override { return index == 0 ? "left" : "right"; }
};

// Sets up the global state a panel needs and undoes it. The constructor body runs after the
// members are built, so the skin and the registry are ready for it; the destructor body runs
// before they go, so nothing global is left pointing at them.
class PanelTest : public ::testing::Test {
 protected:
  PanelTest() {
    set_property_managers(registry.get());
    // A borrowed pointer, good only until the destructor removes the common manager.
    common = create_property_manager(common_property_manager_id, "").get();
    create_property_manager(lang_property_manager_id, "");
    set_property_window_library(library);
    // Ties the list to one property of one group; this is what gives the "align" row its choices
    // while "position" has none.
    create_property_value_selecters().set("menu/a", "align", std::make_shared<Sides>());
  }
  ~PanelTest() override {
    release_property_window();
    set_property_window_library(nullptr);
    release_property_value_selecters();
    remove_property_manager(common_property_manager_id);
    remove_property_manager(lang_property_manager_id);
    set_property_managers(nullptr);
  }

  testing_support::TestAppAccess app;
  testing_support::SkinnedControls skin{kPanelSkin,
                                        {},
                                        {"menu/property_panel/title/font", "menu/property_panel/groups/font",
                                         "menu/property_panel/rows/font", "menu/property_panel/rows/field/font"},
                                        "menu/property_panel"};
  std::unique_ptr<PropertyManagerRegistry> registry = init_property_manager_registry();
  GleamPropertyManager* common = nullptr;
  std::shared_ptr<PropertyPanelLibrary> library = std::make_shared<PropertyPanelLibrary>();
};

// Typed values go through the holders' updaters; what they cannot read is refused and marked; a
// row offers its selecter's list; a group removed while shown is never handed back.
TEST_F(PanelTest, RowsSetReadableValuesOfferChoicesAndForgetRemovedGroups) {
  GleamPropertyHolder holder("menu/a", true);
  varok::math::Point2<int> moved{0, 0};
  // The updater is how an edit reaches the program: it writes the parsed point to the local, so
  // the test can tell a value that was applied from one that was only stored as text.
  holder.position_property("position", {1, 2},
                           varok::properties::make_value_updater<varok::math::Point2<int>>(
                               [&](const varok::math::Point2<int>& p) { moved = p; }));
  holder.value("align", "left");
  PropertyWindow& bridge = property_window();
  bridge.show();
  PropertyPanel* panel = library->panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->is_shown());
  EXPECT_EQ(app.manager.children.size(), 1u);
  EXPECT_EQ(panel->group_list().line_text(0), u"menu/a  [common]");
  bridge.show_group(common->find_properties("menu/a"), 100, 100);
  // Rows are looked up by group, manager and property name; a negative index means no such row,
  // hence the two checks before the indices are used.
  const int position = panel->row_of("menu/a", "common", "position");
  const int align = panel->row_of("menu/a", "common", "align");
  ASSERT_GE(position, 0);
  ASSERT_GE(align, 0);
  EXPECT_EQ(panel->rows().row(align).choices, (std::vector<std::u16string>{u"left", u"right"}));
  EXPECT_TRUE(panel->rows().row(position).choices.empty());

  // "5; 6" reads as a point, so the updater runs and the stored text changes. "nine" does not: the
  // row is marked and the stored text stays "5; 6".
  panel->rows().commit(position, u"5; 6");
  EXPECT_EQ(moved, (varok::math::Point2<int>{5, 6}));
  panel->rows().commit(position, u"nine");
  EXPECT_TRUE(panel->rows().row(position).marked);
  EXPECT_EQ(common->find_properties("menu/a")->find_own("position")->value(), "5; 6");
  // One step forward from "left", index 0, gives "right", index 1, and sets the property at once,
  // without a commit.
  panel->rows().step_choice(align, 1);
  EXPECT_EQ(common->find_properties("menu/a")->find_own("align")->value(), "right");

  // The group goes away while its rows are still on show, so the old row index is used on purpose:
  // the commit must not reach the updater, and the point stays at 5, 6.
  common->remove_properties("menu/a");
  panel->rows().commit(position, u"7; 8");
  EXPECT_TRUE(panel->rows().row(position).marked) << "a removed group takes nothing";
  EXPECT_EQ(moved, (varok::math::Point2<int>{5, 6}));
  EXPECT_TRUE(panel->selected_groups().empty());
  // The group list is checked only after an update, which is when the removed group must have left
  // it.
  panel->Update();
  for (int i = 0; i < panel->group_list().line_count(); ++i)
    EXPECT_NE(panel->group_list().line_text(i), u"menu/a  [common]") << "listed no more";
  bridge.hide();
  EXPECT_EQ(app.manager.children.size(), 0u);
}

}  // namespace

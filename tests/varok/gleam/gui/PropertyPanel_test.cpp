#include "src/varok/gleam/gui/PropertyPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "SkinnedControls.h"

namespace {

using namespace varok::gleam;

// Data without the panel's resource group: the window does not open, as without its library.
TEST(PropertyPanelTest, DataWithoutThePanelsSkinOpensNoWindowAndChangesNothing) {
  testing_support::SkinnedControls skin{"<menu/>", {}};
  std::unique_ptr<PropertyManagerRegistry> registry = init_property_manager_registry();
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

}  // namespace

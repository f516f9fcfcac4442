// A control made from a skin path registers its rectangle in the language property store, and
// the properties image push button reads its image files from the common store.
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"
#include "support/ScreenTestApp.h"

using namespace varok::gleam;
using varok::math::Dimensions2;
using varok::math::Point2;

namespace {

// Files by name, recording every load and whether it asked to stay out of the cache.
class FileSkin : public testing_support::TestSkin {
 public:
  // The load is recorded before the lookup, so a file that isn't there still leaves an entry in
  // loads although the caller gets null. The reload test counts on this when it expects
  // "missing.png" in the list.
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    loads.emplace_back(file, no_cache);
    auto it = files.find(file);
    return it != files.end() ? it->second : nullptr;
  }
  std::vector<std::pair<std::string, bool>> loads;
};

// Every pixel gets the same raw ARGB value. The default of 2 x 2 is smaller than the 8 x 4 button
// of the drawing tests, so a picture that covers the button must have been stretched.
std::shared_ptr<Gleam::MemoryImage> solid(uint32_t argb, int w = 2, int h = 2) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  for (int i = 0; i < w * h; ++i) image->GetBits()[i] = argb;
  return image;
}

// Compares the four 8-bit channels one by one and lets each differ by 1: 0xFF0000FF is near
// 0xFF0000FE but not 0xFF0000FD. The channels are cast to int so that the smaller minus the larger
// goes negative instead of wrapping round.
bool near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (ca - cb > 1 || cb - ca > 1) return false;
  }
  return true;
}

class ControlPropertiesTest : public ::testing::Test {
 protected:
  // The registry is put in place before the two stores are made. A test that calls
  // registry.clear() later takes both stores away again.
  void SetUp() override {
    set_property_managers(&registry);
    create_property_manager(common_property_manager_id, "");
    create_property_manager(lang_property_manager_id, "");
  }
  // The global pointer is reset because the registry is a member and dies with the fixture.
  // Controls built inside a test body are already gone by now, so none of them outlives its store.
  void TearDown() override {
    registry.clear();
    set_property_managers(nullptr);
  }
  // Writes to the store directly, without any control. The group is created on first use and
  // reused after that, so several calls with one group name gather their properties in one place.
  // Tests call it before they build a control, as the constructor is what picks the values up.
  static void store_text(GleamPropertyManager* store, const std::string& group, const std::string& name,
                         const std::string& text) {
    auto g = store->find_properties(group);
    if (!g) g = store->add_properties(group);
    g->add(std::make_shared<varok::properties::Property>(name, text));
  }
  // Gives null both for an unknown group and for an unknown name. The result is a shared pointer,
  // so a test can hold a property past the life of the control that registered it.
  static std::shared_ptr<varok::properties::Property> property(GleamPropertyManager* store, const std::string& group,
                                                               const std::string& name) {
    auto g = store->find_properties(group);
    return g ? g->find_own(name) : nullptr;
  }

  testing_support::TestAppAccess app;
  FileSkin skin;
  PropertyManagerRegistry registry;
};

// Building the control is enough to create the group "menu/ok" with the skin's numbers as text:
// {30, 40} becomes "30; 40". The later edits go through the properties alone, with no call on the
// control.
TEST_F(ControlPropertiesTest, AControlRegistersItsSkinRectangleInTheLanguageStore) {
  skin.positions["menu/ok"] = {30, 40};
  skin.sizes["menu/ok"] = {100, 20};
  Control c("menu/ok");
  ASSERT_NE(c.property_holder(), nullptr);
  auto position = property(lang_property_manager(), "menu/ok", "position");
  auto dimensions = property(lang_property_manager(), "menu/ok", "dimensions");
  ASSERT_TRUE(position && dimensions);
  EXPECT_EQ(position->value(), "30; 40");
  EXPECT_EQ(dimensions->value(), "100; 20");
  EXPECT_EQ(common_property_manager()->find_properties("menu/ok"), nullptr) << "a control's rectangle is per language";
  EXPECT_FALSE(lang_property_manager()->modified()) << "reading the skin changes no file";

  // The developer edits the values: the control follows at once.
  position->set_value("5; 6");
  dimensions->set_value("7; 8");
  EXPECT_EQ(c.position(), (Point2<int>{5, 6}));
  EXPECT_EQ(c.dimensions(), (Dimensions2{7, 8}));
}

// The skin and the store disagree on purpose: the skin says {30, 40} and the store "1; 2". The
// stored text is written before the control exists, and the control comes up at {1, 2}.
TEST_F(ControlPropertiesTest, AStoredRectangleWinsOverTheSkinAtConstruction) {
  skin.positions["menu/ok"] = {30, 40};
  skin.sizes["menu/ok"] = {100, 20};
  store_text(lang_property_manager(), "menu/ok", "position", "1; 2");
  store_text(lang_property_manager(), "menu/ok", "dimensions", "3; 4");
  Control root;
  Control c(root, "menu/ok");
  EXPECT_EQ(c.position(), (Point2<int>{1, 2}));
  EXPECT_EQ(c.dimensions(), (Dimensions2{3, 4}));
}

// Three separate causes leave a control without a holder: the skin marks it as multi-instance, its
// path is empty, or there is no store. The first and the last still get their place from the skin,
// so placement does not depend on registration.
TEST_F(ControlPropertiesTest, OnlyControlsWithAPathAStoreAndOneInstanceGetAHolder) {
  skin.values[{"menu/many", "multi_instances"}] = "true";
  skin.positions["menu/many"] = {9, 9};
  Control many("menu/many");
  EXPECT_EQ(many.property_holder(), nullptr);
  EXPECT_EQ(many.position(), (Point2<int>{9, 9}));
  EXPECT_EQ(lang_property_manager()->find_properties("menu/many"), nullptr);

  Control bare("");
  EXPECT_EQ(bare.property_holder(), nullptr);

  // This has to follow the other cases, since it removes the stores that they look into.
  registry.clear();
  skin.positions["menu/alone"] = {4, 4};
  Control alone("menu/alone");
  EXPECT_EQ(alone.property_holder(), nullptr) << "no store to register with";
  EXPECT_EQ(alone.position(), (Point2<int>{4, 4}));
}

TEST_F(ControlPropertiesTest, AGoneControlLeavesTheStoreAndTheEditorsList) {
  GleamVisualHoldersManager editor;
  // Set before the control is built, because the holder joins the editor's list during
  // construction. The editor is a local object, so the global pointer is set back to null before
  // the test ends.
  visual_holders_manager_set(&editor);
  skin.sizes["menu/ok"] = {10, 10};
  auto c = std::make_unique<Control>("menu/ok");
  EXPECT_EQ(editor.holders().size(), 1u);
  // Keeps the property alive after the control is destroyed, so that it can still be edited below.
  auto position = property(lang_property_manager(), "menu/ok", "position");
  c.reset();
  EXPECT_TRUE(editor.holders().empty());
  position->set_value("50; 60");  // would reach freed memory through a stale updater
  EXPECT_EQ(position->value(), "50; 60");
  visual_holders_manager_set(nullptr);
}

TEST_F(ControlPropertiesTest, TheEditorMayPickOnlyVisuallyEditableVisibleControls) {
  skin.sizes["p"] = {10, 10};
  skin.sizes["c"] = {10, 10};
  Control root;
  Control plain(root, "c");
  ImagePushButton button(root, "p");
  // Both holders are dereferenced below, so a null one must end the test here.
  ASSERT_TRUE(plain.property_holder() && button.property_holder());
  // Neither lies on a screen here, so neither is on the top screen.
  EXPECT_FALSE(plain.property_holder()->is_editable_now());
  EXPECT_FALSE(button.property_holder()->is_editable_now());
  // The holder reports the place of its own control in window coordinates, not a copy kept from
  // the store.
  EXPECT_EQ(button.property_holder()->absolute_position(), button.absolute_position());
}

class PropertiesButtonTest : public ControlPropertiesTest {
 protected:
  // The base runs first, because store_paths needs the common store. The four pictures are member
  // initialisers, so they exist before their pointers are entered in the skin's file table.
  void SetUp() override {
    ControlPropertiesTest::SetUp();
    skin.sizes["b"] = {8, 4};
    skin.files["n.png"] = normal;
    skin.files["a.png"] = active;
    skin.files["s.png"] = selected;
    skin.files["d.png"] = disabled;
  }
  // Only a call made before the button is built shows what the constructor loads. The paths go to
  // the common store, while the button's rectangle belongs to the language store.
  void store_paths(const std::string& n, const std::string& a, const std::string& s, const std::string& d) {
    store_text(common_property_manager(), "b", "normal_image_path", n);
    store_text(common_property_manager(), "b", "active_image_path", a);
    store_text(common_property_manager(), "b", "selected_image_path", s);
    store_text(common_property_manager(), "b", "disabled_image_path", d);
  }

  // Each state has its own opaque colour, so a drawn pixel tells which picture was used. The skin
  // hands out these same pointers, which lets tests compare current_image() by identity.
  std::shared_ptr<Gleam::MemoryImage> normal = solid(0xFF0000FF), active = solid(0xFF00FF00),
                                      selected = solid(0xFFFF0000), disabled = solid(0xFF808080);
  Control root;
  Input input;
};

TEST_F(PropertiesButtonTest, LoadsItsImagesFromTheStoredPathsOutsideTheCache) {
  store_paths("n.png", "a.png", "s.png", "d.png");
  PropertiesImagePushButton button(root, "b");
  EXPECT_EQ(button.current_image(), normal);
  EXPECT_FALSE(button.has_missing_image());
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(skin.loads.empty());
  for (const auto& load : skin.loads) EXPECT_TRUE(load.second) << load.first << " went through the cache";
  EXPECT_TRUE(button.is_visually_editable());

  // The states pick images as the plain image push button does.
  ProcessResult r;
  // {1, 1} lies inside the 8 x 4 button at the origin and {100, 100} far outside. The release
  // happens with the pointer still inside, so it leads back to the active picture; only moving out
  // brings the normal one.
  input.set_position({1, 1});
  button.process_event(r, PositionEvent(input, {}));
  EXPECT_EQ(button.current_image(), active);
  button.process_event(r, SelectPressEvent(input));
  EXPECT_EQ(button.current_image(), selected);
  button.process_event(r, SelectReleaseEvent(input));
  EXPECT_EQ(button.current_image(), active);
  input.set_position({100, 100});
  button.process_event(r, PositionEvent(input, {}));
  EXPECT_EQ(button.current_image(), normal);
}

// Nothing is stored beforehand, so the button itself must create the four properties, each with
// empty text. The target is cleared to 0, which makes any stray drawing visible in one of its 8 *
// 4 = 32 pixels.
TEST_F(PropertiesButtonTest, RegistersEmptyPathsInTheCommonStoreAndDrawsNothing) {
  PropertiesImagePushButton button(root, "b");
  for (const char* name : {"normal_image_path", "active_image_path", "selected_image_path", "disabled_image_path"}) {
    auto p = property(common_property_manager(), "b", name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->value(), "");
  }
  EXPECT_TRUE(skin.loads.empty()) << "an empty path loads nothing";
  EXPECT_TRUE(button.has_missing_image());
  EXPECT_EQ(button.current_image(), nullptr);
  Gleam::MemoryImage target;
  target.CreateBlank(8, 4);
  target.ClearAll();
  Gleam::Graphics g(&target);
  button.on_draw(g);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(target.GetBits()[i], 0u);
}

TEST_F(PropertiesButtonTest, AnEditedPathReloadsTheWholeSet) {
  // Two kinds of gap at once: the selected path is empty and the disabled one names a file the
  // skin doesn't have. Either counts as a missing image.
  store_paths("n.png", "a.png", "", "missing.png");
  PropertiesImagePushButton button(root, "b");
  EXPECT_TRUE(button.has_missing_image());
  skin.files["n2.png"] = solid(0xFF123456);
  // Drops the constructor's loads, so the list holds just what the edit causes.
  skin.loads.clear();
  property(common_property_manager(), "b", "normal_image_path")->set_value("n2.png");
  EXPECT_EQ(button.current_image(), skin.files["n2.png"]);
  std::vector<std::string> files;
  for (const auto& load : skin.loads) files.push_back(load.first);
  // One edited path loads all the others again, in the order normal, active, selected, disabled.
  // The empty selected path is skipped, while the missing file is asked for again.
  EXPECT_EQ(files, (std::vector<std::string>{"n2.png", "a.png", "missing.png"}));
  property(common_property_manager(), "b", "selected_image_path")->set_value("s.png");
  property(common_property_manager(), "b", "disabled_image_path")->set_value("d.png");
  EXPECT_FALSE(button.has_missing_image());
}

TEST_F(PropertiesButtonTest, DrawsTheStateImageStretchedAndTheDisabledOneWhenDisabled) {
  // Only the two states that are drawn here have a picture.
  store_paths("n.png", "", "", "d.png");
  PropertiesImagePushButton button(root, "b");
  Gleam::MemoryImage target;
  target.CreateBlank(8, 4);
  Gleam::Graphics g(&target);
  target.ClearAll();
  button.on_draw(g);
  // The 2 x 2 picture covers all of the 8 x 4 button; filtering may move a channel by one step.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(near(target.GetBits()[i], 0xFF0000FFu)) << i;
  button.disable();
  // Clears the blue of the first drawing, so that the grey found below can come only from the
  // second.
  target.ClearAll();
  button.on_draw(g);
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(near(target.GetBits()[i], 0xFF808080u)) << i;
}

TEST_F(PropertiesButtonTest, WithoutAPathOrACommonStoreThereAreNoPropertiesAndNoImages) {
  // With no path there is nothing to look up in a store, and the pictures can still be set by
  // hand.
  PropertiesImagePushButton plain;
  EXPECT_TRUE(plain.has_missing_image());
  plain.set_normal_image(normal);
  EXPECT_EQ(plain.current_image(), normal);

  // Now there is a path but no store: the button must still build, and must ask the skin for no
  // file.
  registry.clear();
  PropertiesImagePushButton storeless(root, "b");
  EXPECT_TRUE(storeless.has_missing_image());
  EXPECT_TRUE(skin.loads.empty());
}

TEST_F(PropertiesButtonTest, AGoneButtonIsNoLongerUpdated) {
  store_paths("n.png", "", "", "");
  auto button = std::make_unique<PropertiesImagePushButton>(root, "b");
  // Fetched while the button lives and kept beyond it. "a.png" is a file the skin knows, and any
  // request would be recorded, so a leftover updater would show up in loads.
  auto path = property(common_property_manager(), "b", "normal_image_path");
  button.reset();
  skin.loads.clear();
  path->set_value("a.png");
  EXPECT_TRUE(skin.loads.empty());
}

}  // namespace

/*
 * Tests a text spot whose look comes from a property group and whose text is kept in the skin
 * under a separate key, and the editing of that text in place. The base fixture installs the
 * property managers; the derived one turns on the edit switch and installs a holders manager.
 * Selecting a prop's holder then starts the edit, keys go to the manager's widget, and the result
 * is read back from the skin, where the caret shows as an underscore.
 */
#include "src/varok/gleam/gui/TextSpotProp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/Widget.h"
#include "platform/Window.h"
#include "src/varok/Properties.h"
#include "src/varok/PropertyValueSelecter.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/GleamVisualHoldersManager.h"
#include "src/varok/gleam/PropertyValueSelecters.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/FakePropertyWindow.h"
#include "support/ScreenTestApp.h"
#include "SkinnedControls.h"

namespace {

using varok::gleam::TextSpotProp;

// Hands out the widgets' test font (6 px a character) for "test" and records every name asked.
class FakeFonts : public TextSpotProp::FontLoader {
 public:
  Gleam::Font* load(const std::string& name) override {
    asked.push_back(name);
    // The pointer leads into this object, so the font lives only as long as the loader does.
    return name == "test" ? &font : nullptr;
  }
  standard_widgets_test::TextFont font;
  std::vector<std::string> asked;
};

class TextSpotPropTest : public ::testing::Test {
 protected:
  TextSpotPropTest() {
    // create_property_manager is given no registry, so the global one is set first.
    varok::gleam::set_property_managers(registry.get());
    varok::gleam::create_property_manager(varok::gleam::lang_property_manager_id, skin.temp / "props_en.xml");
    varok::gleam::create_property_manager(varok::gleam::common_property_manager_id, skin.temp / "props.xml");
  }
  // This body runs while the fixture's own members are still alive, so the global registry pointer
  // is cleared before the registry goes. The edit switch is put back here because the config
  // outlives the fixture.
  ~TextSpotPropTest() override {
    varok::gleam::visual_holders_manager_set(nullptr);
    varok::gleam::release_property_value_selecters();
    varok::gleam::app_config().set<bool>("debug/@can_edit_text", false);
    varok::gleam::app_config().sync_values();
    varok::gleam::remove_property_manager(varok::gleam::common_property_manager_id);
    varok::gleam::remove_property_manager(varok::gleam::lang_property_manager_id);
    varok::gleam::set_property_managers(nullptr);
  }

  // Each prop gets the same property group and differs just in its text key. The language
  // manager's id is passed twice, and Set looks the properties up in that manager.
  std::unique_ptr<TextSpotProp> Make(const std::string& key) {
    return std::make_unique<TextSpotProp>(owner, "menu/page/caption", key, varok::gleam::lang_property_manager_id,
                                          varok::gleam::lang_property_manager_id, fonts);
  }
  // Both lookups are dereferenced unchecked, so the group and the property must exist; the tests
  // call this only after Make.
  void Set(const std::string& name, const std::string& text) {
    varok::gleam::lang_property_manager()->find_properties("menu/page/caption")->find_own(name)->set_value(text);
  }
  static std::u16string Stored(const std::string& key) { return varok::gleam::skin().text(key); }

  testing_support::TestAppAccess app;
  testing_support::SkinnedControls skin{"<menu/>", {}};
  std::unique_ptr<varok::gleam::PropertyManagerRegistry> registry = varok::gleam::init_property_manager_registry();
  varok::gleam::Control owner;
  std::shared_ptr<FakeFonts> fonts = std::make_shared<FakeFonts>();
  // Selecting a holder selects its group in the property window.
  testing_support::ScopedPropertyWindow window;
};

TEST_F(TextSpotPropTest, LookComesFromPropertiesAndTheTextFromTheKey) {
  varok::gleam::skin().set_text("menu/page/hello", u"Hello");
  auto prop = Make("menu/page/hello");
  auto& spot = *prop->spot();
  EXPECT_EQ(spot.text(), u"Hello");
  EXPECT_EQ(fonts->asked, std::vector<std::string>{""});
  EXPECT_EQ(spot.font(), nullptr);
  Set("font", "test");
  EXPECT_EQ(spot.font(), &fonts->font);
  Set("font", "missing");
  EXPECT_EQ(spot.font(), &fonts->font) << "a name that gives no font keeps the one before";
  Set("color", "10; 20; 30");
  EXPECT_EQ(spot.color(), Gleam::Color(10, 20, 30));

  spot.set_dimensions({200, 40});
  auto drawn_at = [&] {
    standard_widgets_test::RecordingImage image(300, 100);
    Gleam::Graphics g(&image);
    // Cleared so that front() is a line of this draw, not of an earlier one.
    fonts->font.drawn->clear();
    spot.draw(g);
    return fonts->font.drawn->empty() ? std::string() : fonts->font.drawn->front();
  };
  struct Case {
    const char* align;
    const char* drawn;
  };
  // "Hello" is 30 px wide.
  for (const Case& c : {Case{"right", "\"Hello\" at 170,"}, Case{"middle", "\"Hello\" at 170,"},
                        Case{"center", "\"Hello\" at 85,"}, Case{"left", "\"Hello\" at 0,"}}) {
    // In a spot 200 px wide, right starts at 200 - 30 = 170 and center at 170 / 2 = 85. The word
    // middle lands at 170 like right, not in the centre.
    Set("align", c.align);
    // rfind from position 0 can match only at the start, so this compares a prefix and leaves the
    // y after the comma open.
    EXPECT_EQ(drawn_at().rfind(c.drawn, 0), 0u) << c.align << ": " << drawn_at();
  }

  auto missing = Make("menu/page/none");
  EXPECT_TRUE(varok::gleam::skin().text_exist("menu/page/none")) << "made empty";
  EXPECT_EQ(missing->spot()->text(), u"");
}

TEST_F(TextSpotPropTest, WithoutTheEditSwitchNoListenerIsMade) {
  varok::gleam::GleamVisualHoldersManager manager;
  varok::gleam::visual_holders_manager_set(&manager);
  varok::gleam::skin().set_text("menu/page/t", u"ab");
  auto prop = Make("menu/page/t");
  manager.select(&prop->rectangle_holder());
  // With the switch on, selecting and typing would store abx_; here neither the caret nor the
  // character may get in.
  manager.widget()->KeyChar(u'x');
  EXPECT_EQ(Stored("menu/page/t"), u"ab");
  EXPECT_FALSE(prop->is_editing());
}

TEST_F(TextSpotPropTest, TheSelectersOfferTheAlignmentWords) {
  varok::gleam::PropertyValueSelecters& selecters = varok::gleam::create_property_value_selecters();
  auto prop = Make("");
  auto words = [&](const char* property) {
    auto* list = dynamic_cast<varok::properties::StringListPropertyValueSelecter*>(
        selecters.find("menu/page/caption", property));
    std::vector<std::string> out;
    // The bound is inclusive: with three words count() is 3, and index 3 is asked for too, giving
    // the fourth, empty entry.
    if (list)
      for (int i = 0; i <= list->count(); ++i) out.push_back(list->string_at(i));
    return out;
  };
  EXPECT_EQ(words("align"), (std::vector<std::string>{"left", "center", "right", ""}));
  EXPECT_EQ(words("rect_alignment_hor"), (std::vector<std::string>{"left", "center", "right", ""}));
  EXPECT_EQ(words("rect_alignment_ver"), (std::vector<std::string>{"top", "center", "bottom", ""}));
  EXPECT_EQ(selecters.find("menu/page/caption", "font"), nullptr) << "no font selecter was set";
}

// The editing as the visual editor drives it: "^" holds Ctrl for the next key, "+" Shift.
class TextSpotPropEditTest : public TextSpotPropTest {
 protected:
  TextSpotPropEditTest() {
    varok::gleam::app_config().set<bool>("debug/@can_edit_text", true);
    varok::gleam::app_config().sync_values();
    varok::gleam::visual_holders_manager_set(&manager);
  }

  // Plays the codes into the manager's widget, so they reach the selected holder whatever prop is.
  // A positive code is a key going down and up, a negative one a character: -'c' types c. Ctrl is
  // sent as key events, while Shift is only a flag in the app's key table; both last until the
  // next real key, so '^', '+', 'Z' is Ctrl+Shift+Z.
  void Keys(TextSpotProp& prop, const std::vector<int>& keys) {
    bool control = false;
    for (int key : keys) {
      if (key == '^') {
        manager.widget()->KeyDown(17);
        control = true;
        continue;
      }
      if (key == '+') {
        app.manager.keyDown[16] = true;
        continue;
      }
      if (key < 0) {
        manager.widget()->KeyChar(static_cast<char16_t>(-key));
      } else {
        manager.widget()->KeyDown(key);
        manager.widget()->KeyUp(key);
      }
      if (control) manager.widget()->KeyUp(17);
      control = false;
      app.manager.keyDown[16] = false;
    }
    (void)prop;
  }

  varok::gleam::GleamVisualHoldersManager manager;
};

TEST_F(TextSpotPropEditTest, KeysEditTheStoredTextAroundTheCaret) {
  constexpr int kBack = 8, kHome = 0x24, kEnd = 0x23, kDel = 0x2E, kLeft = 0x25, kRight = 0x27, kEnter = 0x0D;
  struct Case {
    const char16_t* text;
    std::vector<int> keys;  // negative: a character
    const char16_t* stored;
  };
  // A backslash followed by n is two stored characters but one step for the caret: Back and Del
  // remove both, Left and Right pass over both. Enter, by contrast, stores a real line break. A
  // character typed under Ctrl, the character 8 and Back under Shift change nothing. The first row
  // sends no keys: selecting alone puts the caret at the end.
  const Case cases[] = {
      {u"ab", {}, u"ab_"},
      {u"ab", {-'c'}, u"abc_"},
      {u"ab", {'^', -'c'}, u"ab_"},
      {u"ab", {-8}, u"ab_"},
      {u"ab\\n", {kBack}, u"ab_"},
      {u"ab\\n", {kLeft}, u"ab_\\n"},
      {u"ab\\n", {kLeft, kLeft, kRight}, u"ab_\\n"},
      {u"\\nab", {kHome, kDel}, u"_ab"},
      {u"ab", {kHome, kEnd}, u"ab_"},
      {u"ab", {kHome, kRight, kEnter}, u"a\n_b"},
      {u"ab", {'+', kBack}, u"ab_"},
      {u"ab", {kHome, kBack, kLeft}, u"_ab"},
  };
  for (const Case& c : cases) {
    varok::gleam::skin().set_text("menu/page/t", c.text);
    auto prop = Make("menu/page/t");
    manager.select(&prop->rectangle_holder());
    Keys(*prop, c.keys);
    EXPECT_EQ(Stored("menu/page/t"), c.stored) << standard_widgets_test::Utf8(c.stored);
    // Deselecting ends the edit while the prop is still alive, and a caret of -1 means no edit.
    manager.select(nullptr);
    EXPECT_FALSE(prop->is_editing());
    EXPECT_EQ(prop->caret(), -1);
  }
}

TEST_F(TextSpotPropEditTest, UndoGoesBackAndRedoForwardWithTheCaretAtTheEnd) {
  varok::gleam::skin().set_text("menu/page/t", u"ab");
  auto prop = Make("menu/page/t");
  manager.select(&prop->rectangle_holder());
  Keys(*prop, {0x24, -'x'});
  EXPECT_EQ(Stored("menu/page/t"), u"x_ab");
  // One undo takes the x out, and the caret goes to the end, not back to the start where the x was
  // typed.
  Keys(*prop, {'^', 'Z'});
  EXPECT_EQ(Stored("menu/page/t"), u"ab_");
  Keys(*prop, {'^', '+', 'Z'});
  EXPECT_EQ(Stored("menu/page/t"), u"xab_") << "redo brings the edit back";
  Keys(*prop, {'^', '+', 'Z'});
  EXPECT_EQ(Stored("menu/page/t"), u"xab_") << "nothing more to redo";
  // Only one edit was made, so the second undo finds nothing and ab stays.
  Keys(*prop, {'^', 'Z', '^', 'Z'});
  EXPECT_EQ(Stored("menu/page/t"), u"ab_");

  ASSERT_TRUE(platform::set_clipboard_text(u"12"));
  Keys(*prop, {'^', 'V'});
  EXPECT_EQ(Stored("menu/page/t"), u"ab12_");
  EXPECT_EQ(prop->spot()->text(), u"ab12_") << "the spot shows the edit";
  // The holder is still selected, so destroying the prop must itself take the underscore out of
  // the stored text.
  prop.reset();
  EXPECT_EQ(Stored("menu/page/t"), u"ab12") << "the caret leaves with the spot";
}

TEST_F(TextSpotPropEditTest, ChangingTheKeyEndsTheEditOfTheOldOne) {
  varok::gleam::skin().set_text("menu/page/a", u"one");
  varok::gleam::skin().set_text("menu/page/b", u"two");
  auto prop = Make("menu/page/a");
  manager.select(&prop->rectangle_holder());
  EXPECT_EQ(Stored("menu/page/a"), u"one_");
  // No deselect comes first: the new key alone ends the edit, takes the caret out of the old text
  // and puts none into the new one.
  prop->set_text_key("menu/page/b");
  EXPECT_EQ(Stored("menu/page/a"), u"one");
  EXPECT_EQ(prop->spot()->text(), u"two");
  EXPECT_FALSE(prop->is_editing());
}

}  // namespace

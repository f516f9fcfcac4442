/*
 * Checks the text that tells how many parts of a compound object are put in and how many it has.
 * The fixture gives a test skin a template with both placeholders and makes an object with the
 * wanted parts; the tests then ask for the text by the id of the object's presentation. Requests
 * that cannot be answered must leave a trace in the log.
 */
#include "Gui/CompoundElementText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../logic/LogCapture.h"
#include "TaskListTestSkin.h"
#include "logic/LevelFixture.h"
#include "logic/MaterialObj.h"
#include "logic/PresentationData.h"
#include "logic/TaskElement.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

const std::string kKey = "menu/game/interface/tasks_list/TaskElementCompoundComplete/mosaic";

// A level with a "mosaic" object whose presentation has `parts` parts, the first `installed` of
// them put in.
class CompoundTextTest : public ::testing::Test {
 protected:
  CompoundTextTest() {
    gleam::set_skin_access(&skin);
    skin.texts[kKey] = u"%parts_installed%/%parts_total%";
  }
  // Clears the global pointer while the skin still lives, since members are destroyed only after
  // this body.
  ~CompoundTextTest() override { gleam::set_skin_access(nullptr); }

  std::shared_ptr<logic::MaterialObj> mosaic(int out_type, size_t parts, size_t installed) {
    level->add_static_data("mosaic");
    const logic::PresentationDataPtr& presentation = level->data->presentations[StrDup("mosaic")];
    presentation->out_type = out_type;
    presentation->compound_out_data.parts.resize(parts);
    std::shared_ptr<logic::MaterialObj> obj = level->place("mosaic", "mosaic", {0, 0, 40, 40}, 1);
    // Parts go in from index 0, so 3 of 5 sets parts 0, 1 and 2; installed must not exceed parts.
    for (size_t p = 0; p < installed; ++p) obj->set_compound_part_done(p);
    return obj;
  }
  logic::TaskElementCompoundComplete element(const std::string& id) {
    logic::TaskElementCompoundComplete e;
    e.presentation_data_id = StrDup(id);
    return e;
  }

  test::PanelSkin skin;
  std::unique_ptr<logic::test::LevelFixture> level = std::make_unique<logic::test::LevelFixture>();
};

TEST_F(CompoundTextTest, TheTextCountsThePartsInstalledAndInAll) {
  struct Case {
    size_t parts, installed;
    const char16_t* text;
  };
  const Case cases[] = {{5, 3, u"3/5"}, {5, 0, u"0/5"}, {5, 5, u"5/5"}, {12, 10, u"10/12"}};
  for (const Case& c : cases) {
    // Each case needs a fresh level, because mosaic() adds its data and its object under the same
    // names every time.
    level = std::make_unique<logic::test::LevelFixture>();
    std::shared_ptr<logic::MaterialObj> obj = mosaic(logic::presentation_data::out_compound, c.parts, c.installed);
    EXPECT_EQ(compound_parts_installed(*obj), static_cast<int>(c.installed));
    EXPECT_EQ(compound_element_text(level->game, element("mosaic")), c.text);
  }
}

TEST_F(CompoundTextTest, APresentationThatIsNoCompoundCountsNoParts) {
  LogCapture log;
  // The data holds five parts, yet the kind of output decides and the total is 0.
  std::shared_ptr<logic::MaterialObj> obj = mosaic(logic::presentation_data::out_usual, 5, 0);
  EXPECT_EQ(compound_parts_total(*obj), 0);
  EXPECT_TRUE(log.has("presentation_data->out_type == presentation_data::out_compound"));
}

TEST_F(CompoundTextTest, AnElementWithoutItsObjectHasNoText) {
  LogCapture log;
  mosaic(logic::presentation_data::out_compound, 5, 3);
  EXPECT_TRUE(compound_element_text(level->game, element("clock")).empty());
  EXPECT_TRUE(log.has("presentation_data_id = clock"));
}

TEST(PlaceholderNumber, ReplacesAnEarlierEntry) {
  PlaceholderMap map;
  set_placeholder_number(map, u"%n%", 7);
  // The key is the same, so 7 gives way to -12 and the map keeps one entry.
  set_placeholder_number(map, std::u16string(u"%n%"), -12);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map[u"%n%"], u"-12");
}

}  // namespace
}  // namespace varok::game::gui

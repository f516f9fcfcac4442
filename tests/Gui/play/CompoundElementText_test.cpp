/*
 * Checks how the installed parts of a compound object are counted and how the two numbers reach
 * the task list. A test sets up a presentation in the level's data, places an object made from it,
 * marks its first parts done, and asks for the text through a task element that names the object
 * by presentation id. The numbers replace placeholders in a skin template, so the skin is
 * installed before a text is asked for.
 */
#include "Gui/play/CompoundElementText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/LogCapture.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "logic/LevelFixture.h"
#include "logic/MaterialObj.h"
#include "logic/PresentationData.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"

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
  // The skin access points at a member of this fixture, so it is taken back before that member is
  // destroyed.
  ~CompoundTextTest() override { gleam::set_skin_access(nullptr); }

  // Works on whatever `level` holds at the call. Parts 0 to installed - 1 are marked, so
  // `installed` must not exceed `parts`.
  std::shared_ptr<logic::MaterialObj> mosaic(int out_type, size_t parts, size_t installed) {
    level->add_static_data("mosaic");
    const logic::PresentationDataPtr& presentation = level->data->presentations[StrDup("mosaic")];
    presentation->out_type = out_type;
    presentation->compound_out_data.parts.resize(parts);
    std::shared_ptr<logic::MaterialObj> obj = level->place("mosaic", "mosaic", {0, 0, 40, 40}, 1);
    for (size_t p = 0; p < installed; ++p) obj->set_compound_part_done(p);
    return obj;
  }
  logic::TaskElementCompoundComplete element(const std::string& id) {
    logic::TaskElementCompoundComplete e;
    e.presentation_data_id = StrDup(id);
    return e;
  }

  test::PanelSkin skin;
  // Held by pointer so that a test can swap in a fresh level or drop this one.
  std::unique_ptr<logic::test::LevelFixture> level = std::make_unique<logic::test::LevelFixture>();
};

TEST_F(CompoundTextTest, TheTextCountsThePartsInstalledAndInAll) {
  struct Case {
    size_t parts, installed;
    const char16_t* text;
  };
  // With 12 parts and 10 installed, parts 0 to 9 are marked and the template gives "10/12".
  const Case cases[] = {{5, 3, u"3/5"}, {5, 0, u"0/5"}, {5, 5, u"5/5"}, {12, 10, u"10/12"}};
  for (const Case& c : cases) {
    // mosaic() adds its data and object under the same name each time, so every case starts from
    // an empty level.
    level = std::make_unique<logic::test::LevelFixture>();
    std::shared_ptr<logic::MaterialObj> obj = mosaic(logic::presentation_data::out_compound, c.parts, c.installed);
    EXPECT_EQ(compound_parts_installed(*obj), static_cast<int>(c.installed));
    EXPECT_EQ(compound_element_text(level->game, element("mosaic")), c.text);
  }
}

TEST_F(CompoundTextTest, APresentationThatIsNoCompoundCountsNoParts) {
  LogCapture log;
  std::shared_ptr<logic::MaterialObj> obj = mosaic(logic::presentation_data::out_usual, 5, 0);
  // The part list does hold five entries: the total is 0 because of the presentation's kind, and
  // the log carries the condition that failed.
  EXPECT_EQ(compound_parts_total(*obj), 0);
  EXPECT_TRUE(log.has("presentation_data->out_type == presentation_data::out_compound"));
}

TEST_F(CompoundTextTest, AnElementWithoutItsObjectHasNoText) {
  LogCapture log;
  mosaic(logic::presentation_data::out_compound, 5, 3);
  // The level has a mosaic but no clock, so the text is empty and the log names the id that was
  // looked for.
  EXPECT_TRUE(compound_element_text(level->game, element("clock")).empty());
  EXPECT_TRUE(log.has("presentation_data_id = clock"));
}

// The task-list panel's text of a compound entry in the titles mode is the compound text.
TEST_F(CompoundTextTest, TheTaskListShowsTheCountForACompoundEntry) {
  gleam::set_common_skin_access(&skin);
  const std::string panel_path = "menu/game/interface/tasks_list";
  for (auto [name, value] : {std::pair{"position", "0;0"}, std::pair{"dimensions", "200;200"}, std::pair{"rows_num", "2"},
                             std::pair{"cols_num", "1"}, std::pair{"element_ly_type", "const"},
                             std::pair{"elements_interval_y", "4"}, std::pair{"element_text_ly", "30"},
                             std::pair{"element_image_ly", "60"}, std::pair{"appear_alpha_speed", "510"}})
    skin.set(panel_path, name, value);
  for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(panel_path + "/joining", name, "100");
  test::PanelHost host;
  // The panel's host brings its own level, so the mosaic is built there by hand: the fixture's
  // mosaic() would put it into this one.
  level = nullptr;
  host.level.add_static_data("mosaic");
  const logic::PresentationDataPtr& presentation = host.level.data->presentations[StrDup("mosaic")];
  presentation->out_type = logic::presentation_data::out_compound;
  presentation->compound_out_data.parts.resize(5);
  std::shared_ptr<logic::MaterialObj> obj = host.level.place("mosaic", "mosaic", {0, 0, 40, 40}, 1);
  for (size_t p = 0; p < 3; ++p) obj->set_compound_part_done(p);
  auto list = std::make_shared<logic::TaskListTitles>();
  auto compound = std::make_shared<logic::TaskElementCompoundComplete>();
  compound->presentation_data_id = StrDup("mosaic");
  list->set_elements({compound});
  list->set_output_group_size(1);
  host.level.game.set_task_list(list);
  TaskListInterface panel(host, panel_path);
  panel.update(0.01f);
  EXPECT_EQ(panel.element_skin_text_key(0), u"3/5");
  gleam::set_common_skin_access(nullptr);
}

TEST(PlaceholderNumber, ReplacesAnEarlierEntry) {
  PlaceholderMap map;
  // The same key comes once as a literal and once as a string. Both must reach one entry, and the
  // later number wins with its minus sign kept.
  set_placeholder_number(map, u"%n%", 7);
  set_placeholder_number(map, std::u16string(u"%n%"), -12);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map[u"%n%"], u"-12");
}

}  // namespace
}  // namespace varok::game::gui

#include "Gui/editor/EditorInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/MaskData.h"
#include "Gui/editor/EditorLibrary.h"
#include "Gui/editor/EditorMaskStroke.h"
#include "Gui/editor/EditorPanel.h"
#include "Gui/editor/MoveablePoint.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/editor/PlayFieldEditorTools.h"
#include "Gui/scene/PlaceRenderer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "Gui/scene/SceneLevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/BrushParams.h"
#include "logic/CursorManager.h"
#include "logic/DynamicObj.h"
#include "logic/GameAction.h"
#include "logic/LevelMarking.h"
#include "logic/ObjData.h"
#include "logic/Plane.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "support/DataFolder.h"
#include "support/ScopedAnimationLoader.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoDialog = "EXPECT: m_callbacks.editor_apply_params";

logic::Place editor_place(int32_t id, const char* obj, float x, const char* shadow = "") {
  logic::Place place(id, logic::Position(0, 0, {x, 100}, id, true));
  place.obj_creation_data().obj_data_name = StrDup(obj);
  place.obj_creation_data().shadow_id = StrDup(shadow);
  return place;
}

class EditorInterfaceTest : public test::SceneLevelTest {
 protected:
  EditorInterfaceTest() {
    skin.sizes["menu/editor-interface"] = {300, 768};
    editor.set_campaign(nullptr);
  }
  ~EditorInterfaceTest() override { EditorInterface::clear_clipboard(); }

  void give_places(std::vector<logic::Place> places) { editor.places().assign_places(places); }

  EditorInterface editor{host};
};

TEST_F(EditorInterfaceTest, BuildingTheCallbacksBindsEverySlotButTheDialogs) {
  EXPECT_NE(editor.callbacks().obj_index, -1);
  EditorCallbacks& c = *editor.build_callbacks();
  EXPECT_EQ(&c, &editor.callbacks());
  std::vector<bool> expected(editor_slot_count, true);
  expected[54] = false;
  EXPECT_EQ(editor_slots_bound(c), expected);
  EXPECT_EQ(c.obj_index, -1);
  EXPECT_EQ(c.selected_place_id, -1);
  {
    logic::test::LogCapture log;
    c.editor_nothing();
    EXPECT_EQ(log.text(), "") << "slot 6 does nothing";
  }
  // The mode slots: the same mode keeps the drag handle, another drops it.
  c.editor_set_mode_2();
  EXPECT_EQ(editor.edit_mode(), EditorInterface::mode_mask_paint);
  give_places({editor_place(1, "", 10)});
  editor.set_handle(std::make_shared<MoveablePoint_Place>(level.game, editor.places().places[0], logic::Vector2F{}));
  c.editor_set_mode_2();
  EXPECT_NE(editor.handle(), nullptr);
  c.editor_set_mode_4();
  EXPECT_EQ(editor.edit_mode(), EditorInterface::mode_move);
  EXPECT_EQ(editor.handle(), nullptr);
  c.editor_set_option(false);
  EXPECT_FALSE(c.editor_option());
  EXPECT_FALSE(editor.option_flag());
}

TEST_F(EditorInterfaceTest, WithoutADialogEveryNotificationIsReportedOnce) {
  editor.build_callbacks();
  struct Case {
    const char* what;
    void (*run)(EditorInterface&);
    int reports;
  };
  const Case cases[] = {
      {"nothing selected", [](EditorInterface& e) { e.select_none(); }, 1},
      {"a shadow chosen and told", [](EditorInterface& e) { e.select_shadow_by_name("none", true); }, 1},
      {"a shadow chosen quietly", [](EditorInterface& e) { e.select_shadow_by_name("none", false); }, 0},
      {"edit mode entered", [](EditorInterface& e) { e.update_param_limits(); }, 1},
  };
  for (const Case& c : cases) {
    logic::test::LogCapture log;
    c.run(editor);
    EXPECT_EQ(log.count(kNoDialog), c.reports) << c.what;
  }
}

TEST_F(EditorInterfaceTest, PlusAndMinusStayAmongThePlanes) {
  struct Case {
    size_t planes;
    const char* keys;
    uint32_t index;
  };
  const Case cases[] = {{0, "++", 0}, {1, "+", 0}, {3, "++++", 2}, {3, "++-", 1}, {3, "-", 0}, {3, "+---+", 1}};
  for (const Case& c : cases) {
    EditorInterface fresh(host);
    level.game.planes() = logic::build_planes(std::vector<logic::Vector2I>(c.planes, {1024, 768}), 1024, 768);
    for (const char* k = c.keys; *k != 0; ++k) {
      if (*k == '+') fresh.next_index();
      if (*k == '-') fresh.previous_index();
    }
    EXPECT_EQ(fresh.plane_index(), c.index) << c.planes << " planes, " << c.keys;
    EXPECT_EQ(fresh.first_shown_plane(), c.index);
  }
}

TEST_F(EditorInterfaceTest, CopyKeepsTheSelectedPlacesFirstQuadOnlyWithASelection) {
  std::vector<logic::Place> places = {editor_place(1, "a", 10), editor_place(2, "b", 20)};
  places[0].obj_creation_data().positions[0].image.angle = 0.25f;
  places[1].obj_creation_data().positions[0].image.angle = 0.5f;
  give_places(places);
  editor.copy_selected_place();
  EXPECT_EQ(EditorInterface::clipboard(), nullptr) << "no place selected";
  editor.set_selected_index(0);
  editor.copy_selected_place();
  editor.set_selected_index(1);
  editor.copy_selected_place();
  ASSERT_NE(EditorInterface::clipboard(), nullptr);
  EXPECT_EQ(*EditorInterface::clipboard(), places[1].obj_creation_data().positions[0].image);
  editor.set_selected_index(EditorInterface::no_place);
  editor.copy_selected_place();
  EXPECT_EQ(EditorInterface::clipboard()->angle, 0.5f) << "the clipboard as it was";
}

// A right press far from the selected place's picture and shadow only marks the button down; the
// release clears it. A shadow name with data but no drawn shadow image is reported.
TEST_F(EditorInterfaceTest, ARightPressBesideThePlaceStartsNoDrag) {
  level.data->shadows[StrDup("known_shadow")] = std::make_shared<logic::ShadowData>();
  struct Case {
    int edit_mode;
    bool selected;
    const char* shadow;
    bool shadow_report;
  };
  const Case cases[] = {{1, true, "", false}, {1, true, "unknown_shadow", false}, {1, true, "known_shadow", true},
                        {0, true, "known_shadow", false}, {1, false, "known_shadow", false}};
  for (const Case& c : cases) {
    EditorInterface fresh(host);
    fresh.places().assign_places({editor_place(1, "a", 10, c.shadow)});
    fresh.build_place_renderers();
    if (c.selected) fresh.set_selected_index(0);
    level.game.set_edit_mode(c.edit_mode);
    host.set_cursor_pos({900, 700});
    logic::test::LogCapture log;
    fresh.start_right_drag();
    EXPECT_TRUE(fresh.right_pressed());
    EXPECT_FALSE(fresh.shadow_drag());
    EXPECT_FALSE(fresh.light_drag());
    EXPECT_EQ(log.has("shadow_image"), c.shadow_report) << c.shadow << " " << c.edit_mode;
    EXPECT_FALSE(log.has("light_source")) << "the cursor is off the picture";
    fresh.cancel_drag();
    EXPECT_FALSE(fresh.right_pressed());
    fresh.drop_place_renderers();
    level.game.set_edit_mode(0);
  }
}

TEST_F(EditorInterfaceTest, F5AndF7PutThePanelAtEitherEdge) {
  editor.set_dimensions({300, 768});
  editor.hide();
  editor.show_panel_right();
  EXPECT_TRUE(editor.is_visible());
  EXPECT_EQ(editor.position().x, 724);
  EXPECT_EQ(editor.position().y, 0);
  editor.hide();
  editor.show_panel_left();
  EXPECT_TRUE(editor.is_visible());
  EXPECT_EQ(editor.position().x, 0);
}

// F4 enters edit mode with the editor and its dialog shown and the lists filled; F4 again hides
// both, checks the places and leaves no place selected and no place renderer.
TEST_F(EditorInterfaceTest, F4GoesIntoEditModeAndBackLeavingNothingSelected) {
  level.game.marking().places() = {editor_place(1, "a", 10), editor_place(2, "", 20)};
  PlayFieldEditorTools& tools = install_editor_tools(host);
  tools.create_editor();
  EditorInterface& e = *tools.editor();
  e.set_campaign(nullptr);
  EXPECT_FALSE(e.is_visible());
  EXPECT_EQ(e.callbacks().obj_index, -1) << "bound at creation";
  tools.toggle_edit_mode();
  EXPECT_EQ(level.game.edit_mode(), 1);
  EXPECT_TRUE(e.is_visible());
  EXPECT_TRUE(tools.editor_library().shown());
  EXPECT_EQ(e.renderer_count(), 2u);
  const std::vector<std::pair<int32_t, std::string>> place_list = {{1, "a"}, {2, ""}};
  EXPECT_EQ(e.callbacks().place_list, place_list);
  EXPECT_EQ(e.callbacks().shadow_list, std::vector<std::string>{"<empty>"});
  e.set_selected_index(1);
  tools.toggle_edit_mode();
  EXPECT_EQ(level.game.edit_mode(), 0);
  EXPECT_FALSE(e.is_visible());
  EXPECT_FALSE(tools.editor_library().shown());
  EXPECT_EQ(e.selected_place(), nullptr);
  EXPECT_EQ(e.renderer_count(), 0u);
}

// The session's object-data reader is in the editor's turn exactly while a play field edits:
// F4 in enters it, F4 out leaves it, and a play field that goes while editing leaves it too,
// since the reader outlives the level.
TEST_F(EditorInterfaceTest, TheObjectDataReaderIsInEditModeExactlyWhileThePlayFieldEdits) {
  level.game.marking().places() = {editor_place(1, "a", 10)};
  for (const int presses : {0, 1, 2, 3}) {
    level.game.set_edit_mode(0);
    {
      GameDesktop field{GameDesktop::Services{&level.game, &level.sender, &images, "objects", nullptr, nullptr, &reader}};
      PlayFieldEditorTools& tools = install_editor_tools(field);
      tools.create_editor();
      tools.editor()->set_campaign(nullptr);
      for (int i = 0; i < presses; ++i) {
        tools.toggle_edit_mode();
        EXPECT_EQ(level.game.edit_mode(), i % 2 == 0 ? 1 : 0) << presses << " " << i;
        EXPECT_EQ(reader.in_edit_mode(), level.game.edit_mode() == 1) << presses << " " << i;
      }
    }
    EXPECT_FALSE(reader.in_edit_mode()) << "the play field went after " << presses << " presses of F4";
  }
}

TEST_F(EditorInterfaceTest, TheDialogsListsAreOrderedByTheirBytes) {
  const auto add = [this](const char* group, const char* name, int kind) {
    std::shared_ptr<logic::ObjData> data;
    if (kind == logic::obj_kind_dynamic) {
      data = std::make_shared<logic::DynamicObjData>();
    } else {
      data = std::make_shared<logic::StaticObjData>();
    }
    data->name = StrDup(name);
    data->group = group;
    level.data->objs[StrDup(name)] = data;
  };
  add("Others", "b", logic::obj_kind_static);
  add("Zeta", "a", logic::obj_kind_static);
  add("1st", "c", logic::obj_kind_static);
  add("Others", "dynamic", logic::obj_kind_dynamic);
  for (const char* name : {"cup_shadow", "!first"}) {
    auto shadow = std::make_shared<logic::ShadowData>();
    shadow->name = name;
    level.data->shadows[StrDup(name)] = shadow;
  }
  logic::DynObjInfo chest;
  chest.name = StrDup("chest");
  chest.states.resize(3);
  logic::DynObjInfo box;
  box.name = StrDup("box");
  box.states.resize(1);
  level.game.marking().dyn_objs() = {chest, box};
  give_places({editor_place(4, "a", 1), editor_place(2, "", 2), editor_place(9, "c", 3)});
  editor.callbacks().dyn_obj_name = "chest";

  editor.refresh_obj_list();
  editor.refresh_shadow_list();
  editor.refresh_dyn_obj_list();
  editor.refresh_place_list();
  const EditorCallbacks& c = editor.callbacks();
  const std::vector<std::pair<std::string, std::string>> objs = {
      {"1st", "c"}, {"<empty>", "<empty>"}, {"Others", "b"}, {"Zeta", "a"}};
  EXPECT_EQ(c.obj_list, objs) << "digits before \"<\", \"<\" before capitals, dynamic data never";
  EXPECT_EQ(c.obj_index, -1);
  EXPECT_EQ(c.shadow_list, (std::vector<std::string>{"<empty>", "!first", "cup_shadow"}));
  EXPECT_EQ(c.shadow_index, -1);
  const std::vector<std::pair<std::string, int32_t>> dyn = {{"box", 1}, {"chest", 3}};
  EXPECT_EQ(c.dyn_obj_list, dyn);
  EXPECT_EQ(c.dyn_obj_name, "");
  const std::vector<std::pair<int32_t, std::string>> places = {{4, "a"}, {2, ""}, {9, "c"}};
  EXPECT_EQ(c.place_list, places);

  editor.select_shadow_by_name("cup_shadow", false);
  EXPECT_EQ(c.shadow_index, 2);
  editor.select_shadow_by_name("<empty>", false);
  EXPECT_EQ(c.shadow_index, 0);
  editor.select_shadow_by_name("missing", false);
  EXPECT_EQ(c.shadow_index, -1);
}

TEST(EditorLevelListTest, DialogsFollowTheCampaignAndTheShownLevelIsFound) {
  const std::string levels = std::string(VAROK_REPOSITORY) + "/data/logic/levels";
  // As the game names the backdrop of a dialog: the folder, "/" and the name.
  const LevelInfo quay{core::LevelActionID(), "/dialogs/quay", levels + "//dialogs/quay"};
  const EditorLevelList list = list_editor_levels(nullptr, levels, quay);
  ASSERT_FALSE(list.names.empty());
  EXPECT_EQ(list.names.size(), list.infos.size());
  ASSERT_GE(list.index, 0);
  EXPECT_EQ(list.names[static_cast<size_t>(list.index)], "/dialogs/quay");
  EXPECT_EQ(list.infos[static_cast<size_t>(list.index)].level_dir, levels + "//dialogs/quay");

  testing_support::TempFolder empty;
  EXPECT_TRUE(list_editor_levels(nullptr, empty.path(), quay).names.empty()) << "no dialogs folder";

  // A damaged document is listed all the same: opening it is what reports it.
  testing_support::TempFolder folder;
  fs::create_directories(folder / "dialogs");
  std::ofstream(folder / "dialogs/broken.xml") << "<level";
  std::ofstream(folder / "dialogs/a.xml") << "<level/>";
  const EditorLevelList damaged = list_editor_levels(nullptr, folder.path(), quay);
  EXPECT_EQ(damaged.names, (std::vector<std::string>{"/dialogs/a", "/dialogs/broken"}));
  EXPECT_EQ(damaged.index, -1);
}

TEST_F(EditorInterfaceTest, ALevelIndexOutsideTheListOpensNothing) {
  editor.build_callbacks();
  const LevelInfo before = host.level_info();
  for (const int32_t index : {-1, 0, 7}) {
    editor.callbacks().level_index = index;
    logic::test::LogCapture log;
    editor.callbacks().editor_open_level();
    EXPECT_EQ(log.has("level_index < m_level_infos.size()"), index >= 0) << index;
    EXPECT_EQ(host.level_info(), before);
  }
}

// The built-in dialog binds the last slot, shows every list and sets the choices of the lists.
TEST_F(EditorInterfaceTest, TheBuiltInDialogBindsTheLastSlotAndChoosesLines) {
  EditorPanel panel(host, {});
  panel.set_dimensions({340, 768});
  EditorCallbacks& c = *editor.build_callbacks();
  EXPECT_FALSE(panel.inited_editor_dialog());
  panel.init_editor_dialog(&c);
  EXPECT_TRUE(panel.inited_editor_dialog());
  ASSERT_TRUE(c.editor_apply_params);
  give_places({editor_place(4, "a", 1), editor_place(2, "", 2)});
  editor.refresh_place_list();
  editor.refresh_shadow_list();
  editor.select_none();
  EXPECT_EQ(panel.applied(), 1);
  ASSERT_EQ(panel.list_count(), 9u);
  EXPECT_STREQ(panel.list_title(8), "places");
  EXPECT_EQ(panel.list_size(8), 2u);
  panel.choose_line(8, 1);
  EXPECT_EQ(c.selected_place_id, 2);
  EXPECT_EQ(panel.chosen_line(8), 1);
  panel.choose_line(6, 0);
  EXPECT_EQ(c.shadow_index, 0);
  panel.choose_line(6, 5);
  EXPECT_EQ(c.shadow_index, 0) << "a line past the list is no choice";
  panel.press_button(4);
  EXPECT_EQ(editor.edit_mode(), EditorInterface::mode_mask_from_image);
  panel.press_button(14);
  EXPECT_FALSE(editor.option_flag());
  // Every button lies inside the panel and apart from the others; the writers have fields, not
  // buttons, and the last slot is the dialog's own.
  std::vector<math::Rect2<int>> buttons;
  for (size_t slot = 0; slot < editor_slot_count; ++slot) {
    const math::Rect2<int> r = panel.button_rect(slot);
    const bool writer = (slot >= 17 && slot <= 24) || (slot >= 28 && slot <= 41);
    EXPECT_EQ(r.left < r.right, !writer && slot != 6 && slot != 15 && slot != 54) << slot;
    if (r.left >= r.right) continue;
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 340 && r.bottom <= 768) << slot;
    for (const math::Rect2<int>& other : buttons)
      EXPECT_TRUE(r.top >= other.bottom || r.left >= other.right || other.left >= r.right) << slot;
    buttons.push_back(r);
  }
}

// A typed value reaches the place only when it is of its field's kind and within its range; the
// writers behind the fields are the editor's, so a refused value leaves the place and the undo
// history as they were.
TEST_F(EditorInterfaceTest, ThePanelsFieldsTakeOnlyValuesOfTheirKindAndRange) {
  EditorPanel panel(host, {});
  EditorCallbacks& c = *editor.build_callbacks();
  panel.init_editor_dialog(&c);
  give_places({editor_place(4, "a", 1)});
  editor.select_place(0);
  const logic::Position& d = editor.place_list()[0].obj_creation_data().positions[0];
  struct Case {
    EditorPanel::Field field;
    const char16_t* text;
    bool taken;
  };
  const Case cases[] = {
      {EditorPanel::field_x, u"4096", true},        {EditorPanel::field_x, u"4096.5", false},
      {EditorPanel::field_x, u" -7.25 ", true},     {EditorPanel::field_x, u"7px", false},
      {EditorPanel::field_x, u"nan", false},        {EditorPanel::field_number, u"-1", true},
      {EditorPanel::field_number, u"-2", false},    {EditorPanel::field_number, u"3e1", false},
      {EditorPanel::field_flag_a, u"1", true},      {EditorPanel::field_flag_a, u"yes", false},
      {EditorPanel::field_scale, u"0.5", true},     {EditorPanel::field_scale, u"0", false},
      {EditorPanel::field_hue, u"-2", true},        {EditorPanel::field_hue, u"2.5", false},
      {EditorPanel::field_brush_size, u"512", true}, {EditorPanel::field_brush_size, u"513", false},
      {EditorPanel::field_data_action, u"play_sound", true}, {EditorPanel::field_data_action, u"dance", false},
      {EditorPanel::field_dyn_state, u"0", false},  // no dynamic object chosen
  };
  for (const Case& k : cases) {
    const logic::Places before = editor.place_list();
    const size_t snapshots = editor.places().snapshots();
    EXPECT_EQ(panel.commit_field(k.field, k.text), k.taken) << k.field << " " << to_narrow(k.text);
    if (!k.taken) {
      EXPECT_EQ(editor.place_list(), before) << k.field << " " << to_narrow(k.text);
      EXPECT_EQ(editor.places().snapshots(), snapshots) << k.field;
    }
  }
  EXPECT_EQ(d.pos.x, -7.25f);
  EXPECT_EQ(c.brush_size, 512.f);
  EXPECT_EQ(editor.place_list()[0].obj_creation_data().prize_index, -1);
}

// Selecting none keeps the parent's name and the shadow's index of the place before; a place's
// values fill the parameter area, an object missing from the object list leaves no index.
TEST_F(EditorInterfaceTest, SelectingAPlaceFillsTheParameterArea) {
  editor.build_callbacks();
  add_object_data("box", 0xffff0000u, 30, 12);
  level.data->shadows[StrDup("box_shadow")] = std::make_shared<logic::ShadowData>();
  level.data->shadows[StrDup("box_shadow")]->name = "box_shadow";
  logic::Place box = editor_place(7, "box", 40, "box_shadow");
  box.obj_creation_data().parent_id = "chest";
  box.obj_creation_data().prize_index = 3;
  box.set_task_list_contour(false);
  box.set_obj_everpresent(true);
  logic::Position& d = box.obj_creation_data().positions[0];
  d.image.values[3] = 0.5f;
  d.image.angle = 0.25f;
  d.shadow.values[4] = 2.f;
  d.light.scale = 3.f;
  d.set_light_file_name("front");
  give_places({box, editor_place(8, "unknown", 60)});
  editor.refresh_shadow_list();
  EditorCallbacks& c = editor.callbacks();

  editor.select_place(0, false);
  EXPECT_EQ(c.selected_place_id, 7);
  EXPECT_EQ(c.parent_name, "chest");
  EXPECT_EQ(c.place_number, 3);
  EXPECT_FALSE(c.place_flag_b);
  EXPECT_TRUE(c.obj_everpresent);
  EXPECT_TRUE(c.params_flag);
  EXPECT_EQ(c.place_x, 40.f);
  EXPECT_EQ(c.quad_values[3], 0.5f);
  EXPECT_EQ(c.quad_angle, 0.25f);
  EXPECT_EQ(c.second_quad_value, 2.f);
  EXPECT_EQ(c.third_quad_scale, 3.f);
  EXPECT_EQ(c.params_name, "front");
  ASSERT_GE(c.obj_index, 0);
  EXPECT_EQ(c.obj_list[static_cast<size_t>(c.obj_index)].second, "box");
  EXPECT_EQ(c.shadow_list[static_cast<size_t>(c.shadow_index)], "box_shadow");

  c.params_flag = false;
  editor.select_place(EditorInterface::no_place, false);
  EXPECT_EQ(c.selected_place_id, -1);
  EXPECT_EQ(c.obj_index, -1);
  EXPECT_TRUE(c.params_flag);
  EXPECT_EQ(c.quad_values[3], 0.f);
  EXPECT_EQ(c.parent_name, "chest") << "kept from the place before";
  EXPECT_EQ(c.shadow_list[static_cast<size_t>(c.shadow_index)], "box_shadow") << "kept";

  editor.select_place(1, false);
  EXPECT_EQ(c.obj_index, -1) << "no object data of that name";
  EXPECT_EQ(c.shadow_index, -1);
  c.selected_place_id = 7;
  c.editor_select_place_by_id();
  EXPECT_EQ(editor.selected_index(), 0u);
  c.selected_place_id = 99;
  c.editor_select_place_by_id();
  EXPECT_EQ(editor.selected_place(), nullptr);
}

// The object and shadow lists' choices reach the selected place; "<empty>" takes them away (and,
// with no picture for no object, leaves the quad as it was); a choice outside a list does nothing.
TEST_F(EditorInterfaceTest, ChoicesOfTheListsGiveThePlaceItsObjectAndShadow) {
  EditorCallbacks& c = *editor.build_callbacks();
  c.editor_apply_params = [] {};
  add_object_data("box", 0xffff0000u, 30, 12);
  level.data->shadows[StrDup("box_shadow")] = std::make_shared<logic::ShadowData>();
  level.data->shadows[StrDup("box_shadow")]->name = "box_shadow";
  give_places({editor_place(1, "", 10)});
  editor.refresh_shadow_list();
  editor.select_place(0);
  const auto place = [this] { return editor.place_list()[0]; };
  const auto index_of = [&c](const std::string& name) {
    for (size_t i = 0; i < c.obj_list.size(); ++i)
      if (c.obj_list[i].second == name) return static_cast<int32_t>(i);
    return -1;
  };

  c.obj_index = index_of("box");
  c.editor_set_place_obj();
  EXPECT_EQ(place().obj_name().str(), "box");
  const logic::ObjDrawingParams boxed = place().obj_creation_data().positions[0].image;
  EXPECT_EQ(boxed.size, (logic::Vector2F{30, 12})) << "the quad takes the picture's size";
  EXPECT_EQ(c.place_list.front().second, "box");
  c.obj_index = index_of("<empty>");
  c.editor_set_place_obj();
  EXPECT_EQ(place().obj_name().str(), "");
  EXPECT_EQ(place().obj_creation_data().positions[0].image, boxed);

  c.shadow_index = 1;
  c.editor_set_place_shadow();
  EXPECT_EQ(place().obj_creation_data().shadow_id.str(), "box_shadow");
  c.shadow_index = 0;
  c.editor_set_place_shadow();
  EXPECT_EQ(place().obj_creation_data().shadow_id.str(), "");

  c.shadow_index = 1;
  c.editor_set_place_shadow();
  for (const int32_t outside : {2, 1000}) {
    logic::test::LogCapture log;
    c.obj_index = static_cast<int32_t>(c.obj_list.size()) + outside;
    c.shadow_index = static_cast<int32_t>(c.shadow_list.size()) + outside;
    c.editor_set_place_obj();
    c.editor_set_place_shadow();
    EXPECT_TRUE(log.has("EXPECT: obj_index < obj_list.size()"));
    EXPECT_TRUE(log.has("EXPECT: shadow_index < shadow_list.size()"));
    EXPECT_EQ(place().obj_name().str(), "");
    EXPECT_EQ(place().obj_creation_data().shadow_id.str(), "box_shadow");
  }
}

TEST_F(EditorInterfaceTest, TheLookUpSlotsFindRecordsByName) {
  EditorCallbacks& c = *editor.build_callbacks();
  add_object_data("box", 0xffff0000u, 30, 12);
  logic::test::LogCapture log;
  EXPECT_EQ(c.editor_obj_data("box"), level.data->objs[StrDup("box")]);
  EXPECT_EQ(c.editor_obj_data("none"), nullptr);
  EXPECT_EQ(c.editor_presentation("box"), level.data->presentations[StrDup("box")]);
  EXPECT_EQ(c.editor_presentation("none"), nullptr);
  EXPECT_EQ(c.editor_light_source("none"), nullptr);
  EXPECT_EQ(log.text(), "") << "a missing name is no fault";
  EXPECT_EQ(c.editor_intern("box"), StrDup("box"));
  const std::shared_ptr<logic::ObjData> box = c.editor_obj_data("box");
  box->states.resize(3);
  c.editor_add_state(box);
  ASSERT_EQ(box->states.size(), 4u);
  EXPECT_EQ(box->states.back().presentation_name, StrDup());
  EXPECT_TRUE(box->states.back().reactions.empty());
}

// A dynamic object's state follows the place it stands on: an unchanged place posts nothing, a
// place moved by a pixel posts action 63 at the next frame and the state takes its position.
TEST_F(EditorInterfaceTest, DynamicObjectsFollowTheirPlacesAndTheLevelHearsOfIt) {
  add_object_data("box", 0xffff0000u, 30, 12);
  auto chest = std::make_shared<logic::DynamicObj>("chest", 2);
  chest->set_game(&level.game);
  level.game.add_obj(chest);
  logic::Place box = editor_place(5, "box", 40);
  std::vector<logic::DynObjState> states = chest->states();
  states[1].place_id = 5;
  states[1].presentation = StrDup("box");
  states[1].drawing_params = box.obj_creation_data().positions[0];
  chest->set_states(states);
  give_places({box});
  int posted = 0;
  level.sender.subscribe(logic::game_action_editor_update, [&posted](logic::GameAction&) { ++posted; });
  editor.on_update(0.01f);
  EXPECT_EQ(posted, 0);
  editor.places().places[0].obj_creation_data().positions[0].pos.x += 1;
  editor.on_update(0.01f);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(chest->states()[1].drawing_params.pos.x, 41.f);
  editor.on_update(0.01f);
  EXPECT_EQ(posted, 1);
  // A state on a place the editor does not have is reported and left.
  editor.places().places[0] = editor_place(6, "box", 50);
  logic::test::LogCapture log;
  editor.on_update(0.01f);
  EXPECT_TRUE(log.has("EXPECT: m_places.places().empty() || place"));
  EXPECT_EQ(chest->states()[1].drawing_params.pos.x, 41.f);
}

// Picking by distance: the nearest place on the plane within 6 (the first in list order on ties),
// the selected one first within its own radius of 3; nothing from another window.
TEST_F(EditorInterfaceTest, APressPicksTheNearestPlaceOfThePlane) {
  struct Case {
    const char* what;
    std::vector<float> xs;  // places at (x, 100) on plane 0
    size_t selected;
    float cursor_x;
    size_t picked;
  };
  const size_t none = EditorInterface::no_place;
  const Case cases[] = {
      {"ties go to the first", {100, 110}, none, 105, 0},
      {"the nearest", {100, 108}, none, 105, 1},
      {"too far", {100}, none, 107, none},
      {"the selected within its radius", {100, 103}, 0, 102.5f, 0},
      {"the selected at 4 is not preferred", {100, 103}, 0, 104, 1},
      {"but the scan still finds it", {100}, 0, 104, 0},
  };
  for (const Case& c : cases) {
    EditorInterface fresh(host);
    std::vector<logic::Place> places;
    for (size_t i = 0; i < c.xs.size(); ++i) places.push_back(editor_place(static_cast<int32_t>(i), "", c.xs[i]));
    fresh.places().assign_places(places);
    fresh.set_selected_index(c.selected);
    host.set_cursor_pos({static_cast<int>(c.cursor_x), 100});
    if (c.cursor_x != static_cast<float>(static_cast<int>(c.cursor_x))) {
      // Half pixels: the pointer is whole, so the place moves instead.
      fresh.places().places[0].obj_creation_data().positions[0].pos.x += static_cast<float>(static_cast<int>(c.cursor_x)) - c.cursor_x;
    }
    EXPECT_EQ(fresh.find_place_at(), c.picked) << c.what;
  }
  // A point of a second window, beside the scene's, picks nothing.
  level.game.windows().push_back(logic::LevelWindow{{2000, 0}, {200, 200}});
  give_places({editor_place(1, "", 2050)});
  host.set_cursor_pos({2050, 100});
  EXPECT_EQ(editor.find_place_at(), EditorInterface::no_place);
  EXPECT_EQ(editor.selected_place_by_image(), EditorInterface::no_place);
}

class EditorDrawingOrderTest : public EditorInterfaceTest {
 protected:
  EditorDrawingOrderTest() {
    add_object_data("box", 0xffff0000u, 30, 12);
    // Edit mode builds the level's objects anew, which a level made in code has none of.
    level.game.set_edit_mode(1);
    level.game.windows() = {logic::LevelWindow{{0, 0}, {1024, 768}}};
  }
  ~EditorDrawingOrderTest() override { editor.drop_place_renderers(); }
  // Places of the box, all at one point, at the levels given; their renderers drawn once so that
  // their shapes are built.
  void make_places(const std::vector<int32_t>& levels) {
    editor.drop_place_renderers();
    std::vector<logic::Place> places;
    for (size_t i = 0; i < levels.size(); ++i) {
      places.push_back(editor_place(static_cast<int32_t>(i), "box", 50));
      places.back().obj_creation_data().positions[0].level = levels[i];
    }
    give_places(places);
    editor.build_place_renderers();
    frame(0.01f);
  }
  std::vector<int32_t> levels() const {
    std::vector<int32_t> out;
    for (const logic::Place& p : editor.place_list()) out.push_back(p.obj_creation_data().positions[0].level);
    return out;
  }
};

TEST_F(EditorDrawingOrderTest, RaisingAndLoweringStepOverTheNextOverlappingLevel) {
  struct Case {
    const char* what;
    std::vector<int32_t> levels;
    size_t moved;
    bool up;
    std::vector<int32_t> after;
  };
  const Case cases[] = {
      {"raise 3 among 1, 3, 4, 6", {1, 3, 4, 6}, 1, true, {1, 5, 4, 7}},
      {"lower 3 among 1, 2, 6", {1, 3, 2, 6}, 1, false, {1, 2, 3, 7}},
      {"raise the topmost", {1, 6}, 1, true, {1, 6}},
      {"lower the lowest", {1, 6}, 0, false, {1, 6}},
  };
  for (const Case& c : cases) {
    make_places(c.levels);
    int posted = 0;
    const auto subscription =
        level.sender.subscribe(logic::game_action_reapply_dyn_objs, [&posted](logic::GameAction&) { ++posted; });
    logic::Position& record = editor.places().places[c.moved].obj_creation_data().positions[0];
    const math::Rect2<float> all{0, 0, 200, 200};
    if (c.up) {
      editor.raise_drawing_level(record, all);
    } else {
      editor.lower_drawing_level(record, all);
    }
    level.sender.unsubscribe(subscription);
    EXPECT_EQ(levels(), c.after) << c.what;
    EXPECT_EQ(posted, 1) << c.what << ": action 46 in any case";
    editor.drop_place_renderers();
  }
  make_places({1, 3, 8});
  EXPECT_EQ(editor.max_drawing_level(), 8);
  make_places({-4});
  EXPECT_EQ(editor.max_drawing_level(), 0);
}

// The raise slot moves the selected place among those its picture overlaps; places whose pictures
// lie apart do not count.
TEST_F(EditorDrawingOrderTest, TheRaiseSlotMovesTheSelectedPlaceAmongItsOverlappers) {
  EditorCallbacks& c = *editor.build_callbacks();
  make_places({1, 2, 3});
  editor.places().places[2].obj_creation_data().positions[0].pos.x = 150;  // apart
  frame(0.01f);
  editor.set_selected_index(0);
  c.editor_raise_place();
  EXPECT_EQ(levels(), (std::vector<int32_t>{3, 2, 4}));
  c.editor_lower_place();
  EXPECT_EQ(levels(), (std::vector<int32_t>{2, 3, 5}));
  editor.set_selected_index(EditorInterface::no_place);
  c.editor_raise_place();
  EXPECT_EQ(levels(), (std::vector<int32_t>{2, 3, 5})) << "nothing selected";
}

// The dynamic-state slots move the chosen state of the chosen dynamic object: no name does
// nothing, an unknown one is reported, a state index outside the object's states does nothing.
TEST_F(EditorDrawingOrderTest, TheDynamicStateSlotsTakeOnlyAStateOfTheList) {
  EditorCallbacks& c = *editor.build_callbacks();
  logic::DynObjInfo chest;
  chest.name = StrDup("chest");
  chest.states.resize(3);
  for (logic::DynObjState& state : chest.states) state.drawing_params.level = 4;
  level.game.marking().dyn_objs() = {chest};
  struct Case {
    const char* name;
    int32_t index;
    int posted;
    bool unknown_reported;
  };
  const Case cases[] = {{"", 0, 0, false}, {"missing", 0, 0, true}, {"chest", -1, 0, false},
                        {"chest", 3, 0, false}, {"chest", 1000, 0, false}, {"chest", 1, 1, false}};
  for (const Case& k : cases) {
    c.dyn_obj_name = k.name;
    c.dyn_state_index = k.index;
    int posted = 0;
    const auto subscription =
        level.sender.subscribe(logic::game_action_reapply_dyn_objs, [&posted](logic::GameAction&) { ++posted; });
    logic::test::LogCapture log;
    c.editor_raise_dyn_state();
    c.editor_lower_dyn_state();
    level.sender.unsubscribe(subscription);
    EXPECT_EQ(posted, 2 * k.posted) << k.name << " " << k.index;
    EXPECT_EQ(log.has("EXPECT: info") && log.has("EXPECT: state != 0"), k.unknown_reported) << k.name;
    for (const logic::DynObjState& state : level.game.marking().dyn_objs()[0].states)
      EXPECT_EQ(state.drawing_params.level, 4) << "nothing overlaps";
  }
}

// Picking by picture: the hit place of the highest drawing level, the first in list order among
// equals.
TEST_F(EditorDrawingOrderTest, APressOnPicturesPicksTheTopmost) {
  struct Case {
    std::vector<int32_t> levels;
    size_t picked;
  };
  for (const Case& c : {Case{{5, 5}, 0}, Case{{5, 7}, 1}, Case{{7, 5}, 0}}) {
    make_places(c.levels);
    host.set_cursor_pos({50, 104});
    EXPECT_EQ(editor.selected_place_by_image(), c.picked) << c.levels[0] << " " << c.levels[1];
    host.set_cursor_pos({190, 190});
    EXPECT_EQ(editor.selected_place_by_image(), EditorInterface::no_place);
    editor.drop_place_renderers();
  }
  // Places whose renderers went are reported and passed over, not thrown out of the press.
  make_places({5, 7});
  host.scene().remove_if([](const BasicGameRenderer& r) { return dynamic_cast<const PlaceRenderer*>(&r) != nullptr; });
  host.set_cursor_pos({50, 104});
  {
    logic::test::LogCapture log;
    EXPECT_EQ(editor.selected_place_by_image(), EditorInterface::no_place);
    EXPECT_EQ(log.count("EXPECT: PlaceRenderer expired"), 2);
  }
  // And places that have no renderer at all.
  editor.drop_place_renderers();
  logic::test::LogCapture log;
  EXPECT_EQ(editor.selected_place_by_image(), EditorInterface::no_place);
  EXPECT_EQ(log.count("EXPECT: Could not find renderer for place"), 2);
}

class EditorMouseTest : public EditorInterfaceTest {
 protected:
  EditorMouseTest() {
    // Edit mode builds the level anew, which a level made in code has neither windows nor planes of.
    level.game.set_edit_mode(1);
    level.game.windows() = {logic::LevelWindow{{0, 0}, {1024, 768}}};
    level.game.planes() = logic::build_planes({{1024, 768}, {1024, 768}}, 1024, 768);
    editor.build_callbacks();
  }
  ~EditorMouseTest() override {
    editor.drop_place_renderers();
    gleam::app_config().set<float>("editor/@place_radius", 3.0f);
    gleam::app_config().sync_values();
  }
  // One place at (100, 100), selected; its quad's corners lie 64 from it on both axes.
  void one_selected_place() {
    give_places({editor_place(1, "", 100)});
    editor.set_selected_index(0);
  }
  void press(int x, int y) {
    host.set_cursor_pos({x, y});
    editor.on_select_press();
  }
  void drag(int x, int y) {
    host.set_cursor_pos({x, y});
    editor.on_update(0.01f);
  }
  const logic::Position& position() const { return editor.place_list()[0].obj_creation_data().positions[0]; }
};

// Corners and edge middles take a press strictly within 5 pixels; the place itself within the
// pick radius (at least 6), anywhere in move mode.
TEST_F(EditorMouseTest, APressGrabsTheHandleItIsOn) {
  struct Case {
    const char* what;
    EditorInterface::ObjEditMode mode;
    float radius;
    int x, y;
    int kind;  // -1 none, 0-7 a quad handle, 8 the place
  };
  const Case cases[] = {
      {"5 from corner 0", EditorInterface::mode_texture, 3, 41, 36, -1},
      {"4 from corner 0", EditorInterface::mode_texture, 3, 40, 36, 0},
      {"on corner 2", EditorInterface::mode_texture, 3, 164, 164, 2},
      {"by the middle of edge 1", EditorInterface::mode_texture, 3, 163, 102, 5},
      {"the place in texture mode", EditorInterface::mode_texture, 3, 104, 100, 8},
      {"6.5 off with radius 4", EditorInterface::mode_places, 4, 106, 102, -1},
      {"6.5 off with radius 8", EditorInterface::mode_places, 8, 106, 102, 8},
      {"far off in move mode", EditorInterface::mode_move, 3, 600, 400, 8},
      {"far off in places mode", EditorInterface::mode_places, 3, 600, 400, -1},
      {"in mask mode", EditorInterface::mode_mask_paint, 3, 100, 100, -1},
  };
  for (const Case& c : cases) {
    one_selected_place();
    editor.release_handle();
    editor.select_edit_mode(c.mode);
    gleam::app_config().set<float>("editor/@place_radius", c.radius);
    gleam::app_config().sync_values();
    // A point 6.5 away: the pointer is whole, so the place moves by the half.
    if (c.x == 106) editor.places().places[0].obj_creation_data().positions[0].pos = {99.5f, 100};
    press(c.x, c.y);
    const auto* corner = dynamic_cast<const MoveablePoint_TextureCorner*>(editor.handle().get());
    const int kind = !editor.handle() ? -1 : corner ? static_cast<int>(corner->index()) : 8;
    EXPECT_EQ(kind, c.kind) << c.what;
  }
}

TEST_F(EditorMouseTest, TheGrabbedPlaceKeepsItsOffsetToTheMouse) {
  one_selected_place();
  editor.select_edit_mode(EditorInterface::mode_move);
  press(300, 200);
  drag(310, 195);
  EXPECT_EQ(position().pos, (logic::Vector2F{110, 95}));
  EXPECT_EQ(editor.callbacks().place_x, 110.f);
  editor.release_handle();
  drag(400, 400);
  EXPECT_EQ(position().pos, (logic::Vector2F{110, 95})) << "let go";
}

// A corner's first movement of a pixel along an edge chooses that edge; a diagonal one chooses
// the edge to the next corner.
TEST_F(EditorMouseTest, ACornerFollowsTheEdgeItsFirstMovementChose) {
  one_selected_place();
  editor.select_edit_mode(EditorInterface::mode_texture);
  press(164, 36);  // corner 1
  drag(164, 36);
  EXPECT_EQ(position().image.corners[1], (logic::Vector2F{64, -64})) << "no movement, no choice";
  drag(163, 36);  // towards corner 0
  const auto* handle = dynamic_cast<const MoveablePoint_TextureCorner*>(editor.handle().get());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->snap_neighbour(), 0);
  EXPECT_EQ(position().image.corners[1].x, 63.f);
  drag(160, 38);
  EXPECT_EQ(position().image.corners[1], (logic::Vector2F{60, -64})) << "only along the edge";

  editor.release_handle();
  one_selected_place();
  press(164, 36);
  drag(163, 35);
  handle = dynamic_cast<const MoveablePoint_TextureCorner*>(editor.handle().get());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->snap_neighbour(), 2) << "a tie goes to the next corner";
  EXPECT_EQ(position().image.corners[1], (logic::Vector2F{64, -65}));
}

// A press on empty space in places mode adds a place with the markup's next id, selects it and
// grabs it in the same press.
TEST_F(EditorMouseTest, APressOnEmptySpaceAddsAPlaceAndGrabsIt) {
  give_places({editor_place(1, "", 100)});
  editor.places().places[0].obj_creation_data().positions[0].level = 4;
  editor.build_place_renderers();
  const int32_t next = level.game.marking().next_id() + 1;
  editor.select_edit_mode(EditorInterface::mode_places);
  host.set_cursor_pos({300, 200});
  editor.pick_or_add_place();
  editor.on_select_press();
  ASSERT_EQ(editor.place_list().size(), 2u);
  const logic::Place& added = editor.place_list()[1];
  EXPECT_EQ(added.id(), next);
  EXPECT_EQ(added.obj_creation_data().positions[0].pos, (logic::Vector2F{300, 200}));
  EXPECT_EQ(added.obj_creation_data().positions[0].level, 5) << "above the plane's highest";
  EXPECT_EQ(editor.selected_index(), 1u);
  EXPECT_EQ(editor.callbacks().selected_place_id, next);
  EXPECT_NE(editor.handle(), nullptr);
  EXPECT_EQ(editor.renderer_count(), 2u);
  EXPECT_EQ(editor.callbacks().place_list.size(), 2u);
  // A press near the first picks it rather than adding.
  editor.release_handle();
  host.set_cursor_pos({102, 100});
  editor.pick_or_add_place();
  EXPECT_EQ(editor.selected_index(), 0u);
  EXPECT_EQ(editor.place_list().size(), 2u);
}

// A right press on the selected place's shadow drags it with the mouse, but not while the game is
// paused: it moves again once the game runs, from the values the press took.
TEST_F(EditorMouseTest, TheShadowFollowsTheMouseOnlyWhileTheGameRuns) {
  add_object_data("box", 0xffff0000u, 30, 12);
  auto shadow = std::make_shared<logic::ShadowData>();
  shadow->name = "box_shadow";
  level.data->shadows[StrDup("box_shadow")] = shadow;
  skin.add("objects/shadows/box_shadow", 20, 10, 1, 0x80000000u);
  skin.add("box_shadow", 20, 10, 1, 0x80000000u);
  give_places({editor_place(1, "box", 100, "box_shadow")});
  editor.places().places[0].obj_creation_data().shadow_shift = {2, 1};
  editor.build_place_renderers();
  frame(0.01f);
  editor.set_selected_index(0);
  const std::shared_ptr<PlaceRenderer> renderer = editor.place_renderer(editor.place_list()[0]);
  ASSERT_NE(renderer, nullptr);
  ASSERT_NE(renderer->drawer().shadow_image(), nullptr);
  const logic::Vector2F at = obj_image_position(level.game, position(), *renderer->drawer().shadow_image(),
                                                "box_shadow", {2, 1});
  const int x = static_cast<int>(at.x) + 3, y = static_cast<int>(at.y) + 3;
  host.set_cursor_pos({x, y});
  editor.start_right_drag();
  ASSERT_TRUE(editor.shadow_drag());
  const auto shift = [this] { return editor.place_list()[0].obj_creation_data().shadow_shift; };
  level.game.pause();
  drag(x + 7, y - 4);
  EXPECT_EQ(shift(), (logic::Vector2F{2, 1})) << "paused";
  level.game.resume();
  drag(x + 7, y - 4);
  EXPECT_EQ(shift(), (logic::Vector2F{9, -3}));
  editor.cancel_drag();
  drag(x, y);
  EXPECT_EQ(shift(), (logic::Vector2F{9, -3})) << "let go";
}

std::shared_ptr<gleam::a3d::Animation> card_animation(const std::string&, int flags) {
  return gleam::a3d::load_animation(testing_support::RepositoryData() + "/anim/card.a3d", flags);
}

// A right press on what the selected place's presentation draws (its picture, or its placed
// animation's box, where it has no picture) drags the presentation's light source, while the game
// runs; a presentation without a light source is reported and drags nothing.
TEST_F(EditorMouseTest, TheLightSourceFollowsTheMouseFromWhatThePlaceDraws) {
  const testing_support::ScopedAnimationLoader loader(&card_animation);
  add_object_data("box", 0xffff0000u, 30, 12);
  struct Case {
    const char* what;
    int out_type;
    bool light;
  };
  const Case cases[] = {{"a picture", logic::presentation_data::out_usual, true},
                        {"a placed animation", logic::presentation_data::out_animation_3d, true},
                        {"no light source", logic::presentation_data::out_usual, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    logic::PresentationData& presentation = *level.data->presentations[StrDup("box")];
    presentation.out_type = c.out_type;
    presentation.light_source.reset();
    if (c.light) {
      presentation.light_source = std::make_shared<logic::presentation_data::LightSource>();
      presentation.light_source->fire_point = {10.f, -8.f};
    }
    editor.drop_place_renderers();
    give_places({editor_place(1, "box", 100)});
    editor.build_place_renderers();
    frame(0.01f);
    editor.set_selected_index(0);
    const std::shared_ptr<PlaceRenderer> renderer = editor.place_renderer(editor.place_list()[0]);
    ASSERT_NE(renderer, nullptr);
    const std::shared_ptr<PresentationDrawer>& drawn = renderer->drawer().m_presentation_last;
    ASSERT_NE(drawn, nullptr);
    logic::Vector2F inside;
    if (c.out_type == logic::presentation_data::out_animation_3d) {
      ASSERT_NE(drawn->animation_3d, nullptr);
      EXPECT_EQ(drawn->image_cache, nullptr) << "the animation's box is all there is to press on";
      gleam::a3d::AnimationRender placed = *drawn->animation_3d;
      placed.set_position(renderer->drawer().position.x, renderer->drawer().position.y);
      const math::Rect2<float> box = placed.out_box();
      ASSERT_LT(box.left + 2, box.right);
      ASSERT_LT(box.top + 2, box.bottom);
      inside = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    } else {
      ASSERT_NE(drawn->image_cache, nullptr);
      inside = renderer->drawer().draw_position() + logic::Vector2F{3.f, 3.f};
    }
    const int x = static_cast<int>(inside.x), y = static_cast<int>(inside.y);
    host.set_cursor_pos({x, y});
    logic::test::LogCapture log;
    editor.start_right_drag();
    EXPECT_EQ(editor.light_drag(), c.light);
    EXPECT_EQ(log.has("light_source"), !c.light);
    if (!c.light) continue;
    level.game.pause();
    drag(x + 7, y - 4);
    EXPECT_EQ(presentation.light_source->fire_point, (logic::Vector2F{10.f, -8.f})) << "paused";
    level.game.resume();
    drag(x + 7, y - 4);
    EXPECT_EQ(presentation.light_source->fire_point, (logic::Vector2F{17.f, -12.f}));
    editor.cancel_drag();
    drag(x, y);
    EXPECT_EQ(presentation.light_source->fire_point, (logic::Vector2F{17.f, -12.f})) << "let go";
  }
}

TEST(EditorPlanesInfoTest, ThePlaneLineCountsFromOne) {
  EXPECT_EQ(EditorInterface::planes_info_text(0, 1), "Plane: 1 of 1");
  EXPECT_EQ(EditorInterface::planes_info_text(1, 3), "Plane: 2 of 3");
}

// With a radius of 4 a place's dot is 8 by 8 and the selection frame's outline 11 wide (12
// pixels); places of another plane get no dot.
TEST_F(EditorMouseTest, TheOverlayMarksThePlacesOfThePlane) {
  gleam::app_config().set<float>("editor/@place_radius", 4.0f);
  gleam::app_config().sync_values();
  give_places({editor_place(1, "box", 100), editor_place(2, "", 150)});
  editor.places().places[1].obj_creation_data().positions[0].plane_index = 1;
  editor.set_selected_index(0);
  Gleam::Graphics g(&target);
  g.SetColor(Gleam::Color(0, 255, 0));
  g.FillRect(0, 0, 200, 200);
  editor.draw_debug_overlay(g);
  const uint32_t red = 0xffff0000u, black = 0xff000000u, green = 0xff00ff00u;
  EXPECT_EQ(pixel(96, 96), red);
  EXPECT_EQ(pixel(103, 103), red);
  EXPECT_EQ(pixel(104, 100), green);
  EXPECT_EQ(pixel(95, 100), green);
  EXPECT_EQ(pixel(94, 100), black) << "the frame's left side";
  EXPECT_EQ(pixel(105, 100), black) << "the frame's right side";
  EXPECT_EQ(pixel(106, 100), green);
  EXPECT_EQ(pixel(150, 100), green) << "a place of another plane";
}

// The dialog may ask for a brush of up to 4096 (some 13 million points, each outlined every frame):
// the editor paints and outlines one of at most 512, and says so once.
TEST_F(EditorMouseTest, TheBrushIsAtMostTheLargestAFrameDraws) {
  editor.callbacks().brush_size = EditorInterface::kMaxBrushSize;
  const std::vector<lib::BrushMaskEntry> largest = editor.brush_mask()->entries();
  logic::test::LogCapture log;
  editor.callbacks().brush_size = lib::BrushParams::kMaxSize;
  EXPECT_EQ(editor.brush_mask()->entries(), largest);
  Gleam::Graphics g(&target);
  host.set_cursor_pos({100, 100});
  for (int frame = 0; frame < 2; ++frame) editor.draw_brush_footprint(g);
  EXPECT_EQ(log.count("The brush size 4096 is above the largest the editor paints with, 512"), 1) << log.text();
  EXPECT_EQ(target.GetBits()[100 * 200 + 100], 0xffffffffu) << "the footprint drawn";
}

// The mask brush stamps at every pixel step between the last frame's mouse and this one's, both
// ends included; the right button rubs out what the left paints.
TEST(EditorMaskPaintTest, TheBrushStampsAlongTheMousesWay) {
  test::PictureSkin skin;
  gleam::set_skin_access(&skin);
  logic::test::LevelFixture level;
  core::ObjsDataReader reader;
  lib::ImagesCache images;
  GameDesktop::Services services{&level.game, &level.sender, &images, "objects"};
  services.reader = &reader;
  GameDesktop host(services);
  EditorInterface editor(host);
  auto picture = std::make_shared<Gleam::MemoryImage>();
  picture->CreateBlank(100, 60);
  auto mask = std::make_shared<core::MaskData>("painted", logic::Vector2F{}, picture, logic::Vector2F{});
  mask->register_obj(reader);
  mask->untrim();
  reader.add_mask(mask);
  logic::Place place(1, logic::Position(0, 0, {10, 10}, 0, true));
  place.obj_creation_data().obj_data_name = StrDup("painted");
  editor.places().assign_places({place});
  editor.set_selected_index(0);
  editor.callbacks().brush_size = 3;
  const std::vector<lib::BrushMaskEntry> brush = editor.brush_mask()->entries();
  ASSERT_FALSE(brush.empty());
  const auto painted = [&mask] {
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < mask->size().y; ++y)
      for (int x = 0; x < mask->size().x; ++x)
        if (mask->mask()[static_cast<size_t>(y * mask->size().x + x)] != 0) cells.insert({x, y});
    return cells;
  };
  const auto stamps = [&brush](int x0, int x1, int y) {
    std::set<std::pair<int, int>> cells;
    for (int x = x0; x <= x1; ++x)
      for (const lib::BrushMaskEntry& e : brush) cells.insert({x + e.x, y + e.y});
    return cells;
  };
  editor.on_select_press();  // the left button down, outside edit mode: no handle, paint only
  editor.paint_mask({20, 20}, {20, 20});
  EXPECT_EQ(painted(), stamps(20, 20, 20)) << "a still mouse stamps once";
  editor.paint_mask({40, 30}, {50, 30});
  std::set<std::pair<int, int>> both = stamps(20, 20, 20);
  const std::set<std::pair<int, int>> stroke = stamps(40, 50, 30);
  both.insert(stroke.begin(), stroke.end());
  EXPECT_EQ(painted(), both) << "ten pixels, eleven stamps";
  // The right button alone lowers each cell to 255 less the brush's value: the full centre of
  // every stamp is rubbed out.
  editor.release_handle();
  editor.start_right_drag();
  editor.paint_mask({40, 30}, {50, 30});
  const auto value = [&mask](int x, int y) { return mask->mask()[static_cast<size_t>(y * mask->size().x + x)]; };
  for (int x = 40; x <= 50; ++x) EXPECT_EQ(value(x, 30), 0) << x;
  EXPECT_NE(value(20, 20), 0) << "off the stroke";
  // Both buttons paint the value and then rub out to 255 less it, stamp by stamp: on an unpainted
  // part one stamp leaves the smaller of the two.
  editor.on_select_press();
  editor.paint_mask({80, 30}, {80, 30});
  for (const lib::BrushMaskEntry& e : brush)
    EXPECT_EQ(value(80 + e.x, 30 + e.y), std::min(e.alpha, 255 - e.alpha)) << e.x << " " << e.y;
  gleam::set_skin_access(nullptr);
}

// The brush stamped at every pixel step of the mouse's way, each stamp's cells painted in turn
// (with both buttons each cell painted and rubbed out in turn): what a frame's painting must
// leave.
void stamp_every_step(test::EditorMaskStroke& painter, const math::Point2<int>& from, const math::Point2<int>& to,
                      bool left, bool right) {
  logic::Game& game = painter.game();
  const logic::Vector2F origin = game.windows().front().pos;
  const logic::Plane& plane = *game.planes().front();
  const logic::ObjsDataManager& data = game.objs_data_manager();
  const std::vector<lib::BrushMaskEntry> brush = painter.editor().brush_mask()->entries();
  const float vx = static_cast<float>(to.x - from.x);
  const float vy = static_cast<float>(to.y - from.y);
  const float length = std::sqrt(vx * vx + vy * vy);
  const float ux = length > 0 ? vx / length : 0;
  const float uy = length > 0 ? vy / length : 0;
  std::vector<core::MaskData::PaintedCell> cells;
  cells.reserve(brush.size());
  for (int t = 0; static_cast<float>(t) < length + 1; ++t) {
    const float step = std::min(static_cast<float>(t), length);
    const int x = static_cast<int>(static_cast<float>(from.x) + ux * step);
    const int y = static_cast<int>(static_cast<float>(from.y) + uy * step);
    cells.clear();
    for (const lib::BrushMaskEntry& e : brush) {
      const logic::Vector2F c = plane.pos_from_draw(
          logic::Vector2F{static_cast<float>(x + e.x), static_cast<float>(y + e.y)} - origin);
      const logic::Vector2I cell{static_cast<int32_t>(c.x), static_cast<int32_t>(c.y)};
      const auto value = static_cast<uint8_t>(std::clamp(e.alpha, 0, 255));
      if (left && right) {
        painter.mask->paint(data, cell, value, 0);
        painter.mask->paint(data, cell, static_cast<uint8_t>(255 - value), 1);
      } else {
        cells.push_back({cell, left ? value : static_cast<uint8_t>(255 - value)});
      }
    }
    if (cells.empty()) continue;
    core::MaskData::Box changed;
    painter.mask->paint_cells(cells.data(), cells.size(), left ? 0 : 1, changed);
    painter.mask->end_painting(data, changed);
  }
}

// Over many seeds, a frame's painting leaves every mask cell, the mask's image and the
// presentation's box as stamping the brush at every pixel step does: brushes of many sizes, moves
// of every direction and length partly off the mask, which may be trimmed, screens and planes at
// whole and fractional offsets (where two pixels may fall on one cell), the left button, the
// right or both.
TEST(EditorMaskPaintTest, AFramesPaintingEqualsStampingAtEveryPixelStep) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto offset = [&between] {
      const int kind = between(0, 2);
      return kind == 0 ? 0.0f : kind == 1 ? static_cast<float>(between(-40, 40)) : static_cast<float>(between(-400, 400)) / 10;
    };
    const int w = between(8, 120);
    const int h = between(8, 90);
    const float size = between(0, 2) == 0 ? static_cast<float>(between(0, 30)) : static_cast<float>(between(5, 300)) / 10;
    const logic::Vector2F picture_pos{offset(), offset()};
    const logic::Vector2F window{offset(), offset()};
    const logic::Vector2F plane{offset(), offset()};
    test::EditorMaskStroke painter(w, h, size, picture_pos);
    test::EditorMaskStroke reference(w, h, size, picture_pos);
    for (test::EditorMaskStroke* p : {&painter, &reference}) {
      p->game().windows().front().pos = window;
      p->game().planes().front()->set_offset(plane);
    }
    // Where the picture's corner lies on the screen, roughly.
    const int screen_x = static_cast<int>(window.x + plane.x + picture_pos.x);
    const int screen_y = static_cast<int>(window.y + plane.y + picture_pos.y);
    const int reach = static_cast<int>(size) + 10;
    for (int frame = 0; frame < 4; ++frame) {
      if (frame == 2 && seed % 2 == 0) {
        painter.mask->trim();
        reference.mask->trim();
      }
      const int held = between(0, 5);
      const bool left = held <= 2 || held == 5;
      const bool right = held >= 3;
      const math::Point2<int> from{between(screen_x - reach, screen_x + w + reach),
                                   between(screen_y - reach, screen_y + h + reach)};
      const int way = between(1, 160);
      math::Point2<int> to = from;
      switch (between(0, 4)) {
        case 0:
          break;
        case 1:
          to.x += between(0, 1) == 0 ? way : -way;
          break;
        case 2:
          to.y += between(0, 1) == 0 ? way : -way;
          break;
        case 3:
          to.x += between(0, 1) == 0 ? way : -way;
          to.y += between(0, 1) == 0 ? way : -way;
          break;
        default:
          to.x += between(-way, way);
          to.y += between(-way, way);
      }
      SCOPED_TRACE(testing::Message() << "frame " << frame << ": size " << size << ", (" << from.x << ", " << from.y
                                      << ") to (" << to.x << ", " << to.y << "), buttons " << left << right);
      painter.hold(left, right);
      painter.stroke(from, to);
      stamp_every_step(reference, from, to, left, right);
      ASSERT_EQ(painter.mask->size(), reference.mask->size());
      ASSERT_EQ(painter.mask->mask(), reference.mask->mask());
      Gleam::MemoryImage& image = *painter.mask->image();
      Gleam::MemoryImage& expected = *reference.mask->image();
      const auto pixels = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
      ASSERT_TRUE(std::equal(image.GetBits(), image.GetBits() + pixels, expected.GetBits()));
      const StrDup id("painted");
      ASSERT_EQ(painter.game().objs_data_manager().presentation(id)->mask_box,
                reference.game().objs_data_manager().presentation(id)->mask_box);
    }
  }
}

// An editor on a play field with the session's object reader, in edit mode, over pictures of a box
// (30 x 12) and a cup (16 x 16).
class EditorMaskFromPictureTest : public EditorInterfaceTest {
 protected:
  // The places with their renderers, stepped and drawn once.
  void show(const std::vector<logic::Place>& places) {
    e.places().assign_places(places);
    e.build_place_renderers();
    painted.step_scene();
    Gleam::Graphics g(&target);
    painted.draw_scene(g);
    host.set_cursor_pos({0, 0});
  }

  GameDesktop::Services edit_level() {
    add_object_data("box", 0xffff0000u, 30, 12);
    add_object_data("cup", 0xff00ff00u, 16, 16);
    // Edit mode builds the level anew, which a level made in code has neither windows nor planes of.
    level.game.set_edit_mode(1);
    level.game.windows() = {logic::LevelWindow{{0, 0}, {1024, 768}}};
    level.game.planes() = logic::build_planes({{1024, 768}}, 1024, 768);
    GameDesktop::Services services{&level.game, &level.sender, &images, "objects"};
    services.reader = &reader;
    return services;
  }

  GameDesktop painted{edit_level()};
  EditorInterface e{painted};
};

// Mask-from-picture mode: a press on a place of the plane makes the selected place stand for a
// new mask over the picked place's picture, where that picture is drawn, empty for the brush; the
// mask the place stood for before stays with the reader. Without the picked place's renderer the
// mask has no picture (reported).
TEST_F(EditorMaskFromPictureTest, APressMakesTheSelectedPlaceStandForANewMask) {
  e.build_callbacks();
  logic::Place selected = editor_place(1, "", 20);
  selected.obj_creation_data().positions[0].pos = {20, 30};
  show({selected, editor_place(2, "box", 100)});
  e.select_place(0, false);
  e.select_edit_mode(EditorInterface::mode_mask_from_image);
  painted.set_cursor_pos({100, 100});
  e.pick_or_add_place();
  const std::string first(e.place_list()[0].obj_name().str());
  EXPECT_EQ(first, "mask_box_0");
  const core::MaskDataPtr mask = reader.mask_data(first);
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->anchor(), (logic::Vector2F{20, 30})) << "the selected place's point";
  ASSERT_NE(mask->picture(), nullptr);
  EXPECT_EQ(mask->picture()->Width(), 30);
  EXPECT_EQ(mask->picture()->Height(), 12);
  EXPECT_EQ(mask->size(), (logic::Vector2I{30, 12})) << "the whole picture, for the brush";
  EXPECT_TRUE(std::all_of(mask->mask().begin(), mask->mask().end(), [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(e.callbacks().place_list.front().second, first);

  // Again, with the picked place's renderer gone: the new mask has no picture, the old one stays.
  e.drop_place_renderers();
  logic::test::LogCapture log;
  e.pick_or_add_place();
  EXPECT_TRUE(log.has("EXPECT: r"));
  EXPECT_EQ(reader.mask_data(first), mask);
  const std::string second(e.place_list()[0].obj_name().str());
  EXPECT_NE(second, first);
  ASSERT_NE(reader.mask_data(second), nullptr);
  EXPECT_EQ(reader.mask_data(second)->picture(), nullptr);
  EXPECT_EQ(reader.masks().size(), 2u);
}

// A mask painted, then another made for the same place from another picture: two steps back the
// place stands for the painted mask again, which is there with its paint and is written with the
// masks.
TEST_F(EditorMaskFromPictureTest, UndoGivesThePlaceItsPaintedMaskBack) {
  e.build_callbacks();
  show({editor_place(1, "", 20), editor_place(2, "box", 100), editor_place(3, "cup", 160)});
  // A press as the play field gives it: the press handler, then the button's own handler.
  const auto press = [&](EditorInterface::ObjEditMode mode, int x) {
    e.select_place(0, false);
    e.select_edit_mode(mode);
    painted.set_cursor_pos({x, 100});
    e.pick_or_add_place();
    e.on_select_press();
    e.release_handle();
  };
  press(EditorInterface::mode_mask_from_image, 100);
  const std::string first(e.place_list()[0].obj_name().str());
  const core::MaskDataPtr mask = reader.mask_data(first);
  ASSERT_NE(mask, nullptr);
  press(EditorInterface::mode_mask_paint, 100);
  mask->paint(level.game.objs_data_manager(),
              {static_cast<int32_t>(mask->picture_pos().x) + 2, static_cast<int32_t>(mask->picture_pos().y) + 3}, 200, 0);
  const std::vector<uint8_t> paint = mask->mask();
  ASSERT_TRUE(std::any_of(paint.begin(), paint.end(), [](uint8_t v) { return v == 200; }));
  press(EditorInterface::mode_mask_from_image, 160);
  ASSERT_NE(std::string(e.place_list()[0].obj_name().str()), first);
  e.undo();
  e.undo();
  EXPECT_EQ(std::string(e.place_list()[0].obj_name().str()), first);
  ASSERT_EQ(reader.mask_data(first), mask);
  EXPECT_EQ(mask->mask(), paint);
  testing_support::TempFolder saved;
  reader.set_masks_file(saved / "mask_data.dat");
  ASSERT_TRUE(reader.save_masks());
  core::ObjsDataReader kept;
  kept.set_masks_file(reader.masks_file());
  kept.read_masks();
  const core::MaskDataPtr read = kept.mask_data(first);
  ASSERT_NE(read, nullptr) << "written with the masks";
  EXPECT_EQ(read->mask(), std::vector<uint8_t>{200}) << "trimmed to its one painted cell";
}

class CountingCursorHost : public CursorHost {
 public:
  int framework_cursor() const override { return number; }
  void set_framework_cursor(int n) override {
    number = n;
    ++switches;
  }
  std::shared_ptr<Gleam::Image> image(const std::string&) override { return nullptr; }
  std::optional<math::Point2<int>> offset(const std::string&) override { return std::nullopt; }
  void show_system_cursor(bool) override {}
  bool cursor_pos_marked() const override { return false; }
  int number = 0;
  int switches = 0;
};

// Mask-paint mode hides the cursor (11) once; leaving the mode brings the pointer back once, and
// later frames leave the cursor alone.
TEST_F(EditorMouseTest, MaskPaintModeSavesTheCursorOnceAndGivesItBackOnce) {
  CountingCursorHost cursor_host;
  CursorManager cursors(cursor_host);
  host.set_cursor_manager(&cursors);
  cursors.set_cursor(0);
  const int pointer = cursor_host.number;
  host.set_cursor_pos({600, 400});
  Gleam::Graphics g(&target);
  editor.select_edit_mode(EditorInterface::mode_mask_paint);
  editor.draw_debug_overlay(g);
  editor.draw_debug_overlay(g);
  EXPECT_EQ(cursor_host.number, CursorManager::framework_cursor_of(11));
  const int switches = cursor_host.switches;
  editor.select_edit_mode(EditorInterface::mode_places);
  editor.draw_debug_overlay(g);
  EXPECT_EQ(cursor_host.number, pointer) << "the pointer comes back";
  EXPECT_EQ(cursor_host.switches, switches + 1);
  cursor_host.number = 7;
  editor.draw_debug_overlay(g);
  EXPECT_EQ(cursor_host.number, 7) << "given back once only";
  host.set_cursor_manager(nullptr);
}

}  // namespace
}  // namespace varok::game::gui

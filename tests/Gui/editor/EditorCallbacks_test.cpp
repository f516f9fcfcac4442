/*
 * Checks the editor's callback record from three sides: what it holds before anything is bound,
 * how slot numbers map to names and members, and what a dialog notification does with and without
 * its callback. Binding is read back through editor_slots_bound as one bool per slot, so a
 * callback is identified by its position alone.
 */
#include "Gui/editor/EditorCallbacks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/LogCapture.h"

namespace varok::game::gui {
namespace {

TEST(EditorCallbacksTest, AFreshRecordHoldsNothing) {
  const EditorCallbacks c;
  EXPECT_EQ(editor_slots_bound(c), std::vector<bool>(editor_slot_count, false));
  EXPECT_TRUE(c.params_name.empty() && c.parent_name.empty() && c.dyn_obj_name.empty());
  EXPECT_TRUE(c.level_names.empty() && c.obj_list.empty() && c.dyn_obj_list.empty() && c.presentation_groups.empty() &&
              c.shadow_list.empty() && c.light_list.empty() && c.static_obj_list.empty() &&
              c.presentation_list.empty() && c.place_list.empty());
  // Only binding the slots makes the two indices "none".
  EXPECT_NE(c.obj_index, -1);
  EXPECT_NE(c.selected_place_id, -1);
}

// The names are the dialog's labels and the order the two sides agree on: the names follow the
// record's members one for one.
TEST(EditorCallbacksTest, SlotNamesFollowTheRecordsOrder) {
  struct Case {
    size_t slot;
    const char* name;
  };
  // Slot 55 must give an empty string, not null: EXPECT_STREQ tells the two apart.
  const Case cases[] = {{0, "editor_open_level"}, {1, "editor_set_mode_0"},   {6, "editor_nothing"},
                        {13, "editor_select_place_by_id"}, {27, "editor_delete_place"},
                        {45, "editor_obj_data"},   {51, "editor_add_action"}, {53, "editor_save_obj_data_2"},
                        {54, "editor_apply_params"}, {55, ""}};
  for (const Case& c : cases) EXPECT_STREQ(editor_slot_name(c.slot), c.name) << c.slot;
  EditorCallbacks record;
  record.editor_nothing = [] {};
  record.editor_apply_params = [] {};
  const std::vector<bool> bound = editor_slots_bound(record);
  // Checking the unbound slots too catches a shifted order: with members 6 and 54 set, a true at 7
  // fails just as a false at 6 does.
  for (size_t slot = 0; slot < editor_slot_count; ++slot) EXPECT_EQ(bound[slot], slot == 6 || slot == 54) << slot;
}

TEST(EditorCallbacksTest, ANotificationWithoutADialogIsReportedOnceAndSkipped) {
  EditorCallbacks c;
  {
    // The block ends this capture before the bound case starts its own. Two unbound calls count
    // two reports, so the first does not silence the second.
    logic::test::LogCapture log;
    notify_dialog(c);
    notify_dialog(c);
    EXPECT_EQ(log.count("EXPECT: m_callbacks.editor_apply_params"), 2);
  }
  int heard = 0;
  c.editor_apply_params = [&heard] { ++heard; };
  logic::test::LogCapture log;
  notify_dialog(c);
  EXPECT_EQ(heard, 1);
  EXPECT_FALSE(log.has("editor_apply_params"));
}

}  // namespace
}  // namespace varok::game::gui

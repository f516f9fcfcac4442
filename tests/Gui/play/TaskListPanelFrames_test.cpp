// Golden frames of the task-list panel, drawn in software by the real panel with the
// repository's text font: a list of groups as it comes in, an entry crossed out with the pen
// while the entries below glide up, the same list with the fade-out and the brush wipe, and a
// change of list fading every entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "Gui/play/TaskListInterface.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/PlayParams.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/gui/Skin.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "platform/Random.h"
#include "support/DataFolder.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"
#include "varok/gleam/gui/SkinnedControls.h"

namespace varok::game::gui {
namespace {

constexpr const char* kPanel = "menu/game/interface/tasks_list";

// A picture of the size, clear but for a band of the colour across rows [from, to).
std::shared_ptr<Gleam::MemoryImage> band(const std::string& path, int w, int h, int from, int to, uint32_t argb) {
  // The shared pointer takes over the picture that MakeFilled's result lets go of.
  auto image = std::shared_ptr<Gleam::MemoryImage>(testing_support::MakeFilled(w, h, 0).release());
  uint32_t* bits = image->GetBits();
  // The pixels lie row by row, so row 13 of a picture 180 wide starts at 2340. The row `to` is
  // left clear: 13 to 16 colours three rows.
  for (int y = from; y < to; ++y)
    for (int x = 0; x < w; ++x) bits[x + y * w] = argb;
  // The pixels were written straight into the buffer, so the image has to be told that they
  // changed.
  image->MarkBitsChanged();
  image->filePath = path;
  return image;
}

// Builds a panel of two columns by three rows at (20, 20) and compares its drawings with stored
// pictures. Columns are 360 / 2 = 180 wide, and three text rows end at 20 + 3 * 30 + 2 * 6 = 122,
// inside the 400 x 180 frame. A test writes the fade it wants, calls start() or builds the panel
// itself, then alternates run() and expect_frame().
class TaskListPanelFramesTest : public ::testing::Test {
 protected:
  TaskListPanelFramesTest() {
    // The frames are compared with stored ones, so random draws must come out the same each time.
    platform::srand(1);
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
    // The font is looked up in the real skin that fonts_skin sets up, which works because that
    // member is constructed before this body runs.
    skin.font = varok::gleam::skin().find_font("text");
    const std::string p = kPanel;
    skin.set(p, "position", "20;20");
    skin.set(p, "dimensions", "360;400");
    skin.set(p, "rows_num", "3");
    skin.set(p, "cols_num", "2");
    skin.set(p, "element_ly_type", "const");
    skin.set(p, "elements_interval_y", "6");
    skin.set(p, "element_text_ly", "30");
    skin.set(p, "element_image_ly", "60");
    skin.set(p, "appear_alpha_speed", "510");
    skin.set(p, "text_elements_color", "250;240;210");
    skin.set(p, "title_color", "255;220;120");
    skin.set(p + "/elements_font", "id", "text");
    skin.set(p + "/title_font", "id", "text");
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(p + "/joining", name, "1000");
    skin.set(p + "/on_change_task_list/DisappearanceByAlphaParams", "alpha_dst", "0");
    skin.set(p + "/on_change_task_list/DisappearanceByAlphaParams", "alpha_speed", "510");
    // The cross is a stripe three pixels thick, as wide as a column, and the pen a solid 6 x 14
    // block. Both go into the host's cache under the paths of the real pictures, so the frames do
    // not depend on the artwork.
    host.cache.add_image(band("data/gui/images/task_element_cross", 180, 20, 13, 16, 0xFFC03020u));
    host.cache.add_image(band("data/gui/images/task_element_cross_instrument", 6, 14, 0, 14, 0xFF202020u));
    // Gives the six group keys the texts "Group A" to "Group F".
    for (int i = 0; i < 6; ++i) skin.texts["menu/groups/g" + std::to_string(i)] = u"Group " + std::u16string(1, u'A' + i);
    target->CreateBlank(400, 180);
  }
  ~TaskListPanelFramesTest() override {
    panel.reset();
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  // The list is set before the panel is built, so its entries come in directly, with no earlier
  // list to fade out.
  void start(int n) {
    host.level.game.set_task_list(host.groups(n, static_cast<uint32_t>(n)));
    panel = std::make_unique<TaskListInterface>(host, kPanel);
  }
  // Counts whole updates rather than seconds, so a frame is taken at an exact step and no rounding
  // of a summed time can move it.
  void run(int updates) {
    for (int i = 0; i < updates; ++i) panel->update(0.01f);
  }
  void expect_frame(const std::string& name) {
    target->ClearAll();
    {
      // An opaque background is painted first, so half-faded entries show as a blend in the frame.
      // The block ends the Graphics before the picture is compared.
      Gleam::Graphics g(target.get());
      g.SetColor(Gleam::Color(40, 50, 70));
      g.FillRect(0, 0, 400, 180);
      panel->draw(g);
    }
    testing_support::ExpectMatchesGoldenAt(*target, "Gui/task_list/" + name);
  }

  // The real language skin, only for the repository's text font.
  testing_support::SkinnedControls fonts_skin{"<menu/>", {}, {"text"}};
  test::PanelSkin skin;
  test::PanelHost host;
  std::unique_ptr<TaskListInterface> panel;
  std::shared_ptr<Gleam::MemoryImage> target = std::make_shared<Gleam::MemoryImage>();
};

TEST_F(TaskListPanelFramesTest, GroupsComeInAndAreCrossedOutWhileTheOthersGlideUp) {
  const std::string p = kPanel;
  // Crossing out lasts 0.6 seconds; fading from 255 to 0 at 400 a second takes about 0.64.
  skin.set(p + "/DisappearanceByCrossParams", "cross_time", "0.6");
  skin.set(p + "/DisappearanceByCrossParams", "alpha_dst", "0");
  skin.set(p + "/DisappearanceByCrossParams", "alpha_speed", "400");
  skin.set(p + "/DisappearanceByCrossParams", "instrument_shift", "-2;-12");
  start(5);
  // A quarter of a second at 510 brings the entries to an alpha of about 127, half-way in.
  run(25);
  expect_frame("groups_fading_in.png");
  // Seventy-five updates in all, well past the half second the entries need to appear.
  run(50);
  expect_frame("groups_shown.png");
  host.take(0);
  // At 0.31 seconds the cross is just over half-way through its 0.6.
  run(31);
  expect_frame("groups_cross_half.png");
  run(90);
  expect_frame("groups_closing_up.png");
  // Another second for the remaining entries to finish their glide and come to rest.
  run(100);
  expect_frame("groups_closed_up.png");
}

TEST_F(TaskListPanelFramesTest, AFadeOutAndAListChange) {
  const std::string p = kPanel;
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_dst", "0");
  // Slower than the fade for a change of list, 0.85 seconds against 0.5, so the two frames below
  // show different stages.
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_speed", "300");
  start(4);
  run(60);
  host.take(2);
  // Forty updates at 300 a second take off 120, leaving an alpha of about 135.
  run(40);
  expect_frame("fade_out.png");
  run(100);
  host.level.game.set_task_list(host.groups(2, 2, "h"));
  // The panel is told about the new list, which starts the fade of the entries still there.
  panel->on_task_list_set();
  // Thirty updates at 510 a second take off 153, so the old entries are caught at an alpha of
  // about 102.
  run(30);
  expect_frame("list_change_fading.png");
  // Enough for the old entries to vanish and for the two new ones to come in completely.
  run(100);
  expect_frame("list_changed.png");
}

// The demo stroke of text entries and the demo brush picture, as the data folder gives them.
TEST_F(TaskListPanelFramesTest, ADoneEntryIsBrushedAway) {
  const std::string p = kPanel;
  const std::string wipe = "data/gui/effects/TaskElementDisappearance";
  // The stroke is read from the repository's data folder, while the brush picture below is handed
  // over through the skin.
  skin.set(p + "/DisappearanceByBrushParams", "brush_path_fname", testing_support::RepositoryData() + "/gui/effects/TaskElementDisappearance");
  skin.set(p + "/DisappearanceByBrushParams", "playing_time", "0.8");
  skin.set(p + "/DisappearanceByBrushParams", "image1_appear_time", "0.3");
  skin.set(p + "/DisappearanceByBrushParams", "brush_shift", "-20;-20");
  std::unique_ptr<ImageLib::Image> read(
      ImageLib::ReadImageFile(testing_support::RepositoryData() + "/gui/effects/TaskElementDisappearance/brush.png", false));
  ASSERT_TRUE(read);
  auto brush = std::make_shared<Gleam::MemoryImage>(nullptr);
  brush->SetBits(read->GetBits(), read->GetWidth(), read->GetHeight(), true);
  // The picture is stored under the effect's path in the data folder, not the repository path used
  // to read the file.
  skin.images[wipe + "/brush"] = brush;
  start(3);
  run(60);
  host.take(1);
  // At 0.41 seconds the wipe is just past the middle of its 0.8.
  run(41);
  expect_frame("brush_half.png");
  // After 1.01 seconds in all the wipe has ended.
  run(60);
  expect_frame("brush_done.png");
}

// The images mode: the demo objects' pictures fitted into the picture rows with their contour,
// then one of them crossed out.
TEST_F(TaskListPanelFramesTest, PicturesOfTheObjectsToFind) {
  const std::string p = kPanel;
  skin.data_pictures = true;
  skin.set(p + "/contour_params", "color", "255;240;200");
  skin.set(p + "/contour_params", "width", "3");
  skin.set(p + "/contour_params", "alpha0", "200");
  skin.set(p + "/contour_params", "alpha1", "0");
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_dst", "0");
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_speed", "300");
  // Replaces the fixture's three rows by two: with picture rows of 60 three would end at 212,
  // below the 180 of the frame, while two end at 146.
  skin.set(p, "rows_num", "2");
  skin.set(p, "cols_num", "3");
  core::ObjsDataReader reader;
  reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
  reader.set_objects_images_folder("gui/objects");
  reader.reread(false);
  host.reader = &reader;
  // Sets the contour image type in the play parameters before the panel is built.
  host.level.game.play_params().set_necessary_objects(
      std::make_shared<logic::NecessaryObjectsImages>(logic::image_type_contour));
  auto list = std::make_shared<logic::TasksListImages>();
  const char* names[] = {"cup", "book", "apple", "pear"};
  for (int i = 0; i < 4; ++i) {
    host.level.add_static_data(names[i]);
    // The objects are 40 wide and start 60 apart, at 0, 60, 120 and 180, so they do not overlap in
    // the level.
    host.objs.push_back(host.level.place(names[i], names[i], {static_cast<float>(60 * i), 0, static_cast<float>(60 * i + 40), 40}, 1));
    // The book is given 0.3 and the apple a true flag, so the frame covers entries whose settings
    // differ from the plain ones.
    list->add_image(logic::TaskImage{StrDup(names[i]), i == 1 ? 0.3f : 0.f, i == 2, false});
  }
  host.level.game.update(0);
  // The group takes in the four pictures at once, and the 2 x 3 grid has cells for them.
  list->set_output_group_size(4);
  host.level.game.set_task_list(list);
  panel = std::make_unique<TaskListInterface>(host, kPanel);
  run(60);
  EXPECT_EQ(panel->elements_count(), 4u);
  expect_frame("images_shown.png");
  host.level.game.take_obj(host.objs[0].get());
  run(40);
  expect_frame("images_fading.png");
  run(100);
  expect_frame("images_closed_up.png");
}

// The titles mode: resting entries are drawn by their editable text spots, whose texts are the
// language skin's under the entries' keys.
TEST_F(TaskListPanelFramesTest, TitlesDrawnByTheirTextSpots) {
  // The registry belongs to this test, while the program reaches it through a global pointer. The
  // pointer must be cleared before the test returns, as the last lines do.
  std::unique_ptr<gleam::PropertyManagerRegistry> registry = gleam::init_property_manager_registry();
  gleam::set_property_managers(registry.get());
  gleam::create_property_manager(gleam::lang_property_manager_id, fonts_skin.temp / "props_en.xml");
  gleam::create_property_manager(gleam::common_property_manager_id, fonts_skin.temp / "props.xml");
  const std::string p = kPanel;
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_dst", "0");
  skin.set(p + "/DisappearanceByAlphaParams", "alpha_speed", "300");
  const char* names[] = {"apple", "pear", "cup"};
  const char16_t* words[] = {u"An apple", u"A pear", u"A cup"};
  std::vector<std::string> keys;
  for (int i = 0; i < 3; ++i) {
    host.level.add_static_data(names[i]);
    // The entry is dereferenced here, so add_static_data has to come first. The title key makes
    // the text be looked up as "menu/objs/apple".
    host.level.data->presentations[StrDup(names[i])]->title_key = StrDup(names[i]);
    host.objs.push_back(host.level.place(names[i], names[i], {static_cast<float>(60 * i), 0, static_cast<float>(60 * i + 40), 40}, 1));
    keys.push_back(names[i]);
    skin.texts[std::string("menu/objs/") + names[i]] = words[i];
    // The words go into both skins: the test skin is the one installed for the panel, and
    // gleam::skin() is the real one.
    gleam::skin().set_text(std::string("menu/objs/") + names[i], words[i]);
  }
  host.level.game.update(0);
  auto list = std::make_shared<logic::TaskListTitles>();
  list->set_elements(logic::make_obj_by_title_elements(keys));
  list->set_output_group_size(3);
  host.level.game.set_task_list(list);
  panel = std::make_unique<TaskListInterface>(host, kPanel);
  run(60);
  ASSERT_EQ(panel->elements_count(), 3u);
  expect_frame("titles_shown.png");
  // Sixty updates are more than the half-second fade-in, so the entries are at rest and must each
  // have a text spot.
  for (const TaskElementInterface& e : panel->elements()) EXPECT_TRUE(e.text_spot) << e.index;
  // The entries publish where their text spots' groups live, for the property editor and the
  // program's exit.
  gleam::GleamPropertyManager* common = gleam::common_property_manager();
  const auto published = common->find_properties("menu/textspotprop_path");
  ASSERT_TRUE(published && published->find("value"));
  // The published value ends in a slash, and the name of an entry's group is added to it, as
  // "element0" is on the next line.
  EXPECT_EQ(published->find("value")->value(), p + "/textspotprops/");
  EXPECT_TRUE(gleam::lang_property_manager()->find_properties(p + "/textspotprops/element0"));
  host.level.game.take_obj(host.objs[0].get());
  run(40);
  expect_frame("titles_fading.png");
  // The panel goes first because its text spots have their property groups in these managers. The
  // managers follow, and then the global pointer, while the registry is still alive. The fixture's
  // own reset later finds nothing left to do.
  panel.reset();
  gleam::remove_property_manager(gleam::common_property_manager_id);
  gleam::remove_property_manager(gleam::lang_property_manager_id);
  gleam::set_property_managers(nullptr);
}

}  // namespace
}  // namespace varok::game::gui

/*
 * Runs export_task_list_contours against a panel built from a test skin and the repository's
 * object data, and checks the png files left under "!contours". A test fills the host level's
 * marking through place(), calls run() to export into a temporary folder, then looks at the
 * returned count, the files and the log. The last test also asks the panel for the same object's
 * pictures and lets a Python script compare them with the file.
 */
#include "Gui/play/TaskListContours.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "logic/LogCapture.h"
#include "Core/ObjsDataReader.h"
#include "Gui/play/TaskListInterface.h"
#include "Gui/play/TaskListTestHost.h"
#include "Gui/scene/TaskListTestSkin.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelMarking.h"
#include "logic/Place.h"
#include "support/DataFolder.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

constexpr const char* kTaskListContoursPanel = "menu/game/interface/tasks_list";

// The demo objects' data, a task-list panel whose picture rows are 100 x 80 with a contour, and
// a markup of places to export.
class ContoursTest : public ::testing::Test {
 protected:
  ContoursTest() {
    // One skin object serves as both the language skin and the common skin, so a value set once is
    // found through either.
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
    skin.data_pictures = true;
    const std::string p = kTaskListContoursPanel;
    skin.set(p, "position", "0;0");
    skin.set(p, "dimensions", "200;400");
    skin.set(p, "rows_num", "4");
    skin.set(p, "cols_num", "2");
    skin.set(p, "element_ly_type", "const");
    skin.set(p, "elements_interval_y", "4");
    skin.set(p, "element_text_ly", "30");
    skin.set(p, "element_image_ly", "80");
    skin.set(p, "appear_alpha_speed", "510");
    for (const char* name : {"acceleration", "speed_max", "back_acceleration"}) skin.set(p + "/joining", name, "1000");
    skin.set(p + "/contour_params", "color", "255;240;200");
    skin.set(p + "/contour_params", "width", "3");
    skin.set(p + "/contour_params", "alpha0", "200");
    skin.set(p + "/contour_params", "alpha1", "0");
    reader.set_objects_folder(testing_support::RepositoryData() + "/logic/objects");
    reader.set_objects_images_folder("gui/objects");
    // The object data is read before the panel exists, and the host points at the same reader that
    // run() gives to the export.
    reader.reread(false);
    host.reader = &reader;
    panel = std::make_unique<TaskListInterface>(host, kTaskListContoursPanel);
  }
  // The panel goes first, while both skins are still installed; the global pointers are then
  // cleared because the skin they point to dies with the fixture.
  ~ContoursTest() override {
    panel.reset();
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  void place(const std::string& obj, bool marked, float angle = 0) {
    logic::Position position(0, 0, {10, 10}, 1, true);
    position.image.angle = angle;
    // The first argument is the number of places already in the marking, so successive calls give
    // 0, 1, 2.
    logic::Place p(static_cast<int32_t>(host.level.game.marking().places().size()), position);
    p.obj_creation_data().obj_data_name = StrDup(obj);
    p.set_task_list_contour(marked);
    host.level.game.marking().places().push_back(p);
  }
  // The folder is passed with its closing slash, and the results are then looked for in
  // "!contours" below it.
  int run() { return export_task_list_contours(host.level.game, *panel, reader, folder.path() + "/"); }

  test::PanelSkin skin;
  test::PanelHost host;
  core::ObjsDataReader reader;
  std::unique_ptr<TaskListInterface> panel;
  testing_support::TempFolder folder;
};

TEST_F(ContoursTest, MarkedPlacesAreWrittenOncePerPlaceAndOthersSkipped) {
  logic::test::LogCapture log;
  place("apple", true);
  place("apple", true, 0.4f);
  place("cup", false);
  place("nothing", true);
  place("", true);
  // Five places give 2: both marked apples count although they share one file name, the unmarked
  // cup is passed over, and the two names without an object add nothing but a logged failed
  // lookup.
  EXPECT_EQ(run(), 2) << "the two apples write the same file twice";
  EXPECT_TRUE(std::filesystem::exists(folder / "!contours/apple.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "!contours/cup.png"));
  EXPECT_TRUE(log.has("obj_data_it != objs_data_reader.data()->objs.end()"));
}

TEST_F(ContoursTest, NothingWithoutMarkedPlaces) {
  place("apple", false);
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "!contours"));
}

// Pillow decodes the file and compares it with the panel's own pictures placed side by side.
TEST_F(ContoursTest, PillowSeesThePanelsPicturesSideBySide) {
  place("cup", true);
  ASSERT_EQ(run(), 1);
  const ObjImageRecord images = panel->make_element_images({"cup", 0, false, false}, 0);
  ASSERT_TRUE(images.image && images.picture);
  // Writes bare pixels, four bytes each and no header, so the returned arguments carry the size
  // after the path: a 10 x 8 picture is 320 bytes and ends in "10x8".
  auto dump = [this](Gleam::MemoryImage& image, const std::string& name) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.GetBits()),
              static_cast<std::streamsize>(image.Width()) * image.Height() * 4);
    return folder / name + " " + std::to_string(image.Width()) + "x" + std::to_string(image.Height());
  };
  // With equal heights a wrong vertical centring in the exported file would go unnoticed.
  EXPECT_NE(images.image->Height(), images.picture->Height()) << "the centring is seen";
  const std::string command = "/usr/bin/python3 " + testing_support::RepositoryData() + "/.." +
                              "/tests/Gui/play/check_task_list_contours.py " + folder / "!contours/cup.png" + " " +
                              dump(*images.image, "contour.raw") + " " + dump(*images.picture, "picture.raw");
  // The script's exit status is the verdict, and a failure prints the whole command so that it can
  // be run by hand.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace varok::game::gui

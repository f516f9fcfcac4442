// The program, headless, loads the demo pictures of data/ by path (as data files name them,
// with any separators and case), and they hold the pixels Pillow sees in the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Trophy.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "main/GameApp.h"
#include "main/StartFiles.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"
#include "platform/Paths.h"
#include "support/HeadlessRun.h"
#include "support/ReferenceDecoders.h"
#include "support/GameProgram.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramInItsFolder;
using testing_support::RepositoryData;

class DemoImagesTest : public ::testing::Test {
 protected:
  DemoImagesTest() {
    // The program runs in its own folder with data/ beside it.
    fs::copy(RepositoryData(), temp / "data", fs::copy_options::recursive);
    platform::set_current_folder(temp.path());
    varok::game::forget_start_files();
    varok::gleam::reset_paths();
  }
  ~DemoImagesTest() override { platform::set_current_folder(folder); }

  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
};

TEST_F(DemoImagesTest, ThePngAndTheJpegOfTheDataFolderLoadByPath) {
  ProgramInItsFolder app;
  app.Init();
  ASSERT_NE(app.GetDisplayDevice(), nullptr);
  struct Case {
    const char* askedAs;
    const char* file;
  };
  for (const Case& c : {Case{"data/images/badge.png", "data/images/badge.png"},
                        Case{"Data\\Images\\DUSK.jpg", "data/images/dusk.jpg"}}) {
    Gleam::SharedImageHandle handle = app.GetImageByPath(c.askedAs, "");
    Gleam::DDImage* image = handle.GetDDImage();
    ASSERT_NE(image, nullptr) << c.askedAs;
    EXPECT_EQ(image->ddInterface, app.GetDisplayDevice());
    testing_support::RgbaPicture reference = testing_support::PillowDecode(temp / c.file);
    ASSERT_TRUE(reference.failure.empty()) << reference.failure;
    ASSERT_EQ(image->Width(), reference.width) << c.askedAs;
    ASSERT_EQ(image->Height(), reference.height) << c.askedAs;
    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + reference.pixels.size()), reference.pixels) << c.askedAs;
  }
}

// The trophy room's demo lists, the shared one and the manor's own: every trophy reads from the
// common skin, its picture and icon load and its name is a text; every slot has a title, each
// list gives one trophy for nothing. The room's and the shop's own pictures, resources and sounds
// are there too.
TEST_F(DemoImagesTest, TheTrophyRoomsListsNamePicturesThatLoad) {
  ProgramInItsFolder app;
  app.Init();
  ASSERT_NE(app.GetDisplayDevice(), nullptr);
  varok::gleam::SkinAccess& common = varok::gleam::common_skin_access();
  varok::gleam::SkinAccess& language = varok::gleam::skin_access();
  auto loads = [&app](const std::string& name) { return app.GetImageByPath(name, "").GetDDImage() != nullptr; };
  struct List {
    const char* path;
    int slots;
  };
  for (const List& list : {List{"menu/trophy-room/items_sell", 3}, List{"menu/trophy-room/chapter2/items_sell", 3}}) {
    SCOPED_TRACE(list.path);
    int slots = 0;
    int free = 0;
    for (;; ++slots) {
      const std::string slot = std::string(list.path) + "/slot" + std::to_string(slots);
      if (!common.value_exist(slot, "pos") || !common.value_exist(slot, "size")) break;
      EXPECT_TRUE(language.text_exist(slot + "/title")) << slot;
      int items = 0;
      varok::game::core::Trophy trophy;
      for (; varok::game::core::read_trophy_item(trophy, slot + "/trophy" + std::to_string(items)); ++items) {
        if (trophy.price == 0) ++free;
        EXPECT_TRUE(loads("data/gui/trophy/" + trophy.fname)) << trophy.fname;
        EXPECT_TRUE(loads("data/gui/trophy/icons/" + trophy.fname)) << trophy.fname;
        EXPECT_TRUE(language.text_exist("menu/trophies/@" + trophy.fname)) << trophy.fname;
      }
      EXPECT_GT(items, 0) << slot;
    }
    EXPECT_EQ(slots, list.slots);
    EXPECT_EQ(free, 1);
  }
  for (const std::string& name :
       {std::string("data/Gui/trophy/buy_interface"), std::string("data/gui/trophy/slot_background"),
        common.string("menu/trophy-room/chapter2", "background", ""),
        common.string("menu/trophy-room/mode_view/background_1", "image", "")})
    EXPECT_TRUE(loads(name)) << name;

  language.load_resources("menu/trophy-room");
  for (const char* id : {"menu/trophy-room/background", "menu/buttons/trophy/normal",
                         "menu/trophy-room/show_buy_interface/normal", "menu/trophy-room/show_buy_interface/disabled",
                         "menu/trophy-room/hide_buy_interface/selected",
                         "menu/trophy-room/BuyInterface/Slot/items_scrolling/left/disabled",
                         "menu/trophy-room/BuyInterface/Slot/items_scrolling/right/active"})
    EXPECT_NE(language.find_image(id), nullptr) << id;
  EXPECT_NE(language.find_font("menu/trophy-room/BuyInterface/price/font"), nullptr);
  language.unload_resources("menu/trophy-room");
  for (const char* sound : {"trophy_appear_effect", "trophy_by_cursor", "BuyInterface_start_appear",
                            "BuyInterface_start_disappear"})
    EXPECT_TRUE(fs::is_regular_file(temp / ("data/sound/game/TrophyScreen/" + std::string(sound) + ".ogg"))) << sound;
}

}  // namespace

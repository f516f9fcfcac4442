// The program, headless, loads the demo pictures of data/ by path (as data files name them,
// with any separators and case), and they hold the pixels Pillow sees in the same files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "main/GameApp.h"
#include "main/StartFiles.h"
#include "src/varok/gleam/ResourcePaths.h"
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

}  // namespace

// The statistics file "saves/stats.dat" of the per-user folder: read at start, written at the
// end through a temporary file; a damaged file is ignored and kept aside, and a failed write
// keeps the old file without ending the program. And the common object data the start reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/ObjsDataReader.h"
#include "main/GameApp.h"
#include "Core/Session.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "main/StartFiles.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Without a window: the statistics need no display.
class WindowlessGame : public varok::game::GameApp {
 public:
  void CreateMainWindow() override {}
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  void SwitchScreenMode(bool /*windowed*/, bool /*use3D*/, bool /*force*/) override {}
};

class GameAppStatsTest : public ::testing::Test {
 protected:
  GameAppStatsTest() {
    testing_support::MakeProgramFolder(program);
  }
  ~GameAppStatsTest() override { platform::set_current_folder(folder); }

  uint32_t RunOnce() {
    WindowlessGame app;
    app.Init();
    return app.game_screen_system()->session_controller()->session()->stats_record().count;
  }

  std::string Stats() const { return user / "data/Vantorel41/Hidden Harbour/Harbourlight/saves/stats.dat"; }

  std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
};

TEST_F(GameAppStatsTest, TheStartsAreCountedAcrossRuns) {
  EXPECT_EQ(RunOnce(), 1u);
  ASSERT_TRUE(fs::exists(Stats()));
  EXPECT_EQ(RunOnce(), 2u);
  for (const auto& entry : fs::directory_iterator(fs::path(Stats()).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(GameAppStatsTest, ADamagedFileIsIgnored) {
  fs::create_directories(fs::path(Stats()).parent_path());
  // The form before the statistics were progress records: five starts, nine seconds, no counters.
  const std::string older =
      std::string("varok::io::Stream\2\0\0\0", 21) + std::string("\0\0\5\0\0\0\11\0\0\0\0\0\0\0", 14);
  for (const std::string& bytes : {std::string("garbage"), std::string(), std::string(3, '\xFF'), older}) {
    std::ofstream(Stats(), std::ios::binary) << bytes;
    EXPECT_EQ(RunOnce(), 1u);
  }
  // The next save writes over the path: a file that did not read is kept aside first.
  EXPECT_EQ(Read(Stats() + ".damaged"), "garbage");
}

TEST_F(GameAppStatsTest, AFailedWriteKeepsTheOldFileAndEndsNothing) {
  RunOnce();
  const std::string old = Read(Stats());
  // A file that another handle writes is not replaced: the write fails.
  platform::FileHandle writer = platform::open_file(Stats(), platform::kAccessWrite, platform::Disposition::OpenExisting);
  ASSERT_NE(writer, platform::kInvalidFile);
  EXPECT_NO_THROW(RunOnce());
  platform::close_file(writer);
  EXPECT_EQ(Read(Stats()), old);
}

TEST_F(GameAppStatsTest, TheWriteFollowsNoLinkAtATemporaryName) {
  RunOnce();
  std::ofstream(program / "victim") << "keep";
  for (const std::string& name : {Stats() + ".tmp", Stats() + ".tmp" + std::to_string(::getpid())})
    fs::create_symlink(program / "victim", name);
  EXPECT_EQ(RunOnce(), 2u);
  EXPECT_EQ(Read(program / "victim"), "keep");
  EXPECT_FALSE(fs::is_symlink(Stats()));
}

}  // namespace

// The same windowless start, looked at for the common object data it reads.
using GameAppStartTest = GameAppStatsTest;

TEST_F(GameAppStartTest, TheCommonObjectDataIsReadAtStart) {
  WindowlessGame app;
  app.Init();
  varok::game::core::ObjsDataReader& reader =
      app.game_screen_system()->session_controller()->session()->objs_data_reader();
  for (const char* name : {"apple", "cuckoo_clock", "mill"}) EXPECT_TRUE(reader.obj_data(varok::StrDup(name))) << name;
  EXPECT_FALSE(reader.obj_data(varok::StrDup("no_such_object")));
}

TEST_F(GameAppStartTest, AMissingObjectDocumentStopsTheStartWithItsName) {
  fs::remove(program / "data/logic/objects/Animated.xml");
  WindowlessGame app;
  try {
    app.Init();
    ADD_FAILURE() << "the start went on";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Animated.xml"), std::string::npos) << e.what();
  }
}

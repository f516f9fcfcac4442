#include "main/ShellApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/media/BassMusicInterface.h"
#include "framework/media/DSoundManager.h"
#include "platform/Audio.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ScopedEnv;

std::string RepositoryData() {
  std::string here = __FILE__;
  const char* tests = std::getenv("VAROK_TEST_DATA");
  return (tests ? std::string(tests) + "/../.." : here.substr(0, here.rfind('/')) + "/../..") + "/data";
}

// A window of its own number and the software display, without a display server.
class WindowedShellApp : public varok::game::ShellApp {
 public:
  void CreateMainWindow() override {
    SetMainWindow(7);
    SetDisplayDevice(std::make_unique<Gleam::DDInterface>(this));
  }
  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
};

}  // namespace

// The program's own click and title music, mixed on SDL's dummy driver.
TEST(ShellAppSoundTest, TheSoundAndTheMusicOfTheDataPlayHeadless) {
  std::string data = RepositoryData();
  std::string folder = platform::current_folder();
  testing_support::TempFolder temp;
  std::filesystem::copy(data, temp / "data", std::filesystem::copy_options::recursive);
  platform::set_current_folder(temp.path());
  ScopedEnv config{"XDG_CONFIG_HOME", temp / "config"};
  ScopedEnv home{"XDG_DATA_HOME", temp / "data-home"};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path()};
  ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
  {
    WindowedShellApp app;
    app.Init();
    ASSERT_TRUE(app.GetSoundManager()->IsInitialised());
    platform::AudioDevice::pause(true);  // the test takes the samples
    EXPECT_EQ(app.GetSoundManager()->GetSoundCount(), 1) << "the click";
    EXPECT_TRUE(app.GetMusicPlayer().is_playing());
    // The click was decoded once into the cache in the user's folder, not beside the program.
    bool cached = false;
    for (auto& entry : std::filesystem::recursive_directory_iterator(temp / "data-home"))
      cached = cached || entry.path().filename() == "click.wav";
    EXPECT_TRUE(cached);
    EXPECT_FALSE(std::filesystem::exists(temp / "data/sounds/click.wav"));

    for (int i = 0; i < 100; ++i) app.UpdateOnce();  // the music's fade-in
    std::vector<int16_t> samples(2 * 22050);
    platform::AudioDevice::mixer().mix(samples.data(), 22050);
    double energy = 0;
    for (int16_t s : samples) energy += std::abs(s);
    EXPECT_GT(energy / static_cast<double>(samples.size()), 50.0);
    platform::AudioDevice::pause(false);
  }
  platform::set_current_folder(folder);
}

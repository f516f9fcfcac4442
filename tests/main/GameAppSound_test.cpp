// The program's sound, headless on SDL's dummy audio driver: the music that its playlist names
// starts with the program, and the click of its first resource group plays; both are mixed by
// the test itself.
#include "main/GameApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/DSoundManager.h"
#include "platform/Audio.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/Sound.h"
#include "support/GameProgram.h"
#include "support/HeadlessRun.h"
#include "support/MixedLoudness.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The mean loudness of the next half second the device mixes, in sample steps.
double Loudness() { return testing_support::MixedLoudness(11025); }

}  // namespace

TEST(GameAppSoundTest, TheMusicAndTheClickOfTheDataPlayHeadless) {
  const std::string folder = platform::current_folder();
  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::HeadlessRun headless{user};
  testing_support::MakeProgramFolder(program);
  {
    testing_support::ProgramInItsFolder app;
    app.Init();
    ASSERT_NE(app.GetSoundManager(), nullptr);
    ASSERT_TRUE(app.GetSoundManager()->IsInitialised());
    platform::AudioDevice::pause(true);  // the test takes the samples
    EXPECT_TRUE(app.music_player().is_playing());
    for (int i = 0; i < 100; ++i) app.RunUpdate();  // the music fades in
    EXPECT_GT(Loudness(), 50.0) << "the music";

    app.stop_music();
    for (int i = 0; i < 100; ++i) app.RunUpdate();  // it fades out
    Loudness();
    EXPECT_LT(Loudness(), 1.0) << "silence without the music";
    const int click = app.resource_manager()->GetSoundOrThrow("SOUND_CLICK");
    EXPECT_NE(varok::gleam::play_sound(click, false), varok::gleam::no_sound_id);
    EXPECT_GT(Loudness(), 50.0) << "the click";

    // The click was decoded once into the cache in the user's folder, not beside the program.
    bool cached = false;
    for (const auto& entry : fs::recursive_directory_iterator(user.path()))
      cached = cached || entry.path().filename() == "click.wav";
    EXPECT_TRUE(cached);
    EXPECT_FALSE(fs::exists(program / "data/sounds/click.wav"));
    platform::AudioDevice::pause(false);
  }
  platform::set_current_folder(folder);
}

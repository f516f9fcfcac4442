/*
 * Plays songs through BassMusicInterface into a software mixer and compares the samples with what
 * outside decoders make of the same files. The fixture copies a test sound into a temporary
 * folder, loads it into a numbered slot, starts it and pulls frames with Mix, so song time passes
 * only as frames are mixed. Fades instead advance with calls to Update. The remaining tests cover
 * amplification, looping, pausing, volume limits, unplayable files and running without a mixer.
 */
#include "framework/media/BassMusicInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "support/RunProgram.h"
#include "support/Sounds.h"
#include "support/TempFolder.h"

using Gleam::BassMusicInterface;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// Both vectors must hold at least count samples, since nothing here checks it. The subtraction is
// done in int, so even 32767 - (-32768) does not overflow.
int WorstDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b, size_t count) {
  int worst = 0;
  for (size_t i = 0; i < count; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

class MusicTest : public ::testing::Test {
 protected:
  std::string Copy(const std::string& testSound, const std::string& as) {
    fs::copy_file(TestSound(testSound), temp / as, fs::copy_options::overwrite_existing);
    return temp / as;
  }
  std::vector<int16_t> Mix(size_t frames) {
    // Two interleaved samples, left and right, per frame.
    std::vector<int16_t> out(frames * 2);
    mixer.mix(out.data(), frames);
    return out;
  }
  // Plays the loaded stream once beside a reference decoder's samples (`beyond` frames more let it
  // end), then again from byte 5000 of them: frame 1250 of the stereo 16-bit data.
  void ExpectPlaysAs(int id, const std::vector<int16_t>& reference, size_t beyond) {
    music.PlayMusic(id, 0, true);
    std::vector<int16_t> ours = Mix(reference.size() / 2 + beyond);
    // Leaves the last two stereo frames out of the comparison and allows a difference of 2 per
    // sample. The reference must have at least 4 samples, or the unsigned subtraction wraps.
    EXPECT_LE(WorstDifference(ours, reference, reference.size() - 4), 2);
    EXPECT_FALSE(music.IsPlaying(id)) << "a song played once ends";

    music.PlayMusic(id, 5000, true);
    ours = Mix(2000);
    // Byte 5000 / 4 bytes per frame = frame 1250, which is sample 2500 of the interleaved data.
    // With 3000 samples compared, the reference needs at least 5500.
    std::vector<int16_t> tail(reference.begin() + 2500, reference.end());
    EXPECT_LE(WorstDifference(ours, tail, 3000), 2);
  }

  TempFolder temp;
  platform::Mixer mixer;
  // Declared last, so it is destroyed first, while the mixer it points to and the folder with its
  // songs still exist.
  BassMusicInterface music{Gleam::kNoWindow, &mixer};
};

std::vector<int16_t> Oggdec(const std::string& path) {
  // Asks for headerless signed 16-bit little-endian samples on standard output. The exit code is
  // checked with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  ProgramRun run = RunProgram({"oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", "-", path});
  EXPECT_EQ(run.exitCode, 0) << "oggdec (vorbis-tools) is needed";
  return AsSamples(run.output);
}

}  // namespace

TEST_F(MusicTest, AModulesFirstSecondSoundsAsOpenmpt123RendersIt) {
  std::string module = Copy("tune.mod", "tune.mod");
  ProgramRun run = RunProgram({"openmpt123", "--quiet", "--render", "--samplerate", "44100", "--end-time", "1",
                               "--output-type", "raw", "--force", module});
  ASSERT_EQ(run.exitCode, 0) << "openmpt123 is needed";
  // openmpt123 writes its result beside the module, which is why the module is first copied into
  // the temporary folder.
  std::vector<uint8_t> raw = FileBytes(module + ".raw");
  std::vector<float> reference(raw.size() / 4);
  std::memcpy(reference.data(), raw.data(), reference.size() * 4);
  // One second of stereo is 88200 floats. The loop below indexes the reference by our sample
  // count, so a shorter render must stop the test here.
  ASSERT_GE(reference.size(), 2u * 44100);

  ASSERT_TRUE(music.LoadMusic(0, module));
  music.PlayMusic(0, 0, true);
  std::vector<int16_t> ours = Mix(44100);
  int worst = 0;
  double energy = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    // Brings the float to the 16-bit range: 0.5 becomes 16384, and 1.0 would become 32768 but is
    // held at 32767.
    double expected = std::round(std::clamp(reference[i] * 32768.0, -32768.0, 32767.0));
    worst = std::max(worst, static_cast<int>(std::abs(ours[i] - expected)));
    energy += std::abs(expected);
  }
  EXPECT_LE(worst, 1);
  // Without this, two silent renders would agree and pass.
  EXPECT_GT(energy / static_cast<double>(ours.size()), 100.0) << "the tune is not silence";
}

TEST_F(MusicTest, OggStreamsPlayAsOggdecDecodesThem) {
  std::string song = Copy("tone.ogg", "theme.OGG");  // the extension is read without case
  std::vector<int16_t> reference = Oggdec(song);
  ASSERT_TRUE(music.LoadMusic(3, song));
  ExpectPlaysAs(3, reference, 100);
}

// sox reads MP3 through libmad, another decoder than ours; it leaves out the last frame's tail,
// which ours plays out.
std::vector<int16_t> SoxMp3(const std::string& path) {
  ProgramRun run = RunProgram({"sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-"});
  EXPECT_EQ(run.exitCode, 0) << "sox with its MP3 reader (libsox-fmt-mp3) is needed";
  return AsSamples(run.output);
}

TEST_F(MusicTest, Mp3StreamsPlayAsSoxDecodesThem) {
  std::string song = Copy("tone.mp3", "theme.Mp3");
  std::vector<int16_t> reference = SoxMp3(song);
  ASSERT_GT(reference.size(), 2u * 22050) << "half a second of stereo";
  ASSERT_TRUE(music.LoadMusic(2, song));
  // Two MP3 frames (1152 samples each) beyond what sox gives: the tail sox leaves out.
  ExpectPlaysAs(2, reference, 2 * 1152);
}

// The amplification is a module's own level in percent, 50 playing it as made; streams have none,
// and levels beyond 0..100 are refused.
TEST_F(MusicTest, AmplificationScalesAModuleOnly) {
  struct Case {
    double amplification;
    double scale;  // of the module as made
  };
  // The scale is the whole percent divided by 50: 0.25 gives 25 / 50 = 0.5, and 0.105 gives 10 /
  // 50 = 0.2, the half percent being dropped. 1.5 and -0.2 are refused and leave the module as
  // made.
  const Case cases[] = {{0.5, 1.0}, {0.25, 0.5}, {0.0, 0.0}, {1.5, 1.0}, {-0.2, 1.0}, {0.105, 0.2}};
  std::string module = Copy("tune.mod", "tune.mod");
  ASSERT_TRUE(music.LoadMusic(0, module));
  music.PlayMusic(0, 0, true);
  const std::vector<int16_t> asMade = Mix(22050);
  // All slots share one mixer, so this song would otherwise sound in the mixes below.
  music.StopMusic(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amplification);
    // Loaded afresh for each case, so a refused level shows the module's own loudness and not the
    // 0.0 set by the case before.
    ASSERT_TRUE(music.LoadMusic(1, module));
    music.SetAmplification(1, c.amplification);
    music.PlayMusic(1, 0, true);
    const std::vector<int16_t> amplified = Mix(22050);
    int worst = 0;
    for (size_t i = 0; i < asMade.size(); ++i)
      worst = std::max(worst, static_cast<int>(std::abs(amplified[i] - asMade[i] * c.scale)));
    EXPECT_LE(worst, 1);
    music.UnloadMusic(1);
  }

  std::string song = Copy("tone.ogg", "a.ogg");
  ASSERT_TRUE(music.LoadMusic(2, song));
  music.PlayMusic(2, 0, true);
  const std::vector<int16_t> stream = Mix(4000);
  music.SetAmplification(2, 0.1);
  music.PlayMusic(2, 0, true);
  // Playing from 0 again restarts the stream, so the samples must match exactly if the level had
  // no effect.
  EXPECT_EQ(Mix(4000), stream);
}

TEST_F(MusicTest, LoopingSongsGoOnAndPausedOnesWait) {
  std::string song = Copy("tone.ogg", "loop.ogg");
  ASSERT_TRUE(music.LoadMusic(1, song));
  music.PlayMusic(1, 0, false);
  Mix(44100 * 2);  // four times its length
  EXPECT_TRUE(music.IsPlaying(1));
  music.PauseAllMusic();
  EXPECT_FALSE(music.IsPlaying(1));
  EXPECT_EQ(Mix(16)[0], 0);
  music.ResumeAllMusic();
  EXPECT_TRUE(music.IsPlaying(1));
  music.UnloadMusic(1);
  EXPECT_FALSE(music.IsLoaded(1));
  EXPECT_FALSE(music.IsPlaying(1));
}

TEST_F(MusicTest, FadesStepOncePerUpdate) {
  ASSERT_TRUE(music.LoadMusic(0, Copy("tone.ogg", "a.ogg")));
  music.FadeIn(0, 0, 0.01, false);
  int updates = 0;
  // Steps of 0.01 need about 100 updates. Repeated adding of an inexact step may miss 1.0 by a
  // hair, hence the tolerance of one; the cap of 1000 ends the loop if the fade never arrives.
  while (music.GetSongVolume(0) < 1.0 && updates < 1000) {
    music.Update();
    ++updates;
  }
  EXPECT_NEAR(updates, 100, 1);
  music.FadeOut(0, true, 0.002);
  updates = 0;
  while (music.GetSongVolume(0) > 0.0 && updates < 1000) {
    music.Update();
    ++updates;
  }
  EXPECT_NEAR(updates, 500, 1);
  EXPECT_FALSE(music.IsPlaying(0)) << "stopped once faded";

  // A silent song only takes the flag; the fade does not start.
  music.FadeOut(0, false, 0.1);
  music.Update();
  EXPECT_EQ(music.GetSongVolume(0), 0.0);

  music.SetSongVolume(0, 0.8);
  music.SetSongVolumeCeiling(0, 0.5);
  EXPECT_DOUBLE_EQ(music.GetSongVolume(0), 0.5);
  music.FadeIn(0, 0, 0.2, false);
  // Ten steps of 0.2 would climb by 2.0, far past the ceiling, so the volume must be held at 0.5.
  for (int i = 0; i < 10; ++i) music.Update();
  EXPECT_DOUBLE_EQ(music.GetSongVolume(0), 0.5);
}

TEST_F(MusicTest, FilesThatCannotBePlayedDoNotLoad) {
  std::vector<uint8_t> cut = FileBytes(TestSound("tune.mod"));
  cut.resize(100);
  WriteBytes(temp / "cut.mod", cut);
  // Starts with the letters of an Ogg page but has no complete page behind them.
  WriteBytes(temp / "noise.ogg", {'O', 'g', 'g', 'S', 0, 0});
  WriteBytes(temp / "song.mp3", {0xFF, 0xFB, 0x90, 0});
  for (const std::string& name : {temp / "cut.mod", temp / "noise.ogg", temp / "song.mp3", temp / "missing.ogg"})
    EXPECT_FALSE(music.LoadMusic(0, name)) << name;
  EXPECT_FALSE(music.IsLoaded(0));
  music.PlayMusic(0, 0, false);  // nothing loaded: nothing happens
  EXPECT_FALSE(music.IsPlaying(0));
}

// No device means silence, not the end of the program.
TEST_F(MusicTest, WithoutADeviceMusicStaysSilent) {
  BassMusicInterface none(Gleam::kNoWindow);
  // The same sound loads in other tests, so the missing mixer is what makes this fail. The volume
  // is still kept and returned.
  EXPECT_FALSE(none.LoadMusic(0, Copy("tone.ogg", "b.ogg")));
  none.SetVolume(0.5);
  EXPECT_DOUBLE_EQ(none.GetVolume(), 0.5);
}


/*
 * Exercises the sound manager end to end: files are loaded into numbered slots, instances are
 * taken from those slots, and volume, pan and pitch are checked on them. Most of the work goes
 * through a fixture whose manager has a private mixer and resolves relative sound names against a
 * scratch working folder. Decoded formats leave a WAV in the cache folder, which later loads may
 * read instead of the source. The last case uses a real SDL device on the dummy driver and
 * compares mixed output, frame by frame, with a sum worked out by hand.
 */
#include "framework/media/DSoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/FileTime.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/Sounds.h"
#include "support/TempFolder.h"

using Gleam::DSoundInstance;
using Gleam::DSoundManager;
using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A manager on a mixer of its own, in a scratch folder made the working folder.
class SoundManagerTest : public ::testing::Test {
 protected:
  // The old folder is read in the initialiser list, before the body changes the working folder;
  // read any later, it would name the scratch folder.
  SoundManagerTest() : oldFolder(platform::current_folder()) {
    platform::set_current_folder(temp.path());
    fs::create_directories(temp / "data/sound");
    manager.SetCacheFolder(temp / "cache");
  }
  // Runs before the members are destroyed, so the process has left the scratch folder by the time
  // temp goes away.
  ~SoundManagerTest() override { platform::set_current_folder(oldFolder); }

  // The target is relative to the scratch folder, and its parent must exist, since copy_file
  // creates no folders. Overwriting lets a test replace a source it has already loaded.
  void Copy(const std::string& testSound, const std::string& to) {
    fs::copy_file(TestSound(testSound), temp / to, fs::copy_options::overwrite_existing);
  }

  // Declaration order matters here: members are destroyed in reverse, so the manager goes before
  // the mixer it points to, and temp goes last.
  TempFolder temp;
  std::string oldFolder;
  platform::Mixer mixer;
  DSoundManager manager{Gleam::kNoWindow, false, &mixer};
};

// The cast is unchecked, and a null instance stays null, so callers need a loaded id and a free
// slot.
DSoundInstance* Instance(DSoundManager& manager, int id) {
  return static_cast<DSoundInstance*>(manager.GetSoundInstance(id));
}

}  // namespace

// Attenuation is in hundredths of a decibel: -605 for volume 0.5 is a gain of 10^(-605/2000),
// about 0.498. Between 0.05 and 0.04 the curve drops straight to -10000, which stands for silence.
// Infinity must saturate at the largest int, because converting an out-of-range double to int is
// undefined.
TEST(SoundManagerVolumeTest, VolumeBecomesAttenuation) {
  struct Case {
    double volume;
    int attenuation;
  } cases[] = {{1.0, 0},
               {0.5, -605},
               {0.25, -1138},
               {0.05, -1956},
               {0.04, -10000},
               {0.0, -10000},
               // Below zero the logarithm has no value; such a volume is silence as well.
               {-1.0 / 9.0, -10000},
               {-0.5, -10000},
               {-1e300, -10000},
               {std::numeric_limits<double>::quiet_NaN(), -10000},
               {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()}};
  for (const Case& c : cases) EXPECT_EQ(DSoundManager::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(SoundManagerTest, WavIsPreferredAndLoadingANameTwiceKeepsItsId) {
  Copy("tone16m.wav", "data/sound/both.wav");
  Copy("tone.ogg", "data/sound/both.ogg");
  // Both formats exist under one name without an extension, so the rate checked below tells which
  // file was taken.
  int id = manager.LoadSound("data\\sound\\both");
  ASSERT_EQ(id, 255) << "the highest free id is taken";
  EXPECT_EQ(manager.GetBuffer(id)->format.rate, 22050) << "the WAV file, not the Ogg one";
  EXPECT_FALSE(fs::exists(temp / "cache/data/sound/both.wav")) << "WAV files are not cached";
  // With the WAV gone only the Ogg file could be loaded, so getting the same id and a count of 1
  // shows the name was matched against the loaded sounds.
  fs::remove(temp / "data/sound/both.wav");
  EXPECT_EQ(manager.LoadSound("data\\sound\\both"), id) << "not loaded again";
  EXPECT_EQ(manager.GetSoundCount(), 1);
  // Loading by name fills ids from the top, while this call reports the lowest free one.
  EXPECT_EQ(manager.GetFreeSoundId(), 0);
}

TEST_F(SoundManagerTest, DecodedSoundsAreCachedUntilTheirSourceChanges) {
  Copy("tone.ogg", "data/sound/x.ogg");
  ASSERT_TRUE(manager.LoadSound(10, "data\\sound\\x"));
  std::string cache = temp / "cache/data/sound/x.wav";
  ASSERT_TRUE(fs::exists(cache));
  // A copy of the samples, to compare with what the cache gives once the source is damaged.
  std::vector<uint8_t> decoded = manager.GetBuffer(10)->bytes;

  // The source is damaged but keeps its time: the cache still answers.
  int64_t time = *platform::file_modified_time(temp / "data/sound/x.ogg");
  // Writing changes the file's time, so the old time has to be put back afterwards or the cache
  // would count as stale.
  WriteBytes(temp / "data/sound/x.ogg", {'j', 'u', 'n', 'k'});
  platform::set_file_modified_time(temp / "data/sound/x.ogg", time);
  ASSERT_TRUE(manager.LoadSound(11, "data\\sound\\x"));
  EXPECT_EQ(manager.GetBuffer(11)->bytes, decoded);

  // Touched: the cache is stale, the source is decoded again (and now fails).
  platform::set_file_modified_time(temp / "data/sound/x.ogg", time + 10);
  EXPECT_FALSE(manager.LoadSound(12, "data\\sound\\x"));

  // A new good source rewrites the cache.
  Copy("mono.ogg", "data/sound/x.ogg");
  // The time is set by hand so that it surely differs from the ones used before, whatever the copy
  // gave the file.
  platform::set_file_modified_time(temp / "data/sound/x.ogg", time + 20);
  ASSERT_TRUE(manager.LoadSound(13, "data\\sound\\x"));
  EXPECT_EQ(manager.GetBuffer(13)->format.channels, 1);
  // Nothing changed since the last load, so this one can come from the rewritten cache and must
  // match the decoded samples.
  ASSERT_TRUE(manager.LoadSound(14, "data\\sound\\x"));
  EXPECT_EQ(manager.GetBuffer(14)->bytes, manager.GetBuffer(13)->bytes);
}

TEST_F(SoundManagerTest, AuSoundsAreDecodedAndCachedToo) {
  Copy("tone_ulaw.au", "data/sound/u.au");
  ASSERT_TRUE(manager.LoadSound(3, "data/sound/u"));
  EXPECT_TRUE(fs::exists(temp / "cache/data/sound/u.wav"));
  // The u-law source holds 8 bits a sample; decoding expands them to 16.
  EXPECT_EQ(manager.GetBuffer(3)->format.bits, 16);
}

// A name from data never makes the cache writer leave its folder.
TEST_F(SoundManagerTest, NamesThatLeaveTheCacheFolderAreNotCached) {
  // Made in advance because the recursive iterator below throws on a folder that does not exist.
  fs::create_directories(temp / "cache");
  fs::create_directories(temp / "sub/data");
  // From sub, a leading ".." leads back to the real sound. The sub/data folder exists so that
  // "data/../../data/sound/up" can be walked too.
  platform::set_current_folder(temp / "sub");
  Copy("tone.ogg", "data/sound/up.ogg");
  struct Case {
    std::string name;
  } cases[] = {{"../data/sound/up"}, {"..\\data\\sound\\up"}, {"data/../../data/sound/up"}, {temp / "data/sound/up"}};
  for (const Case& c : cases) {
    EXPECT_EQ(manager.CachePathFor(c.name), "") << c.name;
    // An empty cache path only turns caching off; the sound itself must still load.
    EXPECT_TRUE(manager.LoadSound(1, c.name)) << c.name;
  }
  EXPECT_FALSE(fs::exists(temp / "data/sound/up.wav"));
  EXPECT_FALSE(fs::exists(temp / "cache/../data/sound/up.wav"));
  size_t cached = 0;
  for (auto& entry : fs::recursive_directory_iterator(temp / "cache")) cached += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(cached, 0u);
}

TEST_F(SoundManagerTest, MissingAndBrokenSoundsFailWithoutAnId) {
  // The data chunk declares 255, 255, 255, 127, which is 0x7FFFFFFF bytes in little-endian order,
  // yet no sample follows.
  WriteBytes(temp / "data/sound/bad.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 255, 255, 255, 127});
  EXPECT_EQ(manager.LoadSound("data/sound/bad"), -1);
  EXPECT_EQ(manager.LoadSound("data/sound/none"), -1);
  EXPECT_FALSE(manager.LoadSound(256, "data/sound/none"));
  EXPECT_EQ(manager.GetSoundCount(), 0);
}

TEST_F(SoundManagerTest, ThirtyTwoInstancesAtMost) {
  Copy("tone16m.wav", "data/sound/t.wav");
  ASSERT_TRUE(manager.LoadSound(0, "data/sound/t"));
  // Each instance is playing and was not started as a one-shot, so none gives up its slot and the
  // 33rd request gets null.
  for (int i = 0; i < 32; ++i) {
    Gleam::SoundInstance* instance = manager.GetSoundInstance(0);
    ASSERT_NE(instance, nullptr) << i;
    EXPECT_TRUE(instance->Play(true, false));
  }
  EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
  EXPECT_EQ(manager.GetSoundInstance(256), nullptr);
  EXPECT_EQ(manager.GetSoundInstance(5), nullptr) << "an id without a sound";
}

TEST_F(SoundManagerTest, OneShotInstancesAreSweptAfterTheyEndEvenWhenStopped) {
  Copy("tone16m.wav", "data/sound/t.wav");
  ASSERT_TRUE(manager.LoadSound(0, "data/sound/t"));
  // Fills all 32 slots with one-shots; the request after the stop can succeed only if a slot was
  // taken back.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(manager.GetSoundInstance(0)->Play(false, true));
  manager.StopAllSounds();
  EXPECT_NE(manager.GetSoundInstance(0), nullptr) << "a stopped one-shot sound gives up its slot";
}

TEST_F(SoundManagerTest, PitchVolumeAndPanReachTheVoice) {
  Copy("tone16m.wav", "data/sound/t.wav");
  ASSERT_TRUE(manager.LoadSound(0, "data/sound/t"));
  DSoundInstance* instance = Instance(manager, 0);
  EXPECT_EQ(instance->GetFrequency(), 22050);
  // Twelve semitones double the rate: 22050 becomes 44100.
  instance->AdjustPitch(12);
  EXPECT_EQ(instance->GetFrequency(), 44100);
  instance->defaultFrequency = 44100;
  // Pitch is counted from defaultFrequency, not from the current rate. Down 60 semitones is five
  // octaves, 44100 / 32 = 1378.125, cut to 1378; up 24 would be 176400 and is held at 100000.
  instance->AdjustPitch(-60);
  EXPECT_EQ(instance->GetFrequency(), 1378);
  instance->AdjustPitch(24);
  EXPECT_EQ(instance->GetFrequency(), 100000);
  manager.SetMasterVolume(0.5);
  EXPECT_NEAR(manager.GetMasterVolume(), 0.5, 1e-4);
}

TEST_F(SoundManagerTest, WithoutADeviceLoadsSucceedAndInstancesAreSilent) {
  DSoundManager silent(Gleam::kNoWindow, false);
  EXPECT_FALSE(silent.IsInitialised());
  // No such file exists: without a device the load reports success all the same, so callers need
  // no special path.
  EXPECT_TRUE(silent.LoadSound(4, "data/sound/anything"));
  Gleam::SoundInstance* instance = silent.GetSoundInstance(4);
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(instance->Play(false, false));
  EXPECT_FALSE(instance->IsPlaying());
}

// An instance whose sound cannot be duplicated stays silent; the program goes on.
TEST_F(SoundManagerTest, AnInstanceWithoutItsBufferRunsOnSilently) {
  // The null buffer stands for a failed duplicate. Setters must still accept values and remember
  // them, though nothing can play.
  DSoundInstance instance(&manager, nullptr);
  EXPECT_FALSE(instance.Play(true, false));
  EXPECT_FALSE(instance.IsPlaying());
  instance.SetVolume(0.3);
  instance.AdjustPitch(3);
  EXPECT_DOUBLE_EQ(instance.GetVolume(), 0.3);
}

// Two sounds on the process's device (SDL's dummy driver), mixed and compared with a sum of the
// samples that Python's wave module reads from the same files.
TEST_F(SoundManagerTest, SoundsMixOnTheDummyDriverAsTheirSum) {
  // Must be set before the manager is made, because SDL reads the variable when its audio starts.
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  DSoundManager device(static_cast<Gleam::WindowHandle>(1), false);
  ASSERT_TRUE(device.IsInitialised());
  platform::AudioDevice::pause(true);  // the test pulls the samples itself
  std::vector<std::vector<int16_t>> reference;
  for (const char* name : {"tone16m.wav", "tone8s.wav"}) {
    ProgramRun run = PythonWave(TestSound(name));
    ASSERT_EQ(run.exitCode, 0) << "/usr/bin/python3 is needed";
    // The first line of the output is skipped; the rest is the samples as hex digits.
    std::string hex = run.output.substr(run.output.find('\n') + 1);
    std::vector<int16_t> values;
    bool eight = std::string(name) == "tone8s.wav";
    // A sample takes two hex digits at 8 bits and four at 16. The - 1 leaves out the newline at
    // the end.
    for (size_t i = 0; i + (eight ? 2 : 4) <= hex.size() - 1; i += eight ? 2 : 4) {
      int lo = std::stoi(hex.substr(i, 2), nullptr, 16);
      if (eight) {
        // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        values.push_back(static_cast<int16_t>((lo - 128) * 256));
      } else {
        int hi = std::stoi(hex.substr(i + 2, 2), nullptr, 16);
        // Low byte first: the digits 34 12 give 0x1234, and FF FF becomes -1 through the cast.
        values.push_back(static_cast<int16_t>(lo | hi << 8));
      }
    }
    reference.push_back(values);
  }
  Copy("tone16m.wav", "data/sound/a.wav");
  Copy("tone8s.wav", "data/sound/b.wav");
  ASSERT_TRUE(device.LoadSound(0, "data/sound/a"));
  ASSERT_TRUE(device.LoadSound(1, "data/sound/b"));
  platform::Mixer& deviceMixer = *device.GetMixer();
  std::vector<int16_t> drain(2 * 4096);
  deviceMixer.mix(drain.data(), 4096);
  Gleam::SoundInstance* a = device.GetSoundInstance(0);
  Gleam::SoundInstance* b = device.GetSoundInstance(1);
  a->SetVolume(0.5);
  b->SetPan(-1000);
  // Both at the mixer's rate, so that every output frame is one source frame.
  static_cast<DSoundInstance*>(a)->defaultFrequency = 22050;
  a->AdjustPitch(12);
  static_cast<DSoundInstance*>(b)->defaultFrequency = 11025;
  b->AdjustPitch(24);
  a->Play(false, false);
  b->Play(false, false);
  const size_t frames = 3000;
  std::vector<int16_t> out(frames * 2);
  deviceMixer.mix(out.data(), frames);
  // Resumed before the comparisons, since a failing ASSERT leaves the test at once.
  platform::AudioDevice::pause(false);
  double ga = std::pow(10.0, DSoundManager::VolumeToAttenuation(0.5) / 2000.0);
  // Pan -1000 lowers only the right side, by 10 dB, a gain of about 0.316; the left stays at full
  // level.
  double gbRight = std::pow(10.0, -1000 / 2000.0);
  for (size_t i = 0; i < frames; ++i) {
    // The first sound is mono and feeds both sides; past its end it adds nothing.
    double sa = i < reference[0].size() ? reference[0][i] : 0.0;
    // The second is interleaved stereo, so frame i needs samples 2i and 2i + 1.
    bool hasB = 2 * i + 1 < reference[1].size();
    double left = ga * sa + (hasB ? reference[1][2 * i] : 0.0);
    double right = ga * sa + (hasB ? gbRight * reference[1][2 * i + 1] : 0.0);
    // The sum is clamped to 16 bits as the output must be, and a difference of 1 allows for
    // rounding.
    ASSERT_NEAR(out[2 * i], std::clamp(std::round(left), -32768.0, 32767.0), 1) << i;
    ASSERT_NEAR(out[2 * i + 1], std::clamp(std::round(right), -32768.0, 32767.0), 1) << i;
  }
}

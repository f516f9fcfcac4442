/*
 * Checks how the application keeps its volumes and muting and passes them on to the music
 * interface and the sound manager. The application stores the volumes the user chose, while the
 * back-ends receive either those or silence, so most tests compare the two sides. Init connects
 * them: before it there may be nothing to play through, and settings or a replacement sound
 * manager must be in place by then. Single effects are followed through a sound manager that logs
 * the calls made on its instances.
 */
#include "framework/app/GleamAppBase.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/media/BassMusicInterface.h"
#include "framework/media/DSoundManager.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

using Gleam::GleamAppBase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Logs each call and then passes it to the real instance, so the base class's behaviour is kept.
// The log is held by reference and belongs to the manager, which must therefore outlive its
// instances.
class RecordingInstance : public Gleam::DSoundInstance {
 public:
  RecordingInstance(Gleam::DSoundManager* owner, std::vector<std::string>& log) : DSoundInstance(owner), calls(log) {}
  void SetPan(int newPan) override {
    calls.push_back("pan " + std::to_string(newPan));
    DSoundInstance::SetPan(newPan);
  }
  bool Play(bool looping, bool release) override {
    calls.push_back(std::string("play") + (looping ? " looping" : " once") + (release ? " released" : " kept"));
    return DSoundInstance::Play(looping, release);
  }

  std::vector<std::string>& calls;
};

// Serves one sound id and records what is done with its instances.
class RecordingSoundManager : public Gleam::DSoundManager {
 public:
  RecordingSoundManager() : DSoundManager(Gleam::kNoWindow, false) {}
  // The caller gets a plain pointer and the manager keeps ownership, so an instance played as
  // "released" still exists until the manager goes. An id other than servedId gives null, which is
  // how the tests reach the case of a missing sound.
  Gleam::SoundInstance* GetSoundInstance(int id) override {
    if (id != servedId) return nullptr;
    instances.push_back(std::make_unique<RecordingInstance>(this, calls));
    return instances.back().get();
  }

  int servedId = 7;
  std::vector<std::string> calls;
  // Declared after the log, so the instances are destroyed before the vector they refer to.
  std::vector<std::unique_ptr<RecordingInstance>> instances;
};

// Runs Init without a window or display.
class SoundApp : public GleamAppBase {
 public:
  void CreateMainWindow() override {}
  bool KeepWorkingDirectory(const std::string&) override { return true; }
  using GleamAppBase::SetSoundManager;

  // These two read what the back-ends were last given, as opposed to GetMusicVolume and
  // GetSfxVolume, which return the stored values.
  double MusicBackEnd() const { return GetMusicInterface()->GetVolume(); }
  double SfxBackEnd() const { return GetSoundManager()->GetVolume(); }
};

class SoundTest : public ::testing::Test {
 protected:
  testing_support::TempFolder temp;
  testing_support::UserFolders folders{temp};
};

}  // namespace

TEST_F(SoundTest, MutingCountsAndAutomaticMutingTakesBackOnlyItsOwn) {
  // M/U: the user mutes/unmutes; m/u: automatic muting (focus, minimising, fast-forwarding).
  struct Case {
    // One letter is one call, and the digit at the same place in the second string is the muted
    // state after it. In "mMuU" the count goes 1, 2, 1, 0, so the sound returns only at the last
    // step. In "uU" there is nothing to take back, and the count must not fall below zero.
    const char* steps;
    const char* mutedAfterEach;
  } cases[] = {
      // Losing focus, minimising, restoring, regaining focus.
      {"mmuu", "1110"},
      {"MmuU", "1110"},
      {"MMUU", "1110"},
      {"mMuU", "1110"},
      // An automatic unmute without its pair leaves the user's muting alone.
      {"MuU", "110"},
      {"uU", "00"},
  };
  for (const Case& c : cases) {
    // A fresh application for each case, so no mute count carries over from the one before.
    SoundApp app;
    app.Init();
    std::string muted;
    for (const char* step = c.steps; *step != '\0'; ++step) {
      char s = *step;
      // The argument tells automatic muting from the user's: true for the small letters.
      if (s == 'M' || s == 'm') app.Mute(s == 'm');
      if (s == 'U' || s == 'u') app.Unmute(s == 'u');
      muted += app.IsMuted() ? '1' : '0';
      // Muted or not, the stored volumes stay; only the back-ends hear the difference.
      EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.85);
      EXPECT_DOUBLE_EQ(app.MusicBackEnd(), app.IsMuted() ? 0.0 : 0.85) << c.steps;
      EXPECT_DOUBLE_EQ(app.SfxBackEnd(), app.IsMuted() ? 0.0 : 0.85) << c.steps;
    }
    EXPECT_EQ(muted, c.mutedAfterEach) << c.steps;
  }
}

TEST_F(SoundTest, UnmutingWhenNothingIsMutedStillReappliesTheVolumes) {
  SoundApp app;
  app.Init();
  // Something else changed the back-ends behind the application's back.
  app.GetMusicInterface()->SetVolume(0.1);
  app.GetSoundManager()->SetVolume(0.2);
  // Nothing is muted, so the count has nothing to give back, yet both stored volumes of 0.85 must
  // be sent out again over the 0.1 and 0.2.
  app.Unmute(false);
  EXPECT_FALSE(app.IsMuted());
  EXPECT_DOUBLE_EQ(app.MusicBackEnd(), 0.85);
  EXPECT_DOUBLE_EQ(app.SfxBackEnd(), 0.85);
}

TEST_F(SoundTest, VolumesStayBetweenSilenceAndFullLoudness) {
  // Values outside 0 to 1 are held at the nearer end. NaN needs care because every ordered
  // comparison with it is false, so a plain clamp would let it through; it must end as silence.
  struct Case {
    double given, kept;
  } cases[] = {
      {0.5, 0.5}, {0.0, 0.0}, {1.0, 1.0}, {1.5, 1.0}, {-0.25, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
  };
  SoundApp app;
  app.Init();
  for (const Case& c : cases) {
    app.SetMusicVolume(c.given);
    app.SetSfxVolume(c.given);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), c.kept) << c.given;
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), c.kept) << c.given;
    EXPECT_DOUBLE_EQ(app.MusicBackEnd(), c.kept) << c.given;
    EXPECT_DOUBLE_EQ(app.SfxBackEnd(), c.kept) << c.given;
  }
}

TEST_F(SoundTest, TheMasterVolumeIsTheMixersAndLeavesTheEffectVolumeAlone) {
  SoundApp app;
  // Without a sound manager there is no mixer to ask, and the answer is 0.
  EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 0.0);
  app.SetMasterVolume(0.3);  // no sound manager yet: nowhere to go
  app.Init();
  app.SetMasterVolume(0.4);
  EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 0.4);
  EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.85);
  EXPECT_DOUBLE_EQ(app.SfxBackEnd(), 0.85);
}

TEST_F(SoundTest, OneCallPlaysAnEffectOnceAndLetsItGo) {
  SoundApp app;
  app.PlaySoundById(7);  // nothing to play through yet
  auto manager = std::make_unique<RecordingSoundManager>();
  // Taken before the move, since the unique_ptr is empty afterwards; the application owns the
  // manager from then on.
  RecordingSoundManager* sounds = manager.get();
  app.SetSoundManager(std::move(manager));
  app.Init();
  // Init must keep a manager that was set beforehand and not put its own in its place.
  EXPECT_EQ(app.GetSoundManager(), sounds);

  app.PlaySoundAtPan(7, -2500);
  // The pan is set before playing starts, so the effect is never heard from the wrong side first.
  EXPECT_THAT(sounds->calls, ElementsAre("pan -2500", "play once released"));
  sounds->calls.clear();
  app.PlaySoundById(7);
  EXPECT_THAT(sounds->calls, ElementsAre("play once released"));
  sounds->calls.clear();
  // The manager returns null for id 8, and both calls must pass over that quietly.
  app.PlaySoundById(8);
  app.PlaySoundAtPan(8, 100);
  EXPECT_THAT(sounds->calls, IsEmpty());
}

TEST_F(SoundTest, VolumesAndMutingFollowTheSettingsFromTheStart) {
  const std::string key = "Vantorel41\\SoundTest";
  // Packs the value as four bytes, lowest first: 40 becomes 28 00 00 00 in hex. The cast to
  // unsigned keeps the shifts free of sign bits.
  auto dword = [](int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
    return platform::SettingValue{platform::kSettingInt32, bytes};
  };
  // Volumes are stored as percentages, so 40 is read as 0.4, and 250 would be 2.5 before the limit
  // applies.
  ASSERT_TRUE(platform::write_setting(key, "", "MusicVolume", dword(40)));
  ASSERT_TRUE(platform::write_setting(key, "", "SfxVolume", dword(250)));
  ASSERT_TRUE(platform::write_setting(key, "", "Muted", dword(1)));

  SoundApp app;
  // The key must be set before Init, which is where the settings are read.
  app.registryKey = key;
  app.Init();
  EXPECT_TRUE(app.IsMuted());
  EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.4);
  // A value beyond full loudness is held at it.
  EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 1.0);
  EXPECT_DOUBLE_EQ(app.MusicBackEnd(), 0.0);
  EXPECT_DOUBLE_EQ(app.SfxBackEnd(), 0.0);
  // The stored flag counts as a single muting by the user, so one user unmute lifts it and the
  // volumes from the settings reach the back-ends.
  app.Unmute(false);
  EXPECT_DOUBLE_EQ(app.MusicBackEnd(), 0.4);
  EXPECT_DOUBLE_EQ(app.SfxBackEnd(), 1.0);
}

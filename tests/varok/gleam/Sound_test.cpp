/*
 * Runs the sound and music functions against an application whose sound manager and music share a
 * mixer owned by the test. Tests move playback on by mixing samples or calling the update
 * functions, not by waiting. The fixture makes a temporary folder the working directory, so that
 * relative names such as data/sound/click.ogg lead there, and gives each test a per-user folder of
 * its own. The MusicPlayerTest cases swap in music that records its calls, and read the order of
 * songs from what it was asked to load.
 */
#include "src/varok/gleam/Sound.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/media/BassMusicInterface.h"
#include "framework/media/DSoundManager.h"
#include "platform/Audio.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "support/Sounds.h"
#include "support/TempFolder.h"
#include "support/UserFolders.h"

namespace fs = std::filesystem;
namespace vg = varok::gleam;
using namespace testing_support;

namespace {

// Music that records what is loaded and is told by the test whether a song still plays.
class RecordingMusic : public Gleam::BassMusicInterface {
 public:
  explicit RecordingMusic(platform::Mixer* onMixer) : BassMusicInterface(Gleam::kNoWindow, onMixer) {}
  // The name is recorded before the check, so a refused song still appears in loaded, while ids
  // gets only the songs that were accepted. A name containing "missing" is refused.
  bool LoadMusic(int id, const std::string& fileName) override {
    loaded.push_back(fileName);
    if (fileName.find("missing") != std::string::npos) return false;
    ids.push_back(id);
    return true;
  }
  bool IsPlaying(int id) override { return id == playingId; }
  void UnloadMusic(int id) override { unloaded.push_back(id); }
  std::vector<std::string> loaded;
  std::vector<int> ids;
  std::vector<int> unloaded;
  // At -1 a song reads as ended as soon as it starts, which lets a test move the player on with
  // each update().
  int playingId = -1;
};

// Made before the application and gone after it, so that its sounds leave the mixer first.
struct MixerHolder {
  // The order comes from MixerHolder being a base listed ahead of GleamAppBase. A mixer that was a
  // member of SoundApp would be destroyed before that base.
  platform::Mixer mixer;
};

// The application with a sound manager and music on a mixer of the test's own.
class SoundApp : public MixerHolder, public Gleam::GleamAppBase {
 public:
  explicit SoundApp(bool recording) : recordingMusic(recording) {
    SetSoundManager(std::make_unique<Gleam::DSoundManager>(Gleam::kNoWindow, false, &mixer));
  }
  void CreateMainWindow() override {}
  bool KeepWorkingDirectory(const std::string&) override { return true; }
  // Reads recordingMusic, which SoundApp's constructor sets after its bases are built, so this
  // must not be needed before the object is complete.
  Gleam::BassMusicInterface* CreateMusicInterface(Gleam::WindowHandle) override {
    if (recordingMusic) return new RecordingMusic(&mixer);
    return new Gleam::BassMusicInterface(Gleam::kNoWindow, &mixer);
  }
  // The cast is unchecked: it holds only for an app built with recording set to true, as
  // MusicPlayerTest does.
  RecordingMusic& Recorded() { return *static_cast<RecordingMusic*>(GetMusicInterface()); }

  bool recordingMusic;
};

// Counts up over the whole run, giving /SoundFunctions1, /SoundFunctions2 and so on, so a
// placeholder written by one test is not found by the next.
int gFolderCount = 0;

class SoundFunctionsTest : public ::testing::Test {
 protected:
  explicit SoundFunctionsTest(bool recording = false) : app(recording), oldFolder(platform::current_folder()) {
    Gleam::SetAppDataFolder("/SoundFunctions" + std::to_string(++gFolderCount));
    app.Init();
    platform::set_current_folder(temp.path());
    fs::create_directories(temp / "data/sound");
    fs::create_directories(temp / "data/music");
    app.GetSoundManager()->SetCacheFolder(temp / "cache");
  }
  // The destructor body runs before the members are destroyed, so the process has left the
  // temporary folder by the time temp goes.
  ~SoundFunctionsTest() override { platform::set_current_folder(oldFolder); }

  void Copy(const std::string& testSound, const std::string& to) {
    fs::copy_file(TestSound(testSound), temp / to, fs::copy_options::overwrite_existing);
  }

  // The order of these members matters: folders is built from temp, and temp must outlive both
  // folders and app.
  TempFolder temp;
  UserFolders folders{temp};
  SoundApp app;
  std::string oldFolder;
};

class MusicPlayerTest : public SoundFunctionsTest {
 protected:
  MusicPlayerTest() : SoundFunctionsTest(true) {}
};

}  // namespace

TEST_F(SoundFunctionsTest, PlayingByNameDropsTheExtensionAndCountsHandles) {
  Copy("tone.ogg", "data/sound/click.ogg");
  int first = vg::play_sound("data/sound/click.ogg", false, true);
  int second = vg::play_sound("data/sound/click.ogg", false, true);
  ASSERT_GE(first, 1);
  EXPECT_EQ(second, first + 1);
  // Either kind of slash, and .wav or no extension, lead to the same id, though the only file on
  // disk is click.ogg.
  EXPECT_EQ(app.GetSoundManager()->LoadSound("data\\sound\\click"), vg::load_sound("data/sound/click.wav", false))
      << "one id for the name without extension";
  EXPECT_TRUE(vg::is_sound_playing(first));
  vg::set_sound_volume_percent(first, 50);
  EXPECT_DOUBLE_EQ(vg::sound_volume(first), 0.5);
  // 0.499 is 49.9 percent. Reading back 50 shows that the percentage is rounded, as cutting it off
  // would give 49.
  vg::set_sound_volume(first, 0.499);
  EXPECT_EQ(vg::sound_volume_percent(first), 50);
  vg::release_sound(first);
  EXPECT_FALSE(vg::is_sound_playing(first));
  // A released handle is unknown from here on and reads as volume 0 instead of the 0.499 set
  // before.
  EXPECT_EQ(vg::sound_volume(first), 0.0);
}

TEST_F(SoundFunctionsTest, OneShotSoundsAreForgottenOnceEndedLoopingOnesStay) {
  Copy("tone16m.wav", "data/sound/t.wav");
  int once = vg::play_sound("data/sound/t", false, false);
  int looping = vg::play_sound("data/sound/t", true, false);
  // Two samples for each of the 44100 frames, which is why mix() is given half the size of the
  // vector.
  std::vector<int16_t> out(2 * 44100);
  app.mixer.mix(out.data(), 44100);  // longer than the sound
  vg::release_non_playing();
  EXPECT_FALSE(vg::is_sound_playing(once));
  // Not playing would be true of any ended sound. The volume of 0 shows that the handle itself is
  // gone, since nothing turned it down.
  EXPECT_EQ(vg::sound_volume(once), 0.0) << "forgotten";
  EXPECT_TRUE(vg::is_sound_playing(looping));
  vg::release_sound(looping);
}

// Placeholders for missing sounds go to the per-user folder; the program's data stays untouched.
TEST_F(SoundFunctionsTest, MissingSoundsLeaveAPlaceholderInTheUserFolderOnly) {
  EXPECT_EQ(vg::play_sound("data/sound/missing.ogg", false, true), vg::no_sound_id);
  EXPECT_FALSE(fs::exists(temp / "data/sound/missing.wav"));
  // The placeholder keeps the relative path data/sound below the per-user folder, and ends in .wav
  // although an .ogg was asked for.
  std::string placeholder = platform::resolve_path(Gleam::GetAppDataFolder() + "/data/sound/missing.wav");
  ASSERT_TRUE(fs::exists(placeholder));
  std::vector<uint8_t> bytes = FileBytes(placeholder);
  ASSERT_EQ(bytes.size(), 50u);
  EXPECT_EQ(bytes[4], 50);
  EXPECT_EQ(bytes[36], 18);
  // Three bytes mark a file that is already there: had it been written again, its size would be
  // back at 50.
  WriteBytes(placeholder, std::vector<uint8_t>{1, 2, 3});
  EXPECT_FALSE(vg::create_empty_wav("data\\sound\\missing.wav"));
  EXPECT_EQ(FileBytes(placeholder).size(), 3u) << "an existing file is not overwritten";

  // Names that climb out with ".." or start at the root are refused, also when the first part is
  // an ordinary folder such as data.
  for (const char* name : {"../outside.wav", "data/../../outside.wav", "/tmp/outside.wav"})
    EXPECT_FALSE(vg::create_empty_wav(name)) << name;
  EXPECT_FALSE(fs::exists(platform::resolve_path(Gleam::GetAppDataFolder() + "/../outside.wav")));
}

TEST(RandomVariantTest, TheIndexStaysInsideTheListForEveryDraw) {
  // At r equal to rMax a plain count * r / rMax would give 3 for a list of 3, one past its end. 4
  // * 0x7FFFFFFF does not fit in an int, and an r above rMax must still give the last index.
  struct Case {
    int count, r, rMax, index;
  } cases[] = {{3, 0, 32767, 0}, {3, 32767, 32767, 2}, {3, 16383, 32767, 1}, {4, 32767, 32767, 3},
               {4, 0x7FFFFFFF, 0x7FFFFFFF, 3}, {4, 0x7FFFFFFF, 32767, 3}, {1, 5, 32767, 0}};
  for (const Case& c : cases) EXPECT_EQ(vg::random_variant_index(c.count, c.r, c.rMax), c.index) << c.count << " " << c.r;
}

TEST_F(SoundFunctionsTest, RandomSoundsPickAmongTheNumberedVariants) {
  Copy("tone16m.wav", "data/sound/step_0.wav");
  Copy("tone8s.wav", "data/sound/step_1.wav");
  // With a fixed seed the twelve draws do not change from run to run, so missing one of the two
  // variants cannot happen by chance.
  platform::srand(1);
  std::set<int> ids;
  for (int i = 0; i < 12; ++i) {
    int handle = vg::play_random_sound("data/sound/step", false);
    ASSERT_NE(handle, vg::no_sound_id);
    vg::release_sound(handle);
  }
  EXPECT_EQ(app.GetSoundManager()->GetSoundCount(), 2) << "both variants were played";
}

TEST_F(SoundFunctionsTest, VolumesInPercent) {
  vg::set_sfx_volume_percent(40);
  EXPECT_EQ(vg::sfx_volume_percent(), 40);
  vg::set_music_volume_percent(70);
  EXPECT_EQ(vg::music_volume_percent(), 70);
}

TEST_F(SoundFunctionsTest, MusicIdsCountUpOnlyForLoadedSongs) {
  Copy("tone.ogg", "data/music/a.ogg");
  int first = vg::load_music_next_id("data/music/a.ogg");
  ASSERT_NE(first, vg::invalid_music_id);
  // A failed load uses up no id: the next song that loads gets first + 1, not first + 2.
  EXPECT_EQ(vg::load_music_next_id("data/music/none.ogg"), vg::invalid_music_id);
  EXPECT_EQ(vg::load_music_next_id("data/music/a.ogg"), first + 1);
  vg::play_music(first, 0, false);
  EXPECT_TRUE(vg::is_music_playing(first));
  vg::stop_music(first);
  EXPECT_FALSE(vg::is_music_playing(first));
}

TEST_F(MusicPlayerTest, APlaylistPlaysInOrderAndStartsAgainAfterStop) {
  // "a" ends in CR LF, "b" in LF and "c" in nothing, so the last line also counts without a line
  // end.
  WriteBytes(temp / "data/music/playlist.txt", std::vector<uint8_t>{'a', '\r', '\n', 'b', '\n', 'c'});
  vg::MusicPlayer player;
  EXPECT_FALSE(player.load_playlist("data/music/nothing.txt"));
  ASSERT_TRUE(player.load_playlist("data/music/playlist.txt"));
  EXPECT_EQ(player.playlist_file(), "data/music/playlist.txt");
  RecordingMusic& music = app.Recorded();
  player.play();
  // play() loads "a"; the three updates load "b", "c" and, back at the top, "a".
  for (int i = 0; i < 3; ++i) {
    music.playingId = -1;  // the song ended
    player.update();
  }
  EXPECT_EQ(music.loaded, (std::vector<std::string>{"a", "b", "c", "a"})) << "line ends of either kind are cut";
  player.stop();
  EXPECT_FALSE(player.is_playing());
  player.play();
  EXPECT_EQ(music.loaded.back(), "a");
  EXPECT_EQ(music.loaded.size(), 5u);
}

// The random order on a generator of its own leaves the game's numbers as they were: when a song
// ends is the sound device's pace, and a played demo must draw the same numbers as its recording.
// On the game's generator each pick takes one of its numbers.
TEST_F(MusicPlayerTest, ARandomOrderOfItsOwnLeavesTheGamesNumbersAlone) {
  WriteBytes(temp / "data/music/playlist.txt", std::vector<uint8_t>{'a', '\n', 'b', '\n', 'c', '\n', 'd', '\n'});
  platform::srand(5);
  std::vector<int> numbers;
  for (int i = 0; i < 5; ++i) numbers.push_back(platform::rand());
  RecordingMusic& music = app.Recorded();
  for (const bool own : {false, true}) {
    vg::MusicPlayer player;
    player.set_order(1);
    player.set_own_random(own);
    ASSERT_TRUE(player.load_playlist("data/music/playlist.txt"));
    music.loaded.clear();
    // Seeded after the playlist is loaded, so only the draws from play() on are measured.
    platform::srand(5);
    player.play();
    for (int i = 0; i < 3; ++i) player.update();
    ASSERT_EQ(music.loaded.size(), 4u) << own;
    // Four songs are picked, one by play() and three by the updates. On the game's generator they
    // take numbers[0] to numbers[3], leaving numbers[4] as the next; with a generator of its own
    // the next is still numbers[0].
    EXPECT_EQ(platform::rand(), numbers[own ? 0 : 4]) << own;
    for (const std::string& song : music.loaded) EXPECT_TRUE(song == "a" || song == "b" || song == "c" || song == "d") << song;
  }
}

TEST_F(MusicPlayerTest, ASongThatDoesNotLoadHaltsThePlayerUntilNext) {
  WriteBytes(temp / "data/music/playlist.txt", std::vector<uint8_t>{'m', 'i', 's', 's', 'i', 'n', 'g', '\n', 'b', '\n'});
  vg::MusicPlayer player;
  ASSERT_TRUE(player.load_playlist("data/music/playlist.txt"));
  player.play();
  // Without the halt this update would find no song playing and load "b", making two names.
  player.update();
  EXPECT_EQ(app.Recorded().loaded.size(), 1u);
  player.next();
  EXPECT_EQ(app.Recorded().loaded.back(), "b");
}

TEST_F(SoundFunctionsTest, ANewSongFadesInWhileTheOldOneFadesOutAndIsUnloaded) {
  Copy("tone.ogg", "data/music/a.ogg");
  Copy("mono.ogg", "data/music/b.ogg");
  WriteBytes(temp / "data/music/list.txt", std::vector<uint8_t>{'d', 'a', 't', 'a', '/', 'm', 'u', 's', 'i', 'c', '/', 'a', '.', 'o', 'g', 'g', '\n',
                                            'd', 'a', 't', 'a', '/', 'm', 'u', 's', 'i', 'c', '/', 'b', '.', 'o', 'g', 'g', '\n'});
  auto* music = app.GetMusicInterface();
  vg::MusicPlayer player;
  // At 0.01 for each Update(), 100 calls carry a volume the whole way between 0 and 1.
  player.set_fade_in_speed(0.01);
  player.set_fade_out_speed(0.01);
  ASSERT_TRUE(player.load_playlist("data/music/list.txt"));
  player.play();
  for (int i = 0; i < 100; ++i) music->Update();
  int a = -1;
  // The test has no handle to the player's song, so it searches for the first loaded id. The next
  // song loaded then has the id after it.
  for (int id = 0; id < 1000 && a < 0; ++id)
    if (music->IsLoaded(id)) a = id;
  ASSERT_GE(a, 0);
  EXPECT_DOUBLE_EQ(music->GetSongVolume(a), 1.0);
  player.next();
  int b = a + 1;
  ASSERT_TRUE(music->IsLoaded(b));
  for (int i = 0; i < 100; ++i) {
    music->Update();
    player.update();
  }
  EXPECT_DOUBLE_EQ(music->GetSongVolume(b), 1.0);
  EXPECT_FALSE(music->IsLoaded(a)) << "unloaded once silent";
}

TEST_F(SoundFunctionsTest, HandlesOfInstancesTheManagerDeletedAreForgotten) {
  Copy("tone16m.wav", "data/sound/t.wav");
  int handle = vg::play_sound("data/sound/t", true, false);
  ASSERT_NE(handle, vg::no_sound_id);
  // The instance goes without the sound functions being told, so they still hold its handle. Each
  // call below must treat that handle as unknown and not reach for the deleted instance.
  app.GetSoundManager()->ReleaseAllInstances();
  EXPECT_FALSE(vg::is_sound_playing(handle));
  vg::set_sound_volume(handle, 0.2);
  vg::release_sound(handle);
  vg::release_non_playing();
  EXPECT_NE(vg::play_sound("data/sound/t", false, false), vg::no_sound_id);
}

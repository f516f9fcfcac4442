/*
 * Drives AmbientSounds with a clock that moves only when a test moves it and a player that records
 * starts instead of making sound. The fixture writes a small XML list into a temporary folder, a
 * test loads it and calls update, and the list starts and releases sounds through the callbacks
 * that FakeSounds hands out. What was started, and when, is then read from the fake. A list and
 * its fake share one clock, so start times can be compared directly with the intervals. The last
 * test instead loads the garden's list from the repository and compares it with a Python script's
 * reading.
 */
#include "Gui/play/AmbientSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/Random.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

// Sounds that play until released; the looped ones forever, the others for a second.
struct FakeSounds {
  // One call of play; at is the fake clock's reading at that moment, so the differences between
  // entries are the gaps between starts.
  struct Played {
    std::string path;
    bool looped;
    float at;
  };
  float now = 0;
  std::vector<Played> played;
  // Ids that were started and not yet released. A sound that has run out stays here until it is
  // released, so playing also looks at the time.
  std::set<int> live;

  // An id is the position in played counted from 1, so id 3 is played[2]. Ids must come from the
  // play callback, as 0 would index outside the vector.
  bool playing(int id) const {
    const Played& p = played[static_cast<size_t>(id - 1)];
    return live.count(id) > 0 && (p.looped || now < p.at + 1.0f);
  }
  size_t playing_count() const {
    size_t n = 0;
    for (int id : live) n += playing(id) ? 1 : 0;
    return n;
  }

  // The callbacks hold this, so the FakeSounds must stay at its place and outlive the list that
  // uses them.
  AmbientSounds::Player player() {
    AmbientSounds::Player p;
    p.play = [this](const std::string& path, bool looped) {
      played.push_back({path, looped, now});
      // Taken after the push, the size is the new sound's id: the first sound gets 1.
      live.insert(static_cast<int>(played.size()));
      return static_cast<int>(played.size());
    };
    p.is_playing = [this](int id) { return playing(id); };
    p.release = [this](int id) { live.erase(id); };
    return p;
  }
};

class AmbientSoundsTest : public testing::Test {
 protected:
  // The same path is written on each call, so a new list replaces the previous one. The unnamed
  // stream closes at the end of its statement, which leaves the file complete before it is loaded.
  std::string List(const std::string& items) {
    const std::string path = temp / "amb.xml";
    std::ofstream(path) << "<ambient><sounds>" << items << "</sounds></ambient>";
    return path;
  }
  static std::string Sound(int i, const std::string& fname, const std::string& looped, const std::string& interval) {
    return "<sound" + std::to_string(i) + " fname=\"" + fname + "\" looped=\"" + looped + "\" time_interval=\"" +
           interval + "\"/>";
  }
  // Plays for the seconds in steps of a hundredth, active or not.
  void Run(AmbientSounds& list, float seconds, bool active = true) {
    // Three seconds make 300 updates. With active false the updates still happen but the clock
    // stands still, as play time does in a pause.
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
      if (active) fake.now += 0.01f;
      list.update(active);
    }
  }

  testing_support::TempFolder temp;
  // Declared before sounds, whose initializer takes its callbacks from it and which must be
  // destroyed first.
  FakeSounds fake;
  AmbientSounds sounds{[this] { return fake.now; }, fake.player()};
};

// Entries are looked up by number from sound0 upwards: a list with 0 and 2 gives only the first,
// and a sound0 without time_interval gives none even though sound1 is complete.
TEST_F(AmbientSoundsTest, TheListEndsAtTheFirstSoundMissingAnAttributeOrANumber) {
  const struct {
    std::string list;
    std::vector<std::string> files;
  } cases[] = {
      {Sound(0, "wind", "1", "0;0") + Sound(2, "bird", "0", "5;10"), {"wind"}},
      {Sound(0, "wind", "true", "0") + Sound(1, "bird", "false", "5;10"), {"wind", "bird"}},
      {"<sound0 fname=\"wind\" looped=\"1\"/>" + Sound(1, "bird", "0", "5;10"), {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    AmbientSounds list([] { return 0.0f; }, fake.player());
    list.load(List(c.list));
    std::vector<std::string> files;
    for (const AmbientSounds::Entry& e : list.sounds()) files.push_back(e.fname);
    EXPECT_EQ(files, c.files) << c.list;
  }
  // A file that does not exist leaves an empty list that has not started, while a looped value
  // that is no truth value throws.
  AmbientSounds missing([] { return 0.0f; }, fake.player());
  missing.load(temp / "none.xml");
  EXPECT_TRUE(missing.sounds().empty());
  EXPECT_EQ(missing.state(), AmbientSounds::not_started);
  EXPECT_THROW(missing.load(List(Sound(0, "wind", "yes", "1;2"))), std::exception);
}

// No update is called here: load itself starts the looped sound. The bird also loops, but its
// number leaves a gap after sound0, so one start is expected.
TEST_F(AmbientSoundsTest, ALoopedSoundStartsAtOnceFromItsFolder) {
  sounds.load(List(Sound(0, "wind", "1", "0;0") + Sound(2, "bird", "1", "0;0")));
  ASSERT_EQ(fake.played.size(), 1u);
  EXPECT_EQ(fake.played[0].path, "data//sound//game//amb//wind");
  EXPECT_TRUE(fake.played[0].looped);
  EXPECT_EQ(sounds.state(), AmbientSounds::playing);
}

// Over many seeds, each start of a sound that does not loop follows the previous one (or the
// level's start) by a time within its interval; a single number n means between 0 and n.
TEST_F(AmbientSoundsTest, RandomStartsKeepTheirIntervalsOfPlayTime) {
  const struct {
    std::string interval;
    float low, high;
  } cases[] = {{"5;10", 5, 10}, {"7", 0, 7}};
  for (const auto& c : cases) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      platform::srand(seed);
      // Each seed gets its own clock and record, so the first gap can be measured from 0.
      FakeSounds local;
      AmbientSounds list([&local] { return local.now; }, local.player());
      list.load(List(Sound(0, "bird", "0", c.interval)));
      // 6000 steps of a hundredth are 60 seconds of play time, with the pause halfway.
      for (int i = 0; i < 6000; ++i) {
        local.now += 0.01f;
        list.update(true);
        // A pause in the middle: play time stands still and nothing starts.
        if (i == 3000) {
          const size_t before = local.played.size();
          for (int k = 0; k < 500; ++k) list.update(false);
          EXPECT_EQ(local.played.size(), before);
          list.update(true);
        }
      }
      ASSERT_GE(local.played.size(), 4u) << c.interval;
      for (size_t k = 0; k < local.played.size(); ++k) {
        // The one gap that spans the pause near 30 seconds is not held to the interval.
        if (k > 0 && local.played[k - 1].at <= 30.0f && local.played[k].at > 30.0f) continue;
        const float gap = local.played[k].at - (k == 0 ? 0.0f : local.played[k - 1].at);
        // A start can only happen on an update, so the gap may be off by a step of 0.01; two steps
        // are allowed for.
        EXPECT_GE(gap, c.low - 0.02f) << c.interval << " seed " << seed;
        EXPECT_LE(gap, c.high + 0.02f) << c.interval << " seed " << seed;
      }
    }
  }
}

TEST_F(AmbientSoundsTest, APauseStopsEverySoundAndTheReturnRestartsTheLoopedOnes) {
  platform::srand(3);
  sounds.load(List(Sound(0, "wind", "1", "0;0") + Sound(1, "bird", "0", "1;2")));
  // Three seconds are enough for the bird's first start, due within 1 to 2 seconds, on top of the
  // wind that started at load.
  Run(sounds, 3);
  ASSERT_GE(fake.played.size(), 2u);
  sounds.update(false);
  EXPECT_EQ(fake.playing_count(), 0u);
  EXPECT_EQ(sounds.state(), AmbientSounds::stopped);
  const size_t before = fake.played.size();
  Run(sounds, 5, false);
  EXPECT_EQ(fake.played.size(), before) << "nothing starts while another screen is on top";
  sounds.update(true);
  // Exactly one new start: the wind returns on the first active update, while the bird has to wait
  // for its interval again.
  ASSERT_EQ(fake.played.size(), before + 1);
  EXPECT_EQ(fake.played.back().path, "data//sound//game//amb//wind");
}

// A restarted level loads its list again: each sound once, not twice.
TEST_F(AmbientSoundsTest, ALoadAgainReplacesTheSounds) {
  const std::string list = List(Sound(0, "wind", "1", "0;0") + Sound(1, "bird", "0", "1;2"));
  sounds.load(list);
  sounds.update(false);
  sounds.load(list);
  EXPECT_EQ(sounds.sounds().size(), 2u);
  EXPECT_EQ(fake.playing_count(), 1u) << "the looped sound plays once";
}

// The garden's list read by an ElementTree walk of its own gives the sounds our reader gives.
TEST_F(AmbientSoundsTest, TheGardensListAgreesWithAnElementTreeWalk) {
  const std::string list = std::string(VAROK_REPOSITORY) + "/data/sound/game/amb/garden.xml";
  const std::string out = temp / "walk.txt";
  const std::string command =
      std::string("/usr/bin/python3 ") + VAROK_REPOSITORY + "/tests/Gui/play/amb_keys.py '" + list + "' '" + out + "'";
  // The script writes the expected lines into the file read below; a failed run ends the test here
  // rather than comparing with nothing.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream walked(out);
  std::vector<std::string> expected;
  for (std::string line; std::getline(walked, line);) expected.push_back(line);
  sounds.load(list);
  std::vector<std::string> ours;
  for (const AmbientSounds::Entry& e : sounds.sounds()) {
    // The interval is written in whole numbers to match the script's lines: 5 and 10 become
    // "5;10", and a fraction would be cut off.
    std::string interval = std::to_string(static_cast<int>(e.time_interval.x)) + ";" +
                           std::to_string(static_cast<int>(e.time_interval.y));
    ours.push_back(e.fname + "\t" + (e.looped ? "true" : "false") + "\t" + interval);
  }
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(ours.size(), 2u) << "one looped sound, one at random";
}

}  // namespace
}  // namespace varok::game::gui

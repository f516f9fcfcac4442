// The real program killed (SIGKILL) while it writes a file it saves by itself, at moments from the
// creation of its temporary file to just after the rename, and started again from what each kill
// left: the best results, which a first start fills with the skin's rows, and the players' file,
// which it saves when the last player, who never played, logs in at the main menu. Whatever the
// moment, the file is either as before or whole and new, and the next run starts from it cleanly.
// Then the restart copy that a level's new beginning writes (the developer start begins the pier at
// once, its intro dialog taken as done): killed while it is written, the player's folder holds no
// copy or a whole one, which a restart puts back. Last the level's autosave, written as the program
// is asked to end, without blots and with them, and replacing an earlier save of the level: killed
// while it is written, the save and the blot picture beside it belong together.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core/BestResults.h"
#include "Core/CampaignPlayer.h"
#include "Core/LevelStateIo.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/RestartCopy.h"
#include "Core/ResultsManager.h"
#include "support/DataFolder.h"
#include "support/HeadlessRun.h"
#include "support/PngFile.h"
#include "support/ProgramData.h"
#include "support/RunProgram.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace varok::game {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kPlayer = "Mira Holt";
constexpr const char* kCopiedLevel = "0;0";
// The developer switches every run starts with; a test that wants more replaces this line.
constexpr const char* kDebugLine = "<debug skip_logo=\"true\" fast_game_loading=\"true\"/>";

fs::path find_file(const fs::path& folder, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.path().filename() == name) return entry.path();
  return {};
}

// The program started in the background, its output dropped; killed when still running at the end.
class Child {
 public:
  explicit Child(const std::string& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (::posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (m_pid > 0) kill_now();
  }
  bool started() const { return m_pid > 0; }
  bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
  // Asked to end, as the desktop asks at log-out.
  void terminate() {
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
  }
  // True when the program ended by itself within `limit`.
  bool ended_within(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (m_pid > 0 && Clock::now() < end) {
      if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return true;
      }
      ::usleep(20000);
    }
    return false;
  }
  void kill_now() {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

// What a saved file holds as the test reads it.
enum class Left { Unreadable, Before, New, Other };

// The reader works on a copy, so that the program's file stays as the kill left it (a damaged file
// would be moved aside, the players' list saves itself when it goes).
fs::path scratch_copy(const fs::path& path, const fs::path& scratch) {
  const fs::path copy = scratch / path.filename();
  fs::remove(fs::path(copy.string() + ".damaged"));
  fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
  return copy;
}

// The player as seeded, or with the campaign the log-in gave.
Left read_players(const fs::path& path, const fs::path& scratch) {
  if (!fs::exists(path)) return Left::Other;
  const fs::path copy = scratch_copy(path, scratch);
  core::ProfilesList list;
  list.open(copy.string());
  if (!list.error().empty() || fs::exists(copy.string() + ".damaged")) return Left::Unreadable;
  if (list.profiles().size() != 1 || list.profiles()[0]->name() != kPlayer) return Left::Other;
  return list.profiles()[0]->has_campaign_player() ? Left::New : Left::Before;
}

// No results yet, or the skin's rows written so far: each row is added, and the file written, on
// its own, so any count of them up to ten is a whole file.
Left read_results(const fs::path& path, const fs::path& scratch) {
  if (!fs::exists(path)) return Left::Before;
  const fs::path copy = scratch_copy(path, scratch);
  core::ResultsManager results(copy.string(), core::best_results_limit);
  if (!results.error().empty() || fs::exists(copy.string() + ".damaged")) return Left::Unreadable;
  const size_t rows = results.top_entries(core::best_results_table_name, 100).size();
  return rows >= 1 && rows <= 10 ? Left::New : Left::Other;
}

class KilledWhileSavingTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::LinkOrCopyProgram(VAROK_GAME_PROGRAM, program / "game");
    fs::copy(testing_support::RepositoryData(), program / "data", fs::copy_options::recursive);
    // Every run goes to the main menu by itself: neither the logos nor the loading screen's
    // least showing time are waited for.
    testing_support::EditProgramData(program.path(), "config/config.cfg.xml", "<root>",
                                     std::string("<root>\n  ") + kDebugLine);
  }

  // One run to its first logo frame, which makes the per-user folders; the saves folder.
  fs::path first_run() {
    testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};
    const testing_support::ProgramRun ran = testing_support::RunProgram({program / "game"}, true);
    EXPECT_EQ(ran.exitCode, 0) << ran.output;
    const fs::path stats = find_file(user.path(), "stats.dat");
    return stats.empty() ? fs::path() : stats.parent_path();
  }

  // The player who never played, logged in last: the main menu logs the player in and saves the
  // players' file with the player's new campaign.
  void seed(const fs::path& saves) {
    {
      core::ProfilesList list;
      list.open((saves / "profiles.dat").string());
      list.add_unique(std::make_shared<core::Profile>(kPlayer));
      ASSERT_TRUE(list.save()) << list.error();
    }
    seeded_players = testing_support::ReadText(saves / "profiles.dat");
    std::string options = testing_support::ReadText(program / "data/config/config_user.cfg.xml");
    const size_t root = options.find("<root>");
    ASSERT_NE(root, std::string::npos);
    options.insert(root + 6, std::string("\n  <profiles last_logged=\"") + kPlayer + "\"/>");
    testing_support::WriteText(saves.parent_path() / "config/config_user.cfg.xml", options);
  }

  // The moments of the save that the watch on the saves folder sees.
  enum class Mark { TemporaryMade, TemporaryClosed, Renamed };

  // Starts the program and kills it `delay` after the mark of the save of `file` in the saves
  // folder. False when the mark never came. `window` receives the time from the temporary file's
  // making to the rename, when both were seen.
  bool run_and_kill(const fs::path& saves, const std::string& file, Mark mark, std::chrono::microseconds delay,
                    std::chrono::microseconds* window = nullptr) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, saves.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO);
    Child child(program / "game");
    bool seen = false;
    Clock::time_point made{};
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!seen && child.started() && Clock::now() < end) {
      pollfd wait{watch, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) {
        if (!child.running()) break;
        continue;
      }
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        const bool temporary = name.rfind(file + ".tmp", 0) == 0;
        Mark now = Mark::TemporaryMade;
        bool marked = false;
        if (temporary && (event->mask & IN_CREATE)) {
          made = Clock::now();
          marked = true;
        } else if (temporary && (event->mask & IN_CLOSE_WRITE)) {
          now = Mark::TemporaryClosed;
          marked = true;
        } else if (name == file && (event->mask & IN_MOVED_TO)) {
          now = Mark::Renamed;
          marked = true;
          if (window != nullptr && made != Clock::time_point{})
            *window = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - made);
        }
        // The kill goes at once: the events after the mark in the same read are not waited for.
        if (marked && now == mark) {
          seen = true;
          break;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (seen) {
      // A busy wait: a sleep's own delay is longer than the write.
      const auto until = Clock::now() + delay;
      while (Clock::now() < until) {
      }
    }
    child.kill_now();
    ::close(watch);
    return seen;
  }

  testing_support::TempFolder program;
  testing_support::TempFolder user;
  testing_support::TempFolder scratch;
  testing_support::HeadlessRun headless{user};
  // Asked to end, the program of the sanitizer build may take longer than the time it is given to
  // end in order before it is ended by force (the start of a level alone may): these runs need
  // what it saves as it ends.
  testing_support::ScopedEnv quit_grace{"VAROK_QUIT_GRACE_MS", "60000"};
  std::string seeded_players;
};

TEST_F(KilledWhileSavingTest, EveryRunStartsFromWhatTheKilledSaveLeft) {
  const fs::path saves = first_run();
  ASSERT_FALSE(saves.empty()) << "no per-user saves folder was written";
  ASSERT_NO_FATAL_FAILURE(seed(saves));
  ASSERT_EQ(read_players(saves / "profiles.dat", scratch.path()), Left::Before);

  struct SavedFile {
    std::string name;
    std::function<void()> put_back;  // the state before the save
    std::function<Left(const fs::path&, const fs::path&)> read;
  };
  const SavedFile files[] = {
      {"results.bin", [&] { fs::remove(saves / "results.bin"); }, read_results},
      {"profiles.dat", [&] { testing_support::WriteText(saves / "profiles.dat", seeded_players); }, read_players},
  };
  // First a kill as soon as the new file is in place, which also measures how long the save
  // takes; then kills inside that time.
  struct Moment {
    const char* name;
    Mark mark;
    double part_of_save;
  };
  const Moment moments[] = {
      {"just after the rename", Mark::Renamed, 0},
      {"as the temporary file is made", Mark::TemporaryMade, 0},
      {"a third into the save", Mark::TemporaryMade, 1.0 / 3},
      {"two thirds into the save", Mark::TemporaryMade, 2.0 / 3},
      {"with the temporary file written", Mark::TemporaryClosed, 0},
  };
  for (const SavedFile& file : files) {
    std::chrono::microseconds save_time{0};
    int new_files = 0;
    for (const Moment& moment : moments) {
      const std::string where = file.name + ", killed " + moment.name;
      for (const SavedFile& each : files) each.put_back();
      const auto delay = std::chrono::microseconds(static_cast<int64_t>(moment.part_of_save * save_time.count()));
      const bool measure = &moment == &moments[0];
      ASSERT_TRUE(run_and_kill(saves, file.name, moment.mark, delay, measure ? &save_time : nullptr))
          << where << ": the program saves the file by itself";
      const Left left = file.read(saves / file.name, scratch.path());
      EXPECT_TRUE(left == Left::Before || left == Left::New) << where << ": " << static_cast<int>(left);
      new_files += left == Left::New;
      // The next run starts from that file: it reaches its first frame and ends cleanly.
      testing_support::ScopedEnv first_frame{"VAROK_EXIT_AFTER_FIRST_LOGO_FRAME", "1"};
      const testing_support::ProgramRun next = testing_support::RunProgram({program / "game"}, true);
      EXPECT_EQ(next.exitCode, 0) << where << ": " << next.output;
      EXPECT_EQ(next.output.find("damaged"), std::string::npos) << where << ": " << next.output;
      EXPECT_NE(file.read(saves / file.name, scratch.path()), Left::Unreadable) << where;
      EXPECT_FALSE(fs::exists(saves / (file.name + ".damaged"))) << where;
    }
    EXPECT_GE(new_files, 1) << file.name << ": a kill after the rename leaves the new file";
  }
}

// The moments of a restart copy's writing, as the watch on the player's folder sees them.
enum class CopyMark { Begun, InPlace };

// What a kill left of the garden's restart copy: none (each developer start clears the player's
// saves first) or a whole copy that a restart puts back.
enum class CopyLeft { None, Whole, Broken };

CopyLeft read_restart_copy(const fs::path& player_folder, const fs::path& scratch) {
  const fs::path copy = player_folder / (std::string("restart_for_") + kCopiedLevel);
  if (!fs::exists(copy)) return CopyLeft::None;
  const fs::path folder = scratch / "player";
  fs::remove_all(folder);
  fs::copy(player_folder, folder, fs::copy_options::recursive);
  core::ResultsManager results((scratch / "results.bin").string(), core::best_results_limit);
  core::CampaignPlayer player;
  const core::RestartPaths paths = core::restart_paths(folder.string(), kCopiedLevel, results);
  if (!core::restore_restart_copy(paths, player, results)) return CopyLeft::Broken;
  return fs::exists(folder / (std::string("restart_for_") + kCopiedLevel)) ? CopyLeft::Broken : CopyLeft::Whole;
}

class KilledWhileCopyingTest : public KilledWhileSavingTest {
 protected:
  // The developer start: the main menu logs the player in, begins a fresh campaign and the map
  // starts the pier, whose new beginning writes the restart copy.
  void SetUp() override {
    KilledWhileSavingTest::SetUp();
    testing_support::EditProgramData(program.path(), "config/config.cfg.xml", kDebugLine,
                                     std::string("<debug skip_logo=\"true\" cheating=\"true\" start_level_id=\"") +
                                         kCopiedLevel + "\" skip_dialogs=\"true\" fast_level_loading=\"true\" fast_game_loading=\"true\"/>");
  }

  // Starts the program and kills it `delay` after the mark of the copy in the player's folder,
  // which appears under `autosave` during the run. The player's folder and whether the mark came;
  // `window` receives the time from the copy's beginning to its rename when both were seen.
  std::pair<fs::path, bool> run_and_kill(const fs::path& autosave, CopyMark mark, std::chrono::microseconds delay,
                                         std::chrono::microseconds* window = nullptr) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return {};
    const int parent = ::inotify_add_watch(watch, autosave.c_str(), IN_CREATE);
    const std::string in_place = std::string("restart_for_") + kCopiedLevel;
    Child child(program / "game");
    fs::path player;
    bool seen = false;
    Clock::time_point begun{};
    const auto note = [&](const std::string& name, bool made, bool renamed) {
      const Clock::time_point now = Clock::now();
      const bool copy_begun = made && name.rfind("restart_", 0) == 0;
      if (copy_begun && begun == Clock::time_point{}) begun = now;
      const bool copy_in_place = renamed && name == in_place;
      if (copy_in_place && window != nullptr && begun != Clock::time_point{})
        *window = std::chrono::duration_cast<std::chrono::microseconds>(now - begun);
      return (mark == CopyMark::Begun && copy_begun) || (mark == CopyMark::InPlace && copy_in_place);
    };
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (!seen && child.started() && Clock::now() < end) {
      pollfd wait{watch, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) {
        if (!child.running()) break;
        continue;
      }
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n && !seen;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->wd == parent) {
          if (!(event->mask & IN_ISDIR) || player == autosave / name) continue;
          // The player's folder is new in every run: the watch goes on it at once, and what was
          // made in it before counts as made now.
          player = autosave / name;
          ::inotify_add_watch(watch, player.c_str(), IN_CREATE | IN_MOVED_TO);
          std::error_code error;
          for (const auto& entry : fs::directory_iterator(player, error)) {
            const std::string made = entry.path().filename().string();
            seen = note(made, entry.is_directory(), false) || note(made, false, made == in_place) || seen;
          }
          continue;
        }
        // The kill goes at once: the events after the mark in the same read are not waited for.
        seen = note(name, (event->mask & IN_CREATE) && (event->mask & IN_ISDIR), (event->mask & IN_MOVED_TO) != 0);
      }
    }
    if (seen) {
      const auto until = Clock::now() + delay;
      while (Clock::now() < until) {
      }
    }
    child.kill_now();
    ::close(watch);
    return {player, seen};
  }
};

TEST_F(KilledWhileCopyingTest, ARestartFindsNoCopyOrAWholeOneAfterAnyKill) {
  const fs::path saves = first_run();
  ASSERT_FALSE(saves.empty()) << "no per-user saves folder was written";
  ASSERT_NO_FATAL_FAILURE(seed(saves));
  const fs::path autosave = saves / "autosave";
  fs::create_directories(autosave);

  struct Moment {
    const char* name;
    CopyMark mark;
    double part_of_copy;
  };
  // First a kill as soon as the copy is in place, which also measures how long it takes to write;
  // then kills inside that time.
  const Moment moments[] = {
      {"just after the copy went in place", CopyMark::InPlace, 0},
      {"as the copy is begun", CopyMark::Begun, 0},
      {"a tenth into the copy", CopyMark::Begun, 0.1},
      {"a third into the copy", CopyMark::Begun, 1.0 / 3},
      {"two thirds into the copy", CopyMark::Begun, 2.0 / 3},
      {"nine tenths into the copy", CopyMark::Begun, 0.9},
  };
  std::chrono::microseconds copy_time{0};
  int whole = 0;
  for (const Moment& moment : moments) {
    const bool measure = &moment == &moments[0];
    const auto delay = std::chrono::microseconds(static_cast<int64_t>(moment.part_of_copy * copy_time.count()));
    const auto [player, seen] = run_and_kill(autosave, moment.mark, delay, measure ? &copy_time : nullptr);
    EXPECT_TRUE(seen) << moment.name << ": the level's new beginning writes its restart copy";
    const CopyLeft left = read_restart_copy(player, scratch.path());
    EXPECT_TRUE(left != CopyLeft::Broken) << "killed " << moment.name << ": the copy is there but does not go back";
    whole += left == CopyLeft::Whole;
    if (measure && copy_time.count() == 0) {
      ADD_FAILURE() << "the copy's beginning and its rename were not both seen";
      copy_time = std::chrono::milliseconds(20);
    }
  }
  EXPECT_GE(whole, 1) << "a kill after the copy went in place leaves it whole";

  // The next run begins the pier anew from what the last kill left: its copy goes in place whole.
  const auto [player, seen] = run_and_kill(autosave, CopyMark::InPlace, std::chrono::microseconds(0));
  ASSERT_TRUE(seen);
  EXPECT_TRUE(read_restart_copy(player, scratch.path()) == CopyLeft::Whole);
}

// The level's autosave as the program writes it when it is ended from outside (SIGTERM, as at the
// desktop's log-out), beside a blot picture of an earlier save that no save names any more: on the
// pier as it begins, which has no blots, and on the pier started from a save with blots. Killed at
// any moment of that save, the save on disk and the picture beside it belong together: a save
// without blots has no picture beside it, and one with blots has the picture of its own blots.
// Last the save that replaces an earlier save of the running level with its picture, which goes
// through the pending file: killed at any moment of it, what a reader settles is one of the two
// pairs, whole.
// The blot record ends the save: u8 0, u32 count, i32 origin x and y, u32 visible pixels left and
// at the start.
constexpr size_t kBlotRecord = 21;

class KilledWhileSavingTheLevelTest : public KilledWhileCopyingTest {
 protected:
  enum class SaveMark { TemporaryMade, Renamed, PendingMade, PictureMade, PictureRenamed };

  static std::string save_name() { return std::string("level_") + kCopiedLevel; }
  static std::string picture_name() { return save_name() + "_foul_blot.png"; }

  // A save with blots and its picture.
  struct Blotted {
    fs::path save;
    fs::path picture;
  };

  // What a run plays before its kill, `delay` after the mark of the level's save.
  struct SaveRun {
    SaveMark mark = SaveMark::Renamed;
    std::chrono::microseconds delay{0};
    // Receives the time from the save's temporary file to its rename when both were seen.
    std::chrono::microseconds* window = nullptr;
    // The save the level starts from, put into the player's folder `player` each time the
    // developer start has cleared it. Without, the level begins anew.
    const Blotted* blotted = nullptr;
    fs::path player;
    // An earlier save of the level and its picture, put in place as the level is ended, which the
    // save at the end replaces; without, a picture that no save names.
    const Blotted* earlier = nullptr;
    // The earlier picture held by a writer as the level is ended, so that it is not replaced yet
    // when the kill comes.
    bool picture_held = false;
  };

  // The save's path and whether the mark came. With a save to start from the level is ended once
  // it has read and deleted that save; without, once its new beginning's restart copy is in place.
  std::pair<fs::path, bool> run_and_kill_save(const fs::path& autosave, const SaveRun& run) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return {};
    const int parent = ::inotify_add_watch(watch, autosave.c_str(), IN_CREATE | IN_DELETE);
    const std::string copy_name = std::string("restart_for_") + kCopiedLevel;
    const Blotted* blotted = run.blotted;
    fs::path player;
    if (blotted != nullptr) {
      // The developer start deletes the folder: it must be there to be deleted.
      fs::create_directories(run.player);
      player = run.player;
    }
    Child child(program / "game");
    bool ended = false;
    bool seen = false;
    int pictures_deleted = 0;
    int held = -1;
    Clock::time_point made{};
    // The picture before the save, the save whole by its rename.
    const auto put_in = [&](const Blotted& pair) {
      fs::copy_file(pair.picture, player / picture_name(), fs::copy_options::overwrite_existing);
      fs::copy_file(pair.save, player / "level.part", fs::copy_options::overwrite_existing);
      fs::rename(player / "level.part", player / save_name());
    };
    const auto end_the_level = [&] {
      if (run.earlier != nullptr) {
        // Copied in place rather than renamed, so that no rename of the test's is taken for the
        // program's.
        fs::copy_file(run.earlier->picture, player / picture_name(), fs::copy_options::overwrite_existing);
        fs::copy_file(run.earlier->save, player / save_name(), fs::copy_options::overwrite_existing);
        if (run.picture_held) {
          held = ::open((player / picture_name()).c_str(), O_RDONLY | O_CLOEXEC);
          if (held < 0 || ::flock(held, LOCK_EX) != 0) ADD_FAILURE() << "the earlier picture could not be held";
        }
      } else {
        // What an earlier save of the level left beside it.
        const uint32_t ink[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
        testing_support::WritePng((player / picture_name()).string(), 2, 2, ink);
      }
      child.terminate();
      ended = true;
    };
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (!seen && child.started() && Clock::now() < end) {
      pollfd wait{watch, POLLIN, 0};
      if (::poll(&wait, 1, 100) <= 0) {
        if (!child.running()) break;
        continue;
      }
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n && !seen;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->wd == parent) {
          if (!(event->mask & IN_ISDIR)) continue;
          if (blotted != nullptr) {
            // Cleared by the developer start, which then begins the level.
            if (!(event->mask & IN_DELETE) || autosave / name != player) continue;
            fs::create_directories(player);
            // Watched before the save goes in: the level may delete it at once.
            ::inotify_add_watch(watch, player.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE);
            put_in(*blotted);
            continue;
          }
          if (!(event->mask & IN_CREATE) || player == autosave / name) continue;
          player = autosave / name;
          ::inotify_add_watch(watch, player.c_str(), IN_CREATE | IN_MOVED_TO);
          if (fs::exists(player / copy_name)) end_the_level();
          continue;
        }
        if (name == copy_name && (event->mask & IN_MOVED_TO)) {
          // A new beginning: without a save, the level runs once its restart copy is in place;
          // with one, the level did not start from it.
          if (blotted != nullptr) {
            ADD_FAILURE() << "the level began anew instead of starting from its save";
            child.kill_now();
            break;
          }
          if (ended) continue;
          end_the_level();
          continue;
        }
        // The level's intro, taken as done, deletes the level's save as every finished action
        // does, the save then its picture: the pair goes in again. A save is read once: the level
        // runs once it has deleted the save it started from and its picture.
        if (!ended && blotted != nullptr && name == picture_name() && (event->mask & IN_DELETE)) {
          if (++pictures_deleted == 1)
            put_in(*blotted);
          else
            end_the_level();
          continue;
        }
        if (!ended) continue;
        const Clock::time_point now = Clock::now();
        const bool created = (event->mask & IN_CREATE) != 0;
        const bool renamed = (event->mask & IN_MOVED_TO) != 0;
        if (created && name.rfind(save_name() + ".tmp", 0) == 0) {
          made = now;
          seen = run.mark == SaveMark::TemporaryMade;
        } else if (renamed && name == save_name()) {
          if (run.window != nullptr && made != Clock::time_point{})
            *run.window = std::chrono::duration_cast<std::chrono::microseconds>(now - made);
          seen = run.mark == SaveMark::Renamed;
        } else if (created && name.rfind(picture_name() + ".pending.tmp", 0) == 0) {
          seen = run.mark == SaveMark::PendingMade;
        } else if (created && name.rfind(picture_name() + ".tmp", 0) == 0) {
          seen = run.mark == SaveMark::PictureMade;
        } else if (renamed && name == picture_name()) {
          seen = run.mark == SaveMark::PictureRenamed;
        }
      }
    }
    if (seen) {
      const auto until = Clock::now() + run.delay;
      while (Clock::now() < until) {
      }
    }
    if (child.started()) child.kill_now();
    if (held >= 0) ::close(held);
    ::close(watch);
    return {player / save_name(), seen};
  }

  // The pier under ink blots as fouls, the first run's folders with the seeded player, and the pier
  // without blots ended from outside once it runs: the program saves it and the player, whose
  // folder the next runs keep.
  struct RunningPier {
    fs::path autosave;
    fs::path player;
    // The save's bytes.
    std::string save;
  };
  void save_the_running_pier(RunningPier& pier) {
    testing_support::EditProgramData(program.path(), "common_skin.xml", "<fouls type=\"empty\"", "<fouls type=\"blot\"");
    const fs::path saves = first_run();
    ASSERT_FALSE(saves.empty()) << "no per-user saves folder was written";
    ASSERT_NO_FATAL_FAILURE(seed(saves));
    pier.autosave = saves / "autosave";
    fs::create_directories(pier.autosave);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const int parent = ::inotify_add_watch(watch, pier.autosave.c_str(), IN_CREATE);
    Child child(program / "game");
    const std::string copy_name = std::string("restart_for_") + kCopiedLevel;
    for (bool running = false; !running && child.started();) {
      pollfd wait{watch, POLLIN, 0};
      ASSERT_GT(::poll(&wait, 1, 90000), 0) << "the pier did not begin";
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len > 0 ? event->name : "";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->wd == parent && (event->mask & IN_ISDIR)) {
          pier.player = pier.autosave / name;
          ::inotify_add_watch(watch, pier.player.c_str(), IN_MOVED_TO);
        }
        running = running || fs::exists(pier.player / copy_name);
      }
    }
    ::close(watch);
    child.terminate();
    ASSERT_TRUE(child.ended_within(std::chrono::seconds(60))) << "the program did not end when asked";
    if (fs::exists(pier.player / save_name())) pier.save = testing_support::ReadText(pier.player / save_name());
    ASSERT_GE(pier.save.size(), kBlotRecord) << "the pier was not saved as the program ended";
  }

  // A copy of the pier's save with `inked` pixels of blots, and its picture: a block of them 40
  // pixels wide at `x`, `y` of the play area.
  static Blotted blotted_copy(const std::string& save, uint32_t inked, int x, int y, const fs::path& save_copy,
                              const fs::path& picture);

  // The moments of the save at which it is killed; the first also measures how long it takes.
  struct Moment {
    const char* name;
    SaveMark mark;
    double part_of_save;
  };
  static constexpr Moment kMoments[] = {
      {"just after the rename", SaveMark::Renamed, 0},
      {"as the temporary file is made", SaveMark::TemporaryMade, 0},
      {"half into the save", SaveMark::TemporaryMade, 0.5},
      {"just after the rename, again", SaveMark::Renamed, 0},
  };

  void kill_at_every_moment(const fs::path& autosave, const Blotted* blotted, const fs::path& player,
                            uint32_t blots_left);
};

uint32_t blots_left_in(const std::string& save_bytes) {
  uint32_t left = 0;
  std::memcpy(&left, save_bytes.data() + save_bytes.size() - 8, 4);
  return left;
}

// The pixels the blots still cover in a picture: every pixel is fully inked or clear.
uint32_t inked_pixels(const fs::path& picture) {
  const testing_support::PngPicture read = testing_support::ReadPng(picture.string());
  uint32_t inked = 0;
  for (const uint32_t pixel : read.pixels) inked += (pixel >> 24) >= 128;
  return inked;
}

// The pixels left with no picture beside the save, a picture beside a save whose blots are all
// gone, or a picture of other blots than the save counts, are a pair that does not belong
// together.
bool save_and_picture_belong(const fs::path& save) {
  const std::string bytes = testing_support::ReadText(save);
  if (bytes.size() < kBlotRecord) return false;
  const uint32_t left = blots_left_in(bytes);
  const fs::path picture = core::foul_blot_picture_path(save.string());
  if (!fs::exists(picture)) return left == 0;
  return left > 0 && inked_pixels(picture) == left;
}

KilledWhileSavingTheLevelTest::Blotted KilledWhileSavingTheLevelTest::blotted_copy(
    const std::string& save, uint32_t inked, int x, int y, const fs::path& save_copy, const fs::path& picture) {
  constexpr int kWidth = 1024;
  constexpr int kHeight = 640;
  std::string bytes = save;
  const uint32_t record[5] = {2, 0, 0, inked, inked};
  std::memcpy(bytes.data() + bytes.size() - 20, record, sizeof record);
  testing_support::WriteText(save_copy, bytes);
  std::vector<uint32_t> pixels(kWidth * kHeight, 0);
  for (size_t i = 0; i < inked; ++i) pixels[(y + i / 40) * kWidth + x + i % 40] = 0xFF101010u;
  EXPECT_TRUE(testing_support::WritePng(picture.string(), kWidth, kHeight, pixels.data()));
  EXPECT_EQ(inked_pixels(picture), inked);
  return {save_copy, picture};
}

void KilledWhileSavingTheLevelTest::kill_at_every_moment(const fs::path& autosave, const Blotted* blotted,
                                                         const fs::path& player, uint32_t blots_left) {
  std::chrono::microseconds save_time{0};
  int saved = 0;
  for (const Moment& moment : kMoments) {
    const bool measure = &moment == &kMoments[0];
    SaveRun run;
    run.mark = moment.mark;
    run.delay = std::chrono::microseconds(static_cast<int64_t>(moment.part_of_save * save_time.count()));
    run.window = measure ? &save_time : nullptr;
    run.blotted = blotted;
    run.player = player;
    const auto [save, seen] = run_and_kill_save(autosave, run);
    EXPECT_TRUE(seen) << moment.name << ": the program saves the running level as it ends";
    if (!fs::exists(save)) continue;
    ++saved;
    EXPECT_EQ(blots_left_in(testing_support::ReadText(save)), blots_left) << "killed " << moment.name;
    EXPECT_TRUE(save_and_picture_belong(save)) << "killed " << moment.name;
    // A reader settles what a cut save left first; the pair it reads belongs together too.
    core::settle_blot_picture(save.string());
    EXPECT_TRUE(save_and_picture_belong(save)) << "killed " << moment.name << ", settled";
  }
  EXPECT_GE(saved, 1) << "a kill after the rename leaves the save";
}

TEST_F(KilledWhileSavingTheLevelTest, TheSaveAndTheBlotPictureBesideItBelongTogetherAfterAnyKill) {
  const fs::path saves = first_run();
  ASSERT_FALSE(saves.empty()) << "no per-user saves folder was written";
  ASSERT_NO_FATAL_FAILURE(seed(saves));
  const fs::path autosave = saves / "autosave";
  fs::create_directories(autosave);
  kill_at_every_moment(autosave, nullptr, fs::path(), 0);
}

// The pier under ink blots as fouls, started from a save that holds blots: a save of the pier as
// the program writes it, with a blot record and a picture of its blots put in by hand (blots come
// only from fouls made with the mouse). The level reads them and saves them again as it ends.
TEST_F(KilledWhileSavingTheLevelTest, ASaveWithBlotsAndItsPictureBelongTogetherAfterAnyKill) {
  RunningPier pier;
  ASSERT_NO_FATAL_FAILURE(save_the_running_pier(pier));
  ASSERT_EQ(blots_left_in(pier.save), 0u);
  // Two blots over the play area, 1200 pixels inked, away from the pointer, which no one moves.
  constexpr uint32_t kInked = 1200;
  const Blotted blotted = blotted_copy(pier.save, kInked, 600, 300, scratch / "blotted", scratch / "blotted.png");
  kill_at_every_moment(pier.autosave, &blotted, pier.player, kInked);
}

// The pier started from a save with blots, as above, and an earlier save of it with other blots
// and their picture in place as it is ended (a save the level left on the way, as the developer's
// save key writes one): its save at the end replaces both through the pending file. Killed at any
// moment of that, a reader settles one of the two pairs, whole; killed after the save's rename
// while the earlier picture cannot be replaced yet (a writer holds it), the new pair.
TEST_F(KilledWhileSavingTheLevelTest, ASaveThatReplacesAnEarlierOneBelongsWithItsPictureAfterAnyKill) {
  RunningPier pier;
  ASSERT_NO_FATAL_FAILURE(save_the_running_pier(pier));
  constexpr uint32_t kInked = 1200;
  constexpr uint32_t kEarlierInked = 400;
  const Blotted blotted = blotted_copy(pier.save, kInked, 600, 300, scratch / "blotted", scratch / "blotted.png");
  const Blotted earlier = blotted_copy(pier.save, kEarlierInked, 200, 200, scratch / "earlier", scratch / "earlier.png");

  struct ReplaceMoment {
    const char* name;
    SaveMark mark;
    bool picture_held;
  };
  const ReplaceMoment moments[] = {
      {"as the pending file is made", SaveMark::PendingMade, false},
      {"as the save's temporary file is made", SaveMark::TemporaryMade, false},
      {"just after the save's rename", SaveMark::Renamed, false},
      {"as the picture's temporary file is made", SaveMark::PictureMade, false},
      {"just after the picture's rename", SaveMark::PictureRenamed, false},
      {"after the save's rename, the earlier picture held by a writer", SaveMark::Renamed, true},
  };
  int new_pairs = 0;
  for (const ReplaceMoment& moment : moments) {
    SaveRun run;
    run.mark = moment.mark;
    run.blotted = &blotted;
    run.player = pier.player;
    run.earlier = &earlier;
    run.picture_held = moment.picture_held;
    const auto [save, seen] = run_and_kill_save(pier.autosave, run);
    EXPECT_TRUE(seen) << moment.name << ": the program replaces the earlier save as it ends";
    ASSERT_TRUE(fs::exists(save)) << "killed " << moment.name << ": no save is left";
    // What a reader finds: it settles what a cut save left first.
    core::settle_blot_picture(save.string());
    const uint32_t left = blots_left_in(testing_support::ReadText(save));
    EXPECT_TRUE(left == kInked || left == kEarlierInked) << "killed " << moment.name << ": " << left;
    EXPECT_TRUE(save_and_picture_belong(save)) << "killed " << moment.name << ": " << left << " left, "
                                               << inked_pixels(core::foul_blot_picture_path(save.string()))
                                               << " inked in the picture";
    if (moment.picture_held) EXPECT_EQ(left, kInked) << "killed " << moment.name << ": the new save is in";
    new_pairs += left == kInked;
  }
  EXPECT_GE(new_pairs, 1) << "a kill after the save's rename leaves the new pair";
}

}  // namespace
}  // namespace varok::game

// The real program killed (SIGKILL) while it writes a file it saves by itself, at moments from the
// creation of its temporary file to just after the rename, and started again from what each kill
// left: the best results, which a first start fills with the skin's rows, and the players' file,
// which it saves when the last player, who never played, logs in at the main menu. Whatever the
// moment, the file is either as before or whole and new, and the next run starts from it cleanly.
// Then the restart copy that a level's new beginning writes (the developer start begins the pier at
// once, its intro dialog taken as done): killed while it is written, the player's folder holds no
// copy or a whole one, which a restart puts back. Last the level's autosave, written as the program
// is asked to end: killed while it is written, the save and the blot picture beside it belong
// together.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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

#include "Core/CampaignPlayer.h"
#include "Core/Profile.h"
#include "Core/BestResults.h"
#include "Core/LevelStateIo.h"
#include "Core/RestartCopy.h"
#include "Core/ProfilesList.h"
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
  // The program draws as it chooses on this machine, declining the software GL that the tests'
  // own processes force, and so draws in software: what it saves is the same either way, and its
  // runs take two fifths less processor time.
  testing_support::ScopedEnv own_drawing{"VAROK_FORCE_GL", std::nullopt};

  void SetUp() override {
    testing_support::LinkOrCopyProgram(VAROK_GAME_PROGRAM, program / "game");
    fs::copy(testing_support::RepositoryData(), program / "data", fs::copy_options::recursive);
    // Every run goes to the main menu by itself: the logos are not waited for.
    testing_support::EditProgramData(program.path(), "config/config.cfg.xml", "<root>",
                                     "<root>\n  <debug skip_logo=\"true\"/>");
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
    testing_support::EditProgramData(program.path(), "config/config.cfg.xml", "<debug skip_logo=\"true\"/>",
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
// desktop's log-out) while the pier runs, beside a blot picture of an earlier save that no save
// names any more. Killed at any moment of that save, the save on disk and the picture beside it
// belong together: a save without blots has no picture beside it.
class KilledWhileSavingTheLevelTest : public KilledWhileCopyingTest {
 protected:
  enum class SaveMark { TemporaryMade, Renamed };

  // The save's path and whether the mark came; `window` receives the time from the save's
  // temporary file to its rename when both were seen.
  std::pair<fs::path, bool> run_and_kill_save(const fs::path& autosave, SaveMark mark, std::chrono::microseconds delay,
                                              std::chrono::microseconds* window = nullptr) {
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0) return {};
    const int parent = ::inotify_add_watch(watch, autosave.c_str(), IN_CREATE);
    const std::string save_name = std::string("level_") + kCopiedLevel;
    const std::string copy_name = std::string("restart_for_") + kCopiedLevel;
    Child child(program / "game");
    fs::path player;
    bool ended = false;
    bool seen = false;
    Clock::time_point made{};
    const auto end_the_level = [&] {
      // What an earlier save of the level left beside it.
      const uint32_t ink[4] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
      testing_support::WritePng((player / (save_name + "_foul_blot.png")).string(), 2, 2, ink);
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
          if (!(event->mask & IN_ISDIR) || player == autosave / name) continue;
          player = autosave / name;
          ::inotify_add_watch(watch, player.c_str(), IN_CREATE | IN_MOVED_TO);
          if (fs::exists(player / copy_name)) end_the_level();
          continue;
        }
        // The level runs once its restart copy is in place.
        if (!ended && name == copy_name && (event->mask & IN_MOVED_TO)) {
          end_the_level();
          continue;
        }
        if (!ended) continue;
        const Clock::time_point now = Clock::now();
        if (name.rfind(save_name + ".tmp", 0) == 0 && (event->mask & IN_CREATE)) {
          made = now;
          seen = mark == SaveMark::TemporaryMade;
        } else if (name == save_name && (event->mask & IN_MOVED_TO)) {
          if (window != nullptr && made != Clock::time_point{})
            *window = std::chrono::duration_cast<std::chrono::microseconds>(now - made);
          seen = mark == SaveMark::Renamed;
        }
      }
    }
    if (seen) {
      const auto until = Clock::now() + delay;
      while (Clock::now() < until) {
      }
    }
    child.kill_now();
    ::close(watch);
    return {player / save_name, seen};
  }
};

// The blot record ends the save: u8 0, u32 count, i32 origin x and y, u32 visible pixels left and
// at the start. The pixels left with no picture beside the save, or a picture beside a save whose
// blots are all gone, are a pair that does not belong together.
bool save_and_picture_belong(const fs::path& save) {
  const std::string bytes = testing_support::ReadText(save);
  if (bytes.size() < 21) return false;
  uint32_t left = 0;
  std::memcpy(&left, bytes.data() + bytes.size() - 8, 4);
  return fs::exists(core::foul_blot_picture_path(save.string())) == (left > 0);
}

TEST_F(KilledWhileSavingTheLevelTest, TheSaveAndTheBlotPictureBesideItBelongTogetherAfterAnyKill) {
  const fs::path saves = first_run();
  ASSERT_FALSE(saves.empty()) << "no per-user saves folder was written";
  ASSERT_NO_FATAL_FAILURE(seed(saves));
  const fs::path autosave = saves / "autosave";
  fs::create_directories(autosave);
  struct Moment {
    const char* name;
    SaveMark mark;
    double part_of_save;
  };
  const Moment moments[] = {
      {"just after the rename", SaveMark::Renamed, 0},
      {"as the temporary file is made", SaveMark::TemporaryMade, 0},
      {"half into the save", SaveMark::TemporaryMade, 0.5},
      {"just after the rename, again", SaveMark::Renamed, 0},
  };
  std::chrono::microseconds save_time{0};
  int saved = 0;
  for (const Moment& moment : moments) {
    const bool measure = &moment == &moments[0];
    const auto delay = std::chrono::microseconds(static_cast<int64_t>(moment.part_of_save * save_time.count()));
    const auto [save, seen] = run_and_kill_save(autosave, moment.mark, delay, measure ? &save_time : nullptr);
    EXPECT_TRUE(seen) << moment.name << ": the program saves the running level as it ends";
    if (!fs::exists(save)) continue;
    ++saved;
    EXPECT_TRUE(save_and_picture_belong(save)) << "killed " << moment.name;
    // A reader settles what a cut save left first; the pair it reads belongs together too.
    core::settle_blot_picture(save.string());
    EXPECT_TRUE(save_and_picture_belong(save)) << "killed " << moment.name << ", settled";
  }
  EXPECT_GE(saved, 1) << "a kill after the rename leaves the save";
}

}  // namespace
}  // namespace varok::game

#include "Core/RestartCopy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ResultsManager.h"
#include "PlayerSample.h"
#include "RepositoryFolders.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The regular files of a folder with their bytes.
std::map<std::string, std::string> files_in(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().filename().string()] = bytes_of(e.path().string());
  return out;
}

int32_t level_score_of(const ResultsManager& results, const char* level) {
  const ResultsManager::Records rows = results.records_list(StrDup(level), 1);
  return rows.empty() ? -1 : dynamic_cast<const ScoreLevelResult&>(*rows.front()).score();
}

class RestartCopyTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(folder);
    put(folder + "/level_pier", "pier at the start");
    put(folder + "/level_pier_foul_blot.png", "blot");
    results.add_result(std::make_shared<ScoreLevelResult>(StrDup("Ann"), StrDup("garden"), 500));
    paths = restart_paths(folder, "garden", results);
    ASSERT_TRUE(save_restart_copy(paths, *sample.player, results));
    at_start = files_in(folder);
  }

  // What an attempt changes: files of the player folder, a result, the player's carried state
  // and a lesson taught.
  void Play() {
    put(folder + "/level_pier", "pier changed during the attempt");
    fs::remove(folder + "/level_pier_foul_blot.png");
    put(folder + "/level_bridge", "made during the attempt");
    results.add_result(std::make_shared<ScoreLevelResult>(StrDup("Ann"), StrDup("garden"), 900));
    sample.player->set_player_state_value(1, 999);
    sample.player->set_tutor_record_shown(4);
  }

  testing_support::TempFolder temp;
  std::string folder = temp / "saves/autosave/PLAYER";
  test::PlayerSample sample{test::campaign_fixtures()};
  ResultsManager results{temp / "saves/results.bin", 10};
  RestartPaths paths;
  std::map<std::string, std::string> at_start;
};

TEST_F(RestartCopyTest, PathsOfALevelStayInThePlayersFolder) {
  EXPECT_EQ(paths.restart_folder, folder + "/restart_for_garden");
  EXPECT_EQ(paths.player_snapshot, folder + "/restart_for_garden/player_data.dat");
  EXPECT_EQ(paths.results_copy, folder + "/restart_for_garden/results.bin");
  for (const char* id : {"", "..", "a/b", "a\\b"}) EXPECT_TRUE(restart_paths(folder, id, results).restart_folder.empty()) << id;
  EXPECT_TRUE(restart_paths("", "garden", results).restart_folder.empty());
}

TEST_F(RestartCopyTest, ARestartBringsBackFilesResultsAndPlayerButKeepsTheLessonsTaught) {
  Play();
  ASSERT_TRUE(restore_restart_copy(paths, *sample.player, results));
  EXPECT_EQ(files_in(folder), at_start);
  EXPECT_EQ(level_score_of(results, "garden"), 500);
  ResultsManager reread(results.path(), 10);
  EXPECT_EQ(level_score_of(reread, "garden"), 500) << "the results file itself is back";
  EXPECT_EQ(sample.player->player_state_value_address()[1], 250);
  EXPECT_TRUE(sample.player->tutor_record_shown(4)) << "a lesson taught stays taught";
  EXPECT_FALSE(fs::exists(paths.restart_folder));
  EXPECT_FALSE(restore_restart_copy(paths, *sample.player, results)) << "without a copy nothing happens";
}

// A file that cannot be put back keeps the whole copy, so nothing of the level's start is lost.
TEST_F(RestartCopyTest, AFailedRestoreKeepsTheCopy) {
  Play();
  fs::remove(folder + "/level_pier");
  fs::create_directory(folder + "/level_pier");
  EXPECT_FALSE(restore_restart_copy(paths, *sample.player, results));
  EXPECT_TRUE(fs::exists(paths.player_snapshot));
  EXPECT_TRUE(fs::exists(paths.results_copy));
  EXPECT_EQ(bytes_of(paths.restart_folder + "/level_pier"), "pier at the start");
  fs::remove(folder + "/level_pier");
  ASSERT_TRUE(restore_restart_copy(paths, *sample.player, results));
  EXPECT_EQ(files_in(folder), at_start);
}

// Killed at a random moment while the copy goes back: every file is as it was before the restore
// or as at the level's start, and a second restore finishes the work.
TEST_F(RestartCopyTest, KillingTheRestoreLosesNothing) {
  Play();
  const std::map<std::string, std::string> played = files_in(folder);
  const std::string results_played = bytes_of(results.path());
  const std::string results_start = bytes_of(paths.results_copy);
  std::mt19937 random(58);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      restore_restart_copy(paths, *sample.player, results);
      _exit(0);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    for (const auto& [name, bytes] : files_in(folder)) {
      const bool old_file = played.count(name) && played.at(name) == bytes;
      const bool new_file = at_start.count(name) && at_start.at(name) == bytes;
      EXPECT_TRUE(old_file || new_file || name.find(".tmp") != std::string::npos) << name << " in round " << round;
    }
    for (const auto& [name, bytes] : at_start)
      EXPECT_TRUE(fs::exists(folder + "/" + name) || fs::exists(paths.restart_folder + "/" + name)) << name;
    const std::string now = bytes_of(results.path());
    EXPECT_TRUE(now == results_played || now == results_start) << "round " << round;
    if (fs::exists(paths.restart_folder)) {
      ASSERT_TRUE(restore_restart_copy(paths, *sample.player, results));
    }
    for (const auto& [name, bytes] : at_start) EXPECT_EQ(bytes_of(folder + "/" + name), bytes) << name;
    EXPECT_EQ(bytes_of(results.path()), results_start);
    // The next attempt of the round.
    ASSERT_TRUE(save_restart_copy(paths, *sample.player, results));
    for (const auto& [name, bytes] : played) put(folder + "/" + name, bytes);
    fs::remove(folder + "/level_pier_foul_blot.png");
    put(results.path(), results_played);
  }
}

// What a save cut between its steps leaves, settled by the next save or restore: the previous
// copy moved aside comes back while no copy is in place, and a new folder never renamed in goes.
TEST_F(RestartCopyTest, ACopyCutBetweenItsStepsIsSettledToAWholeOne) {
  const std::map<std::string, std::string> copied = files_in(paths.restart_folder);
  const struct Case {
    const char* what;
    bool copy_in_place;
    bool old_aside;
    bool new_begun;
  } cases[] = {
      {"cut while the new copy was written", true, false, true},
      {"cut with the previous copy moved aside", false, true, true},
      {"cut after the new copy went in place", true, true, false},
      {"cut while a used copy was deleted", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(paths.restart_folder);
    fs::remove_all(paths.old_folder);
    fs::remove_all(paths.new_folder);
    fs::remove_all(paths.gone_folder);
    const auto make = [&copied](const std::string& folder) {
      fs::create_directories(folder);
      for (const auto& [name, bytes] : copied) put(folder + "/" + name, bytes);
    };
    if (c.copy_in_place) make(paths.restart_folder);
    if (c.old_aside) make(paths.old_folder);
    if (c.new_begun) {
      fs::create_directories(paths.new_folder);
      put(paths.new_folder + "/level_pier", "half");
    }
    if (!c.old_aside && !c.new_begun) {
      fs::create_directories(paths.gone_folder);
      put(paths.gone_folder + "/player_data.dat", "half of a used copy");
    }
    settle_restart_copy(paths);
    EXPECT_EQ(files_in(paths.restart_folder), copied);
    EXPECT_FALSE(fs::exists(paths.old_folder));
    EXPECT_FALSE(fs::exists(paths.new_folder));
    EXPECT_FALSE(fs::exists(paths.gone_folder));
  }
  Play();
  ASSERT_TRUE(restore_restart_copy(paths, *sample.player, results));
  EXPECT_EQ(files_in(folder), at_start);
}

// A used copy leaves the restart folder's name in one step before any of its files goes: a run
// killed while they are deleted leaves no copy rather than a snapshot without some of the
// player's files, which a later restore would take for the whole folder and delete the rest by.
TEST_F(RestartCopyTest, AUsedCopyLeavesItsNameBeforeItsFilesGo) {
  Play();
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, paths.restart_folder.c_str(), IN_DELETE | IN_MOVE_SELF | IN_DELETE_SELF), 0);
  ASSERT_TRUE(restore_restart_copy(paths, *sample.player, results));
  EXPECT_EQ(files_in(folder), at_start);
  EXPECT_FALSE(fs::exists(paths.restart_folder));
  EXPECT_FALSE(fs::exists(paths.gone_folder));
  std::vector<std::string> events;
  alignas(inotify_event) char buffer[8192];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_MOVE_SELF) events.emplace_back("moved");
      if (event->mask & IN_DELETE) events.emplace_back(std::string("deleted ") + event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(watch);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "moved") << "the first file went while the copy still had its name: " << events.front();
}

// Killed at a random moment while a new copy is written over the previous one: once settled, the
// restart folder holds the previous copy or the new one, whole.
TEST_F(RestartCopyTest, KillingTheSaveLeavesTheOldCopyOrTheNewOne) {
  const std::map<std::string, std::string> old_copy = files_in(paths.restart_folder);
  Play();
  for (int i = 0; i < 40; ++i) put(folder + "/level_extra" + std::to_string(i), std::string(4096, static_cast<char>('a' + i % 26)));
  ASSERT_TRUE(save_restart_copy(paths, *sample.player, results));
  const std::map<std::string, std::string> new_copy = files_in(paths.restart_folder);
  ASSERT_NE(new_copy, old_copy);
  std::mt19937 random(61);
  int olds = 0;
  int news = 0;
  for (int round = 0; round < 16; ++round) {
    fs::remove_all(paths.restart_folder);
    fs::create_directories(paths.restart_folder);
    for (const auto& [name, bytes] : old_copy) put(paths.restart_folder + "/" + name, bytes);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      save_restart_copy(paths, *sample.player, results);
      _exit(0);
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    settle_restart_copy(paths);
    const std::map<std::string, std::string> left = files_in(paths.restart_folder);
    EXPECT_TRUE(left == old_copy || left == new_copy) << "round " << round << ": " << left.size() << " files";
    olds += left == old_copy;
    news += left == new_copy;
  }
  EXPECT_GT(olds + news, 0);
}

}  // namespace
}  // namespace varok::game::core

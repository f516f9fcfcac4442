/*
 * The tests follow the list of players from memory to its file and back: unique names, saving by
 * call and at destruction, damaged files, numbers out of range, failed saves and a writer killed
 * at work. Most of them write a good file through the list, change chosen bytes, then open it with
 * a fresh list and look at names, error text and log. Block scopes matter throughout, because a
 * list saves when it is destroyed and the next step reads that file. The last two tests run the
 * results manager beside it, as both report and save in the same manner.
 */
#include "Core/ProfilesList.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "Core/CampaignPlayer.h"
#include "Core/ResultsManager.h"
#include "PlayerSample.h"
#include "RepositoryFolders.h"
#include "logic/LogCapture.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error.
std::string profiles_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names(const ProfilesList& list) {
  std::vector<std::string> out;
  for (const auto& profile : list.profiles()) out.push_back(profile->name());
  return out;
}

// The explicit length 4 keeps the three zero bytes, which would otherwise end the literal after
// its first byte. The whole header is 17 + 4 = 21 bytes.
const std::string kHeader = std::string("varok::io::Stream") + std::string("\x02\0\0\0", 4);

TEST(ProfilesListTest, NamesAreUniqueByTheirBytesAndRemovalMovesTheLastIn) {
  ProfilesList list;
  // The second "A" is dropped, while "a" stays because case counts.
  for (const char* name : {"A", "B", "a", "A", "C"}) list.add_unique(std::make_shared<Profile>(name));
  EXPECT_EQ(names(list), (std::vector<std::string>{"A", "B", "a", "C"}));
  EXPECT_EQ(list.find("a"), 2u);
  // A name that is absent gives the size of the list, here 4, so a caller must compare before
  // using the index.
  EXPECT_EQ(list.find("c"), 4u);
  // The rows act on one list in turn, each starting from what the last one left. Removing 0 from
  // A, B, a, C puts C in its place; index 5 is past the end and changes nothing. Indexes held
  // across a removal may therefore point to another player.
  const struct {
    size_t index;
    std::vector<std::string> left;
  } removals[] = {{0, {"C", "B", "a"}}, {2, {"C", "B"}}, {5, {"C", "B"}}, {1, {"C"}}};
  for (const auto& r : removals) {
    list.remove_at(r.index);
    EXPECT_EQ(names(list), r.left);
  }
}

TEST(ProfilesListTest, TheFileReadsBackAndAnyVersionReadsTheSame) {
  testing_support::TempFolder folder;
  const std::string path = folder / "saves/profiles.dat";
  {
    ProfilesList empty;
    empty.open(path);
    EXPECT_TRUE(empty.profiles().empty());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(empty.save());
    // An empty list is the header, a four-byte version and a four-byte count, both zero. Opening a
    // missing file is no error and creates nothing; only the save does.
    EXPECT_EQ(profiles_file_bytes(path), kHeader + std::string(8, '\0'));
  }
  {
    test::PlayerSample sample(test::campaign_fixtures());
    ProfilesList list;
    list.open(path);
    list.add_unique(sample.profile);
    list.add_unique(std::make_shared<Profile>("Bob"));
  }  // saved at destruction
  std::string bytes = profiles_file_bytes(path);
  // This is the low byte of the version, directly behind the header.
  bytes[kHeader.size()] = 7;
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // list opens the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ProfilesList back;
  back.open(path);
  EXPECT_TRUE(back.error().empty()) << back.error();
  ASSERT_EQ(names(back), (std::vector<std::string>{"Ann", "Bob"}));
  ASSERT_TRUE(back.profiles()[0]->campaign_player());
  EXPECT_EQ(back.profiles()[0]->campaign_player()->make_id(), std::string(32, '1'));
  EXPECT_EQ(back.profiles()[0]->campaign_player()->campaign_progress()->level_id_curr().view(), "0;0");
  EXPECT_FALSE(back.profiles()[1]->campaign_player());
}

// Each round damages the file, opens it, adds a player and lets the destructor save. The damaged
// bytes must then stand unchanged beside a new file that reads without error.
TEST(ProfilesListTest, ADamagedFileIsKeptAsideAndTheNextSaveLosesNothingOfIt) {
  testing_support::TempFolder folder;
  const std::string path = folder / "profiles.dat";
  {
    ProfilesList list;
    list.open(path);
    for (const char* name : {"Ann", "Bob", "Cid"}) list.add_unique(std::make_shared<Profile>(name));
  }
  const std::string whole = profiles_file_bytes(path);
  // Cut in the middle of the second profile, and a count far beyond the bytes.
  const std::string cut = whole.substr(0, whole.find("Bob") + 1);
  std::string counted = whole;
  // The low byte of the count turns 3 into 127. Although all three profiles are still intact, none
  // is kept, whereas the cut file keeps the one that was read before the cut.
  counted[kHeader.size() + 4] = '\x7f';
  for (const auto& [damaged, kept] : {std::pair{cut, std::vector<std::string>{"Ann"}},
                                      std::pair{counted, std::vector<std::string>{}},
                                      std::pair{std::string(), std::vector<std::string>{}}}) {
    // The third case leaves a file of no bytes, which counts as damaged, unlike a file that does
    // not exist.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    // The copy from the round before must go, or the check below could pass on an old file. On the
    // first round there is none, and the removal does nothing.
    fs::remove(path + ".damaged");
    {
      ProfilesList list;
      list.open(path);
      EXPECT_NE(list.error().find("kept as " + path + ".damaged"), std::string::npos) << list.error();
      EXPECT_EQ(names(list), kept);
      list.add_unique(std::make_shared<Profile>("Dee"));
    }
    EXPECT_EQ(profiles_file_bytes(path + ".damaged"), damaged);
    ProfilesList again;
    again.open(path);
    EXPECT_TRUE(again.error().empty());
    // After the cut file this list is Ann and Dee, after the other two only Dee.
    EXPECT_EQ(names(again).back(), "Dee");
  }
}

// One number outside its range costs no player anything else: the file is read whole, the
// number reported with the file and its field and taken at the nearer end, and nothing is moved
// aside.
TEST(ProfilesListTest, ANumberOutsideItsRangeIsReportedWithTheFileAndLosesNoPlayer) {
  testing_support::TempFolder folder;
  const std::string path = folder / "profiles.dat";
  constexpr int32_t lives_marker = 0x24681357;
  {
    test::PlayerSample sample(test::campaign_fixtures());
    // The marker is far out of range and still gets saved as it is, which shows that the limit is
    // applied on reading and lets the test find the field by its bytes.
    sample.player->set_player_state_value(lives_marker, 250);
    ProfilesList list;
    list.open(path);
    list.add_unique(sample.profile);
    list.add_unique(std::make_shared<Profile>("Bob"));
  }
  std::string bytes = profiles_file_bytes(path);
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&lives_marker), 4));
  ASSERT_NE(at, std::string::npos);
  const int32_t lives = 101;
  // Four bytes replace four bytes, so everything behind the field keeps its place. The stored 101
  // is then read as 100.
  bytes.replace(at, 4, std::string(reinterpret_cast<const char*>(&lives), 4));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  logic::test::LogCapture log;
  ProfilesList back;
  back.open(path);
  EXPECT_TRUE(back.error().empty()) << back.error();
  EXPECT_FALSE(fs::exists(path + ".damaged"));
  ASSERT_EQ(names(back), (std::vector<std::string>{"Ann", "Bob"}));
  ASSERT_TRUE(back.profiles()[0]->campaign_player());
  EXPECT_EQ(back.profiles()[0]->campaign_player()->player_state_value_address()[0], 100);
  EXPECT_EQ(back.profiles()[0]->campaign_player()->trophies().size(), 1u);
  EXPECT_TRUE(log.has("carried lives in " + path)) << log.text();
}

TEST(ProfilesListTest, AFailedSaveIsReportedAndNeverThrown) {
  testing_support::TempFolder folder;
  // A folder where the file should be: the rename over it fails whoever runs the test.
  const std::string path = folder / "profiles.dat";
  fs::create_directories(path + "/inside");
  {
    ProfilesList list;
    list.open(path);
    list.add_unique(std::make_shared<Profile>("Ann"));
    // A failed save returns false and leaves the path in the error text; the list can still be
    // used and destroyed.
    EXPECT_FALSE(list.save());
    EXPECT_NE(list.error().find(path), std::string::npos);
  }  // the destructor's save fails too, quietly
  EXPECT_TRUE(fs::is_directory(path + "/inside"));
}

// The reports of the two files go to the log one line each, in their order, the last one too.
TEST(ProfilesListTest, EachReportOfThePlayersFilesIsALineOfItsOwn) {
  testing_support::TempFolder folder;
  const std::string profiles_path = folder / "profiles.dat";
  const std::string results_path = folder / "results.bin";
  // Only one byte follows the header where a version takes four, so reading ends in the middle of
  // the first number.
  std::ofstream(profiles_path, std::ios::binary) << kHeader << "\x05";
  std::ofstream(results_path, std::ios::binary) << kHeader << "\x05";
  logic::test::LogCapture log;
  {
    ProfilesList list;
    list.open(profiles_path);
    ResultsManager results(results_path, 10);
    // Folders where the files should be: both saves fail.
    fs::create_directories(profiles_path + "/inside");
    // Creating these folders would throw if a regular file still stood at either path, so both
    // damaged files must have been moved away by now.
    fs::create_directories(results_path + "/inside");
    EXPECT_FALSE(list.save());
    // Adding a result saves at once, so the failure shows in the return value. The manager adds no
    // report when it is destroyed, which is why the last expected line belongs to the list.
    EXPECT_FALSE(results.add_result(std::make_shared<ScoreLevelResult>(StrDup("p"), StrDup("0;1"), 1)));
  }
  // The list's destructor saves once more, and fails once more.
  const std::pair<const char*, const char*> expected[] = {
      {"[Core.Profiles] error: damaged file ", "0 players were read before the damage"},
      {"[Core.Results] error: damaged file ", "the results start empty"},
      {"[Core.Profiles] error: the players were not saved: ", "profiles.dat"},
      {"[Core.Results] error: the results were not saved: ", "results.bin"},
      {"[Core.Profiles] error: the players were not saved: ", "profiles.dat"},
  };
  std::vector<std::string> reports;
  std::istringstream lines(log.text());
  for (std::string line; std::getline(lines, line);)
    if (line.find("[Core.") != std::string::npos) reports.push_back(line);
  // The count is asserted first because the loop uses the same index for both arrays.
  ASSERT_EQ(reports.size(), std::size(expected)) << log.text();
  for (size_t i = 0; i < reports.size(); ++i) {
    // Searching backwards from position 0 can match only at the start of the line.
    EXPECT_EQ(reports[i].rfind(expected[i].first, 0), 0u) << reports[i];
    EXPECT_NE(reports[i].find(expected[i].second), std::string::npos) << reports[i];
    // A second tag after the first character would mean that two reports ran together on one line.
    EXPECT_EQ(reports[i].find("[Core.", 1), std::string::npos) << reports[i];
  }
  // Reading by lines accepts a last line without its end, so the newline is checked separately.
  EXPECT_EQ(log.text().back(), '\n') << log.text();
}

// A child saves both files over and over, each time one level record and one player more, and is
// killed at a random moment; both files must read whole, never older than what was seen before.
TEST(ProfilesListTest, KillingTheWriterMidSaveLeavesBothFilesWhole) {
  testing_support::TempFolder folder;
  const std::string profiles_path = folder / "saves/profiles.dat";
  const std::string results_path = folder / "saves/results.bin";
  // The fixed seed repeats the random sequence, but not the moment in the child's work at which
  // each kill lands.
  std::mt19937 random(71);
  size_t seen_players = 0;
  size_t seen_records = 0;
  int whole = 0;
  int longest_wait_us = 20000;
  // The rounds go on past their time until more than one record has got through: a loaded machine
  // may need many rounds of the longest wait for that.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int round = 0; round < 200; ++round) {
    // At least 60 rounds or five seconds must pass, and enough must have been seen as well; 200
    // rounds is the limit in either case.
    if ((round >= 60 || std::chrono::steady_clock::now() >= deadline) && seen_records > 1 && whole > 5) break;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ProfilesList list;
      list.open(profiles_path);
      ResultsManager results(results_path, 10);
      // Numbering starts at the count already saved, so with three players loaded the next is
      // "player 3" and its name is new to the list.
      for (size_t n = list.profiles().size();; ++n) {
        auto profile = std::make_shared<Profile>("player " + std::to_string(n));
        profile->set_campaign_player(std::make_shared<CampaignPlayer>());
        list.add_unique(profile);
        // The child leaves by _exit, without running destructors or the rest of the test in a
        // second process. The codes 3 and 4 tell which of the two saves failed.
        if (!list.save()) _exit(3);
        auto record = std::make_shared<ScoreLevelResult>(StrDup("p"), StrDup("0;1"), static_cast<int32_t>(n));
        if (!results.add_result(record)) _exit(4);
      }
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(500, longest_wait_us)(random)));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting ensures that the child is gone before the parent opens the files, and collects its
    // status. An exit of its own is not a signal and fails the assertion below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own: " << status;
    ProfilesList list;
    list.open(profiles_path);
    ASSERT_TRUE(list.error().empty()) << "round " << round << ": " << list.error();
    ResultsManager results(results_path, 10);
    ASSERT_TRUE(results.error().empty()) << "round " << round << ": " << results.error();
    const size_t records = results.records_list(StrDup("0;1"), ResultsManager::not_found).size();
    ASSERT_GE(list.profiles().size(), seen_players);
    ASSERT_GE(records, seen_records);
    // The player is saved before the record, so a kill between the two leaves one player more. The
    // next child numbers on from the players, and that gap is never filled.
    ASSERT_LE(records, list.profiles().size());
    // If no new player got through, the longest wait doubles, from 20000 up to 400000
    // microseconds, so a slow machine still gets time for a save. This must come before the seen
    // count is updated.
    if (list.profiles().size() == seen_players) longest_wait_us = std::min(longest_wait_us * 2, 400000);
    seen_players = list.profiles().size();
    seen_records = records;
    ++whole;
  }
  // Without these two checks the test could pass although no save had ever finished.
  EXPECT_GT(whole, 5);
  EXPECT_GT(seen_records, 1u);
  // A child that met a damaged file would set it aside and save a new one before the parent
  // looked. The missing copies rule that out for every round.
  EXPECT_FALSE(fs::exists(profiles_path + ".damaged"));
  EXPECT_FALSE(fs::exists(results_path + ".damaged"));
}

}  // namespace
}  // namespace varok::game::core

/*
 * Checks ResultsManager through the file it keeps. A test hands score rows or level results to a
 * manager in a temporary folder, then looks at the ranks and lists it returns, at the bytes on
 * disk, or at what a second manager reads from the same path. Both managers share nothing but that
 * path, so whatever the second one shows has been through the file. Each addition is expected on
 * disk as soon as the call returns.
 */
#include "Core/ResultsManager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Core/StreamFile.h"
#include "PlayerSample.h"
#include "src/varok/AbstractFactory.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

namespace fs = std::filesystem;

ResultEntry row(const std::string& name, int32_t score) {
  return ResultEntry(name, std::make_shared<GameScoreResult>(score));
}

// Asks by default for 100 rows, more than the limit of 10 used here, so a table left untrimmed
// shows up. The cast is to a reference: a row with another kind of result throws and fails the
// test instead of being skipped.
std::vector<std::pair<std::string, int32_t>> rows_of(const ResultsManager& results, uint32_t n = 100) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const ResultEntry& e : results.top_entries(test::best_table, n))
    out.emplace_back(e.name, dynamic_cast<const GameScoreResult&>(*e.result).score());
  return out;
}

// A missing file reads as an empty string, so comparing it with expected bytes fails without an
// error of its own.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A rank is one plus the number of better rows, and 0 once that passes the limit. With ten rows
// from 100 down to 10, a 5 has ten better rows and would be 11th, hence 0; a 10 has nine better
// rows and gets 10; a 95 gets 2. Equal scores do not push the rank down.
TEST(ResultsManagerTest, RanksOfNewRowsAndTheTrim) {
  const struct {
    std::vector<int32_t> before;
    int32_t added;
    int32_t rank;
    size_t kept;
  } cases[] = {
      {{500, 400, 300}, 400, 2, 4},
      {{}, 10, 1, 1},
      {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, 5, 0, 10},
      {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, 10, 10, 10},
      {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, 200, 1, 10},
      {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0}, 95, 2, 10},  // a file longer than the limit
  };
  for (const auto& c : cases) {
    testing_support::TempFolder folder;
    {
      // The rows saved by a manager of a larger limit.
      ResultsManager earlier(folder / "results.bin", 100);
      for (int32_t score : c.before) earlier.add_entry(test::best_table, row("old", score));
    }
    ResultsManager results(folder / "results.bin", 10);
    // Loading does not trim: only the next addition does.
    ASSERT_EQ(results.top_entries(test::best_table, 100).size(), c.before.size());
    EXPECT_EQ(results.add_entry(test::best_table, row("new", c.added)), c.rank);
    const auto rows = rows_of(results);
    EXPECT_EQ(rows.size(), c.kept);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_GE(rows[i - 1].second, rows[i].second);
    // The tie shares rank 2 with the older 400 but is placed after it: 500, old 400, new 400, 300.
    // That is why the new row is looked for at index 2 and not at index 1.
    if (c.rank == 2 && c.added == 400) EXPECT_EQ(rows[2], (std::pair<std::string, int32_t>{"new", 400}));
  }
  testing_support::TempFolder folder;
  ResultsManager results(folder / "results.bin", 10);
  EXPECT_TRUE(results.top_entries("no such table", 5).empty());
  results.add_entry(test::best_table, row("a", 1));
  EXPECT_EQ(results.top_entries(test::best_table, 5).size(), 1u);
}

// A level result of another kind: kept in the records, never listed among the scores.
struct OtherResult : LevelResultBase {
  using LevelResultBase::LevelResultBase;
  // Both comparisons answer false, so this kind gives no order that a list of scores could use.
  bool equals(const PlayResultI&) const override { return false; }
  bool is_worse_than(const PlayResultI&) const override { return false; }
};
Factory<OtherResult> other_result_factory("class varok::game::core::OtherResult");

TEST(ResultsManagerTest, LevelRecordsListScoresStablyAndRankByIdentity) {
  testing_support::TempFolder folder;
  ResultsManager results(folder / "results.bin", 10);
  // The scores 400, 500, 400 must list as b, a, c: best first, and equal scores in the order they
  // were handed in. The pointers are kept because the list is expected to return the same objects,
  // not equal ones.
  const StrDup level("0;1");
  std::vector<std::shared_ptr<LevelResultBase>> handed;
  for (const auto& [name, score] : std::vector<std::pair<const char*, int32_t>>{{"a", 400}, {"b", 500}, {"c", 400}})
    handed.push_back(std::make_shared<ScoreLevelResult>(StrDup(name), level, score));
  for (const auto& r : handed) ASSERT_TRUE(results.add_result(r));
  ASSERT_TRUE(results.add_result(std::make_shared<OtherResult>(StrDup("x"), level)));
  // Here not_found serves as a count large enough for the whole list. Four records were added and
  // three come back, as the OtherResult is left out.
  const ResultsManager::Records list = results.records_list(level, ResultsManager::not_found);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], handed[1]);
  EXPECT_EQ(list[1], handed[0]);
  EXPECT_EQ(list[2], handed[2]);
  EXPECT_EQ(results.records_list(level, 1).size(), 1u);
  EXPECT_TRUE(results.records_list(StrDup("9;9"), 5).empty());
  // Unlike the rank of add_entry, this one counts from zero: c is last of three and gets 2. A new
  // object with the name, level and score of a listed one is still not found, since identity
  // decides.
  EXPECT_EQ(results.best_rank(handed[2]), 2u);
  const auto same_score = std::make_shared<ScoreLevelResult>(StrDup("a"), level, 400);
  EXPECT_EQ(results.best_rank(same_score), ResultsManager::not_found);
  EXPECT_FALSE(results.add_result(nullptr));
}

TEST(ResultsManagerTest, TheFileReadsBackWithItsOrderAndIsWrittenBesideItself) {
  testing_support::TempFolder folder;
  testing_support::TempFolder working;
  const fs::path before = fs::current_path();
  // The process moves into an empty folder so that a file written by a relative name would be seen
  // there. It moves back before the checks, while both temporary folders still exist.
  fs::current_path(working.path());
  const std::string path = folder / "saves/results.bin";
  {
    ResultsManager results(path, 10);
    // Nothing has been saved yet, so there is no file to restore from and the call answers false.
    EXPECT_FALSE(results.restore_from());
    results.add_entry(test::best_table, row("first", 300));
    results.add_entry(test::best_table, row("second", 300));
    results.add_entry("another", row("x", 1));
    results.add_result(test::level_record());
  }
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(working.path())) << "nothing is written to the working folder";
  ResultsManager back(path, 10);
  EXPECT_TRUE(back.error().empty()) << back.error();
  EXPECT_EQ(rows_of(back), (std::vector<std::pair<std::string, int32_t>>{{"first", 300}, {"second", 300}}));
  EXPECT_EQ(back.tables().size(), 2u);
  EXPECT_EQ(back.records_list(StrDup("0;1"), 5).size(), 1u);
  ASSERT_TRUE(back.clear_all());
  ResultsManager empty(path, 10);
  EXPECT_TRUE(empty.tables().empty());
  EXPECT_TRUE(empty.level_records().empty());
}

TEST(ResultsManagerTest, AnUnreadableFileIsKeptAsideAndTheResultsStartEmpty) {
  testing_support::TempFolder folder;
  const std::string path = folder / "results.bin";
  {
    ResultsManager results(path, 10);
    results.add_entry(test::best_table, row("a", 1));
    for (int i = 0; i < 3; ++i) results.add_result(test::level_record());
  }
  const std::string whole = file_bytes(path);
  std::string unknown = whole;
  // Four letters replace four, so the lengths stored in the file still fit and the class name
  // alone becomes unknown. The other damage cuts the last 20 bytes.
  unknown.replace(unknown.find("GameScoreResult"), 4, "Xame");
  for (const std::string& damaged : {whole.substr(0, whole.size() - 20), unknown}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
    // Clears what the previous round kept aside, so the file found below comes from this round.
    fs::remove(path + ".damaged");
    ResultsManager results(path, 10);
    EXPECT_NE(results.error().find(".damaged"), std::string::npos) << results.error();
    EXPECT_TRUE(results.tables().empty());
    EXPECT_TRUE(results.level_records().empty());
    EXPECT_EQ(file_bytes(path + ".damaged"), damaged);
    // The damaged file is moved, not copied. The next addition then starts a new file and must
    // leave the one kept aside as it is.
    EXPECT_FALSE(fs::exists(path));
    results.add_entry(test::best_table, row("b", 2));
    EXPECT_EQ(file_bytes(path + ".damaged"), damaged);
  }
}

// The manager's writer keeps its buffer and tables from one save to the next: every file it
// writes must hold what a stream of its own would write, also when one record object is handed
// in twice (the second time a back-reference) and the tables grow and are emptied again.
TEST(ResultsManagerTest, EverySaveHoldsTheBytesOfAFreshStream) {
  testing_support::TempFolder folder;
  const std::string path = folder / "results.bin";
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 random(seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // The path is the same for all seeds, so a later seed starts from the rows and records the
    // previous one left in the file.
    ResultsManager results(path, 10);
    std::shared_ptr<LevelResultBase> again;
    for (int i = 0; i < 120; ++i) {
      const int pick = below(10);
      if (pick == 0) {
        results.add_entry(test::best_table, row("p" + std::to_string(i), below(1000)));
      } else if (pick == 1 && again) {
        // Hands in an object the manager already holds. Before the first record exists this pick
        // falls through to the last branch, which makes one.
        results.add_result(again);
      } else if (pick == 2 && i % 50 == 0) {
        results.clear_all();
      } else {
        auto record = std::make_shared<ScoreLevelResult>(StrDup("Player"), StrDup(std::to_string(below(7)) + ";1"),
                                                         below(1000));
        if (!again || pick == 3) again = record;
        results.add_result(record);
      }
      // The expected bytes come from writing the manager's present state to a new stream, so a
      // leftover of an earlier save in the kept buffer shows at the step that caused it.
      ASSERT_EQ(file_bytes(path), stream_bytes([&](io::OStream& out) { results.write(out); }))
          << "seed " << seed << ", step " << i;
    }
  }
}

}  // namespace
}  // namespace varok::game::core

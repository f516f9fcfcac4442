#include "Core/BestResults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/PlayResult.h"
#include "Core/ResultsManager.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/TempFolder.h"

namespace varok::game::core {
namespace {

// A language skin of its own: the rows' scores in its skin document, their names in its texts
// document. A row without a name in the texts goes without one.
class RowsSkin {
 public:
  void row(int n, int score, const std::string& name) { row(n, std::to_string(score), name); }
  void row(int n, const std::string& score, const std::string& name) {
    const std::string element = "player" + std::to_string(n);
    m_scores += "<" + element + " score=\"" + score + "\"/>";
    if (!name.empty()) m_names += "<" + element + ">" + name + "</" + element + ">";
  }
  // The skin read from the two documents.
  std::unique_ptr<gleam::Skin> read() const {
    write(m_folder / "skin.xml", m_scores);
    write(m_folder / "texts.xml", m_names);
    return std::make_unique<gleam::Skin>(gleam::Skin::kLanguage, nullptr, m_folder / "skin.xml", "en",
                                         m_folder / "texts.xml");
  }

 private:
  static void write(const std::string& path, const std::string& rows) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<menu><best-results><default>" << rows
                        << "</default></best-results></menu>\n";
  }
  testing_support::TempFolder m_folder;
  std::string m_scores;
  std::string m_names;
};

std::vector<std::pair<std::string, int32_t>> filled(const RowsSkin& rows) {
  const std::unique_ptr<gleam::Skin> skin = rows.read();
  EXPECT_EQ(skin->file_error(), "");
  EXPECT_EQ(skin->texts_error(), "");
  testing_support::TempFolder folder;
  ResultsManager results(folder / "results.bin", best_results_limit);
  for (const ResultEntry& row : default_best_results(*skin)) results.add_entry(best_results_table_name, row);
  std::vector<std::pair<std::string, int32_t>> out;
  for (const ResultEntry& e : results.top_entries(best_results_table_name, 100))
    out.emplace_back(e.name, dynamic_cast<const GameScoreResult&>(*e.result).score());
  return out;
}

// A default score is a whole number of points read as one (16777217 keeps its last digit), and
// keeps to [0, 1000000000]: below none or past what a sum of scores holds it takes the nearer end.
TEST(BestResultsTest, DefaultScoresKeepToTheirEnds) {
  using Rows = std::vector<std::pair<std::string, int32_t>>;
  RowsSkin rows;
  rows.row(1, "16777217", "exact");
  rows.row(2, "3000000000", "huge");
  rows.row(3, "-5", "below");
  rows.row(4, "1e12", "far");
  EXPECT_EQ(filled(rows), (Rows{{"huge", 1000000000}, {"far", 1000000000}, {"exact", 16777217}, {"below", 0}}));
}

TEST(BestResultsTest, TheSkinsDefaultRowsFillTheTable) {
  using Rows = std::vector<std::pair<std::string, int32_t>>;
  RowsSkin gap;
  for (int n : {1, 2, 3, 4, 5, 7, 8}) gap.row(n, n * 10, "p" + std::to_string(n));
  EXPECT_EQ(filled(gap), (Rows{{"p5", 50}, {"p4", 40}, {"p3", 30}, {"p2", 20}, {"p1", 10}}));

  RowsSkin many;
  for (int n = 1; n <= 12; ++n) many.row(n, n, "p" + std::to_string(n));
  const Rows best = filled(many);
  ASSERT_EQ(best.size(), 10u);
  EXPECT_EQ(best.front(), (std::pair<std::string, int32_t>{"p12", 12}));
  EXPECT_EQ(best.back(), (std::pair<std::string, int32_t>{"p3", 3}));

  RowsSkin ties;
  ties.row(1, 5, "first");
  ties.row(2, 9, "");
  ties.row(3, 5, "third");
  EXPECT_EQ(filled(ties), (Rows{{"menu/best-results/default/player2", 9}, {"first", 5}, {"third", 5}}));
}

// The demo data: ten rows in the language skin, best first, each named in the language texts.
TEST(BestResultsTest, TheDemoLanguageSkinHasTenNamedRows) {
  gleam::xml::XmlNodeReader skin, texts;
  ASSERT_TRUE(skin.load(std::string(VAROK_REPOSITORY) + "/data/skin_en.xml"));
  ASSERT_TRUE(texts.load(std::string(VAROK_REPOSITORY) + "/data/en.xml"));
  int rows = 0;
  int previous = INT32_MAX;
  for (int n = 1;; ++n) {
    const std::string key = "menu/best-results/default/player" + std::to_string(n);
    const gleam::xml::NodePtr row = gleam::xml::Node::find(skin.nodes(), key);
    if (!row || !row->attribute("score")) break;
    EXPECT_LE(row->attribute("score")->int_value(), previous);
    previous = row->attribute("score")->int_value();
    const gleam::xml::NodePtr name = gleam::xml::Node::find(texts.nodes(), key);
    EXPECT_TRUE(name && !name->text.empty()) << key;
    ++rows;
  }
  EXPECT_EQ(rows, 10);
}

}  // namespace
}  // namespace varok::game::core

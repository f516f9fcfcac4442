// Restore places over a document, skin and animations of the test's own: the settings and what
// they refuse, the pairing of marks with items, rounds won and failed, the places drawn from a
// mask, and random play over many seeds.
#include "minigames/restore_places/RestorePlaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "Core/UniversalDrawer.h"
#include "minigames/restore_places/PlacesFixture.h"
#include "minigames/restore_places/RestorePlacesObj.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::restore_places {
namespace {

using test::PlacesGame;
using V = math::Vector2<float>;

std::vector<V> item_places(const RestorePlaces& game) {
  std::vector<V> places;
  for (const auto& item : game.items()) places.push_back(item->drawer().position());
  return places;
}

TEST(RestorePlacesTest, ReadsTheSettings) {
  PlacesGame t;
  t.create();
  const RestorePlacesSettings& s = *t.settings;
  EXPECT_EQ(s.graphics_dir, "g");
  EXPECT_EQ(s.items_num, 3u);
  EXPECT_EQ(s.iterations_success_need, 2u);
  EXPECT_EQ(s.permissible_error, 20.0f);
  EXPECT_EQ(s.items_box.left, 100.0f);
  EXPECT_EQ(s.items_box.top, 50.0f);
  EXPECT_EQ(s.items_box.right, 400.0f);
  EXPECT_EQ(s.items_box.bottom, 250.0f);
  EXPECT_EQ(s.tries_text_params.position, (math::Point2<int>{5, 6}));

  // Dimensions without a position leave the box empty.
  const gleam::XmlAttributesReader reader =
      test::document("<q items_num=\"1\" iterations_success_need=\"1\"><items_box dimensions=\"300;50\"/></q>");
  RestorePlacesSettings q;
  q.read(reader, "q");
  EXPECT_EQ(q.items_box.right, 0.0f);
  EXPECT_EQ(q.items_box.bottom, 0.0f);
}

// Settings that would keep a round from ever ending, or that are no distance, are refused with
// the key and text that say so; the game is never made from them.
TEST(RestorePlacesTest, RefusesSettingsThatCannotEndARound) {
  const struct {
    const char* what;
    std::map<std::string, std::string> changed;
    const char* animation;    // replaced by this description ("" removes it)
    const char* description;
    const char* key;
  } cases[] = {
      {"no items", {{"items_num", "0"}}, nullptr, nullptr, "p/@items_num"},
      {"items left out", {{"items_num", ""}}, nullptr, nullptr, "p/@items_num"},
      {"too many items", {{"items_num", "65"}}, nullptr, nullptr, "p/@items_num"},
      {"a negative reach", {{"permissible_error", "-1"}}, nullptr, nullptr, "p/@permissible_error"},
      {"a distance of no number", {{"items_dist_min", "nan"}}, nullptr, nullptr, "p/@items_dist_min"},
      {"a distance past the screen", {{"items_dist_min", "5000"}}, nullptr, nullptr, "p/@items_dist_min"},
      {"rounds no one plays through", {{"iterations_success_need", "101"}}, nullptr, nullptr,
       "p/@iterations_success_need"},
      {"no item animation", {}, "g/item.a3d", "", "p/@graphics_dir"},
      {"a looping item", {}, "g/item.a3d", "loop repeat", "p/@graphics_dir"},
      {"a looping success", {}, "g/user_mark_success.a3d", "loop repeat", "p/@graphics_dir"},
      {"no failure animation", {}, "g/user_mark_fail.a3d", "", "p/@graphics_dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlacesGame t(c.changed);
    if (c.animation != nullptr) {
      if (std::string(c.description).empty())
        test::descriptions().erase(c.animation);
      else
        test::descriptions()[c.animation] += c.description + std::string("\n");
    }
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// Which marks the matching pairs: each item and each mark at most once, the largest number of
// pairs within the reach (inclusive).
TEST(RestorePlacesTest, PairsMarksWithItemsByAMaximumMatching) {
  const struct {
    const char* what;
    std::vector<V> items, marks;
    // Which of two marks near one item pairs is the solver's choice: then only the count holds.
    std::vector<bool> paired;
    bool exact;
  } cases[] = {
      {"two marks between two items 10 apart", {{0, 0}, {10, 0}}, {{4, 0}, {6, 0}}, {true, true}, true},
      {"two marks near one item, the other far", {{0, 0}, {50, 0}}, {{1, 0}, {-1, 0}}, {true, false}, false},
      {"one mark near two items, one near one: crosswise", {{0, 0}, {30, 0}}, {{15, 0}, {-15, 0}}, {true, true}, true},
      {"the first mark near both, the second near the first only", {{0, 0}, {30, 0}}, {{15, 0}, {0, 5}}, {true, true}, true},
      {"exactly the reach away", {{0, 0}}, {{12, 16}}, {true}, true},
      {"a hair past the reach", {{0, 0}}, {{12, 16.01f}}, {false}, true},
      {"one mark near two items", {{0, 0}, {30, 0}}, {{15, 0}, {200, 0}}, {true, false}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<bool> paired = RestorePlaces::paired_marks(c.items, c.marks, 20);
    EXPECT_EQ(std::count(paired.begin(), paired.end(), true), std::count(c.paired.begin(), c.paired.end(), true));
    if (c.exact) EXPECT_EQ(paired, c.paired);
  }
}

// A round: the items appear in the box and play; their places clicked, every mark succeeds; the
// tries text counts it; after the results a new round places the items anew. Clicks far away fail
// a round: the tries grow, the successes do not. The second success wins once its marks have
// played. Each mark but the last is heard, then the round's result.
TEST(RestorePlacesTest, RoundsSucceedAndFailUntilTheWin) {
  platform::srand(3);
  PlacesGame t;
  t.create();
  std::vector<std::string> heard;
  t.game.set_sound_player([&heard](const std::string& path) { heard.push_back(path.substr(path.rfind('/') + 1)); });
  EXPECT_EQ(t.game.round_state(), RestorePlaces::showing_items);
  const std::vector<V> first = item_places(t.game);
  ASSERT_EQ(first.size(), 3u);
  for (const V& p : first) {
    EXPECT_TRUE(p.x >= 100 && p.x <= 400 && p.y >= 50 && p.y <= 250) << p.x << ";" << p.y;
  }
  t.click(first[0]);
  EXPECT_TRUE(t.game.user_marks().empty()) << "no marks while the items play";
  t.step_until_not(RestorePlaces::showing_items);
  EXPECT_EQ(t.game.round_state(), RestorePlaces::placing_marks);
  EXPECT_EQ(t.game.tries_text().text(), u"0 of 2 (0)");

  // Clicked in another order, a few pixels off.
  t.click(first[2] + V{5, -5});
  t.click(first[0]);
  EXPECT_EQ(t.game.round_state(), RestorePlaces::placing_marks);
  t.click(first[1] + V{-12, 0});
  EXPECT_EQ(t.game.round_state(), RestorePlaces::showing_results);
  EXPECT_EQ(t.game.tries(), 1u);
  EXPECT_EQ(t.game.successes(), 1u);
  EXPECT_EQ(heard, (std::vector<std::string>{"mark", "mark", "round_success"}));
  for (const auto& mark : t.game.user_marks()) {
    EXPECT_EQ(mark->mark_state(), 2);
    EXPECT_TRUE(mark->paired());
  }
  t.click(first[1]);
  EXPECT_EQ(t.game.user_marks().size(), 3u) << "no fourth mark";
  t.game.update(0.1f);
  EXPECT_EQ(t.game.tries_text().text(), u"1 of 2 (1)");
  t.step_until_not(RestorePlaces::showing_results);
  EXPECT_EQ(t.game.round_state(), RestorePlaces::showing_items);
  EXPECT_TRUE(t.game.user_marks().empty());
  const std::vector<V> second = item_places(t.game);
  EXPECT_NE(second, first);

  t.step_until_not(RestorePlaces::showing_items);
  for (int i = 0; i < 3; ++i) t.click({900, 900});
  EXPECT_EQ(t.game.tries(), 2u);
  EXPECT_EQ(t.game.successes(), 1u);
  for (const auto& mark : t.game.user_marks()) EXPECT_FALSE(mark->paired());
  EXPECT_EQ(heard.back(), "round_fail");
  t.step_until_not(RestorePlaces::showing_results);

  t.step_until_not(RestorePlaces::showing_items);
  for (const V& p : item_places(t.game)) t.click(p);
  EXPECT_EQ(t.game.round_state(), RestorePlaces::showing_win);
  EXPECT_FALSE(t.game.is_finished()) << "the results play first";
  for (int i = 0; i < 4; ++i) t.game.update(0.1f);
  EXPECT_FALSE(t.game.is_finished());
  t.game.update(0.2f);
  EXPECT_TRUE(t.game.is_finished());
  EXPECT_EQ(t.game.tries(), 3u);
  EXPECT_EQ(t.game.successes(), 2u);
}

// With a mask the items stand on its bright pixels, at least the minimum distance apart; when the
// mask has no more such places, the item stands at (0, 0). A mask of no bright pixel falls back
// to the box.
TEST(RestorePlacesTest, ItemsStandOnTheMaskAtTheMinimumDistance) {
  const struct {
    const char* what;
    const char* items_num;
    bool dark;
  } cases[] = {{"room for both", "2", false}, {"the mask used up", "4", false}, {"all dark", "3", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::srand(11);
    PlacesGame t({{"items_positions_mask", "m"}, {"items_dist_min", "30"}, {"items_num", c.items_num}});
    // Two bright columns 40 apart, each 10 high: no two places closer than 30 but in one column.
    t.skin.pictures["m"] =
        test::mask_picture(64, 32, [&c](int x, int y) { return !c.dark && (x == 10 || x == 50) && y >= 5 && y < 15; });
    t.create();
    const std::vector<V> places = item_places(t.game);
    ASSERT_EQ(places.size(), std::stoul(c.items_num));
    if (c.dark) {
      for (const V& p : places) EXPECT_TRUE(p.x >= 100 && p.y >= 50) << "in the box";
      continue;
    }
    std::set<float> columns;
    for (size_t i = 0; i < places.size(); ++i) {
      if (i >= 2) {
        EXPECT_EQ(places[i], (V{0, 0})) << "the mask is used up";
        continue;
      }
      EXPECT_TRUE(places[i].x == 10 || places[i].x == 50);
      columns.insert(places[i].x);
    }
    EXPECT_EQ(columns.size(), 2u);
  }
}

// Random clicks over many seeds, in and out of reach, while the rounds play: the counts only grow,
// marks never outnumber items, a round's state follows its marks, and the game is won only in
// the winning round, after which nothing changes.
TEST(RestorePlacesTest, RandomPlayKeepsTheRoundsConsistent) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    PlacesGame t({{"iterations_success_need", "3"}, {"items_num", std::to_string(1 + seed % 4)}});
    t.create();
    uint32_t tries = 0;
    uint32_t successes = 0;
    bool won = false;
    for (int step = 0; step < 300 && !won; ++step) {
      const int r = platform::rand() % 4;
      if (r == 0) {
        const auto& items = t.game.items();
        const V near = items[static_cast<size_t>(platform::rand()) % items.size()]->drawer().position();
        t.click(near + V{static_cast<float>(platform::rand() % 41 - 20), static_cast<float>(platform::rand() % 41 - 20)});
      } else if (r == 1) {
        t.click({static_cast<float>(platform::rand() % 500), static_cast<float>(platform::rand() % 300)});
      } else {
        t.game.update(0.05f * static_cast<float>(1 + platform::rand() % 4));
      }
      const RestorePlaces::State state = t.game.round_state();
      ASSERT_LE(t.game.user_marks().size(), t.game.items().size());
      ASSERT_EQ(t.game.items().size(), t.settings->items_num);
      ASSERT_GE(t.game.tries(), tries);
      ASSERT_LE(t.game.tries() - tries, 1u);
      ASSERT_GE(t.game.successes(), successes);
      ASSERT_LE(t.game.successes(), t.game.tries());
      if (state == RestorePlaces::showing_items || state == RestorePlaces::placing_marks)
        ASSERT_LT(t.game.user_marks().size(), t.game.items().size());
      if (state == RestorePlaces::showing_results || state == RestorePlaces::showing_win)
        ASSERT_EQ(t.game.user_marks().size(), t.game.items().size());
      if (t.game.tries() > tries) {
        const bool all = std::all_of(t.game.user_marks().begin(), t.game.user_marks().end(),
                                     [](const auto& mark) { return mark->paired(); });
        ASSERT_EQ(all, t.game.successes() > successes) << "a round succeeds exactly when every mark pairs";
      }
      ASSERT_EQ(state == RestorePlaces::showing_win, t.game.successes() >= 3);
      if (t.game.is_finished()) ASSERT_EQ(state, RestorePlaces::showing_win);
      tries = t.game.tries();
      successes = t.game.successes();
      won = t.game.is_finished();
    }
    if (won) {
      t.click(t.game.items()[0]->drawer().position());
      t.game.update(1);
      EXPECT_TRUE(t.game.is_finished());
      EXPECT_EQ(t.game.tries(), tries);
    }
  }
}

}  // namespace
}  // namespace varok::restore_places

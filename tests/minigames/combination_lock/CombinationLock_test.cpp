// The combination lock over rollers of the test's own: the symbols' cycle and the cylinder's
// angles, the wrap helpers, the code test, the strips cut at the cylinder's rim, the clicks and
// their events, the check, the completion (a still picture included), the clue and the word for a
// wrong code, a missing body, what a frame draws, and random play over many seeds.
#include "minigames/combination_lock/CombinationLock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "Core/UniversalDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "support/LockTestGame.h"

namespace varok::combination_lock {
namespace {

using test::LockDocument;
using test::LockGame;

constexpr float kHalfPi = 1.5707964f;

TEST(CombinationLockTest, WrapsIntoTheInterval) {
  const struct {
    float x, low, high, wrapped;
  } floats[] = {{0.5f, 0, 2, 0.5f}, {2, 0, 2, 0}, {-0.5f, 0, 2, 1.5f}, {7.25f, 0, 2, 1.25f},
                {-4, 0, 2, 0},      {3, 1, 3, 1}, {INFINITY, 0, 2, 0}, {NAN, 0, 2, 0}};
  for (const auto& c : floats) EXPECT_FLOAT_EQ(wrap_to_interval(c.x, c.low, c.high), c.wrapped) << c.x;
  const struct {
    int x, low, high, wrapped;
  } ints[] = {{3, 0, 3, 0}, {4, 0, 3, 1}, {-1, 0, 3, 2}, {2, 0, 3, 2}, {5, 0, 0, 0}, {-7, 0, 3, 2}};
  for (const auto& c : ints) EXPECT_EQ(wrap_int_to_interval(c.x, c.low, c.high), c.wrapped) << c.x;
}

// Three symbols show 0, 1, 2, 0, 1 on successive turns; after the turn's time the next symbol
// rests centred (its rest angle) whatever angle the turn had reached; a press while turning
// starts nothing but still counts as activity.
TEST(CombinationLockTest, ARollerCyclesItsSymbolsAndRestsCentred) {
  LockGame t;
  t.skin.texts = {{"lock", u"12"}, {"lock/rollers/roller0", u"012"}, {"lock/rollers/roller1", u"0123"}};
  t.create();
  CombinationLockRoller& r = t.roller(0);
  ASSERT_EQ(r.symbol_count(), 3u);
  // The font paints 10-pixel characters: the picture is 30 wide (text width and 20), 12 high.
  EXPECT_EQ(r.symbol_image(0)->width, 30);
  EXPECT_EQ(r.symbol_image(0)->height, 12);
  EXPECT_FLOAT_EQ(r.rest_angle(), kHalfPi - (12.0f / 30) * 0.5f);
  EXPECT_FLOAT_EQ(r.symbol_step_angle(), 2 * std::asin(7.0f / 30));
  EXPECT_FLOAT_EQ(r.angle(), r.rest_angle());
  std::vector<int> shown{r.symbol_index()};
  for (int turn = 0; turn < 4; ++turn) {
    t.click_roller(0);
    EXPECT_EQ(r.state(), CombinationLockRoller::turning);
    t.step(2);
    EXPECT_GT(r.angle(), r.rest_angle()) << "the symbol slides down";
    t.click_roller(0);
    EXPECT_NEAR(r.body().time(), 2.0f / 32, 0.001f) << "a second press restarts nothing";
    ASSERT_TRUE(t.settle());
    EXPECT_FLOAT_EQ(r.angle(), r.rest_angle());
    shown.push_back(r.symbol_index());
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(t.events, 8) << "on_event at each press, turning or not";
  EXPECT_EQ(t.roller(1).symbol_index(), 0);
}

// The code table: right, one off, extra rollers (a shorter code), a longer code, a turning
// roller, and an index outside the symbols (reported).
TEST(CombinationLockTest, TheCodeOpensOnlyWhenEveryRestingRollerShowsIt) {
  const struct {
    const char* what;
    std::u16string code;
    std::vector<RollerReading> rollers;
    bool opens;
    bool reported;
  } cases[] = {
      {"right", u"12", {{true, 1, u"0123"}, {true, 2, u"0123"}}, true, false},
      {"one off", u"12", {{true, 1, u"0123"}, {true, 3, u"0123"}}, false, false},
      {"extra rollers", u"12", {{true, 1, u"0123"}, {true, 2, u"0123"}, {true, 0, u"0123"}}, false, false},
      {"a longer code", u"123", {{true, 1, u"0123"}, {true, 2, u"0123"}}, true, false},
      {"a roller turning", u"12", {{true, 1, u"0123"}, {false, 2, u"0123"}}, false, false},
      {"an index past the symbols", u"12", {{true, 4, u"0123"}, {true, 2, u"0123"}}, false, true},
      {"no symbols", u"12", {{true, -1, u""}}, false, true},
      {"no rollers", u"12", {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game::logic::test::LogCapture log;
    EXPECT_EQ(code_opens(c.code, c.rollers), c.opens);
    EXPECT_EQ(log.has("EXPECT: (UInt)char_index < roller_chars_.size()"), c.reported);
  }
}

// Strips of a symbol 30 x 12 on a cylinder of radius 30 in the rectangle (0, 0)-(40, 50), whose
// centre is (20, 25): a symbol at the front lies inside untouched; one high up is cut at the top
// and one low down at the bottom (strips wholly outside shrink to no height at the edge), their
// picture rows cut in proportion.
TEST(CombinationLockTest, StripsAreCutAtTheCylindersRim) {
  const math::Rect2<int> rect{0, 0, 40, 50};
  const float da = (12.0f / 30) / 4;
  struct Case {
    const char* what;
    float angle;
  };
  for (const Case c : {Case{"front", kHalfPi - 0.2f}, Case{"above", 0.3f}, Case{"below", 2.4f}}) {
    SCOPED_TRACE(c.what);
    const std::vector<CylinderStrip> strips = cylinder_strips(30, 12, c.angle, 30, rect, 4);
    ASSERT_EQ(strips.size(), 4u);
    for (size_t k = 0; k < strips.size(); ++k) {
      SCOPED_TRACE(k);
      const CylinderStrip& s = strips[k];
      const float top = 25 - 30 * std::cos(c.angle + static_cast<float>(k) * da);
      const float bottom = 25 - 30 * std::cos(c.angle + static_cast<float>(k + 1) * da);
      EXPECT_FLOAT_EQ(s.left, 5);
      EXPECT_FLOAT_EQ(s.right, 35);
      EXPECT_FLOAT_EQ(s.u0, 0);
      EXPECT_FLOAT_EQ(s.u1, 1);
      EXPECT_FALSE(s.empty);
      const float cut_top = std::max(top, 0.0f);
      EXPECT_FLOAT_EQ(s.top, cut_top);
      EXPECT_FLOAT_EQ(s.bottom, std::max(std::min(bottom, 50.0f), cut_top));
      // The rows shown keep their share of the strip's quarter of the picture.
      const float ky = 0.25f / (bottom - top);
      EXPECT_NEAR(s.v0, 0.25f * static_cast<float>(k) + (s.top - top) * ky, 1e-5f);
      EXPECT_NEAR(s.v1, 0.25f * static_cast<float>(k) + (s.bottom - top) * ky, 1e-5f);
    }
  }
  const CylinderStrip cut_above = cylinder_strips(30, 12, 0.3f, 30, rect, 4)[2];
  EXPECT_FLOAT_EQ(cut_above.top, 0);
  EXPECT_GT(cut_above.v0, 0.5f);
  EXPECT_LT(cut_above.v0, 0.75f);
  const CylinderStrip cut_below = cylinder_strips(30, 12, 2.4f, 30, rect, 4)[1];
  EXPECT_FLOAT_EQ(cut_below.bottom, 50);
  EXPECT_GT(cut_below.v1, 0.25f);
  EXPECT_LT(cut_below.v1, 0.5f);
  EXPECT_EQ(cylinder_strips(30, 12, 1, 30, rect, 200).size(), 128u);
  EXPECT_TRUE(cylinder_strips(30, 12, 1, 30, rect, 0).empty());
  EXPECT_TRUE(cylinder_strips(30, 12, 1, 30, rect, -3).empty());
  // Past the cylinder's bottom a strip turns over: of no height, it is kept as computed.
  const CylinderStrip over = cylinder_strips(30, 12, 3.2f, 30, rect, 1)[0];
  EXPECT_TRUE(over.empty);
  EXPECT_FLOAT_EQ(over.v1, 1);
}

// A click turns the roller whose rectangle holds the cursor (rollers over each other are refused);
// a click beside every roller does nothing.
TEST(CombinationLockTest, AClickTurnsTheRollerUnderTheCursor) {
  LockGame t(LockDocument("", "<roller0 position=\"0;0\"/><roller1 position=\"40;0\"/>"));
  t.create();
  t.click(35, 10);
  EXPECT_FALSE(t.roller(0).is_idle());
  EXPECT_TRUE(t.roller(1).is_idle());
  ASSERT_TRUE(t.settle());
  t.click(45, 10);
  EXPECT_FALSE(t.roller(1).is_idle());
  ASSERT_TRUE(t.settle());
  t.click(90, 10);
  t.click(10, 60);
  EXPECT_TRUE(t.roller(0).is_idle());
  EXPECT_TRUE(t.roller(1).is_idle());
  EXPECT_EQ(t.events, 2);
  EXPECT_EQ(t.roller(0).symbol_index(), 1);
  EXPECT_EQ(t.roller(1).symbol_index(), 1);
}

// The check opens only a resting lock that shows the code; once open the rollers take no clicks,
// further checks change nothing, and the game is won when the completion has played.
TEST(CombinationLockTest, TheCheckOpensTheRightCodeAndTheCompletionPlays) {
  LockGame t;
  t.create();
  const game::lib::UniversalDrawer& completion = t.game.complete_drawer();
  EXPECT_FALSE(completion.is_shown());
  t.click_roller(0);
  ASSERT_TRUE(t.settle());
  t.game.check_code();
  EXPECT_FALSE(t.game.opened()) << "roller 1 still shows 0";
  t.click_roller(1);
  ASSERT_TRUE(t.settle());
  t.click_roller(1);
  t.step();
  t.game.check_code();
  EXPECT_FALSE(t.game.opened()) << "the code shows only after the turn";
  ASSERT_TRUE(t.settle());
  EXPECT_TRUE(t.game.code_matches());
  t.game.check_code();
  EXPECT_TRUE(t.game.opened());
  EXPECT_TRUE(completion.is_shown());
  EXPECT_TRUE(completion.is_playing());
  const int events = t.events;
  t.click_roller(0);
  EXPECT_TRUE(t.roller(0).is_idle());
  EXPECT_EQ(t.events, events);
  EXPECT_FALSE(t.game.is_finished());
  t.step(15);
  EXPECT_FALSE(t.game.is_finished()) << "0.47 of the completion's 0.5 seconds";
  t.step(2);
  EXPECT_TRUE(t.game.is_finished());
  t.game.check_code();
  EXPECT_TRUE(t.game.opened());
  EXPECT_EQ(t.roller(0).symbol_index(), 1);
}

// The words that teach the lock show only where the key gives them a place: the clue (its code's
// key and "/clue") until the lock opens, the wrong-code word (its "/wrong") for its time after a
// check of a wrong code, and never once the lock is open.
TEST(CombinationLockTest, TheClueAndTheWrongCodeWordShowWhereTheyHaveAPlace) {
  const std::string places =
      "image_path=\"lock/open\" play_time=\"0.5\" position=\"5;5\"/>"
      "<clue_text font_id=\"digits\" color=\"1;2;3\" position=\"0;100\" dimensions=\"200;20\"/>"
      "<wrong_text font_id=\"digits\" color=\"1;2;3\" position=\"0;120\" dimensions=\"200;20\" show_time=\"1\"";
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed);
    LockGame t(placed ? LockDocument("", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>", places)
                      : LockDocument());
    t.skin.texts["lock/clue"] = u"one, then two";
    t.skin.texts["lock/wrong"] = u"not that";
    t.create();
    EXPECT_EQ(t.game.clue(), placed ? u"one, then two" : u"");
    t.game.check_code();
    EXPECT_FALSE(t.game.opened());
    EXPECT_EQ(t.game.wrong_shown(), placed) << "a wrong code answered";
    t.step(30);
    EXPECT_EQ(t.game.wrong_shown(), placed) << "0.94 of its second";
    t.step(3);
    EXPECT_FALSE(t.game.wrong_shown()) << "its time is over";
    t.game.check_code();
    EXPECT_EQ(t.game.wrong_shown(), placed) << "every wrong check answered again";
    t.click_roller(0);
    t.click_roller(1);
    ASSERT_TRUE(t.settle());
    t.click_roller(1);
    ASSERT_TRUE(t.settle());
    t.game.check_code();
    EXPECT_TRUE(t.game.opened());
    EXPECT_FALSE(t.game.wrong_shown()) << "the right code ends the word at once";
    t.game.check_code();
    EXPECT_FALSE(t.game.wrong_shown());
  }
}

// A completion that does not animate (no picture of that name at all, so nothing that plays) is
// played after its play time, or at once for a play time of 0: the lock still finishes.
TEST(CombinationLockTest, ACompletionThatDoesNotAnimateEndsAfterItsTime) {
  for (const char* play_time : {"0.25", "0"}) {
    SCOPED_TRACE(play_time);
    LockGame t(LockDocument("", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
                            std::string("image_path=\"lock/still\" play_time=\"") + play_time + "\""));
    t.skin.missing["lock/still"] = true;
    t.create();
    ASSERT_EQ(t.game.complete_drawer().frame_animation(), nullptr);
    t.click_roller(0);
    t.click_roller(1);
    ASSERT_TRUE(t.settle());
    t.click_roller(1);
    ASSERT_TRUE(t.settle());
    t.game.check_code();
    ASSERT_TRUE(t.game.opened());
    if (std::string(play_time) == "0") {
      EXPECT_TRUE(t.game.is_finished());
      continue;
    }
    EXPECT_FALSE(t.game.is_finished());
    t.step(7);
    EXPECT_FALSE(t.game.is_finished());
    t.step(1);
    EXPECT_TRUE(t.game.is_finished());
  }
}

// Without its body picture a roller could be neither clicked nor drawn: the game refuses to be
// built, naming the key.
TEST(CombinationLockTest, AMissingBodyStripIsASettingsError) {
  LockGame t;
  t.skin.missing["lock/body"] = true;
  game::logic::test::LogCapture log;
  try {
    t.create();
    ADD_FAILURE() << "built";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "lock/rollers/@image_fname");
  }
}

// A body of more frames than its picture has rows of pixels would make rollers of no height: the
// game refuses to be built, naming the count; a frame of one pixel is still taken.
TEST(CombinationLockTest, MoreBodyFramesThanPixelRowsAreASettingsError) {
  for (const int rows : {4 * test::kBodyH + 1, 4 * test::kBodyH}) {
    SCOPED_TRACE(rows);
    std::string document = LockDocument();
    const std::string from = "image_num_rows=\"4\"";
    document.replace(document.find(from), from.size(), "image_num_rows=\"" + std::to_string(rows) + "\"");
    LockGame t(document);
    try {
      t.create();
      EXPECT_EQ(rows, 4 * test::kBodyH) << "built";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_GT(rows, 4 * test::kBodyH) << e.what();
      EXPECT_EQ(e.key(), "lock/rollers/@image_num_rows");
    }
  }
}

// A frame while roller 0 turns: the symbols land inside the rollers' rectangles only (the font
// paints their boxes white), the next symbol already shows above the front one.
TEST(CombinationLockTest, ADrawnFrameKeepsTheSymbolsOnTheirCylinders) {
  LockGame t;
  t.create();
  t.click_roller(0);
  t.step(4);
  Gleam::MemoryImage frame;
  frame.CreateBlank(120, 80);
  frame.ClearAll();
  Gleam::Graphics g(&frame);
  t.game.draw(g);
  const uint32_t* bits = frame.GetBits();
  int white_inside = 0;
  int white_top_half = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      // The symbols are white (a rounding may take a step off).
      if ((bits[y * 120 + x] & 0xF0F0F0u) != 0xF0F0F0u) continue;
      const bool inside = y < test::kBodyH && (x < test::kBodyW || (x >= 50 && x < 50 + test::kBodyW));
      EXPECT_TRUE(inside) << x << ";" << y;
      ++white_inside;
      if (x < test::kBodyW && y < 24) ++white_top_half;
    }
  }
  EXPECT_GT(white_inside, 200);
  EXPECT_GT(white_top_half, 0) << "the next symbol comes in from above";
}

// Random clicks, checks and steps over many seeds against the invariants: every roller's index
// stays within its symbols and advances by one per finished turn; a resting roller sits at its
// rest angle, a turning one within a circle; the lock opens only at a check that finds the code;
// once open nothing turns any more, and it finishes within its completion's time.
TEST(CombinationLockTest, RandomPlayKeepsTheInvariants) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    LockGame t(
        LockDocument("", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/><roller2 position=\"100;0\"/>"));
    t.skin.texts = {{"lock", u"120"}, {"lock/rollers/roller0", u"0123"}, {"lock/rollers/roller1", u"0123"},
                    {"lock/rollers/roller2", u"01"}};
    t.create();
    std::vector<int> turns(3, 0);
    for (int move = 0; move < 300; ++move) {
      const int what = static_cast<int>(random() % 10);
      const bool was_open = t.game.opened();
      std::vector<bool> idle_before;
      for (const auto& r : t.game.rollers()) idle_before.push_back(r->is_idle());
      if (what < 4) {
        t.click(static_cast<int>(random() % 150), static_cast<int>(random() % 70));
      } else if (what < 5) {
        const bool matched = t.game.code_matches();
        t.game.check_code();
        EXPECT_EQ(t.game.opened(), was_open || matched);
      } else {
        t.step(1 + static_cast<int>(random() % 4), 1.0f / static_cast<float>(20 + random() % 60));
      }
      for (size_t i = 0; i < 3; ++i) {
        const CombinationLockRoller& r = t.roller(i);
        if (idle_before[i] && !r.is_idle()) {
          EXPECT_FALSE(was_open) << "an open lock turns nothing";
          ++turns[i];
        }
        ASSERT_GE(r.symbol_index(), 0);
        ASSERT_LT(r.symbol_index(), static_cast<int>(r.symbol_count()));
        if (r.is_idle()) {
          EXPECT_FLOAT_EQ(r.angle(), r.rest_angle());
          EXPECT_EQ(r.symbol_index(), turns[i] % static_cast<int>(r.symbol_count()));
        } else {
          EXPECT_GE(r.angle(), 0);
          EXPECT_LT(r.angle(), 6.2831855f);
          EXPECT_EQ(r.symbol_index(), (turns[i] - 1) % static_cast<int>(r.symbol_count()));
        }
        if (t.game.opened()) EXPECT_TRUE(r.is_idle());
      }
      if (t.game.is_finished()) EXPECT_TRUE(t.game.opened());
    }
    if (t.game.opened()) {
      t.step(40);
      EXPECT_TRUE(t.game.is_finished());
    }
  }
}

}  // namespace
}  // namespace varok::combination_lock

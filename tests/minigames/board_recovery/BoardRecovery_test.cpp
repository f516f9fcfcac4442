// Board recovery over a board of the test's own: the settings and what they refuse, the end
// markers' hit areas, a line traced either way to completion and the second before the win, the
// attempts that fail (a stroke off the line, a release one pixel short, off the line and over the
// far end in one update), one press over overlapping ends, what a frame draws, and random play over
// many seeds.
#include "minigames/board_recovery/BoardRecovery.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "support/BoardTestGame.h"

namespace varok::board_recovery {
namespace {

using test::BoardDocument;
using test::BoardGame;
using State = BoardRecoveryLine::State;

TEST(BoardRecoverySettingsTest, ReadsTheLinesUntilTheFirstGap) {
  const struct {
    const char* what;
    std::string lines;
    std::vector<BoardRecoveryLineRecord> records;
  } cases[] = {
      {"numbered 0, 1 and 3",
       "<line0 end0_position=\"1;2\" end1_position=\"3;4\" indicator_pos=\"5;6\"/>"
       "<line1 end0_position=\"7.9;8\" end1_position=\"-9.9;10\"/>"
       "<line3 end0_position=\"1;1\" end1_position=\"2;2\"/>",
       {{{1, 2}, {3, 4}, {5, 6}}, {{7, 8}, {-9, 10}, {0, 0}}}},
      {"an element without its second end",
       "<line0 end0_position=\"1;2\" end1_position=\"3;4\"/><line1 end0_position=\"7;8\"/>"
       "<line2 end0_position=\"1;1\" end1_position=\"2;2\"/>",
       {{{1, 2}, {3, 4}, {0, 0}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardGame t(BoardDocument("brush_size=\"6.5\"", c.lines));
    // Read alone: these lines are no board to play.
    const BoardRecoverySettings s(t.reader, "board", nullptr);
    ASSERT_EQ(s.lines.size(), c.records.size());
    for (size_t i = 0; i < s.lines.size(); ++i) {
      EXPECT_EQ(s.lines[i].end0_position, c.records[i].end0_position) << i;
      EXPECT_EQ(s.lines[i].end1_position, c.records[i].end1_position) << i;
      EXPECT_EQ(s.lines[i].indicator_pos, c.records[i].indicator_pos) << i;
    }
    EXPECT_EQ(s.brush_size, 6.5f);
    EXPECT_EQ(s.graphics_dir, "board");
    EXPECT_EQ(s.end_graphics_source, "board/end");
    EXPECT_EQ(s.line_path(1), "board/line1");
    EXPECT_EQ(s.indicator_path(0, true), "board/indicator_0_on");
  }
}

TEST(BoardRecoverySettingsTest, RefusesABoardThatCannotBePlayed) {
  const struct {
    const char* what;
    std::string document;
    const char* key;
  } cases[] = {
      {"a brush of size 0", BoardDocument("brush_size=\"0\""), "board/@brush_size"},
      {"no brush size", BoardDocument(""), "board/@brush_size"},
      {"a negative brush", BoardDocument("brush_size=\"-3\""), "board/@brush_size"},
      {"a huge brush", BoardDocument("brush_size=\"1e9\""), "board/@brush_size"},
      {"no lines", BoardDocument("brush_size=\"6\"", ""), "board/lines/line0/@end0_position"},
      {"a first line without its second end", BoardDocument("brush_size=\"6\"", "<line0 end0_position=\"1;1\"/>"),
       "board/lines/line0/@end0_position"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardGame t(c.document);
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key);
    }
  }
}

// A board of as many lines as it holds reads them all; one line more is refused by that line,
// never dropped.
TEST(BoardRecoverySettingsTest, ALinePastTheCapIsRefused) {
  const auto lines = [](int count) {
    std::string text;
    for (int n = 0; n < count; ++n)
      text += "<line" + std::to_string(n) + " end0_position=\"10;" + std::to_string(10 + 40 * n) +
              "\" end1_position=\"180;" + std::to_string(10 + 40 * n) + "\"/>";
    return text;
  };
  BoardGame full(BoardDocument("brush_size=\"6\"", lines(16)));
  EXPECT_EQ(BoardRecoverySettings(full.reader, "board", nullptr).lines.size(), 16u);
  BoardGame over(BoardDocument("brush_size=\"6\"", lines(17)));
  try {
    const BoardRecoverySettings s(over.reader, "board", nullptr);
    ADD_FAILURE() << s.lines.size() << " lines read";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "board/lines/line16/@end0_position") << e.what();
  }
}

// A line whose picture does not load has no band to trace and is refused as the other kinds
// refuse missing pictures; so is an end far off the screen.
TEST(BoardRecoverySettingsTest, RefusesALineWithoutItsPictureOrOffTheScreen) {
  {
    BoardGame t;
    t.skin.missing["board/line1"] = true;
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "board/@graphics_dir");
      EXPECT_NE(std::string(e.what()).find("board/line1"), std::string::npos) << e.what();
    }
  }
  BoardGame far(BoardDocument("brush_size=\"6\"", "<line0 end0_position=\"1;1\" end1_position=\"1;1e7\"/>"));
  try {
    far.create();
    ADD_FAILURE() << "accepted";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "board/lines/line0/@end1_position");
  }
}

// A marker's area takes its left and top edges, not its right and bottom ones.
TEST(BoardRecoveryTest, AnEndsHitAreaIsItsMarker) {
  BoardGame t;
  t.create();
  const auto& end = t.line(0).end(0);
  const struct {
    int x, y;
    bool over;
  } cases[] = {{10, 45, true}, {19, 54, true}, {20, 45, false}, {10, 55, false}, {9, 50, false}};
  for (const auto& c : cases) {
    t.cursor = {c.x, c.y};
    EXPECT_EQ(end.mouse_over(), c.over) << c.x << ";" << c.y;
  }
}

// Line 0 traced from end 0 and line 1 from end 1: each completes (on_second_event), its brush
// painted the band back; the game is won only when every line is complete and more than a second
// has passed since.
TEST(BoardRecoveryTest, TracingEachLineEitherWayWinsASecondLater) {
  BoardGame t;
  t.create();
  t.trace_line0();
  EXPECT_EQ(t.line(0).state(), State::state_complete);
  EXPECT_EQ(t.second_events, 1);
  EXPECT_GT(t.events, 40) << "every update of an attempt";
  EXPECT_EQ(t.line(0).brush().image()->GetBits()[49 * 200 + 100], test::kInk) << "painted back";
  t.move(0, 0);
  EXPECT_EQ(t.game.time_complete(), 0.0f) << "one line still waits";
  t.press(99, 87);
  EXPECT_EQ(t.line(1).active_end(), 1);
  t.glide(99, 15);
  EXPECT_EQ(t.line(1).state(), State::state_process);
  t.dt = 0.25f;
  t.move(99, 14);
  EXPECT_EQ(t.line(1).state(), State::state_complete);
  EXPECT_EQ(t.game.time_complete(), 0.25f) << "from the update that completes the last line";
  t.game.select_release();
  EXPECT_FALSE(t.game.is_finished());
  t.game.update(0.75f);
  EXPECT_FALSE(t.game.is_finished()) << "exactly a second is not more than one";
  t.game.update(0.25f);
  EXPECT_TRUE(t.game.is_finished());
}

// Attempts that fail go back to waiting without their picture; the next starts transparent.
TEST(BoardRecoveryTest, AttemptsThatFail) {
  const struct {
    const char* what;
    void (*play)(BoardGame&);
  } cases[] = {
      {"a stroke off the band",
       [](BoardGame& t) {
         t.press(14, 49);
         t.glide(60, 49);
         t.move(60, 46);
       }},
      {"a release one pixel before the far end",
       [](BoardGame& t) {
         t.press(14, 49);
         t.glide(179, 49);
         t.game.select_release();
       }},
      {"off the band and over the far end in one update",
       [](BoardGame& t) {
         t.press(14, 49);
         t.glide(170, 49);
         t.move(185, 46);
       }},
      {"a press beside the ends", [](BoardGame& t) { t.press(50, 49); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardGame t;
    t.create();
    c.play(t);
    EXPECT_EQ(t.line(0).state(), State::state_waiting);
    EXPECT_FALSE(t.line(0).brush().painting());
    EXPECT_EQ(t.second_events, 0);
    t.game.select_release();
    t.trace_line0();
    EXPECT_EQ(t.line(0).state(), State::state_complete) << "the next attempt";
  }
}

// A press where end 0 of line 0 and end 0 of line 1 lie over each other starts both attempts. A
// press during an attempt only reports it.
TEST(BoardRecoveryTest, OnePressStartsAttemptsOnOverlappingEnds) {
  BoardGame t(BoardDocument("brush_size=\"6\"",
                            "<line0 end0_position=\"95;45\" end1_position=\"180;45\" indicator_pos=\"5;90\"/>"
                            "<line1 end0_position=\"95;40\" end1_position=\"95;85\" indicator_pos=\"20;90\"/>"));
  t.create();
  t.press(100, 47);
  EXPECT_EQ(t.line(0).state(), State::state_process);
  EXPECT_EQ(t.line(0).active_end(), 0);
  EXPECT_EQ(t.line(1).state(), State::state_process);
  EXPECT_EQ(t.line(1).active_end(), 0);
  game::logic::test::LogCapture log;
  t.game.select_press();
  EXPECT_TRUE(log.has("EXPECT: BoardRecoveryLine::on_lbutton_press(), state_process"));
}

// Refused: a line whose ends overlap (a press on one over the other would complete it untraced),
// one whose end lies off its band, and one whose end lies off the window.
TEST(BoardRecoveryTest, LinesThatCannotBeTracedAreRefused) {
  const struct {
    const char* what;
    std::string lines;
    const char* key;
  } cases[] = {
      // A press on one end over the other would complete the line untraced.
      {"ends that overlap", "<line0 end0_position=\"10;45\" end1_position=\"14;47\"/>", "board/lines/line0/@end1_position"},
      {"an end off its band", "<line0 end0_position=\"10;45\" end1_position=\"180;60\"/>",
       "board/lines/line0/@end1_position"},
      {"an end off the window", "<line0 end0_position=\"-20;45\" end1_position=\"180;45\"/>",
       "board/lines/line0/@end0_position"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardGame t(BoardDocument("brush_size=\"6\"", c.lines));
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// A frame draws the background, each line's markers and indicator, and the picture of a line
// being traced; missing pictures are reported and skipped.
TEST(BoardRecoveryTest, AFrameDrawsWhatItHas) {
  BoardGame t;
  t.skin.missing["board/indicator_1_off"] = true;
  t.create();
  Gleam::MemoryImage canvas;
  canvas.CreateBlank(200, 100);
  Gleam::Graphics g(&canvas);
  game::logic::test::LogCapture log;
  t.press(14, 49);
  t.glide(60, 49);
  t.game.draw(g);
  EXPECT_NEAR(static_cast<int>(canvas.GetBits()[49 * 200 + 40] >> 8 & 0xFF), 0x40, 1) << "the traced band";
  EXPECT_EQ(canvas.GetBits()[49 * 200 + 100], 0u) << "not yet traced";
  EXPECT_TRUE(log.has("EXPECT: image")) << log.text();
  for (const char* name : {"board/background", "board/end-normal", "board/end-active", "board/indicator_0_off"})
    EXPECT_EQ(t.skin.loads[name], 1) << name;
}

// Random presses, moves (mostly along the bands) and releases over many seeds: a complete line
// stays complete, time counts only once every line is, the game is won exactly when every line
// is complete for more than a second, and a painted pixel is never stronger than its source.
TEST(BoardRecoveryTest, RandomPlayKeepsTheInvariants) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    BoardGame t;
    t.create();
    std::vector<int> was(2, 0);
    for (int step = 0; step < 400; ++step) {
      const unsigned roll = random() % 10;
      if (roll == 0) {
        t.press(static_cast<int>(random() % 200), static_cast<int>(random() % 100));
      } else if (roll == 1) {
        t.game.select_release();
      } else if (roll < 4) {
        t.move(static_cast<int>(random() % 200), static_cast<int>(random() % 100));
      } else if (roll < 6) {
        // Near an end of a line.
        const auto& end = t.line(random() % 2).end(static_cast<int>(random() % 2));
        t.press(end.position().x + static_cast<int>(random() % 10), end.position().y + static_cast<int>(random() % 10));
      } else {
        t.move(t.cursor.x + static_cast<int>(random() % 9) - 4, t.cursor.y + static_cast<int>(random() % 9) - 4);
      }
      bool all = true;
      for (size_t i = 0; i < 2; ++i) {
        const int now = t.line(i).state();
        ASSERT_FALSE(was[i] == State::state_complete && now != State::state_complete);
        was[i] = now;
        all = all && now == State::state_complete;
      }
      if (!all) ASSERT_EQ(t.game.time_complete(), 0.0f);
      ASSERT_EQ(t.game.is_finished(), all && t.game.time_complete() > 1.0f);
    }
    for (size_t i = 0; i < 2; ++i) {
      const BrushEffect& b = t.line(i).brush();
      for (int p = 0; p < 200 * 100; p += 7) ASSERT_LE(b.image()->GetBits()[p] >> 24, b.source()->GetBits()[p] >> 24);
    }
  }
}

}  // namespace
}  // namespace varok::board_recovery

// The pipe game over boards of the test's own: which pairs the flow joins and which pieces it
// lights, the board's shuffle, the piece under the mouse, a turn's states with and without the 3D
// device, turns queued while a piece is up, what a piece draws, and random play over many seeds.
#include "minigames/pipe/PipeConnection.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe/PipeElement.h"
#include "minigames/pipe/PipeSettings.h"
#include "minigames/pipe/PipeTestBoard.h"
#include "platform/Random.h"

namespace varok::pipe {
namespace {

using test::kStep;
using test::PipeBoard;
using test::PipeTestGame;

// Each channel of b over a at the given opacity.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t alpha) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t x = (a >> shift) & 0xFF;
    const uint32_t y = (b >> shift) & 0xFF;
    out |= ((x * (255 - alpha) + y * alpha) / 255) << shift;
  }
  return out;
}

std::string LitCells(PipeTestGame& t) {
  std::string lit;
  const PipeSettings& s = *t.game.settings();
  for (int y = 0; y < s.rows(); ++y)
    for (int x = 0; x < s.cols(); ++x)
      if (t.game.is_lit({x, y})) lit += (lit.empty() ? "" : " ") + std::to_string(y) + ";" + std::to_string(x);
  return lit;
}

std::string Joined(PipeTestGame& t) {
  std::string joined;
  for (const PipeCellPair& pair : t.game.settings()->need_connect) joined += t.game.is_connected(pair) ? '1' : '0';
  return joined;
}

// Fixed pieces only; cells listed row;column.
TEST(PipeConnectionTest, PairsJoinedAndPiecesLit) {
  const struct {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* joined;
    const char* lit;
  } cases[] = {
      {"a straight between two taps", {"T0 S1 T2"}, {{"0;0", "0;2"}}, "1", "0;1 0;2"},
      {"the straight across the way", {"T0 S0 T2"}, {{"0;0", "0;2"}}, "0", ""},
      {"the second tap facing away", {"T0 S1 T0"}, {{"0;0", "0;2"}}, "0", "0;1"},
      {"the first tap facing away", {"T2 S1 T2"}, {{"0;0", "0;2"}}, "0", ""},
      {"the pair named from its other end", {"T0 S1 T2"}, {{"0;2", "0;0"}}, "1", "0;0 0;1"},
      // Entering the valve (end D, pipe L-R) from the left is no arrival: the flow goes on through
      // it, and round the corners back in from below.
      {"through the second cell and in by its end", {"T0 V0 C2", "N0 C0 C3"}, {{"0;0", "0;1"}}, "1", "0;1 0;2 1;1 1;2"},
      {"through the second cell and out", {"T0 V0 S1"}, {{"0;0", "0;1"}}, "0", "0;1 0;2"},
      // Round a loop and back into the first tap, which is then lit too.
      {"a loop back to the first tap", {"T0 X0 C2", "T3 C0 C3"}, {{"0;0", "1;0"}}, "0", "0;0 0;1 0;2 1;1 1;2"},
      {"two pairs, one joined", {"T0 S1 T2", "T0 S0 T2"}, {{"0;0", "0;2"}, {"1;0", "1;2"}}, "10", "0;1 0;2"},
      {"a tee splits the flow", {"T1 N0 N0", "E0 S1 T2", "T3 N0 N0"}, {{"0;0", "1;2"}, {"0;0", "2;0"}}, "11",
       "1;0 1;1 1;2 2;0"},
      {"a pair of one cell", {"T0 S1 T2"}, {{"0;0", "0;0"}}, "0", "0;1 0;2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipeTestGame t(PipeBoard("board", c.rows, c.pairs));
    EXPECT_EQ(Joined(t), c.joined);
    EXPECT_EQ(LitCells(t), c.lit);
    EXPECT_EQ(t.game.is_finished(), std::string(c.joined).find('0') == std::string::npos);
  }
}

// A moving piece carries no flow: the pair comes apart while the straight on its way turns, and
// its light goes out at once.
TEST(PipeConnectionTest, APieceThatMovesBlocksTheWay) {
  PipeTestGame t(PipeBoard("board", {"T0 S* T2"}, {{"0;0", "0;2"}}));
  t.at(1, 0).set_rotation(1);
  t.step(8);
  EXPECT_TRUE(t.game.is_finished());
  EXPECT_EQ(t.at(1, 0).activation(), 255.0f);
  EXPECT_EQ(t.at(2, 0).activation(), 255.0f);
  EXPECT_TRUE(t.at(1, 0).press(PipeElement::clockwise));
  EXPECT_FALSE(t.game.is_finished());
  t.step();
  EXPECT_EQ(t.at(1, 0).activation(), 0.0f);
  EXPECT_EQ(t.at(2, 0).activation(), 0.0f);
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.at(1, 0).rotation(), 2u);
  EXPECT_FALSE(t.game.is_finished());
  t.at(1, 0).press(PipeElement::clockwise);
  ASSERT_TRUE(t.settle());
  EXPECT_TRUE(t.game.is_finished()) << "rotation 3 is as open across as 1";
}

// Turnable pieces draw platform::rand() mod 4 in element order; a board that starts joined is
// shuffled again, at most ten times, and one whose path rests on fixed pieces stays joined.
TEST(PipeConnectionTest, BoardsThatStartJoinedAreShuffledAtMostTenTimes) {
  for (unsigned seed = 0; seed < 64; ++seed) {
    SCOPED_TRACE(seed);
    // The straight joins the taps at rotation 1 or 3; the corner beside does not matter.
    platform::srand(seed);
    std::vector<unsigned> draws;
    for (int i = 0; i < 22; ++i) draws.push_back(static_cast<unsigned>(platform::rand() % 4));
    size_t next = 2;
    unsigned straight = draws[0];
    unsigned corner = draws[1];
    for (int shuffle = 0; shuffle < 10 && straight % 2 == 1; ++shuffle) {
      straight = draws[next++];
      corner = draws[next++];
    }
    platform::srand(seed);
    PipeTestGame t(PipeBoard("board", {"T0 S* T2", "C* N0 N0"}, {{"0;0", "0;2"}}));
    EXPECT_EQ(t.at(1, 0).rotation(), straight);
    EXPECT_EQ(t.at(0, 1).rotation(), corner);
    EXPECT_EQ(platform::rand() % 4, static_cast<int>(draws[next])) << "no further draws";
  }
  PipeTestGame fixed(PipeBoard("board", {"T0 S1 T2", "C* C* C*"}, {{"0;0", "0;2"}}));
  EXPECT_TRUE(fixed.game.is_finished());
}

// A turn picture of 384 rows holds at most 384 frames: a frame table past it is refused when the
// game is made, naming the kind's key; at the picture's height it is taken.
TEST(PipeConnectionTest, TurnFramesAreBoundByTheirPicture) {
  const std::string board = PipeBoard("board", {"T0 S* T2"}, {{"0;0", "0;2"}});
  const auto kinds = [](const std::string& rows) {
    std::string text = test::PipeKinds();
    const std::string from = "id=\"straight\" rows_in_animations=\"4\"";
    return text.replace(text.find(from), from.size(), "id=\"straight\" rows_in_animations=\"" + rows + "\"");
  };
  try {
    PipeTestGame t(board, true, kinds("385"));
    ADD_FAILURE() << "made";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "pipe/elements/element1/@rows_in_animations");
    EXPECT_EQ(e.value(), "385");
  }
  EXPECT_NO_THROW(PipeTestGame(board, true, kinds("384")));
}

TEST(PipeConnectionTest, ThePieceUnderTheMouse) {
  PipeTestGame t(PipeBoard("board", {"T0 S* S*", "S* S* T3"}, {{"0;0", "1;2"}}, "100;50"));
  const struct {
    int x, y;
    int cell_x, cell_y;  // -1: none
  } cases[] = {
      {100, 50, 0, 0}, {163, 113, 0, 0}, {164, 50, 1, 0}, {291, 177, 2, 1}, {292, 60, -1, -1}, {120, 178, -1, -1},
      {99, 60, -1, -1}, {120, 49, -1, -1}, {-5000, -5000, -1, -1}, {228, 114, 2, 1},
  };
  for (const auto& c : cases) {
    t.mouse = {c.x, c.y};
    PipeElement* piece = t.game.element_at_mouse();
    if (c.cell_x < 0) {
      EXPECT_EQ(piece, nullptr) << c.x << ";" << c.y;
      continue;
    }
    ASSERT_NE(piece, nullptr) << c.x << ";" << c.y;
    EXPECT_EQ(piece->cell().x, c.cell_x) << c.x << ";" << c.y;
    EXPECT_EQ(piece->cell().y, c.cell_y) << c.x << ";" << c.y;
  }
  // The select button turns clockwise, the context button counterclockwise, each only the piece
  // under the mouse; a press beside the board does nothing.
  t.mouse = {164 + 10, 50 + 10};
  const unsigned before = t.at(1, 0).rotation();
  t.game.select_press();
  t.game.select_release();
  EXPECT_EQ(t.at(1, 0).direction(), PipeElement::clockwise);
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.at(1, 0).rotation(), (before + 1) % 4);
  t.game.context_press();
  EXPECT_EQ(t.at(1, 0).direction(), PipeElement::counterclockwise);
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.at(1, 0).rotation(), before);
  EXPECT_EQ(t.turns, 2);
  t.mouse = {400, 60};
  t.game.select_press();
  t.mouse = {100, 50};
  t.game.select_press();
  EXPECT_EQ(t.turns, 2) << "beside the board and on a fixed piece";
}

// One clockwise turn of the straight between two taps, frame by frame: its state (I rests,
// U lifts, T turns, D lowers), its rotation and its light; without the 3D device only the turn
// picture is seen and the piece rests in the frame in which it ends.
TEST(PipeConnectionTest, ATurnLiftsTurnsLowersAndLights) {
  const struct {
    bool three_d;
    int direction;
    const char* trace;
  } cases[] = {
      {true, PipeElement::clockwise,
       "U0/0 U0/0 U0/0 T0/0 T0/0 T0/0 T0/0 D0/0 D0/0 D0/0 D0/0 I1/63 I1/127 I1/191 I1/255 I1/255"},
      {false, PipeElement::clockwise, "T0/0 T0/0 T0/0 T0/0 I1/63 I1/127 I1/191 I1/255 I1/255 I1/255 I1/255 I1/255 I1/255 I1/255 I1/255 I1/255"},
      {true, PipeElement::counterclockwise,
       "U0/0 U0/0 U0/0 T3/0 T3/0 T3/0 T3/0 D3/0 D3/0 D3/0 D3/0 I3/63 I3/127 I3/191 I3/255 I3/255"},
      {false, PipeElement::counterclockwise,
       "T3/0 T3/0 T3/0 T3/0 I3/63 I3/127 I3/191 I3/255 I3/255 I3/255 I3/255 I3/255 I3/255 I3/255 I3/255 I3/255"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.three_d ? "3D" : "software") + (c.direction == 0 ? " clockwise" : " counterclockwise"));
    PipeTestGame t(PipeBoard("board", {"T0 S* T2"}, {{"0;0", "0;2"}}), c.three_d);
    PipeElement& straight = t.at(1, 0);
    straight.set_rotation(0);
    ASSERT_TRUE(straight.press(c.direction));
    EXPECT_EQ(straight.state(), PipeElement::lifting);
    EXPECT_EQ(straight.lift_scale(), 0.5f) << "the raised picture starts at the resting picture's area";
    EXPECT_EQ(t.turns, 1);
    std::string trace;
    for (int frame = 0; frame < 16; ++frame) {
      t.step();
      trace += std::string(frame ? " " : "") + "IUTD"[straight.state()] + std::to_string(straight.rotation()) + "/" +
               std::to_string(static_cast<int>(straight.activation()));
    }
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(t.at(2, 0).activation(), 255.0f) << "the pair's end lights at once";
    EXPECT_EQ(t.at(0, 0).activation(), 0.0f) << "the first tap is lit only when the flow comes back";
    // The turn picture played is the one of the rotation turned from: clockwise from 0 picture
    // 0 forwards, counterclockwise from 0 picture 3 backwards.
    const gleam::AnimationSpot& played = straight.turn_spot(c.direction == 0 ? 0 : 3);
    EXPECT_EQ(played.direction(), c.direction);
    EXPECT_FALSE(played.is_playing());
  }
}

// Lifting and lowering end whatever the times and pictures: times of 0 take no time, and a
// raised picture no larger than the resting one (a rest scale of 1 or more) still ends its lift.
TEST(PipeConnectionTest, EveryPhaseEndsWhateverTheTimesAndPictures) {
  const struct {
    const char* times;
    int up_size;
  } cases[] = {{"0", 128}, {"0", 64}, {"0", 32}, {"0.25", 64}, {"0.25", 32}, {"0.01", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.times) + " s, raised picture " + std::to_string(c.up_size));
    PipeTestGame t(PipeBoard("board", {"T0 S* T2"}, {{"0;0", "0;2"}}), true, test::PipeKinds("64;64", c.times),
                   c.up_size);
    PipeElement& straight = t.at(1, 0);
    straight.set_rotation(0);
    ASSERT_TRUE(straight.press(PipeElement::clockwise));
    std::string states(1, "IUTD"[straight.state()]);
    for (int i = 0; i < 40 && straight.state() != PipeElement::idle; ++i) {
      t.step();
      if (states.back() != "IUTD"[straight.state()]) states += "IUTD"[straight.state()];
    }
    EXPECT_EQ(straight.state(), PipeElement::idle) << states;
    EXPECT_EQ(straight.rotation(), 1u);
    EXPECT_TRUE(t.game.is_finished());
  }
}

// Presses while a piece turns queue more quarters the same way, up to three; the other button
// drops what is queued but not the quarter under way; presses while it lifts or lowers count for
// nothing.
TEST(PipeConnectionTest, TurnsQueuedWhileAPieceIsUp) {
  const struct {
    const char* name;
    bool three_d;
    int first;
    std::vector<int> while_turning;
    int queued;
    unsigned rotation;
  } cases[] = {
      {"one more", true, 0, {0}, 1, 2},
      {"three more: four quarters", true, 0, {0, 0, 0}, 3, 0},
      {"a fourth extra is ignored", true, 0, {0, 0, 0, 0}, 3, 0},
      {"the other button cancels", true, 0, {0, 0, 1}, 0, 1},
      {"and queues nothing itself", true, 0, {1, 1}, 0, 1},
      {"counterclockwise twice", true, 1, {1}, 1, 2},
      {"without the 3D device", false, 0, {0, 0}, 2, 3},
      {"counterclockwise, three more, no 3D", false, 1, {1, 1, 1}, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PipeTestGame t(PipeBoard("board", {"T0 S* N0", "T0 N0 T0"}, {{"1;0", "1;2"}}), c.three_d);
    PipeElement& piece = t.at(1, 0);
    piece.set_rotation(0);
    ASSERT_TRUE(piece.press(c.first));
    if (c.three_d) {
      t.step();
      EXPECT_FALSE(piece.press(c.first)) << "lifting";
      EXPECT_EQ(piece.queued(), 0);
    }
    while (piece.state() != PipeElement::turning) t.step();
    for (int d : c.while_turning) EXPECT_TRUE(piece.press(d));
    EXPECT_EQ(piece.queued(), c.queued);
    int changes = 0;
    unsigned last = piece.rotation();
    for (int i = 0; i < 200 && piece.state() != PipeElement::idle; ++i) {
      if (piece.state() == PipeElement::lowering) EXPECT_FALSE(piece.press(c.first)) << "lowering";
      t.step();
      if (piece.rotation() != last) ++changes;
      last = piece.rotation();
    }
    EXPECT_EQ(piece.state(), PipeElement::idle);
    EXPECT_EQ(piece.rotation(), c.rotation);
    EXPECT_EQ(piece.queued(), 0);
    EXPECT_EQ(t.turns, 1) << "one turn, however many quarters";
    // Counterclockwise the first quarter's change came with the lift.
    EXPECT_EQ(changes + (c.first == 1 ? 1 : 0), 1 + c.queued);
  }
}

// A fixed piece takes no press; pictures: a resting piece's down picture turned by its rotation
// about the cell's middle, its activation picture over it at the light's strength; a turning
// piece its turn picture's frame centred on the cell; a lifting piece its raised picture.
TEST(PipeConnectionTest, WhatAPieceDraws) {
  PipeTestGame t(PipeBoard("board", {"T0 S* T2"}, {{"0;0", "0;2"}}, "16;16"));
  EXPECT_FALSE(t.at(0, 0).press(PipeElement::clockwise));
  EXPECT_EQ(t.skin.asked.count("pieces/tap_0"), 0u) << "a fixed piece loads no turn pictures";
  EXPECT_EQ(t.skin.asked["pieces/straight_up"], 1) << "one load per path for the game";
  Gleam::MemoryImage target;
  auto draw = [&] {
    target.CreateBlank(240, 96);
    target.ClearAll();
    Gleam::Graphics g(&target);
    t.game.draw(g);
  };
  auto pixel = [&](int x, int y) { return target.GetBits()[y * 240 + x] | 0xFF000000u; };
  PipeElement& straight = t.at(1, 0);
  straight.set_rotation(1);
  draw();
  // The down picture's top half is opaque: turned a quarter clockwise it covers the right half.
  EXPECT_TRUE(test::Near(pixel(80 + 60, 16 + 32), test::PieceSkin::kDown));
  EXPECT_EQ(target.GetBits()[(16 + 32) * 240 + 80 + 4], 0u);
  t.step();
  EXPECT_EQ(straight.activation(), 63.75f);
  draw();
  const uint32_t lit = pixel(80 + 60, 16 + 32);
  // The light a quarter on: a quarter of the way from the down picture to the activation picture.
  EXPECT_TRUE(test::Near(lit, Blend(test::PieceSkin::kDown, test::PieceSkin::kActivation, 63), 4)) << std::hex << lit;
  EXPECT_TRUE(test::Near(pixel(144 + 32, 16 + 60), test::PieceSkin::kActivation)) << "the pair's end, fully lit (its picture turned by 2)";
  straight.press(PipeElement::clockwise);
  t.step();
  draw();
  EXPECT_TRUE(test::Near(pixel(80 + 32, 16 + 32), test::PieceSkin::kUp)) << "lifting: the raised picture ";
  while (straight.state() != PipeElement::turning) t.step();
  draw();
  // A turn frame of 96 x 96 is centred on the cell: 16 pixels over each side.
  EXPECT_TRUE(test::Near(pixel(80 - 14, 16 + 32), test::PieceSkin::kTurn));
  EXPECT_EQ(target.GetBits()[(16 + 32) * 240 + 80 - 18], 0u);
}

// Random presses of both buttons over and beside the board, with random steps (0 and long ones
// too), with and without the 3D device: every piece stays in its states and rotations, a turn
// changes the rotation a quarter at a time its own way, a moving piece is dark, every started
// turn calls on_turn once, fixed pieces never move, and once the presses stop every piece comes
// to rest; then the game is won exactly when every pair is joined.
TEST(PipeConnectionTest, RandomPlayKeepsThePiecesWhole) {
  const std::vector<std::string> rows = {"T0 S* C* E* T2", "C* X* S* C* C*", "T0 E* C* S* T2"};
  const std::vector<std::pair<std::string, std::string>> pairs = {{"0;0", "0;4"}, {"2;0", "2;4"}, {"0;0", "2;4"}};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    platform::srand(seed);
    PipeTestGame t(PipeBoard("board", rows, pairs, "32;32"), seed % 2 == 0);
    const auto& pieces = t.game.elements();
    std::vector<unsigned> fixed_rotation;
    for (const auto& p : pieces) fixed_rotation.push_back(p->rotation());
    std::vector<int> starts(pieces.size(), 0);
    for (int frame = 0; frame < 400; ++frame) {
      const bool pressing = frame < 300;
      if (pressing && random() % 3 == 0) {
        t.mouse = {static_cast<int>(random() % 400), static_cast<int>(random() % 260)};
        PipeElement* under = t.game.element_at_mouse();
        const int state = under ? under->state() : -1;
        if (random() % 2 == 0) {
          t.game.select_press();
          t.game.select_release();
        } else {
          t.game.context_press();
          t.game.context_release();
        }
        if (under && under->rotatable() && state == PipeElement::idle) {
          ++starts[static_cast<size_t>(under->cell().x + under->cell().y * 5)];
          EXPECT_NE(under->state(), PipeElement::idle);
        }
      }
      std::vector<unsigned> before;
      for (const auto& p : pieces) before.push_back(p->rotation());
      const float dt = random() % 10 == 0 ? 0.0f : (random() % 10 == 0 ? 0.7f : kStep * static_cast<float>(random() % 3));
      t.game.update(dt);
      for (size_t i = 0; i < pieces.size(); ++i) {
        const PipeElement& p = *pieces[i];
        ASSERT_LE(p.rotation(), 3u);
        ASSERT_GE(p.state(), 0);
        ASSERT_LE(p.state(), 3);
        ASSERT_GE(p.queued(), 0);
        ASSERT_LE(p.queued(), 3);
        ASSERT_GE(p.activation(), 0.0f);
        ASSERT_LE(p.activation(), 255.0f);
        if (p.state() != PipeElement::idle) ASSERT_EQ(p.activation(), 0.0f);
        if (!p.rotatable()) {
          ASSERT_EQ(p.state(), PipeElement::idle);
          ASSERT_EQ(p.rotation(), fixed_rotation[i]);
        }
        const int delta = (static_cast<int>(p.rotation()) - static_cast<int>(before[i]) + 4) % 4;
        const int way = p.direction() == PipeElement::clockwise ? 1 : 3;
        ASSERT_TRUE(delta == 0 || delta == way) << "piece " << i << " jumped by " << delta;
      }
    }
    EXPECT_TRUE(t.settle(400)) << "every piece comes to rest";
    int started = 0;
    for (int s : starts) started += s;
    EXPECT_EQ(t.turns, started);
    bool all = true;
    for (const PipeCellPair& pair : t.game.settings()->need_connect) all = all && t.game.is_connected(pair);
    EXPECT_EQ(t.game.is_finished(), all);
  }
}

}  // namespace
}  // namespace varok::pipe

// The rotation puzzle over grids of the test's own: the scramble against a table of our own
// recurrence of the C runtime's generator, a cell's turn with and without the 3D device, the
// presses and the cursor, what the cells draw, missing pictures, and random play over many seeds.
#include "minigames/puzzle_rotation/PuzzleRotation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/scene/DeviceSwitchApp.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "logic/LogCapture.h"
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace varok::puzzle_rotation {
namespace {

constexpr int kCell = 32;
constexpr float kStep = 1.0f / 16;

// The pictures of "rot/...": a cell's resting picture 32 x 32 with its top half opaque (so that
// its rotation shows), the same in another colour under the cursor, the raised one 64 x 64 (four
// times the area: the rest scale is 0.5), a background of 8 x 8. Missing names give nothing.
class CellSkin : public gleam::SkinAccess {
 public:
  static constexpr uint32_t kDown = 0xFFB03030u;
  static constexpr uint32_t kActive = 0xFFF0F040u;
  static constexpr uint32_t kUp = 0xFF3030B0u;
  static constexpr uint32_t kBackground = 0xFF204020u;

  explicit CellSkin(int up_size = 2 * kCell) : m_up_size(up_size) { gleam::set_skin_access(this); }
  ~CellSkin() override { gleam::set_skin_access(nullptr); }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    ++asked[file];
    if (missing.count(file) != 0) return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    if (file.ends_with("/background")) {
      Fill(*image, 8, kBackground, 8);
    } else if (file.ends_with("_up")) {
      Fill(*image, m_up_size, kUp, m_up_size);
    } else {
      Fill(*image, kCell, file.ends_with("_active") ? kActive : kDown, kCell / 2);
    }
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }
  std::map<std::string, int> asked;
  std::map<std::string, bool> missing;

 private:
  int m_up_size;
  static void Fill(Gleam::MemoryImage& image, int size, uint32_t colour, int opaque_rows) {
    image.CreateBlank(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) image.GetBits()[y * size + x] = y < opaque_rows ? colour : 0;
  }
};

// A grid of the test's own at (16, 16), the cursor where the test says, on_event counted. The
// turn's parameters end a quarter in one step unless the test gives others.
struct RotationGame {
  explicit RotationGame(int rows, int cols, bool three_d = true,
                        const std::string& rotation = "accel_abs=\"10000\" speed_max_abs=\"1000\" "
                                                      "back_accel_abs=\"10000\"",
                        const std::string& times = "0.25", int up_size = 2 * kCell)
      : skin(up_size), app(three_d), rasteriser(Gleam::GetTriangleRasteriser()) {
    Gleam::InstallTriangleRasteriser();
    std::ofstream(folder / "mini_games.xml")
        << "<mini_games><p graphics_dir=\"rot\" board_pos=\"16;16\" board_rows_cols=\"" << rows << ";" << cols
        << "\" cell_size=\"32;32\" time_up=\"" << times << "\" time_down=\"" << times << "\"><rotation " << rotation
        << "/></p></mini_games>";
    reader.load(folder / "mini_games.xml");
    settings = std::make_shared<PuzzleRotationSettings>(reader, "p", [this] { return cursor; });
    settings->on_event = [this] { ++events; };
    game.create(settings, nullptr);
  }
  ~RotationGame() { Gleam::SetTriangleRasteriser(rasteriser); }
  RotationGame(const RotationGame&) = delete;
  RotationGame& operator=(const RotationGame&) = delete;

  PuzzleRotationElement& at(int column, int row) {
    return *game.elements()[static_cast<size_t>(column + row * settings->cols())];
  }
  void point_at(int column, int row) { cursor = {16 + column * kCell + kCell / 2, 16 + row * kCell + kCell / 2}; }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) game.update(kStep);
  }
  bool settle(int limit = 400) {
    for (int i = 0; i < limit; ++i) {
      bool resting = true;
      for (const auto& e : game.elements()) resting = resting && e->state() == PuzzleRotationElement::idle;
      if (resting) return true;
      step();
    }
    return false;
  }

  testing_support::TempFolder folder;
  CellSkin skin;
  game::gui::test::DeviceSwitchApp app;
  Gleam::TriangleRasteriserEntry rasteriser;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<PuzzleRotationSettings> settings;
  PuzzleRotation game;
  math::Point2<int> cursor{-1, -1};
  int events = 0;
};

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (x - y > 2 || y - x > 2) return false;
  }
  return true;
}

// The golden table: tests/data/puzzle_rotation/scramble.txt, made by make_scramble_golden.py.
TEST(PuzzleRotationTest, TheScrambleFollowsTheGenerator) {
  std::ifstream table(testing_support::TestDataFolder() + "/puzzle_rotation/scramble.txt");
  ASSERT_TRUE(table) << testing_support::TestDataFolder();
  std::string line;
  int compared = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    std::istringstream in(line);
    int rows = 0, cols = 0;
    unsigned seed = 0;
    char colon = 0;
    in >> rows >> cols >> seed >> colon;
    std::vector<int> expected(static_cast<size_t>(rows * cols));
    for (int& r : expected) in >> r;
    char semicolon = 0;
    int next = 0;
    in >> semicolon >> next;
    platform::srand(seed);
    RotationGame t(rows, cols);
    std::vector<int> rotations;
    for (const auto& e : t.game.elements()) rotations.push_back(e->rotation());
    EXPECT_EQ(rotations, expected);
    EXPECT_EQ(platform::rand(), next) << "no further draws";
    EXPECT_FALSE(t.game.is_finished());
    ++compared;
  }
  EXPECT_EQ(compared, 6);
}

// One turn of a cell, frame by frame: I rests, U lifts, T turns, S settles, with the rotation.
// Without the 3D device the cell turns flat: no lift, no settling.
TEST(PuzzleRotationTest, ATurnLiftsTurnsAndSettles) {
  const struct {
    bool three_d;
    int direction;
    int from;
    const char* trace;
  } cases[] = {
      {true, PuzzleRotationElement::forward, 0, "U0 U0 U0 T0 S0 S0 S0 S0 I1 I1"},
      {false, PuzzleRotationElement::forward, 0, "T0 S0 I1 I1 I1 I1 I1 I1 I1 I1"},
      {true, PuzzleRotationElement::backward, 0, "U0 U0 U0 T0 S0 S0 S0 S0 I3 I3"},
      {false, PuzzleRotationElement::backward, 0, "T0 S0 I3 I3 I3 I3 I3 I3 I3 I3"},
      {true, PuzzleRotationElement::forward, 3, "U3 U3 U3 T3 S3 S3 S3 S3 I0 I0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    RotationGame t(1, 2, c.three_d);
    PuzzleRotationElement& cell = t.at(1, 0);
    cell.set_rotation(c.from);
    ASSERT_TRUE(cell.turn(c.direction));
    EXPECT_EQ(cell.progress(), 0.5f) << "the raised picture starts at the resting one's area";
    EXPECT_EQ(cell.motion().value(), -static_cast<float>(c.from) * 3.1415927f * 0.5f);
    EXPECT_EQ(cell.motion().target(),
              -static_cast<float>(c.from + (c.direction == 0 ? 1 : -1)) * 3.1415927f * 0.5f);
    std::string trace;
    for (int frame = 0; frame < 10; ++frame) {
      t.step();
      trace += std::string(frame ? " " : "") + "IUTS"[cell.state()] + std::to_string(cell.rotation());
    }
    EXPECT_EQ(trace, c.trace);
  }
}

// Lifting and settling end whatever the times and pictures: times of 0 take no time, and a
// raised picture no larger than the resting one (a rest scale of 1 or more) still ends its lift.
TEST(PuzzleRotationTest, EveryPhaseEndsWhateverTheTimesAndPictures) {
  const struct {
    const char* times;
    int up_size;
  } cases[] = {{"0", 64}, {"0", 32}, {"0", 16}, {"0.25", 32}, {"0.25", 16}, {"0.01", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.times) + " s, raised picture " + std::to_string(c.up_size));
    RotationGame t(1, 1, true, "accel_abs=\"10000\" speed_max_abs=\"1000\" back_accel_abs=\"10000\"", c.times,
                   c.up_size);
    PuzzleRotationElement& cell = t.at(0, 0);
    cell.set_rotation(3);
    ASSERT_TRUE(cell.turn(PuzzleRotationElement::forward));
    EXPECT_TRUE(t.settle(40));
    EXPECT_EQ(cell.rotation(), 0);
    EXPECT_TRUE(t.game.is_finished());
  }
}

// Presses reach the cell under the cursor only; on_event follows every press on a cell, also one
// that starts nothing; a press of the other button in the same frame starts nothing more.
TEST(PuzzleRotationTest, PressesTurnTheCellUnderTheCursor) {
  RotationGame t(2, 3);
  for (const auto& e : t.game.elements()) e->set_rotation(1);
  const struct {
    int x, y;
    bool on_grid;
  } points[] = {{16, 16, true},  {111, 79, true},  {112, 40, false}, {40, 80, false},
                {15, 40, false}, {40, 15, false}, {-900, 20, false}};
  for (const auto& p : points) {
    t.cursor = {p.x, p.y};
    EXPECT_EQ(t.game.element_at_cursor() != nullptr, p.on_grid) << p.x << ";" << p.y;
  }
  t.cursor = {112, 40};
  t.game.select_press();
  t.game.context_press();
  EXPECT_EQ(t.events, 0) << "beside the grid: no callback";
  t.point_at(2, 1);
  t.game.select_press();
  EXPECT_EQ(t.at(2, 1).state(), PuzzleRotationElement::lifting);
  EXPECT_FALSE(t.at(2, 1).turn(PuzzleRotationElement::backward)) << "lifting";
  t.game.context_press();
  EXPECT_EQ(t.events, 2);
  EXPECT_EQ(t.at(2, 1).direction(), PuzzleRotationElement::forward);
  while (t.at(2, 1).state() != PuzzleRotationElement::turning) t.step();
  EXPECT_TRUE(t.at(2, 1).turn(PuzzleRotationElement::backward)) << "turning: taken, nothing started";
  ASSERT_TRUE(t.settle());
  EXPECT_EQ(t.at(2, 1).rotation(), 2);
  EXPECT_EQ(t.at(1, 1).rotation(), 1);
  // The hand over a resting cell, none over a moving one or beside the grid.
  t.step();
  EXPECT_EQ(t.game.cursor_request(), gleam::mini_game_cursor_hand);
  t.game.select_press();
  t.step();
  EXPECT_EQ(t.game.cursor_request(), 0);
  ASSERT_TRUE(t.settle());
  t.cursor = {400, 400};
  t.step();
  EXPECT_EQ(t.game.cursor_request(), 0);
  // Upright everywhere and resting: won.
  EXPECT_FALSE(t.game.is_finished());
  for (const auto& e : t.game.elements()) e->set_rotation(0);
  EXPECT_TRUE(t.game.is_finished());
  t.point_at(0, 0);
  t.game.select_press();
  EXPECT_FALSE(t.game.is_finished()) << "a moving cell is not at rest";
}

// The background, each resting cell turned by its rotation about its middle (the cell under the
// cursor in its active picture), a turning cell's raised picture at the motion's angle, a
// lifting cell's spot.
TEST(PuzzleRotationTest, WhatTheCellsDraw) {
  RotationGame t(1, 2, true, "accel_abs=\"2\" speed_max_abs=\"1\" back_accel_abs=\"2\"");
  t.at(0, 0).set_rotation(1);
  t.at(1, 0).set_rotation(2);
  Gleam::MemoryImage target;
  auto draw = [&] {
    target.CreateBlank(96, 64);
    target.ClearAll();
    Gleam::Graphics g(&target);
    t.game.draw(g);
  };
  auto pixel = [&](int x, int y) { return target.GetBits()[y * 96 + x] | 0xFF000000u; };
  draw();
  EXPECT_TRUE(Near(pixel(2, 2), CellSkin::kBackground));
  // Cell (0, 0) covers 16..48; turned a quarter clockwise its opaque top half lies right.
  EXPECT_TRUE(Near(pixel(16 + 28, 32), CellSkin::kDown));
  EXPECT_EQ(target.GetBits()[32 * 96 + 16 + 4], 0u);
  // Cell (1, 0) covers 48..80; turned by two its opaque half lies below.
  EXPECT_TRUE(Near(pixel(64, 16 + 28), CellSkin::kDown));
  EXPECT_EQ(target.GetBits()[(16 + 4) * 96 + 64], 0u);
  t.point_at(1, 0);
  draw();
  EXPECT_TRUE(Near(pixel(64, 16 + 28), CellSkin::kActive)) << "under the cursor";
  t.game.select_press();
  t.step();
  draw();
  EXPECT_TRUE(Near(pixel(64, 32), CellSkin::kUp)) << "lifting: the raised picture";
  while (t.at(1, 0).state() != PuzzleRotationElement::turning) t.step();
  t.step();
  ASSERT_EQ(t.at(1, 0).state(), PuzzleRotationElement::turning) << "the slow motion is still under way";
  draw();
  EXPECT_TRUE(Near(pixel(64, 32), CellSkin::kUp)) << "turning: the raised picture";
  EXPECT_TRUE(Near(pixel(64 - 30, 32), CellSkin::kUp)) << "the raised picture is twice the cell";
}

// Missing pictures are reported, the raised one twice, and the cell turns all the same.
TEST(PuzzleRotationTest, MissingPicturesAreReported) {
  testing_support::TempFolder folder;
  CellSkin skin;
  skin.missing["rot/Elements/1_0_up"] = true;
  skin.missing["rot/Elements/0_0_down_active"] = true;
  skin.missing["rot/background"] = true;
  game::logic::test::LogCapture log;
  std::ofstream(folder / "mini_games.xml") << "<mini_games><p graphics_dir=\"rot\" board_rows_cols=\"1;2\" "
                                              "cell_size=\"32;32\"><rotation accel_abs=\"9\" speed_max_abs=\"9\" "
                                              "back_accel_abs=\"9\"/></p></mini_games>";
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  PuzzleRotation game;
  game.create(std::make_shared<PuzzleRotationSettings>(reader, "p", nullptr), nullptr);
  EXPECT_EQ(log.count("EXPECT: m_image_up"), 2) << log.text();
  EXPECT_EQ(log.count("EXPECT: m_image_down_active"), 1) << log.text();
  EXPECT_EQ(log.count("Could not load image: rot/Elements/1_0_up"), 1) << log.text();
  Gleam::MemoryImage target;
  target.CreateBlank(8, 8);
  Gleam::Graphics g(&target);
  game.draw(g);
  EXPECT_EQ(log.count("EXPECT: background"), 1) << log.text();
  EXPECT_EQ(skin.asked["rot/background"], 2) << "a missing picture is asked again once, to report it";
  game.draw(g);
  EXPECT_EQ(skin.asked["rot/background"], 2) << "and then remembered";
  EXPECT_TRUE(game.elements()[1]->turn(PuzzleRotationElement::forward));
  for (int i = 0; i < 100; ++i) game.update(kStep);
  EXPECT_EQ(game.elements()[1]->state(), PuzzleRotationElement::idle);
}

// Random presses of both buttons over and beside the grid with random steps, with and without
// the 3D device: rotations stay 0 to 3, a turn changes its cell's rotation by exactly one quarter
// its own way when it settles, presses on moving cells start nothing, on_event follows every
// press on a cell, the hand shows exactly over a resting cell, and every cell comes to rest once
// the presses stop; then the puzzle is won exactly when every cell is upright.
TEST(PuzzleRotationTest, RandomPlayKeepsTheCellsWhole) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    platform::srand(seed);
    RotationGame t(3, 3, seed % 2 == 0, "accel_abs=\"30\" speed_max_abs=\"8\" back_accel_abs=\"40\"");
    const auto& cells = t.game.elements();
    std::vector<int> started(cells.size(), -1);
    int presses_on_cells = 0;
    for (int frame = 0; frame < 400; ++frame) {
      if (frame < 300 && random() % 3 == 0) {
        t.cursor = {static_cast<int>(random() % 140), static_cast<int>(random() % 140)};
        PuzzleRotationElement* under = t.game.element_at_cursor();
        const int state = under ? under->state() : -1;
        const int rotation = under ? under->rotation() : -1;
        const int direction = static_cast<int>(random() % 2);
        if (direction == 0)
          t.game.select_press();
        else
          t.game.context_press();
        if (under != nullptr) {
          ++presses_on_cells;
          if (state == PuzzleRotationElement::idle) {
            EXPECT_EQ(under->state(), PuzzleRotationElement::lifting);
            EXPECT_EQ(under->direction(), direction);
            started[static_cast<size_t>(under->cell().x + under->cell().y * 3)] = (rotation + (direction ? 3 : 1)) % 4;
          } else {
            EXPECT_EQ(under->state(), state) << "a moving cell starts nothing";
          }
        }
      }
      const float dt = random() % 10 == 0 ? 0.0f : (random() % 10 == 0 ? 0.9f : kStep * static_cast<float>(random() % 3));
      t.game.update(dt);
      for (size_t i = 0; i < cells.size(); ++i) {
        const PuzzleRotationElement& c = *cells[i];
        ASSERT_GE(c.rotation(), 0);
        ASSERT_LE(c.rotation(), 3);
        if (c.state() == PuzzleRotationElement::idle && started[i] >= 0) {
          ASSERT_EQ(c.rotation(), started[i]) << "cell " << i << " settled a quarter its own way";
          started[i] = -1;
        }
      }
      PuzzleRotationElement* under = t.game.element_at_cursor();
      const bool hand = under != nullptr && under->state() == PuzzleRotationElement::idle;
      ASSERT_EQ(t.game.cursor_request(), hand ? gleam::mini_game_cursor_hand : 0);
    }
    EXPECT_TRUE(t.settle()) << "every cell comes to rest";
    EXPECT_EQ(t.events, presses_on_cells);
    bool upright = true;
    for (const auto& c : cells) upright = upright && c->rotation() == 0;
    EXPECT_EQ(t.game.is_finished(), upright);
  }
}

}  // namespace
}  // namespace varok::puzzle_rotation

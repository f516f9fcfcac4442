// The gears game on boards of the test's own, with pictures made here: three axles in a row, a
// start gear of 10 teeth and a finish gear of 10, a tray of a 20 and a 10. A 20 dragged onto the
// middle axle snaps, meshes and turns the finish at the start's speed; the 10 there turns
// nothing; the room and ring rules refuse; a picked-up gear rises; a gear that no axle takes,
// also one let go while it rises, glides home under no hand; missing pictures are refused and
// each, with its shadow, is loaded once; the cover slides away once; on random boards the turning
// gears are networkx's component of the start.
#include "minigames/Gears/Gears.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/Gears/Gear.h"
#include "minigames/Gears/GearsSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"

namespace varok::gears {
namespace {

// Tooth 10 + 5, height 6: base radii 23.87 (10 teeth) and 47.75 (20); a 10 and a 20 mesh from
// 77.6 to 83.6 apart, two 10s from 53.7 to 59.7.
std::string board(const std::string& points, const std::string& extra = "", const std::string& tray = "1") {
  return R"(<mini_games><g gears_images_dir="img">
    <gears alpha_min="55"><tooth h="6" l0="10" l1="4" d="5"/>
      <gear0 image="g10" n="10" num=")" + tray + R"("/><gear1 image="g20" n="20" num=")" + tray + R"("/></gears>
    <points )" + points + R"(/>
    <ends><start point="0" gear="0" speed="2"/><finish point="2" gear="0"/></ends>
    <game_field min="700;100" max="900;600"/>
    <gear_attach distance="30" initial_speed="0.5" speed_max="4" acceleration="8" back_acceleration="16"/>
    <gear_shadow_shift free="6;8" attached="2;3"/>)" +
         extra + "</g></mini_games>";
}

const char* const kRow = R"(point0="200;300" point1="280;300" point2="360;300")";

std::shared_ptr<Gleam::Image> disc(float radius) {
  const int side = 2 * static_cast<int>(radius) + 2;
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(side, side);
  uint32_t* bits = image->GetBits();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = static_cast<float>(x) - static_cast<float>(side) / 2, dy = static_cast<float>(y) - static_cast<float>(side) / 2;
      bits[y * side + x] = dx * dx + dy * dy <= radius * radius ? 0xFF808080u : 0;
    }
  image->MarkBitsChanged();
  return image;
}

class GearsSkin : public gleam::SkinAccess {
 public:
  GearsSkin() {
    gleam::set_skin_access(this);
    pictures["img/g10"] = disc(29.8f);
    pictures["img/g20"] = disc(53.7f);
    pictures["img/axis"] = disc(4);
    pictures["img/axis_busy"] = disc(4);
  }
  ~GearsSkin() override { gleam::set_skin_access(nullptr); }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    ++asked[file];
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::Image>> pictures;
  std::map<std::string, int> asked;
};

class GearsTest : public ::testing::Test {
 protected:
  void Make(const std::string& text) {
    const std::string path = temp / "mini_games.xml";
    std::ofstream(path, std::ios::binary) << text;
    settings = std::make_shared<GearsSettings>(path, "g", [this] { return mouse; }, [this] { ++attached; });
    game.create(settings, nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) game.update(kDt);
  }
  // Press over the gear, move to the point, release.
  void Drag(const Gear& gear, math::Point2<int> to) {
    mouse = {static_cast<int>(gear.position().x), static_cast<int>(gear.position().y)};
    game.select_press();
    Frames(1);
    mouse = to;
    Frames(1);
    game.select_release();
  }
  std::shared_ptr<Gear> Tray(unsigned kind) {
    for (const auto& g : game.gears())
      if (g->state() == Gear::free_state && g->kind() == kind) return g;
    return nullptr;
  }

  static constexpr float kDt = 0.02f;
  testing_support::TempFolder temp;
  GearsSkin skin;
  math::Point2<int> mouse;
  int attached = 0;
  std::shared_ptr<GearsSettings> settings;
  Gears game;
};

TEST_F(GearsTest, BuildsTheEndsOnTheirPointsAndTheTraySmallestFirst) {
  Make(board(kRow));
  ASSERT_EQ(game.gears().size(), 4u);
  EXPECT_EQ(game.gears()[0]->state(), Gear::attached);
  EXPECT_EQ(game.gears()[0]->position(), (Vector2F{200, 300}));
  EXPECT_EQ(game.gears()[1]->position(), (Vector2F{360, 300}));
  // From touching the top (100 + the 10's outer radius) to touching the bottom.
  const float r10 = settings->outer_radius(0), r20 = settings->outer_radius(1);
  EXPECT_EQ(game.gears()[2]->kind(), 0u);
  EXPECT_FLOAT_EQ(game.gears()[2]->position().x, 800);
  EXPECT_FLOAT_EQ(game.gears()[2]->position().y, 100 + r10);
  EXPECT_FLOAT_EQ(game.gears()[3]->position().y, 600 - r20);
  EXPECT_FALSE(game.is_finished());
}

// The 10-20-10 chain: the finish turns in the start's sense at its speed once caught, which is
// within three frames of the middle gear's landing.
TEST_F(GearsTest, MiddleGearSnapsMeshesAndTurnsTheFinishAtTheStartSpeed) {
  Make(board(kRow));
  const std::shared_ptr<Gear> middle = Tray(1);
  Drag(*middle, {280, 300});
  EXPECT_EQ(middle->state(), Gear::attaching);
  EXPECT_EQ(attached, 1);
  // Finished while it still slides onto its axle.
  EXPECT_TRUE(game.is_finished());
  int frames = 0;
  while (middle->state() != Gear::attached && frames < 1000) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(middle->state(), Gear::attached);
  EXPECT_EQ(middle->position(), (Vector2F{280, 300}));
  const Gear& start = *game.gears()[0];
  const Gear& finish = *game.gears()[1];
  Frames(3);
  EXPECT_TRUE(middle->engaged_with(start));
  EXPECT_TRUE(finish.engaged_with(*middle));
  for (int i = 0; i < 20; ++i) {
    const float s0 = start.angle(), f0 = finish.angle(), m0 = middle->angle();
    Frames(1);
    const float ds = wrap_angle(start.angle() - s0, -kPi, kPi);
    EXPECT_NEAR(ds, 2 * kDt, 1e-5);
    EXPECT_NEAR(wrap_angle(middle->angle() - m0, -kPi, kPi), -ds / 2, 1e-5);
    EXPECT_NEAR(wrap_angle(finish.angle() - f0, -kPi, kPi), ds, 1e-5);
  }
  // The teeth fit: each gap lies where its driver's tooth asks.
  const float required = gear_tooth_offset(start.face(), middle->face(), start.position(), start.angle());
  EXPECT_NEAR(wrap_angle(gear_gap_offset(middle->face(), start.position()) - required, -kPi, kPi), 0, 1e-3);
}

TEST_F(GearsTest, GearTooSmallToMeshTurnsNothing) {
  Make(board(kRow));
  const std::shared_ptr<Gear> small = Tray(0);
  Drag(*small, {280, 300});
  Frames(200);
  EXPECT_EQ(small->state(), Gear::attached);
  const float a = small->angle(), f = game.gears()[1]->angle();
  Frames(20);
  EXPECT_EQ(small->angle(), a);
  EXPECT_EQ(game.gears()[1]->angle(), f);
  EXPECT_FALSE(game.is_finished());
}

// A resting neighbour turns during the arrival so that the teeth fit as the gear lands.
TEST_F(GearsTest, RestingNeighbourIsTurnedSoThatTheTeethFitOnLanding) {
  Make(board(kRow).replace(board(kRow).find("speed=\"2\""), 9, "speed=\"0\""));
  const std::shared_ptr<Gear> middle = Tray(1);
  Drag(*middle, {280, 300});
  Frames(200);
  ASSERT_EQ(middle->state(), Gear::attached);
  const Gear& start = *game.gears()[0];
  for (const Gear* n : {&start, static_cast<const Gear*>(game.gears()[1].get())}) {
    const float required = gear_tooth_offset(middle->face(), n->face(), middle->position(), middle->angle());
    EXPECT_NEAR(wrap_angle(gear_gap_offset(n->face(), middle->position()) - required, -kPi, kPi), 0, 1e-3);
    EXPECT_TRUE(n->engaged_with(*middle));
  }
}

struct SnapCase {
  const char* name;
  const char* points;
  math::Point2<int> drop;
  int snapped;
};

class GearsSnap : public GearsTest, public ::testing::WithParamInterface<SnapCase> {};

// The room rule (no axle within the gear's outer radius, no occupant closer than meshing
// allows), the reach and the ring rule.
TEST_P(GearsSnap, SnapsOnlyWhereTheRulesAllow) {
  const SnapCase& c = GetParam();
  Make(board(c.points));
  const std::shared_ptr<Gear> middle = Tray(1);
  Drag(*middle, c.drop);
  EXPECT_EQ(game.point_of(*middle), c.snapped);
  if (c.snapped < 0) {
    EXPECT_EQ(middle->state(), Gear::free_state);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gears, GearsSnap,
    ::testing::Values(SnapCase{"Fits", kRow, {290, 310}, 1},
                      SnapCase{"OutOfReach", kRow, {280, 340}, -1},
                      // A free axle 40 away lies within the 20's outer radius.
                      SnapCase{"AxleInItsReach", R"(point0="200;300" point1="280;300" point2="360;300" point3="280;340")",
                               {280, 300}, -1},
                      // 70 from the start is closer than a 10 and a 20 may stand.
                      SnapCase{"TooCloseToAGear", R"(point0="200;300" point1="270;300" point2="360;300")", {270, 300}, -1},
                      // The same 80 from each end, the ends apart: nothing to close.
                      SnapCase{"NoRing", R"(point0="200;300" point1="270;338.73" point2="340;300")", {270, 339}, 1}),
    [](const ::testing::TestParamInfo<SnapCase>& snap) { return std::string(snap.param.name); });

// The ring rule: a 20 placed beside the start meshes with it; a 10 where it would mesh with both
// (joined already) would close a ring, which could never turn, and is not taken. The finish
// stands apart: ends that mesh from the start are refused when the board is made.
TEST_F(GearsTest, AGearClosingARingIsNotTaken) {
  Make(board(R"(point0="200;300" point1="280;300" point2="600;300" point3="219.5;353.2")"));
  const std::shared_ptr<Gear> large = Tray(1);
  Drag(*large, {280, 300});
  Frames(200);
  ASSERT_EQ(game.point_of(*large), 1);
  const std::shared_ptr<Gear> small = Tray(0);
  Drag(*small, {219, 353});
  EXPECT_EQ(game.point_of(*small), -1);
  EXPECT_EQ(small->state(), Gear::free_state);
}

TEST_F(GearsTest, PickedUpGearRisesWhileItsShadowStaysAndFades) {
  Make(board(kRow));
  const std::shared_ptr<Gear> middle = Tray(1);
  Drag(*middle, {280, 300});
  Frames(200);
  mouse = {280, 300};
  game.select_press();
  EXPECT_EQ(middle->state(), Gear::detaching);
  EXPECT_TRUE(middle->held());
  EXPECT_EQ(game.points()[1].occupant.lock(), nullptr);
  int frames = 0;
  float alpha = 255;
  while (middle->state() == Gear::detaching && frames < 1000) {
    Frames(1);
    // Once free it shows how near the axle it hangs instead.
    if (middle->state() == Gear::detaching) {
      EXPECT_LE(middle->alpha(), alpha);
    }
    alpha = middle->alpha();
    ++frames;
  }
  EXPECT_EQ(middle->state(), Gear::free_state);
  EXPECT_NEAR(alpha, 55 + 200 * 10 / settings->outer_radius(1), 1e-3);
  EXPECT_EQ(middle->position(), (Vector2F{280 - 6, 300 - 8}));
  EXPECT_EQ(middle->shadow_position(), (Vector2F{280, 300}));
  // The start gear only plays its sound.
  mouse = {200, 300};
  game.select_release();
  game.select_press();
  EXPECT_EQ(game.gears()[0]->state(), Gear::attached);
  EXPECT_FALSE(game.gears()[0]->held());
}

TEST_F(GearsTest, AngleWrapsAtTheStartOfTheNextFrame) {
  Make(board(kRow));
  const std::shared_ptr<Gear> g = Tray(0);
  g->set_angle(7.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(g->angle(), 0.7168145f);
}

TEST_F(GearsTest, MissingPicturesAreSettingsErrors) {
  for (const char* name : {"img/g20", "img/axis", "img/axis_busy"}) {
    GearsSkin own;
    own.pictures.erase(name);
    EXPECT_THROW(Make(board(kRow)), game::gui::MiniGameSettingsError) << name;
  }
}

// A gear picture the player cannot see at its hub, or past the window, is refused under its
// kind's picture key once the board is asked whether it can be played; the board's own pictures
// pass.
TEST_F(GearsTest, GearPicturesClearAtTheHubOrPastTheWindowAreRefused) {
  Make(board(kRow));
  EXPECT_NO_THROW(game.require_playable());
  auto clear = std::make_shared<Gleam::MemoryImage>(nullptr);
  clear->CreateBlank(110, 110);
  clear->ClearAll();
  const struct {
    const char* what;
    std::shared_ptr<Gleam::Image> picture;
  } cases[] = {{"all clear", clear}, {"wider than the window", disc(520)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GearsSkin own;
    own.pictures["img/g20"] = c.picture;
    Gears fresh;
    const std::string path = temp / "mini_games.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << board(kRow);
    fresh.create(std::make_shared<GearsSettings>(path, "g", [this] { return mouse; }, [] {}), nullptr);
    try {
      fresh.require_playable();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "g/gears/gear1/@image") << e.what();
    }
  }
}

// Among many axles over the window, listed before and after it, a gear let go by its axle lands
// on that one, meshes with the ends about it and turns the finish; each end's neighbours are the
// middle gear alone.
TEST_F(GearsTest, AGearFindsItsAxleAmongMany) {
  const Vector2F row[] = {{200, 300}, {280, 300}, {360, 300}};
  std::vector<Vector2F> decoys;
  for (float y = 20; y < 760; y += 120)
    for (float x = 20; x < 640; x += 120)
      if (std::all_of(std::begin(row), std::end(row), [&](Vector2F p) { return (p - Vector2F{x, y}).length() > 130; }))
        decoys.push_back({x, y});
  ASSERT_GT(decoys.size(), 20u);
  // point0 and point2 are the ends; the middle's axle is the last.
  std::vector<Vector2F> points = {row[0], decoys[0], row[2]};
  points.insert(points.end(), decoys.begin() + 1, decoys.end());
  points.push_back(row[1]);
  std::string text;
  for (size_t i = 0; i < points.size(); ++i)
    text += "point" + std::to_string(i) + "=\"" + std::to_string(points[i].x) + ";" + std::to_string(points[i].y) + "\" ";
  Make(board(text));
  const size_t middle_axle = points.size() - 1;
  const std::shared_ptr<Gear> middle = Tray(1);
  Drag(*middle, {284, 306});
  EXPECT_EQ(game.point_of(*middle), static_cast<int>(middle_axle));
  Frames(200);
  ASSERT_EQ(middle->state(), Gear::attached);
  EXPECT_EQ(middle->position(), row[1]);
  EXPECT_EQ(game.neighbour_points(0, true), std::vector<size_t>{middle_axle});
  EXPECT_EQ(game.neighbour_points(2, true), std::vector<size_t>{middle_axle});
  EXPECT_EQ(game.neighbour_points(middle_axle, true), (std::vector<size_t>{0, 2}));
  EXPECT_TRUE(game.connected(0, 2, true));
  EXPECT_TRUE(game.is_finished());
}

// A board whose finish gear already turns with the start's, or whose ends share an axle, would be
// won before any move: refused naming the finish; 80 pixels apart (no mesh) it is made.
TEST_F(GearsTest, EndsThatTurnTogetherBeforeAnyMoveAreRefused) {
  const struct {
    const char* what;
    std::string text;
    bool refused;
  } cases[] = {
      {"meshing at 56", board(R"(point0="200;300" point1="280;300" point2="256;300")"), true},
      {"one axle", std::string(board(kRow)).replace(board(kRow).find("point=\"2\""), 9, "point=\"0\""), true},
      {"apart at 160", board(kRow), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Make(c.text);
      EXPECT_FALSE(c.refused);
      EXPECT_FALSE(game.is_finished());
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_TRUE(c.refused) << e.what();
      EXPECT_EQ(e.key(), "g/ends/finish/@point");
    }
  }
}

TEST_F(GearsTest, EditModeKeepsTheEndsNamingTheirPointsAndAddsDroppedOnes) {
  Make(board(R"(point0="500;500" point1="100;100" point2="900;900" point3="200;300" point4="360;300")"));
  // Start on 0 is not the last; finish on 2; 1 and 3 and 4 are free.
  settings->finish_point = 4;
  game.create(settings, nullptr);
  game.set_mode(1);
  mouse = {0, 0};
  game.select_press();
  ASSERT_EQ(game.points().size(), 2u);
  EXPECT_EQ(game.points()[settings->start_point].position, (Vector2F{500, 500}));
  EXPECT_EQ(game.points()[settings->finish_point].position, (Vector2F{360, 300}));
  game.select_release();
  const std::shared_ptr<Gear> g = Tray(1);
  Drag(*g, {600, 200});
  EXPECT_EQ(game.points().size(), 3u);
  EXPECT_EQ(game.point_of(*g), 2);
}

}  // namespace
}  // namespace varok::gears

namespace varok::gears {
namespace {

// Gears dropped at random on random lattices (spacings at which 10s and 20s mesh, or 10s with
// 10s, or 20s with 20s): the gears that turn are networkx's connected component of the start in
// the graph of attached gears whose distance lies within the mesh bounds, computed there from
// the positions and radii alone.
TEST_F(GearsTest, TurningGearsAreTheStartsComponentOfTheMeshGraph) {
  const float spacings[] = {56, 80, 104};
  std::string cases;
  std::vector<std::string> turning;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const float spacing = spacings[random() % 3];
    std::string points;
    int n = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x) {
        // The ends first, the rest of the lattice thinned.
        if (n >= 2 && random() % 4 == 0) continue;
        points += "point" + std::to_string(n++) + "=\"" + std::to_string(100 + spacing * static_cast<float>(x)) + ";" +
                  std::to_string(100 + spacing * static_cast<float>(y)) + "\" ";
      }
    Make(board(points, "", "5"));
    for (int drop = 0; drop < 60; ++drop) {
      std::vector<std::shared_ptr<Gear>> free;
      for (const auto& g : game.gears())
        if (g->state() == Gear::free_state && !g->gliding()) free.push_back(g);
      if (free.empty()) break;
      const std::shared_ptr<Gear> g = free[random() % free.size()];
      const Vector2F to = game.points()[random() % game.points().size()].position;
      Drag(*g, {static_cast<int>(to.x), static_cast<int>(to.y)});
      Frames(static_cast<int>(random() % 40));
      // Gears let go where nothing takes them glide home before the next drop.
      for (int i = 0; i < 300 && std::any_of(game.gears().begin(), game.gears().end(),
                                             [](const auto& gear) { return gear->gliding(); });
           ++i)
        Frames(1);
    }
    Frames(100);
    std::vector<float> before;
    for (const auto& g : game.gears()) before.push_back(g->angle());
    Frames(3);
    std::string line = std::to_string(seed);
    std::string turned;
    for (size_t i = 0; i < game.gears().size(); ++i) {
      const Gear& g = *game.gears()[i];
      if (g.state() != Gear::attached) continue;
      line += " " + std::to_string(i) + ":" + std::to_string(g.position().x) + ":" + std::to_string(g.position().y) +
              ":" + std::to_string(settings->base_radius(g.kind()));
      if (g.angle() != before[i]) turned += (turned.empty() ? "" : " ") + std::to_string(i);
    }
    cases += line + "\n";
    turning.push_back(std::to_string(seed) + ":" + turned);
  }
  const std::string path = temp / "boards.txt";
  std::ofstream(path) << cases;
  const testing_support::ProgramRun run = testing_support::RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys, networkx as nx\n"
       "for line in open(sys.argv[1]):\n"
       "  f = line.split(); g = nx.Graph(); gears = {}\n"
       "  for item in f[1:]:\n"
       "    i, x, y, r = item.split(':'); gears[int(i)] = (float(x), float(y), float(r)); g.add_node(int(i))\n"
       "  for a in gears:\n"
       "    for b in gears:\n"
       "      if a < b:\n"
       "        ax, ay, ar = gears[a]; bx, by, br = gears[b]; d2 = (ax - bx) ** 2 + (ay - by) ** 2\n"
       "        if (ar + br + 6) ** 2 <= d2 * (1 + 1e-6) and d2 <= (ar + br + 12) ** 2 * (1 + 1e-6): g.add_edge(a, b)\n"
       "  print(f[0] + ':' + ' '.join(str(i) for i in sorted(nx.node_connected_component(g, 0))))\n",
       path});
  ASSERT_EQ(run.exitCode, 0) << "networkx is missing: install python3-networkx (scripts/deps.sh)\n" << run.output;
  std::string expected;
  int chains = 0;
  for (const std::string& t : turning) {
    expected += t + "\n";
    if (std::count(t.begin(), t.end(), ' ') >= 2) ++chains;
  }
  EXPECT_EQ(run.output, expected);
  // A board of 104 apart meshes no 10, the start's kind: a third of the boards turn the start alone.
  EXPECT_GE(chains, 10) << "boards where three gears or more turn together";
}

}  // namespace
}  // namespace varok::gears

namespace varok::gears {
namespace {

// The outline lies within the outer circle and touches each tooth's top at its middle; the
// switch only flips what draw shows.
TEST_F(GearsTest, TeethOutlineReachesEachToothTopAndNoFurther) {
  Make(board(kRow));
  EXPECT_FALSE(game.show_teeth());
  game.toggle_teeth();
  EXPECT_TRUE(game.show_teeth());
  const Gear& start = *game.gears()[0];
  const std::shared_ptr<Gleam::Image> image = start.make_teeth_image();
  ASSERT_NE(image, nullptr);
  const float outer = settings->outer_radius(0);
  ASSERT_EQ(image->Width(), 2 * static_cast<int>(outer) + 2);
  const float c = static_cast<float>(image->Width()) * 0.5f;
  for (int y = 0; y < image->Height(); ++y)
    for (int x = 0; x < image->Width(); ++x)
      if (image->GetPixel(x, y).alpha != 0) {
        EXPECT_LE(std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c), outer + 1.5f) << x << "," << y;
      }
  const GearFace f = start.face();
  for (unsigned i = 0; i < f.n; ++i) {
    const float t = static_cast<float>(i) * (f.shape.a + f.shape.b) + f.shape.a / 2;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
      for (int dx = -1; dx <= 1 && !found; ++dx) {
        const int x = static_cast<int>(c + std::cos(t) * outer) + dx, y = static_cast<int>(c + std::sin(t) * outer) + dy;
        found = x >= 0 && y >= 0 && x < image->Width() && y < image->Height() && image->GetPixel(x, y).alpha != 0;
      }
    EXPECT_TRUE(found) << "tooth " << i;
  }
}

}  // namespace
}  // namespace varok::gears

namespace varok::gears {
namespace {

// Let go where no axle takes it, a gear glides back to its tray place and cannot be caught on
// the way; in edit mode it would have made an axle instead.
TEST_F(GearsTest, GearThatDoesNotFitGlidesBackToTheTray) {
  Make(board(R"(point0="200;300" point1="270;300" point2="360;300")"));
  const std::shared_ptr<Gear> middle = Tray(1);
  const Vector2F home = middle->position();
  Drag(*middle, {270, 300});
  EXPECT_EQ(game.point_of(*middle), -1);
  EXPECT_TRUE(middle->gliding());
  EXPECT_EQ(attached, 0);
  Frames(2);
  mouse = {static_cast<int>(middle->position().x), static_cast<int>(middle->position().y)};
  game.select_press();
  EXPECT_FALSE(middle->held()) << "caught while gliding";
  game.select_release();
  float distance = (middle->position() - home).length();
  int frames = 0;
  while (middle->gliding() && frames < 1000) {
    Frames(1);
    EXPECT_LE((middle->position() - home).length(), distance + 1e-3f);
    distance = (middle->position() - home).length();
    ++frames;
  }
  EXPECT_EQ(middle->position(), home);
  EXPECT_EQ(middle->state(), Gear::free_state);
}

}  // namespace
}  // namespace varok::gears

namespace varok::gears {
namespace {

// Picked off its axle and let go at once, while it still rises, the gear ends its rise and then
// glides back to its tray place like any gear that no axle takes.
TEST_F(GearsTest, GearLetGoWhileItRisesGlidesBackToTheTray) {
  Make(board(kRow));
  const std::shared_ptr<Gear> middle = Tray(1);
  const Vector2F home = middle->position();
  Drag(*middle, {280, 300});
  Frames(200);
  ASSERT_EQ(middle->state(), Gear::attached);
  mouse = {280, 300};
  game.select_press();
  Frames(1);
  ASSERT_EQ(middle->state(), Gear::detaching);
  game.select_release();
  EXPECT_FALSE(middle->held());
  for (int i = 0; i < 1000 && (middle->state() != Gear::free_state || middle->gliding()); ++i) Frames(1);
  EXPECT_EQ(middle->position(), home);
  EXPECT_EQ(middle->state(), Gear::free_state);
  EXPECT_EQ(game.point_of(*middle), -1);
  EXPECT_EQ(game.points()[1].occupant.lock(), nullptr);
  // Home again it is taken as before.
  Drag(*middle, {280, 300});
  EXPECT_EQ(game.point_of(*middle), 1);
}

// The hand shows over a gear that a press would take, never over one gliding home.
TEST_F(GearsTest, NoHandOverAGearGlidingHome) {
  Make(board(kRow));
  const std::shared_ptr<Gear> middle = Tray(1);
  mouse = {static_cast<int>(middle->position().x), static_cast<int>(middle->position().y)};
  Frames(1);
  EXPECT_EQ(game.cursor_request(), gleam::mini_game_cursor_hand) << "a tray gear at rest";
  Drag(*middle, {500, 500});
  ASSERT_TRUE(middle->gliding());
  for (int i = 0; i < 1000 && middle->gliding(); ++i) {
    mouse = {static_cast<int>(middle->position().x), static_cast<int>(middle->position().y)};
    Frames(1);
    if (middle->gliding()) {
      ASSERT_EQ(game.cursor_request(), 0) << "frame " << i;
    }
  }
  EXPECT_FALSE(middle->gliding());
}

// Each kind's picture and shadow are loaded once by the game, however many gears show them; a
// kind without a shadow picture gets one made disc.
TEST_F(GearsTest, EachGearPictureIsLoadedOnce) {
  skin.pictures["img/g20_shadow"] = disc(50);
  Make(board(kRow, "", "3"));
  ASSERT_EQ(game.gears().size(), 8u);
  for (const char* picture : {"img/g10", "img/g20", "img/g10_shadow", "img/g20_shadow"})
    EXPECT_EQ(skin.asked[picture], 1) << picture;
  for (const auto& g : game.gears()) {
    EXPECT_EQ(g->face().n == 10 ? skin.pictures["img/g10"] : skin.pictures["img/g20"], game.gear_image(g->kind()));
  }
  EXPECT_EQ(game.gear_shadow(1), skin.pictures["img/g20_shadow"]);
  ASSERT_NE(game.gear_shadow(0), nullptr);
  EXPECT_EQ(game.gear_shadow(0)->Width(), 2 * 29 + 2) << "the disc of the 10's outer radius, 23.87 + 6";
}

// The cover slides once from where it starts to where it ends, and is no longer drawn once there.
TEST_F(GearsTest, CoverSlidesOnceAndIsGoneWhenItArrives) {
  auto cover = std::make_shared<Gleam::MemoryImage>(nullptr);
  cover->CreateBlank(40, 20);
  std::fill(cover->GetBits(), cover->GetBits() + 40 * 20, 0xFFFF0000u);
  cover->MarkBitsChanged();
  skin.pictures["img/cover"] = cover;
  Make(board(kRow, R"(<cover pos_src="100;20" pos_dst="300;20">)"
                   R"(<move_params accel_abs="8" speed_max_abs="4" back_accel_abs="8"/></cover>)"));
  ASSERT_TRUE(settings->cover_params.inited);
  auto frame = std::make_shared<Gleam::MemoryImage>(nullptr);
  frame->CreateBlank(1024, 768);
  // The leftmost column of the cover's red (not blended with the black around it) in one of its
  // rows, or -1 when none is drawn.
  auto cover_left = [&] {
    std::fill(frame->GetBits(), frame->GetBits() + 1024 * 768, 0xFF000000u);
    frame->MarkBitsChanged();
    Gleam::Graphics g(frame.get());
    game.draw(g);
    for (int x = 0; x < 1024; ++x) {
      const Gleam::Color c = frame->GetPixel(x, 25);
      if (c.red > 240 && c.green == 0 && c.blue == 0) return x;
    }
    return -1;
  };
  EXPECT_NEAR(cover_left(), 100, 1) << "where it starts";
  int left = 99, frames = 0;
  for (int x = cover_left(); x >= 0 && frames < 1000; x = cover_left()) {
    EXPECT_GE(x, left) << "frame " << frames;
    left = x;
    Frames(1);
    ++frames;
  }
  EXPECT_GT(frames, 5) << "it slides, not jumps";
  EXPECT_GE(left, 290) << "drawn nearly up to its end";
  Frames(50);
  EXPECT_EQ(cover_left(), -1) << "gone for good";
}

}  // namespace
}  // namespace varok::gears

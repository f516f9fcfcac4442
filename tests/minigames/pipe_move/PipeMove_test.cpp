// The pipe move over a pipe of the test's own: a begin piece, three loose pieces and an end piece
// in a row, joined by marks of their own colours. The rules of fitting (candidates by x then y,
// the radius, the overlap test), linking and unlinking, the fall-off cascade, the test and its
// leaks, the drawing order, and random play over many seeds against the rules' invariants.
#include "minigames/pipe_move/PipeMove.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Gui/scene/SpotRenderer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "minigames/pipe_move/PipeLeak.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/GraphicsTestHost.h"

namespace varok::pipe_move {
namespace {

constexpr int kW = 20, kH = 10;
const Gleam::Color kJoints[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};

std::shared_ptr<Gleam::MemoryImage> filled(int w, int h, uint32_t pixel) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), pixel);
  image->SetBits(pixels.data(), w, h, true);
  return image;
}

// Every picture is one frame; the drops' picture is made here.
class OneFrameSkin : public gleam::SkinAccess {
 public:
  OneFrameSkin() { gleam::set_skin_access(this); }
  ~OneFrameSkin() override { gleam::set_skin_access(nullptr); }
  OneFrameSkin(const OneFrameSkin&) = delete;
  OneFrameSkin& operator=(const OneFrameSkin&) = delete;
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    if (file == "drop") return filled(4, 4, 0xFF4080FFu);
    return nullptr;
  }
};

// The row begin | a | b | c | end, each piece 20 x 10 at x = 20 i, joint i between piece i and
// piece i + 1 marked in colour i down the whole height. `pixel` gives a piece's pixels.
struct Row {
  explicit Row(std::vector<uint32_t> pixels = {}) {
    settings->key = "row";
    settings->visible_pixel_alpha = 10;
    settings->attach_radius = 20;
    settings->attaching_time = 0.1f;
    settings->shift_mover_params = {400, 100, 400};
    settings->detach_radius = 15;
    settings->up_scale = 1.25f;
    settings->color_change_time = 1;
    settings->down_shadow_shift = {1, 1};
    settings->up_shadow_shift = {4, 4};
    settings->not_attached_color = settings->connected_with_begin_color = settings->connected_with_end_color =
        settings->connected_with_begin_and_end_color = {255, 255, 255, 255};
    settings->leak_spots_per_sec = 2.5f;
    settings->leak_spot_play_time = 100;
    settings->leak_spot_speed_interval = {10, 20};
    settings->leak_image_path = "drop";
    settings->elements_creation_zones.add(std::make_shared<ZoneBox>(RectF(0, 100, 400, 300)));
    settings->mouse_position = [this] { return mouse; };
    const Gleam::Color colours[] = {{255, 255, 255, 255}, {10, 20, 30, 255}, {10, 20, 40, 255}, {10, 20, 50, 255},
                                    {0, 0, 0, 255}};
    for (int i = 0; i < 5; ++i) {
      ElementTemplate t;
      const uint32_t pixel = i < static_cast<int>(pixels.size()) ? pixels[static_cast<size_t>(i)] : 0xFF806040u;
      t.piece.image = filled(kW, kH, pixel);
      t.piece.shadow = filled(kW, kH, 0x60000000u);
      t.piece.pos = {20 * i, 0};
      t.piece.color = colours[i];
      if (i > 0) t.marks.push_back({{0, 0}, {0, kH - 1}, {-1, 0}, kJoints[i - 1]});
      if (i < 4) t.marks.push_back({{kW - 1, 0}, {kW - 1, kH - 1}, {1, 0}, kJoints[i]});
      data->templates.push_back(t);
    }
    game.set_sound_player([this](const std::string& name) { ++sounds[name.substr(name.rfind('/') + 1)]; });
    game.create(settings, data);
  }
  PipeMoveElement& at(int i) { return *game.elements()[static_cast<size_t>(i)]; }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) game.update(0.032f);
  }
  bool busy() const {
    return std::any_of(game.elements().begin(), game.elements().end(), [](const auto& e) {
      return e->is_welding() || e->image_state() == PipeMoveElement::image_state_attaching;
    });
  }
  void settle() {
    for (int i = 0; i < 200 && busy(); ++i) step();
  }
  // The loose piece welded by the game's own attach search at its first fitting position, however
  // far, and the weld waited for.
  void weld(int i) {
    std::vector<AttachResult> found = game.find_attach_positions(at(i), 100000);
    ASSERT_FALSE(found.empty()) << i;
    at(i).start_welding(found.front());
    settle();
  }
  // Pressed on a pixel where the piece is on top.
  void take(int i) {
    const Point2I corner = at(i).screen_position();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        mouse = corner + Point2I{x, y};
        if (game.element_under_mouse().get() == &at(i)) {
          game.select_press();
          return;
        }
      }
    ADD_FAILURE() << "piece " << i << " is covered";
  }
  // Taken and carried so that its corner lies at `corner`, still held.
  void put(int i, Point2I corner) {
    take(i);
    mouse = corner + (mouse - at(i).screen_position());
    step();
  }
  // Carried home, let go during the glide, and welded.
  void drop_home(int i) {
    put(i, {20 * i, 0});
    step();
    EXPECT_EQ(at(i).image_state(), PipeMoveElement::image_state_attaching) << i;
    game.select_release();
    settle();
    EXPECT_TRUE(at(i).attached()) << i;
  }
  // Taken in place and pulled 20 pixels down, past the detach radius, then let go.
  void pull(int i) {
    take(i);
    step();
    mouse = mouse + Point2I{0, 20};
    step();
    EXPECT_EQ(at(i).image_state(), PipeMoveElement::image_state_detaching) << i;
    for (int k = 0; k < 100 && at(i).image_state() == PipeMoveElement::image_state_detaching; ++k) step();
    game.select_release();
  }

  OneFrameSkin skin;
  std::shared_ptr<PipeMoveSettings> settings = std::make_shared<PipeMoveSettings>();
  std::shared_ptr<PipeMovePrecomputeData> data = std::make_shared<PipeMovePrecomputeData>();
  PipeMove game;
  Point2I mouse;
  std::map<std::string, int> sounds;
};

TEST(PipeMoveTest, BeginAndEndLieInPlaceAndTheRestScatterInTheZones) {
  platform::srand(7);
  Row r;
  ASSERT_EQ(r.game.elements().size(), 5u);
  EXPECT_EQ(r.game.begin_element().get(), &r.at(0));
  EXPECT_EQ(r.game.end_element().get(), &r.at(4));
  EXPECT_EQ(r.at(4).screen_position(), (Point2I{80, 0}));
  const int orders[] = {0, 2, 3, 4, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(r.at(i).order(), orders[i]) << "loose pieces numbered by template, fixed ones 0";
    if (i == 0 || i == 4) continue;
    const Point2I p = r.at(i).screen_position();
    EXPECT_TRUE(p.x >= 0 && p.x <= 400 - kW && p.y >= 100 && p.y <= 300 - kH) << p.x << ";" << p.y;
  }
  EXPECT_EQ(r.game.free_connections(&r.at(0)).size(), 1u) << "the begin piece alone: its own connection";
}

// Without prepared data the game cuts its pictures itself; pictures that cannot be loaded raise
// the settings error, which names the key, instead of a game without pieces.
TEST(PipeMoveTest, PicturesThatCannotMakeAPipeAreASettingsError) {
  OneFrameSkin skin;
  auto settings = std::make_shared<PipeMoveSettings>();
  settings->key = "cellar";
  settings->graphics_dir = "nowhere";
  settings->pipe_relative_path = "pipe";
  settings->color_change_time = 1;
  settings->elements_creation_zones.add(std::make_shared<ZoneBox>(RectF(0, 0, 10, 10)));
  PipeMove game;
  try {
    game.create(settings, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "cellar/@pipe_relative_path");
    EXPECT_EQ(e.value(), "pipe");
  }
  EXPECT_TRUE(game.elements().empty());
  EXPECT_FALSE(game.is_finished());
}

// Candidates for piece a next to the begin piece: the radius counted exactly, and only
// connections of equal run and colour.
TEST(PipeMoveTest, AttachCandidatesByRadiusColourAndRun) {
  const struct {
    const char* name;
    Point2I at;  // a's corner
    int radius;
    size_t found;
  } cases[] = {
      {"at the place", {20, 0}, 0, 1},
      {"the radius exactly", {20 + 12, 16}, 20, 1},
      {"a pixel farther", {20 + 12, 17}, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Row r;
    r.put(1, c.at);
    const std::vector<AttachResult> found = r.game.find_attach_positions(r.at(1), static_cast<unsigned>(c.radius));
    ASSERT_EQ(found.size(), c.found);
    if (c.found == 0) continue;
    EXPECT_EQ(found[0].position, (Vector2F{20, 0}));
    ASSERT_EQ(found[0].pairs.size(), 1u);
    EXPECT_EQ(found[0].pairs[0].first.element.lock().get(), &r.at(1));
    EXPECT_EQ(found[0].pairs[0].first.side, 1);
    EXPECT_EQ(found[0].pairs[0].second.element.lock().get(), &r.at(0));
    EXPECT_EQ(found[0].pairs[0].second.side, 3);
  }
  Row r;
  r.at(1).sides()[1].connections[0].color = kJoints[3];
  EXPECT_TRUE(r.game.find_attach_positions(r.at(1), 10000).empty()) << "another colour";
  r.at(1).sides()[1].connections[0].color = kJoints[0];
  r.at(1).sides()[1].connections[0].end = {0, kH - 2};
  EXPECT_TRUE(r.game.find_attach_positions(r.at(1), 10000).empty()) << "another run";
}

// Piece c fits both at the end's left (60, 0) and, given the begin piece's joint colour, at the
// begin's right (20, 0): the smaller x comes first. A piece in place in the way blocks a
// candidate by its visible pixels only.
TEST(PipeMoveTest, CandidatesComeByXThenYAndVisiblePixelsBlock) {
  Row r;
  r.at(3).sides()[1].connections[0].color = kJoints[0];
  std::vector<AttachResult> found = r.game.find_attach_positions(r.at(3), 10000);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].position, (Vector2F{20, 0}));
  EXPECT_EQ(found[1].position, (Vector2F{60, 0}));
  // Piece a welded at the begin's right covers the first candidate.
  r.at(1).start_welding(r.game.find_attach_positions(r.at(1), 10000).front());
  found = r.game.find_attach_positions(r.at(3), 10000);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].position, (Vector2F{60, 0}));
  // Faint pixels (alpha 9, below the visible alpha of 10) do not block.
  Row faint({0xFF806040u, 0x09806040u, 0xFF806040u, 0xFF806040u, 0xFF806040u});
  faint.at(3).sides()[1].connections[0].color = kJoints[0];
  faint.at(1).start_welding(faint.game.find_attach_positions(faint.at(1), 10000).front());
  EXPECT_EQ(faint.game.find_attach_positions(faint.at(3), 10000).size(), 2u);
  EXPECT_TRUE(faint.game.overlaps_placed(faint.at(2), {20, 0}) == false);
  EXPECT_TRUE(r.game.overlaps_placed(r.at(2), {25, 0}));
}

// A held piece glides to the first fitting place within the attach radius: where a piece's marks
// are alike another's, the places that fit it lie apart by a piece, and a radius reaching half
// that far would take a piece dropped at its own place to another.
TEST(PipeMoveTest, ARadiusReachingHalfWayToAnotherFittingPlaceIsRefused) {
  Row r;
  r.game.require_playable();
  for (ElementTemplate& t : r.data->templates)
    for (ConnectionMark& mark : t.marks) mark.color = kJoints[0];
  r.game.create(r.settings, r.data);
  // Piece a's right mark meets c's left one across the joint 20 pixels on.
  r.settings->attach_radius = 9;
  r.game.require_playable();
  r.settings->attach_radius = 10;
  try {
    r.game.require_playable();
    ADD_FAILURE() << "accepted";
  } catch (const game::gui::MiniGameSettingsError& e) {
    EXPECT_EQ(e.key(), "row/@attach_radius");
    EXPECT_EQ(e.value(), "10");
  }
}

// Welding links both connections of each pair; the test leaks from the open end; pulling a out
// unlinks it, and b, which so lost its chain to a fixed piece, falls off with it.
TEST(PipeMoveTest, WeldLinksAndPullingOutMakesTheCutOffBranchFall) {
  Row r;
  r.drop_home(1);
  r.weld(2);
  EXPECT_EQ(r.at(1).sides()[3].connections[0].link.element.lock().get(), &r.at(2));
  EXPECT_EQ(r.at(2).sides()[1].connections[0].link.element.lock().get(), &r.at(1));
  EXPECT_TRUE(r.game.connected(&r.at(0), &r.at(2)));
  EXPECT_FALSE(r.game.connected(&r.at(0), &r.at(4)));
  const std::vector<ConnectionId> open = r.game.free_connections(&r.at(0));
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].element.lock().get(), &r.at(2));
  EXPECT_EQ(open[0].side, 3);
  r.game.set_testing(true);
  EXPECT_FALSE(r.game.is_finished());
  EXPECT_EQ(r.sounds["leak"], 1);
  ASSERT_EQ(r.game.leaks().size(), 1u);
  EXPECT_EQ(r.game.leaks()[0]->start(), (Point2I{59, 0}));
  EXPECT_EQ(r.game.leaks()[0]->end(), (Point2I{59, 9}));
  EXPECT_EQ(r.game.leaks()[0]->direction(), (Point2I{1, 0}));
  r.game.select_press();
  EXPECT_FALSE(r.game.element_under_mouse() && r.game.element_under_mouse()->is_catched()) << "no catch while testing";
  r.game.set_testing(false);
  EXPECT_TRUE(r.game.leaks().empty());

  r.pull(1);
  EXPECT_EQ(r.at(1).image_state(), PipeMoveElement::image_state_not_attached);
  EXPECT_FALSE(r.at(2).attached()) << "b lost its way to a fixed piece";
  EXPECT_EQ(r.at(2).image_state(), PipeMoveElement::image_state_not_attached);
  for (int i : {0, 1, 2})
    for (const ElementSide& side : r.at(i).sides())
      for (const ElementConnection& c : side.connections) EXPECT_TRUE(c.link.element.expired()) << i;
  EXPECT_EQ(r.sounds["element_detached"], 2);
}

// c meets b and the end at one position: two pairs, and the network closes: the test wins, no
// leak, and the win stays. Then b pulled out: a stays with the begin piece, c with the end.
TEST(PipeMoveTest, AClosedNetworkWinsAndPiecesStillJoinedToAFixedOneStay) {
  Row r;
  r.drop_home(1);
  r.weld(2);
  const std::vector<AttachResult> found = r.game.find_attach_positions(r.at(3), 100000);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].pairs.size(), 2u);
  r.weld(3);
  r.game.set_testing(true);
  EXPECT_TRUE(r.game.is_finished());
  EXPECT_TRUE(r.game.leaks().empty());
  r.game.set_testing(false);
  EXPECT_TRUE(r.game.is_finished()) << "the win stays";
  r.pull(2);
  EXPECT_TRUE(r.at(1).attached());
  EXPECT_TRUE(r.at(3).attached());
  EXPECT_FALSE(r.at(2).attached());
}

// A game made again on the same object starts afresh: not won, no leaks, no test, its own begin
// and end pieces.
TEST(PipeMoveTest, MadeAgainItStartsAfresh) {
  Row r;
  r.drop_home(1);
  r.weld(2);
  r.weld(3);
  r.game.set_testing(true);
  ASSERT_TRUE(r.game.is_finished());
  r.game.set_testing(false);
  r.pull(2);
  r.game.set_testing(true);
  ASSERT_FALSE(r.game.leaks().empty());
  r.game.create(r.settings, r.data);
  EXPECT_FALSE(r.game.is_finished());
  EXPECT_TRUE(r.game.leaks().empty());
  EXPECT_FALSE(r.game.testing());
  ASSERT_EQ(r.game.elements().size(), 5u);
  EXPECT_EQ(r.game.begin_element().get(), &r.at(0));
  EXPECT_EQ(r.game.end_element().get(), &r.at(4));
  r.game.set_testing(true);
  EXPECT_FALSE(r.game.is_finished()) << "the new pieces lie loose";
  EXPECT_EQ(r.game.leaks().size(), 1u) << "from the new begin piece alone";
}

// Input out of the ordinary: a piece dragged off the screen stays where it was carried
// and can be taken again; a release during the glide welds at its end; the test switched on and
// off during a weld leaks from the open end and leaves the weld to finish.
TEST(PipeMoveTest, OddInputLeavesTheStatesAsTheRulesSay) {
  Row r;
  r.put(1, {-500, -300});
  r.game.select_release();
  r.step();
  EXPECT_EQ(r.at(1).position(), (Vector2F{-500, -300}));
  EXPECT_EQ(r.at(1).image_state(), PipeMoveElement::image_state_not_attached);
  r.mouse = {-490, -295};
  EXPECT_EQ(r.game.element_under_mouse().get(), &r.at(1));

  r.put(1, {20, 2});
  r.step();
  ASSERT_EQ(r.at(1).image_state(), PipeMoveElement::image_state_attaching);
  r.game.select_release();
  r.game.select_release();
  r.step();
  EXPECT_FALSE(r.at(1).is_catched());
  for (int i = 0; i < 50 && !r.at(1).is_welding(); ++i) r.step();
  ASSERT_TRUE(r.at(1).is_welding()) << "welds once the glide ends";
  r.game.set_testing(true);
  EXPECT_EQ(r.game.leaks().size(), 1u) << "the begin piece's joint is not linked yet";
  r.game.select_press();
  r.game.set_testing(false);
  EXPECT_TRUE(r.game.leaks().empty());
  r.settle();
  EXPECT_TRUE(r.at(1).attached());
  EXPECT_EQ(r.at(0).sides()[3].connections[0].link.element.lock().get(), &r.at(1));
}

// At 2.5 drops a second, updates of a second give 2, 3 and 2 drops.
TEST(PipeMoveTest, LeaksDripByTheirRateTheFractionCarriedOver) {
  Row r;
  PipeLeak leak({10, 10}, {10, 19}, {1, 0}, r.game);
  size_t before = 0;
  for (size_t expected : {2u, 3u, 2u}) {
    leak.update(1);
    const size_t now = static_cast<size_t>(std::distance(leak.drops().begin(), leak.drops().end()));
    EXPECT_EQ(now - before, expected);
    before = now;
  }
  for (const auto& [start, drop] : leak.drops()) {
    EXPECT_GT(drop->velocity().x, 0) << "outward";
    EXPECT_EQ(drop->velocity().y, 0);
  }
}

// The drops draw with and without the 3D device; a spot not asked to draw always only with it.
TEST(PipeMoveTest, DropsDrawWithAndWithoutTheDevice) {
  struct Host : testing_support::GraphicsTestHost {
    bool Is3DAccelerated() const override { return three_d; }
    bool three_d = false;
  } host;
  Row r;
  for (bool three_d : {false, true}) {
    host.three_d = three_d;
    r.game.set_testing(true);
    r.step(30);
    ASSERT_FALSE(r.game.leaks().empty());
    ASSERT_FALSE(r.game.leaks()[0]->drops().empty());
    for (const auto& [start, drop] : r.game.leaks()[0]->drops()) EXPECT_TRUE(drop->is_drawable());
    game::gui::SpotRenderer::Animation once;
    once.end_time = 1;
    once.play_time = 1;
    game::gui::SpotRenderer plain(dynamic_cast<Gleam::MemoryImage*>(r.game.image("drop").get()), {}, once);
    EXPECT_EQ(plain.is_drawable(), three_d);
    r.game.set_testing(false);
  }
}

// Shadows under every piece, the pieces in place, then the loose ones, the held piece last: a
// held piece over a welded one shows, and its shadow lies under the welded piece.
TEST(PipeMoveTest, DrawOrderShadowsThenPiecesInPlaceThenTheHeldOne) {
  Gleam::InstallTriangleRasteriser();
  Row r({0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u, 0xFF000000u});
  r.put(2, {10, 3});  // held b over the begin piece at (0, 0)
  Gleam::MemoryImage target;
  target.CreateBlank(120, 60);
  Gleam::Graphics g(&target);
  r.game.draw(g);
  const auto pixel = [&target](int x, int y) { return target.GetBits()[y * 120 + x] | 0xFF000000u; };
  EXPECT_EQ(pixel(15, 8) & 0xFFu, 0xFFu) << "the held piece on top";
  EXPECT_GE(pixel(5, 5) >> 16 & 0xFFu, 0xF0u) << "the begin piece, its shadow below";
  EXPECT_EQ(pixel(5, 5) & 0xFFFFu, 0u);
}

// Random presses, moves and releases (also outside the screen, during glides and welds) and test
// switches over many seeds: links always come in pairs, no welded piece is cut off from a fixed
// piece, a won game stays won, and every piece ends in one of its four states.
TEST(PipeMoveTest, RandomPlayKeepsTheNetworkWhole) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    std::mt19937 random(seed);
    Row r;
    bool won = false;
    for (int frame = 0; frame < 150; ++frame) {
      switch (random() % 8) {
        case 0: r.game.select_press(); break;
        case 1: r.game.select_release(); break;
        case 2: r.mouse = {static_cast<int>(random() % 140) - 20, static_cast<int>(random() % 340) - 20}; break;
        case 3: {
          // Toward a loose piece's place, or onto one to take it.
          const int i = 1 + static_cast<int>(random() % 3);
          r.mouse = random() % 2 ? r.at(i).screen_position() + Point2I{2, 2} : Point2I{20 * i + 2, 2};
          break;
        }
        case 4:
          if (random() % 4 == 0) r.game.set_testing(!r.game.testing());
          break;
        default: break;
      }
      r.step();
      won = won || r.game.is_finished();
      EXPECT_EQ(r.game.is_finished(), won);
      for (const auto& e : r.game.elements()) {
        ASSERT_GE(e->image_state(), 0);
        ASSERT_LE(e->image_state(), 3);
        if (e->attached() && !e->is_welding()) {
          EXPECT_TRUE(r.game.connected_to_fixed(*e));
        }
        for (int side = 0; side < 4; ++side)
          for (size_t j = 0; j < e->sides()[static_cast<size_t>(side)].connections.size(); ++j) {
            const ConnectionId& link = e->sides()[static_cast<size_t>(side)].connections[j].link;
            const std::shared_ptr<PipeMoveElement> other = link.element.lock();
            if (!other) continue;
            const ConnectionId& back =
                other->sides()[static_cast<size_t>(link.side)].connections[static_cast<size_t>(link.index)].link;
            EXPECT_EQ(back.element.lock(), e);
            EXPECT_EQ(back.side, side);
          }
      }
    }
  }
}

}  // namespace
}  // namespace varok::pipe_move

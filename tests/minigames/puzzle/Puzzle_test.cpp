#include "minigames/puzzle/Puzzle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle/PuzzleFixture.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/Config.h"

namespace varok::puzzle {
namespace {

using test::document;
using test::jig_element;

constexpr const char* kCatch = "data//sound//game//puzzle//element_catch";
constexpr const char* kCorrect = "data//sound//game//puzzle//element_release_correct";
constexpr const char* kWrong = "data//sound//game//puzzle//element_release_wrong";
// The fixture at scale 10: a 60 x 40 picture at (100, 100) in a 400 x 300 area.
constexpr int kScale = 10;
const RectF kPictureRect(100, 100, 160, 140);

// A jigsaw of the fixture with the mouse, the sounds and the attach callbacks in the test's hands.
class PuzzleGame {
 public:
  explicit PuzzleGame(const std::string& element = jig_element(), unsigned seed = 1, int scale = kScale) {
    skin.add_fixture(scale);
    settings = std::make_shared<PuzzleSettings>();
    settings->read(document(element), "jig");
    settings->mouse_position = [this] { return mouse; };
    settings->set_on_piece_attached([this] { ++attached_calls; });
    game.set_sound_player([this](const std::string& sound) { sounds.push_back(sound); });
    platform::srand(seed);
    game.create(settings, nullptr);
  }
  Piece& piece(size_t i) { return *game.pieces().at(i); }
  // A point of the piece's own region (its box's first pixel of alpha above 9).
  Point2I grip(const Piece& p) {
    const int w = p.image()->Width();
    for (int i = 0; i < w * p.image()->Height(); ++i)
      if ((p.image()->GetBits()[i] >> 24) > 9) return p.position() + Point2I{i % w, i / w};
    ADD_FAILURE() << "no opaque pixel";
    return {};
  }
  void move(const Point2I& to) {
    mouse = to;
    game.update(0.01f);
  }
  // Pressed at `from`, moved to `to` and let go, a frame at each point.
  void drag(const Point2I& from, const Point2I& to) {
    move(from);
    game.select_press();
    move(to);
    game.select_release();
  }
  // The piece dragged by its grip so that its corner lands at `corner`.
  void drop(Piece& p, const Point2I& corner) {
    const Point2I from = grip(p);
    drag(from, from + (corner - p.position()));
  }

  test::PictureSkin skin;
  std::shared_ptr<PuzzleSettings> settings;
  Puzzle game;
  Point2I mouse;
  std::vector<std::string> sounds;
  int attached_calls = 0;
};

// In the cut's order, each at its home inside the picture; free pieces start wholly inside the
// area and clear of the picture; the black region's piece lies in place from the start.
TEST(PuzzleTest, PiecesStartScatteredAroundThePicture) {
  for (unsigned seed : {1u, 2u, 3u, 40u, 500u}) {
    SCOPED_TRACE(seed);
    PuzzleGame jig(jig_element(), seed);
    ASSERT_EQ(jig.game.pieces().size(), 8u);
    EXPECT_FALSE(jig.game.is_finished());
    for (size_t i = 0; i < 8; ++i) {
      const Piece& p = jig.piece(i);
      EXPECT_EQ(p.target(), (Point2I{100, 100}) + p.home());
      const RectF box(static_cast<float>(p.position().x), static_cast<float>(p.position().y),
                      static_cast<float>(p.position().x + p.image()->Width()),
                      static_cast<float>(p.position().y + p.image()->Height()));
      if (i == 4) {
        EXPECT_TRUE(p.settled());
        EXPECT_EQ(p.home(), (Point2I{20, 30}));
        continue;
      }
      EXPECT_FALSE(p.attached());
      EXPECT_TRUE(box.left >= 0 && box.top >= 0 && box.right <= 400 && box.bottom <= 300) << i;
      EXPECT_FALSE(RectF::intersects(box, kPictureRect)) << i;
    }
  }
  // The developer switch lays them at their homes taken as screen points.
  gleam::app_config().set<bool>("debug/@puzzle__pieces_set_orig_positions", true);
  PuzzleGame home;
  gleam::app_config().set<bool>("debug/@puzzle__pieces_set_orig_positions", false);
  for (const auto& p : home.game.pieces())
    if (!p->settled()) EXPECT_EQ(p->position(), p->home());
}

// A picture at the area's top-left edge leaves only the 5-pixel strip at its left with an area:
// every piece, wider than that strip, starts at the strip's left edge.
TEST(PuzzleTest, StripsWithoutAreaGetNoPiecesAndAWidePieceStartsAtItsStripsLeft) {
  for (unsigned seed = 1; seed < 40; ++seed) {
    PuzzleGame jig(jig_element({{"image_pos", "5;0"}, {"screen_size", "65;40"}}), seed);
    for (const auto& p : jig.game.pieces()) {
      if (p->settled()) continue;
      EXPECT_EQ(p->position().x, 0) << seed;
      EXPECT_LE(p->position().y + p->image()->Height(), 40) << seed;
    }
  }
}

// The cursor the game asks for: the hand over a free piece's own pixels, nothing over holes,
// over nothing and over the piece in place; while dragging, the attach cursor within the attach
// distance of the piece's place, else the dragging cursor.
TEST(PuzzleTest, TheCursorOverAPieceOverNothingAndWhileDragging) {
  PuzzleGame jig;
  Piece& e = jig.piece(5);  // E: its box's bottom-left cell belongs to the black piece
  jig.settings->mouse_position = [&jig] { return jig.mouse; };
  const struct {
    const char* where;
    Point2I at;
    int cursor;
  } still[] = {
      {"over E's own pixels", e.position() + Point2I{15, 5}, gleam::mini_game_cursor_hand},
      {"over a hole in E's box", e.position() + Point2I{5, 15}, gleam::mini_game_cursor_none},
      {"over the picture's fixed piece", Point2I{125, 135}, gleam::mini_game_cursor_none},
      {"far from everything", Point2I{-50, -50}, gleam::mini_game_cursor_none},
  };
  for (const auto& c : still) {
    // Nothing else may lie under the point for the case to mean what it says.
    Piece* under = nullptr;
    for (const auto& p : jig.game.pieces())
      if (!p->attached() && p->hit(c.at)) under = p.get();
    if (c.cursor == gleam::mini_game_cursor_hand) ASSERT_EQ(under, &e) << c.where;
    if (c.cursor == gleam::mini_game_cursor_none && std::string(c.where) != "far from everything" && under != nullptr)
      continue;
    jig.move(c.at);
    EXPECT_EQ(jig.game.cursor_request(), c.cursor) << c.where;
  }
  const Point2I from = jig.grip(e);
  const Point2I grip = from - e.position();
  jig.move(from);
  jig.game.select_press();
  for (const auto& [offset, cursor] : std::vector<std::pair<Point2I, int>>{
           {{10, 0}, gleam::mini_game_cursor_attach}, {{11, 0}, gleam::mini_game_cursor_dragging},
           {{6, 8}, gleam::mini_game_cursor_attach}, {{7, 8}, gleam::mini_game_cursor_dragging}}) {
    jig.move(e.target() + offset + grip);
    EXPECT_EQ(e.position(), e.target() + offset);
    EXPECT_EQ(jig.game.cursor_request(), cursor) << offset.x << ";" << offset.y;
  }
}

// Dropped with its corner exactly the attach distance from its place the piece attaches (the
// limit is inclusive, also on a diagonal); a pixel farther it stays where it was dropped.
TEST(PuzzleTest, ADropWithinTheAttachDistanceAttachesAndOneFartherStays) {
  const struct {
    Point2I offset;
    bool attaches;
  } cases[] = {{{10, 0}, true}, {{11, 0}, false}, {{0, -10}, true}, {{-6, 8}, true}, {{7, -8}, false}, {{0, 0}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset.x) + ";" + std::to_string(c.offset.y));
    PuzzleGame jig;
    Piece& b = jig.piece(2);
    jig.drop(b, b.target() + c.offset);
    EXPECT_FALSE(b.dragged());
    EXPECT_EQ(b.attached(), c.attaches);
    EXPECT_EQ(jig.attached_calls, c.attaches ? 1 : 0);
    EXPECT_EQ(jig.sounds, (std::vector<std::string>{kCatch, c.attaches ? kCorrect : kWrong}));
    EXPECT_EQ(b.position(), b.target() + c.offset) << "the drop point stays the glide's start";
    if (!c.attaches) {
      jig.move({0, 0});
      EXPECT_EQ(b.position(), b.target() + c.offset) << "a free piece stays where it was dropped";
    }
  }
}

// A press takes the last free piece (in the cut's order) whose own pixel lies under the mouse:
// holes of a later piece pass the press on, attached pieces are skipped, and the piece taken keeps
// its place in the order.
TEST(PuzzleTest, APressTakesTheLastFreePieceWhoseOwnPixelIsUnderTheMouse) {
  PuzzleGame jig;
  Piece& a = jig.piece(0);
  Piece& b = jig.piece(2);
  Piece& e = jig.piece(5);
  // B under E's hole, A under E's own pixels, both at a spot far from the picture.
  e.set_position({300, 200});
  b.set_position({300, 200 + kScale});   // B's corner at E's hole (0, 10)
  a.set_position({300 + kScale, 200});  // A's corner at E's own (10, 0)
  const struct {
    const char* what;
    Point2I at;
    Piece* taken;
  } cases[] = {
      {"E over A", {305 + kScale, 205}, &e},
      {"B through E's hole", {305, 205 + kScale}, &b},
      {"nothing", {299, 199}, nullptr},
  };
  for (const auto& c : cases) {
    jig.move(c.at);
    jig.game.select_press();
    for (const auto& p : jig.game.pieces()) EXPECT_EQ(p->dragged(), p.get() == c.taken) << c.what;
    jig.game.select_release();
    jig.mouse = {0, 0};
  }
  // B home, then pressed where it lies: the press goes to nothing, B stays attached.
  PuzzleGame home;
  Piece& placed = home.piece(2);
  home.drop(placed, placed.target());
  home.move(placed.target() + Point2I{5, 5});
  home.game.select_press();
  EXPECT_FALSE(placed.dragged());
  EXPECT_EQ(home.sounds.size(), 2u) << "no catch sound";
  EXPECT_EQ(&home.piece(2), &placed) << "order kept";
}

// The attach distance tells apart the places of the pieces a player drops: a fixed piece, laid in
// its place from the start, is never dropped, so its corner near another's takes nothing from the
// distance. A ring of black around two pieces 20 apart takes 9 (the ring's corner lies 14 from
// the first piece's); 10, half the pieces' distance, is refused.
TEST(PuzzleTest, TheAttachDistanceIsHeldToTheDroppedPiecesPlacesAlone) {
  const char* rows[] = {"KKKKKK", "KAABBK", "KAABBK", "KKKKKK"};
  for (const auto& [distance, accepted] : {std::pair{"9", true}, std::pair{"10", false}}) {
    SCOPED_TRACE(distance);
    test::PictureSkin skin;
    skin.add_fixture(kScale);
    auto mask = test::blank(6 * kScale, 4 * kScale);
    for (int y = 0; y < 4 * kScale; ++y)
      for (int x = 0; x < 6 * kScale; ++x)
        mask->GetBits()[y * 6 * kScale + x] = test::mask_colour(rows[y / kScale][x / kScale]);
    skin.pictures["jig/mask"] = mask;
    auto settings = std::make_shared<PuzzleSettings>();
    settings->read(document(jig_element({}, std::string("<piece><attach distance=\"") + distance +
                                                "\" initial_speed=\"1\"/></piece>")),
                   "jig");
    Puzzle game;
    game.create(settings, nullptr);
    ASSERT_EQ(game.pieces().size(), 3u);
    if (accepted) {
      EXPECT_NO_THROW(game.require_playable());
    } else {
      EXPECT_THROW(game.require_playable(), game::gui::MiniGameSettingsError);
    }
  }
}

// The glide: speed is raised before progress in each step, so speed 1 and acceleration 0, or
// speed 0 and acceleration 2, both settle after about a second of steps of 10 ms.
TEST(PuzzleTest, AnAttachedPieceGlidesHomeInAboutASecond) {
  const char* glides[] = {"<piece><attach distance=\"10\" initial_speed=\"1\"/></piece>",
                          "<piece><attach distance=\"10\" acceleration=\"2\"/></piece>"};
  for (const char* glide : glides) {
    SCOPED_TRACE(glide);
    PuzzleGame jig(jig_element({}, glide));
    Piece& c = jig.piece(6);
    jig.drop(c, c.target() + Point2I{3, 4});
    ASSERT_TRUE(c.attached());
    int steps = 0;
    while (!c.settled() && steps < 1000) {
      jig.game.update(0.01f);
      ++steps;
    }
    EXPECT_GE(steps, 98);
    EXPECT_LE(steps, 101);
    EXPECT_EQ(c.progress(), 1.0f);
  }
}

// Glides, drops and the drawing order on a picture: the back at the picture's place, attached
// pieces under the free ones, a free piece's shadow at its shift, a settled piece exactly in place.
TEST(PuzzleTest, DrawsAttachedPiecesUnderFreeOnesAndShadowsAtTheirShift) {
  PuzzleGame jig;
  Piece& a = jig.piece(0);
  jig.drop(a, a.target());
  for (int i = 0; i < 120; ++i) jig.game.update(0.01f);
  ASSERT_TRUE(a.settled());
  Piece& d = jig.piece(1);  // free, laid over A's place
  d.set_position(a.target() + Point2I{10, 0});
  Gleam::MemoryImage target(nullptr);
  target.CreateBlank(400, 300);
  target.ClearAll();
  {
    Gleam::Graphics g(&target);
    jig.game.draw(g);
  }
  auto at = [&](int x, int y) { return target.GetBits()[y * 400 + x]; };
  // Blended onto the empty target: the picture's colour to a unit of rounding.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
    return true;
  };
  // A's opaque pixel (1, 1) in place, D's pixel (5, 5) over A's (15, 5).
  EXPECT_TRUE(near(at(101, 101), test::picture_pixel(1, 1))) << std::hex << at(101, 101);
  EXPECT_TRUE(near(at(115, 105), test::picture_pixel(5, 25))) << std::hex << at(115, 105);
  // D's shadow (shift 4;6, alpha 128) shows right of D, on the transparent area.
  const int sx = d.position().x + 20 + 2, sy = d.position().y + 8;
  EXPECT_EQ(at(sx, sy) & 0xFFFFFFu, 0u);
  EXPECT_NEAR(static_cast<int>(at(sx, sy) >> 24), 127, 1);
}

// Random play over many seeds, driving the game as a player's mouse would: presses, moves,
// releases near and far and frames of random length. After every step: at most one piece is
// dragged and it lies at the mouse plus its grip; an attached piece never comes loose; a settled
// piece is drawn at its place with progress 1; a free piece that is not dragged does not move;
// each attach calls back once; without a dragged piece the cursor is the hand exactly when a free
// piece's own pixel is under the mouse; the game is won exactly when every piece is settled.
TEST(PuzzleTest, RandomPlayKeepsThePiecesRules) {
  int attaches = 0, won = 0;
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    PuzzleGame jig(jig_element(), seed, 4);
    std::mt19937 random(seed);
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Point2I> before;
    std::vector<bool> was_attached(jig.game.pieces().size(), false);
    Point2I grip_offset;
    // A mouse's one button: a press only while it is up, a release only while it is down.
    bool down = false;
    for (int step = 0; step < 600; ++step) {
      for (size_t i = 0; i < jig.game.pieces().size(); ++i) was_attached[i] = jig.piece(i).attached();
      before.clear();
      for (const auto& p : jig.game.pieces()) before.push_back(p->position());
      const int action = pick(5);
      if (action == 0 && !down) {
        down = true;
        // Press over a random free piece mostly, else anywhere.
        std::vector<const Piece*> free;
        for (const auto& p : jig.game.pieces())
          if (!p->attached()) free.push_back(p.get());
        jig.mouse = !free.empty() && pick(4) != 0 ? jig.grip(*free[static_cast<size_t>(pick(static_cast<int>(free.size())))])
                                                  : Point2I{pick(400), pick(300)};
        jig.game.select_press();
        // Where the mouse holds the piece it took, if any, for as long as it is held.
        for (const auto& taken : jig.game.pieces())
          if (taken->dragged()) grip_offset = taken->position() - jig.mouse;
      } else if (action == 1 && down) {
        down = false;
        jig.game.select_release();
      } else if (action <= 3) {
        // Toward a dragged piece's place, to the attach distance or a little past it.
        Piece* dragged = nullptr;
        for (const auto& p : jig.game.pieces())
          if (p->dragged()) dragged = p.get();
        if (dragged != nullptr) {
          const Point2I grip = jig.mouse - dragged->position();
          jig.mouse = dragged->target() + grip + Point2I{pick(25) - 12, pick(25) - 12};
        }
      } else {
        jig.mouse = {pick(420) - 10, pick(320) - 10};
      }
      Piece* dragged_now = nullptr;
      int dragged_count = 0;
      for (const auto& p : jig.game.pieces())
        if (p->dragged()) {
          dragged_now = p.get();
          ++dragged_count;
        }
      jig.game.update(0.001f * static_cast<float>(1 + pick(40)));

      ASSERT_LE(dragged_count, 1);
      int attached = 0;
      for (size_t i = 0; i < jig.game.pieces().size(); ++i) {
        const Piece& p = jig.piece(i);
        if (was_attached[i]) ASSERT_TRUE(p.attached()) << i;
        if (p.settled()) ASSERT_EQ(p.progress(), 1.0f);
        if (p.dragged()) ASSERT_EQ(p.position(), jig.mouse + grip_offset);
        if (!p.dragged() && !p.attached()) ASSERT_EQ(p.position(), before[i]) << i;
        attached += p.attached() && p.home() != Point2I{8, 12} ? 1 : 0;  // the black piece is not dropped
      }
      ASSERT_EQ(jig.attached_calls, attached);
      if (dragged_now == nullptr) {
        bool over_free = false;
        for (const auto& p : jig.game.pieces()) over_free = over_free || (!p->attached() && p->hit(jig.mouse));
        ASSERT_EQ(jig.game.cursor_request(), over_free ? gleam::mini_game_cursor_hand : gleam::mini_game_cursor_none);
      }
      const bool all_settled = std::all_of(jig.game.pieces().begin(), jig.game.pieces().end(),
                                           [](const auto& p) { return p->settled(); });
      ASSERT_EQ(jig.game.is_finished(), all_settled);
    }
    attaches += jig.attached_calls;
    won += jig.game.is_finished() ? 1 : 0;
  }
  // The play reaches what it checks: pieces attach, and some games are won.
  EXPECT_GT(attaches, 700);
  EXPECT_GT(won, 50);
}

// Solved piece by piece: the last glide ends the game; the data's fault is raised by create, so
// a mask with nothing to move never makes a game that is won at once.
TEST(PuzzleTest, EveryPieceHomeWinsAndDataThatCannotPlayIsRefusedAtCreate) {
  PuzzleGame jig;
  for (const auto& p : jig.game.pieces()) {
    if (p->attached()) continue;
    EXPECT_FALSE(jig.game.is_finished());
    jig.drop(*p, p->target());
  }
  for (int i = 0; i < 120; ++i) jig.game.update(0.01f);
  EXPECT_TRUE(jig.game.is_finished());
  EXPECT_EQ(jig.attached_calls, 7);

  test::PictureSkin skin;
  skin.add_fixture(1);
  for (int i = 0; i < 24; ++i) skin.pictures["jig/mask"]->GetBits()[i] = test::kFixed;
  auto settings = std::make_shared<PuzzleSettings>();
  settings->read(document(jig_element()), "jig");
  Puzzle black;
  EXPECT_THROW(black.create(settings, nullptr), game::gui::MiniGameSettingsError);
  EXPECT_TRUE(black.pieces().empty());
}

}  // namespace
}  // namespace varok::puzzle

/*
 * Checks the flight that carries a part's picture to its place in a compound object: where it
 * aims, how it spins, what happens to the compound's own part meanwhile and when the flight ends.
 * The first fixture places a part and a compound and installs a provider of fake parts, which
 * write the flight's requests to a shared log. The derived fixture removes that provider, so the
 * same flight works on real part drawers. Flights are stepped by hand, by the scene's frames, or
 * both.
 */
#include "Gui/scene/SetCompoundPartRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Gui/scene/ObjDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/CompoundOutPartDrawer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "logic/PresentationData.h"
#include "src/varok/gleam/Config.h"
#include "Gui/scene/PrizeTestSupport.h"
#include "logic/GameAction.h"
#include "logic/LogCapture.h"
#include "logic/MaterialObj.h"
#include "logic/ObjAction.h"

namespace varok::game::gui {
namespace {

constexpr uint32_t kPart = 0xff2080ffu;
constexpr uint32_t kCompound = 0xff40a040u;

// Parts of a compound picture, each at an offset from the object, noting what the flight asks.
class FakeParts : public CompoundPartsAccess {
 public:
  // Kept apart from FakeParts because the provider makes a new fake on each call; the shared log
  // can still be read after a flight and its fake are destroyed.
  struct Log {
    std::vector<std::string> calls;
    bool ready = false;
  };
  FakeParts(size_t count, std::shared_ptr<Log> log) : m_count(count), m_log(std::move(log)) {}
  size_t parts_count() const override { return m_count; }
  bool part_has_image(size_t) const override { return true; }
  math::Vector2<float> part_image_position(size_t index, math::Vector2<float> obj_pos) const override {
    return obj_pos + math::Vector2<float>{10.0f * static_cast<float>(index), 5};
  }
  void hide(size_t index) override { m_log->calls.push_back("hide " + std::to_string(index)); }
  void show(size_t index) override { m_log->calls.push_back("show " + std::to_string(index)); }
  void appear(size_t index) override { m_log->calls.push_back("appear " + std::to_string(index)); }
  // True for an alpha of exactly 150, so a flight that asked with another threshold would never
  // start to fade here.
  bool ready(size_t, int alpha) const override { return m_log->ready && alpha == 150; }

 private:
  size_t m_count;
  std::shared_ptr<Log> m_log;
};

class SetCompoundPartTest : public test::PrizeTest {
 protected:
  // The speeds are per second: with a step of 0.01 s, an alpha speed of 510 takes 5.1 off the
  // flying picture in one update.
  SetCompoundPartTest() {
    skin.values["menu/SetCompoundPartRenderer/moving_params/@accel_abs"] = "1000";
    skin.values["menu/SetCompoundPartRenderer/moving_params/@speed_max_abs"] = "100";
    skin.values["menu/SetCompoundPartRenderer/moving_params/@back_accel_abs"] = "1000";
    skin.values["menu/SetCompoundPartRenderer/@rotation_speed"] = "10";
    skin.values["menu/SetCompoundPartRenderer/part_image_disappearance_params/@alpha_dst"] = "0";
    skin.values["menu/SetCompoundPartRenderer/part_image_disappearance_params/@alpha_speed"] = "510";
    for (auto [name, colour] : {std::pair{"part", kPart}, std::pair{"compound", kCompound}}) {
      skin.add("objects/" + std::string(name), 20, 10, 1, colour);
      level.add_static_data(name);
      level.data->presentations[StrDup(name)]->file_name = name;
    }
    part = level.place("part", "part", {100, 300, 120, 310}, 1);
    compound = level.place("compound", "compound", {400, 300, 420, 310}, 1);
    host.create_obj_renderers();
    frames(2);
    set_compound_parts_provider([this](ObjRenderer&) { return std::make_unique<FakeParts>(parts_count, parts_log); });
  }
  // The provider is stored outside the fixture and holds its this pointer; left in place it would
  // point at a destroyed fixture in the next test.
  ~SetCompoundPartTest() override { set_compound_parts_provider({}); }

  // An empty shift sends the picture to the place of the indexed part; a given one is the offset
  // from the compound itself. With appear set, the part fades in on arrival and the flying picture
  // fades out after it.
  logic::GameActionData_SetCompoundPart payload(int index, std::optional<logic::Vector2F> shift = {},
                                                bool appear = false) {
    logic::GameActionData_SetCompoundPart data;
    data.obj_compound = compound;
    data.obj_part = part;
    data.action_data = std::make_shared<logic::ObjActionDataCompoundSetPart>();
    data.action_data->part_index = index;
    data.action_data->pos_shift_dst = shift;
    data.action_data->need_appear_compound_part_and_disappear_obj = appear;
    return data;
  }
  math::Vector2<float> compound_position() {
    return obj_plane_position(level.game, compound->drawing_params());
  }

  std::shared_ptr<logic::MaterialObj> part;
  std::shared_ptr<logic::MaterialObj> compound;
  size_t parts_count = 3;
  std::shared_ptr<FakeParts::Log> parts_log = std::make_shared<FakeParts::Log>();
};

// The rate is in radians per unit of way and makes the whole way a number of full turns. Length
// 300 at speed 100 takes 3 s; rotation speed 10 would give 30 radians or 4.77 turns, rounded down
// to 4, hence 8 pi / 300. Length 50 gives 5 radians, less than one turn, hence 0.
TEST(SetPartTurnRate, WholeTurnsAboutAsManyAsAtTopSpeed) {
  constexpr float pi = std::numbers::pi_v<float>;
  struct Case {
    float length, speed_max, rotation_speed, rate;
  };
  // The last row sits on the edge of a turn: 6.2831855 s at 1 radian a second is one full turn,
  // which rounding down must keep.
  const Case cases[] = {
      {300, 100, 10, 8 * pi / 300},
      {50, 100, 10, 0},
      {0, 100, 10, 0},
      // No top speed would make the turns infinite: the part flies without spinning.
      {300, 0, 10, 0},
      {628.31855f, 100, 1, 2 * pi / 628.31855f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(set_part_turn_rate(c.length, c.speed_max, c.rotation_speed), c.rate, 1e-6f) << c.length;
}

// A shift replaces the part's own offset but leaves the index in force: index 2 with {-7, 3} aims
// at the shift and still hides part 2. An index out of range is logged and touches no part.
TEST_F(SetCompoundPartTest, TheTargetFollowsTheIndexAndTheShift) {
  struct Case {
    int index;
    std::optional<logic::Vector2F> shift;
    math::Vector2<float> offset;  // from the compound object's position
    bool reported;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1, {}, {10, 5}, false, {"hide 1", "show 1"}},
      {2, logic::Vector2F{-7, 3}, {-7, 3}, false, {"hide 2", "show 2"}},
      // An index beyond the parts flies to the object's own position and hides nothing.
      {5, {}, {0, 0}, true, {}},
      {-1, {}, {0, 0}, true, {}},
      {5, logic::Vector2F{4, 4}, {4, 4}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    parts_log->calls.clear();
    logic::test::LogCapture log;
    {
      // The constructor hides the part and the destructor shows it again, as these flights never
      // arrive. The inner block ends the flight before the calls are compared; inside it "show"
      // would still be absent.
      SetCompoundPartRenderer flight(&host, payload(c.index, c.shift));
      EXPECT_EQ(flight.target(), compound_position() + c.offset);
      EXPECT_EQ(flight.start(), obj_draw_position(host.renderer_of(*part)->drawer()));
    }
    EXPECT_EQ(log.has("part_index <"), c.reported);
    EXPECT_EQ(parts_log->calls, c.calls);
  }
}

TEST_F(SetCompoundPartTest, ThePictureSpinsAlongTheLineAndTheLevelWaits) {
  host.add_renderer(make_set_compound_part_renderer(host, payload(0, logic::Vector2F{0, 0})));
  auto flight = renderers_of<SetCompoundPartRenderer>().front();
  const math::Vector2<float> start = flight->start(), target = flight->target();
  const float length = (target - start).length();
  // A way over 250 at speed 100 and rotation speed 10 makes more than 25 radians, so at least
  // three full turns; a short way would round down to none and leave the spin untested.
  ASSERT_GT(length, 250.0f);
  EXPECT_NEAR(flight->turn_rate(),
              set_part_turn_rate(length, 100, 10), 1e-6f);
  EXPECT_FALSE(host.effects_finished());
  for (int i = 0; i < 1000 && !flight->mover().finished(); ++i) {
    frames(1);
    const math::Vector2<float> at = flight->position();
    // The cross product of the way flown and the whole way, divided by the length of the whole
    // way, is the distance from the straight line, so it must stay near 0.
    const float along = (at - start).length();
    // On the straight line from start to target, turned by the distance travelled.
    EXPECT_NEAR(std::abs((at - start).x * (target - start).y - (at - start).y * (target - start).x) / length, 0, 0.01f);
    EXPECT_NEAR(flight->angle(), flight->turn_rate() * along, 1e-3f);
  }
  // Rate times length is a multiple of 2 pi, so the picture lands upright.
  EXPECT_NEAR(flight->angle(), flight->turn_rate() * length, 1e-3f);
  flight.reset();
  frames(1);
  EXPECT_TRUE(renderers_of<SetCompoundPartRenderer>().empty());
  EXPECT_TRUE(host.effects_finished());
}

// The part's picture is solid to its sides. Drawn turned, it shows every pixel: unturned at the
// start, and with its area kept (the outline blended) at every angle along the way. The rotated
// drawing keeps away from its source's outer rows and columns; without a clear frame around the
// picture they were lost, a quarter of this small one.
TEST_F(SetCompoundPartTest, TheTurnedPictureKeepsItsEdgeRowsAndColumns) {
  SetCompoundPartRenderer flight(&host, payload(0, logic::Vector2F{0, 0}));
  Gleam::MemoryImage canvas;
  canvas.CreateBlank(1024, 768);
  // solid counts pixels in the part's colour; covered sums alpha as 0 to 1, so a blended outline
  // pixel counts by its share. That is why the turned pictures are judged by covered.
  struct Drawn {
    int solid = 0;
    double covered = 0;
  };
  auto draw = [&] {
    canvas.ClearAll();
    {
      Gleam::Graphics g(&canvas);
      flight.draw(g);
    }
    Drawn drawn;
    const uint32_t* bits = canvas.GetBits();
    for (int i = 0; i < canvas.Width() * canvas.Height(); ++i) {
      drawn.covered += (bits[i] >> 24) / 255.0;
      bool near = (bits[i] >> 24) >= 250;
      for (int shift : {0, 8, 16})
        near = near && std::abs(static_cast<int>((bits[i] >> shift) & 0xff) - static_cast<int>((kPart >> shift) & 0xff)) <= 4;
      drawn.solid += near ? 1 : 0;
    }
    return drawn;
  };
  ASSERT_EQ(flight.angle(), 0.0f);
  const Drawn unturned = draw();
  EXPECT_EQ(unturned.solid, 20 * 10) << "unturned, pixel for pixel; covered " << unturned.covered;
  int turned = 0;
  for (int i = 0; i < 400 && !flight.mover().finished(); ++i) {
    flight.update(0.01f);
    if (i % 10 != 0) continue;
    SCOPED_TRACE("angle " + std::to_string(flight.angle()));
    const Drawn drawn = draw();
    // The area may differ by 10 of its 200 pixels. Losing one row and one column on each side
    // would leave 18 by 8, which is 56 short.
    EXPECT_NEAR(drawn.covered, 20 * 10, 20 * 10 * 0.05);
    ++turned;
  }
  EXPECT_GT(turned, 10);
}

// The shift is the start minus the compound's position, so the target comes out as the start and
// the way has length 0. The mover is finished before any update, and as no appearing was asked
// for, one update ends the flight.
TEST_F(SetCompoundPartTest, StartEqualToTargetArrivesAtOnceUnturned) {
  const math::Vector2<float> start = obj_draw_position(host.renderer_of(*part)->drawer());
  SetCompoundPartRenderer flight(&host, payload(0, start - compound_position()));
  EXPECT_TRUE(flight.mover().finished());
  flight.update(0.01f);
  EXPECT_EQ(flight.position(), start);
  EXPECT_EQ(flight.angle(), 0.0f);
  EXPECT_TRUE(flight.is_finished());
}

// Arrival and end are separate steps here. On arrival the part is told to appear while the picture
// stays; the picture fades once ready() answers true, and the flight is finished when that fade is
// done.
TEST_F(SetCompoundPartTest, AnAppearingPartWaitsUntilReadyThenThePictureFades) {
  SetCompoundPartRenderer flight(&host, payload(1, {}, true));
  for (int i = 0; i < 1000 && !flight.arrived(); ++i) flight.update(0.01f);
  ASSERT_TRUE(flight.arrived());
  EXPECT_EQ(parts_log->calls, (std::vector<std::string>{"hide 1", "appear 1"}));
  for (int i = 0; i < 10; ++i) flight.update(0.01f);
  EXPECT_FALSE(flight.fading());
  EXPECT_FALSE(flight.is_finished());
  parts_log->ready = true;
  flight.update(0.01f);
  EXPECT_TRUE(flight.fading());
  // From 255 at 5.1 an update the picture needs 50 updates. After 47 there is 15.3 left; three
  // more reach 0.
  for (int i = 0; i < 47; ++i) flight.update(0.01f);
  EXPECT_FALSE(flight.is_finished());
  for (int i = 0; i < 3; ++i) flight.update(0.01f);
  EXPECT_TRUE(flight.is_finished());
}

TEST_F(SetCompoundPartTest, ActionSixtyTwoFliesThePartAndAVanishedCompoundEndsIt) {
  logic::GameAction action(logic::game_action_set_compound_part,
                           std::make_shared<logic::GameActionData_SetCompoundPart>(payload(0)));
  level.sender.send(action);
  ASSERT_EQ(renderers_of<SetCompoundPartRenderer>().size(), 1u);
  logic::test::LogCapture log;
  host.scene().update(0);  // nothing removed while the compound's renderer lives
  ASSERT_EQ(renderers_of<SetCompoundPartRenderer>().size(), 1u);
  std::weak_ptr<ObjRenderer> compound_renderer = host.renderer_of(*compound);
  // The loading list, the level and the fixture each let go of the compound so that its renderer
  // can go; the weak pointer taken before shows whether it did.
  host.clear_loading_list();
  level.game.remove_obj(compound.get());
  compound.reset();
  host.scene().update(0.01f);  // the compound's renderer goes
  ASSERT_TRUE(compound_renderer.expired());
  host.scene().update(0.01f);
  EXPECT_TRUE(renderers_of<SetCompoundPartRenderer>().empty());
  EXPECT_TRUE(log.has("!m_compound_obj_renderer.expired()"));
}

// Without a provider the flight uses the part drawers of the compound's own presentation: the
// part is hidden while it flies, fades in with the skin's speed on arrival, the flying picture
// fades once the part's alpha passes the threshold, and the part is normal at the end.
class CompoundPartDrawersTest : public SetCompoundPartTest {
 protected:
  // A compound "clock" of two part pictures, drawn by its real part drawers.
  CompoundPartDrawersTest() {
    // The base constructor has already installed the fake parts; they must go, or the clock's real
    // part drawers would not be asked.
    set_compound_parts_provider({});
    // This setting lives outside the fixture, so the destructor has to set it again for the tests
    // that follow.
    gleam::app_config().set<std::string>("data/@objects_images_folder", "objects");
    skin.values["menu/obj_drawer/Presentation/CompoundOutPartDrawer/appearance_by_alpha_params/@alpha_dst"] = "255";
    skin.values["menu/obj_drawer/Presentation/CompoundOutPartDrawer/appearance_by_alpha_params/@alpha_speed"] = "510";
    skin.add("objects/lid0", 8, 8, 1, kPart);
    skin.add("objects/lid1", 8, 8, 1, kPart);
    level.add_static_data("clock");
    auto& data = *level.data->presentations[StrDup("clock")];
    data.file_name = "compound";
    data.out_type = logic::presentation_data::out_compound;
    data.compound_out_data.parts = {{"lid0", {0.f, 0.f}}, {"lid1", {12.f, 2.f}}};
    clock = level.place("clock", "clock", {600, 300, 620, 310}, 1);
    host.create_obj_renderers();
    frames(2);
    presentation = host.renderer_of(*clock)->drawer().m_presentation_last;
  }
  ~CompoundPartDrawersTest() override {
    gleam::app_config().set<std::string>("data/@objects_images_folder", "data\\Gui\\Objects");
  }

  std::shared_ptr<logic::MaterialObj> clock;
  std::shared_ptr<PresentationDrawer> presentation;
};

TEST_F(CompoundPartDrawersTest, TheCompoundsOwnPartDrawersHideAndAppear) {
  ASSERT_TRUE(presentation);
  ASSERT_EQ(presentation->parts.size(), 2u);

  logic::GameActionData_SetCompoundPart request = payload(1, {}, true);
  request.obj_compound = clock;
  SetCompoundPartRenderer flight(&host, request);
  const math::Vector2<float> at = obj_plane_position(level.game, clock->drawing_params());
  EXPECT_EQ(flight.target(), (at + math::Vector2<float>{12.f, 2.f})) << "the part's own picture position";
  EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_hidden);
  EXPECT_EQ(presentation->parts[0].state(), CompoundOutPartDrawer::state_normal);
  for (int i = 0; i < 1000 && !flight.arrived(); ++i) flight.update(0.01f);
  ASSERT_TRUE(flight.arrived());
  EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_appearing);
  // 510 a second passes the threshold of 150 after 0.3 s.
  int updates = 0;
  // No frames run here, so the test moves the part drawer itself, and does so before the flight,
  // which then sees the alpha of the same step. At 5.1 an update the alpha is 147.9 after 29
  // updates and 153 after 30, the first value above 150.
  while (!flight.fading() && updates < 100) {
    presentation->parts[1].update(0.01f);
    flight.update(0.01f);
    ++updates;
  }
  EXPECT_EQ(updates, 30);
  EXPECT_GT(presentation->parts[1].appearance_alpha(), 150.f);
  for (int i = 0; i < 100 && !flight.is_finished(); ++i) {
    presentation->parts[1].update(0.01f);
    flight.update(0.01f);
  }
  EXPECT_TRUE(flight.is_finished());
  EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_normal);
}

// A new light (or a painted mask) rebuilds the compound's picture in mid-flight: the part the
// flight hid stays hidden, one mirrored anew too, and it still appears on arrival.
TEST_F(CompoundPartDrawersTest, ARebuildKeepsThePartHiddenForTheFlight) {
  ASSERT_TRUE(presentation);
  logic::GameActionData_SetCompoundPart request = payload(1, {}, true);
  request.obj_compound = clock;
  SetCompoundPartRenderer flight(&host, request);
  ASSERT_EQ(presentation->parts.at(1).state(), CompoundOutPartDrawer::state_hidden);
  const int builds = presentation->build_count;
  for (const auto& [what, change] : {std::pair<const char*, void (*)(logic::ObjDrawingParams&)>{
                                         "brighter", [](logic::ObjDrawingParams& p) { p.brightness() += 0.25f; }},
                                     {"mirrored", [](logic::ObjDrawingParams& p) { p.mirror_x = !p.mirror_x; }}}) {
    SCOPED_TRACE(what);
    change(clock->drawing_params().image);
    frames(1);
    EXPECT_GT(presentation->build_count, builds) << "the picture was built again";
    // The parts are looked up again by index after each rebuild, with the size checked first,
    // because a reference taken before it might no longer be valid.
    ASSERT_EQ(presentation->parts.size(), 2u);
    EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_hidden);
    EXPECT_EQ(presentation->parts[0].state(), CompoundOutPartDrawer::state_normal);
  }
  for (int i = 0; i < 1000 && !flight.arrived(); ++i) flight.update(0.01f);
  ASSERT_TRUE(flight.arrived());
  EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_appearing);
}

// The play field draws the parts the object's state has set, and its frames carry an appearing
// part on until the flight ends.
TEST_F(CompoundPartDrawersTest, TheFramesShowThePartsSetAndCarryTheAppearanceOn) {
  ASSERT_TRUE(presentation);
  EXPECT_EQ(presentation->parts_state, (PartsState{2, {false, false}})) << "nothing set yet";
  // Marks part 1 in the object's state; the presentation takes this over in the next frame, when
  // its flags go from {false, false} to {false, true}.
  clock->set_compound_part_done(1);
  logic::GameActionData_SetCompoundPart request = payload(1, {}, true);
  request.obj_compound = clock;
  SetCompoundPartRenderer flight(&host, request);
  frames(1);
  EXPECT_EQ(presentation->parts_state, (PartsState{2, {false, true}}));
  int updates = 0;
  // The test does not update the part drawer itself here. If the frames failed to carry its alpha
  // on, the threshold would not be reached and the loop would run to its cap with the flight
  // unfinished.
  for (; updates < 1000 && !flight.is_finished(); ++updates) {
    flight.update(0.01f);
    frames(1);
  }
  EXPECT_TRUE(flight.is_finished());
  EXPECT_EQ(presentation->parts[1].state(), CompoundOutPartDrawer::state_normal);
}

}  // namespace
}  // namespace varok::game::gui

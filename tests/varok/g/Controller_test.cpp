/*
 * Checks how controllers turn global time into local time, how a controlled object runs its list
 * of controllers, and how both are written and read back. Probe exposes the time mapping by
 * itself, while Dimmer drives a Lamp whose recorded values show which controllers ran and in what
 * order. Global time passes through speed, offset and loop mode to become local time, then through
 * the curve, or the default value without one, to the lamp's setter. The range tests set bad
 * values freely and expect the read to fail.
 */
#include "src/varok/g/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <memory>
#include <vector>

#include "src/varok/AbstractFactory.h"
#include "tests/varok/g/GTestSupport.h"

namespace varok::g {
namespace {

using test::from_hex;
using test::hex;

constexpr float inf = std::numeric_limits<float>::infinity();

// The controller part alone; remembers the local times it was applied at.
class Probe final : public Controller {
 public:
  void apply(float global_time) override { times.push_back(map_time(global_time)); }
  std::vector<float> times;
};

class Lamp final : public ControlledObj {
 public:
  // Appending instead of overwriting makes a skipped or repeated call visible, and the order of
  // the entries is the order in which the controllers ran.
  void set_brightness(float value) { brightness.push_back(value); }
  std::vector<float> brightness;
};
using Dimmer = MethodLinearController<Lamp, float, &Lamp::set_brightness>;
Factory<Lamp> lamp_factory("class varok::g::Lamp");
Factory<Dimmer> dimmer_factory(
    "class varok::g::MethodLinearController<class varok::g::Lamp,float,&varok::g::Lamp::set_brightness>");

TEST(ControllerTest, MapTime) {
  struct Case {
    uint32_t mode;
    float start;
    float end;
    float x;
    float local;
  };
  // Over 2 to 4, repeat takes 5 as 3 past the start, one full pass and 1 left, giving 3; -1 wraps
  // upwards to 3 as well. Ping-pong takes 6.5 as two passes and 0.5 left, so it runs forwards to
  // 2.5, while 5 is on the odd pass and runs back from 4 to 3. An infinite end leaves only the
  // start as a limit, and a range of no length gives its start.
  for (const Case& c : {
           Case{Controller::repeat, 2, 4, 5, 3}, Case{Controller::repeat, 2, 4, -1, 3},
           Case{Controller::ping_pong, 2, 4, 5, 3}, Case{Controller::ping_pong, 2, 4, 6.5f, 2.5f},
           Case{7, 2, 4, 6.5f, 2.5f},  // any other mode plays back and forth
           Case{Controller::clamp, 2, 4, 1, 2}, Case{Controller::clamp, 2, 4, 9, 4},
           Case{Controller::repeat, 2, inf, 1, 2}, Case{Controller::ping_pong, 2, inf, 90, 90},
           Case{Controller::repeat, 3, 3, 10, 3}, Case{Controller::ping_pong, 3, 3, -10, 3},
           // More passes than an int holds: an even count, so forwards.
           Case{Controller::ping_pong, 0, 1, 3e9f, 0}, Case{Controller::ping_pong, 0, 1, -3e9f, 0},
       }) {
    Probe probe;
    probe.set_loop_mode(c.mode);
    probe.set_range_start(c.start);
    probe.set_range_end(c.end);
    EXPECT_FLOAT_EQ(probe.map_time(c.x), c.local) << c.mode << " " << c.start << ".." << c.end << " at " << c.x;
  }
  Probe scaled;
  // Speed comes first, then offset: 3 * 2 + 0.5 is 6.5. Adding the offset before scaling would
  // give 7.
  scaled.set_timing(2, 0.5f);
  scaled.set_loop_mode(Controller::clamp);
  EXPECT_FLOAT_EQ(scaled.map_time(3), 6.5f);
  scaled.set_enabled(false);
  EXPECT_FLOAT_EQ(scaled.map_time(100), 6.5f);  // the last local time
}

TEST(ControllerTest, LoopedTimesStayInTheirRangeAndRepeatWithIt) {
  // The seed determines the range and the times, and the failure messages print it so that a
  // failing case can be run again.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> any(-50, 50);
    const float start = any(random);
    // The length is at least 0.5, so the looping modes have a real period to divide by.
    const float end = start + std::uniform_real_distribution<float>(0.5f, 20)(random);
    for (uint32_t mode : {Controller::clamp, Controller::repeat, Controller::ping_pong}) {
      Probe probe;
      probe.set_loop_mode(mode);
      probe.set_range_start(start);
      probe.set_range_end(end);
      for (int i = 0; i < 20; ++i) {
        // Times from -500 to 500 lie many passes away from the range, on both sides of it.
        const float x = any(random) * 10;
        const float local = probe.map_time(x);
        ASSERT_GE(local, start) << seed << " mode " << mode << " at " << x;
        ASSERT_LE(local, end) << seed << " mode " << mode << " at " << x;
        // Ping-pong repeats only after going there and back: over 2 to 4 the period is 4, so 2.5
        // and 6.5 give the same local time.
        const float period = mode == Controller::ping_pong ? 2 * (end - start) : end - start;
        if (mode != Controller::clamp) {
          // The tolerance grows with x because floats lie further apart at larger magnitudes.
          // Clamp is left out, as it has no period.
          EXPECT_NEAR(probe.map_time(x + 4 * period), local, 1e-3f * (1 + std::fabs(x))) << seed << " at " << x;
        }
      }
    }
  }
}

TEST(ControllerTest, LinearControllerPassesItsCurveOrItsDefault) {
  Lamp lamp;
  auto dimmer = make_refs<Dimmer>();
  dimmer->set_default_value(0.25f);
  dimmer->update_range();
  // Without a curve there are no times to take over, so the range comes out reversed, from the
  // largest float to 0. The default value must still reach the lamp when applied with it.
  EXPECT_EQ(dimmer->range_start(), std::numeric_limits<float>::max());
  EXPECT_EQ(dimmer->range_end(), 0);
  lamp.add_controller(dimmer);
  lamp.apply_controllers(3);
  auto curve = make_refs<LinearFloatInterpolator>();
  curve->add_key(0, 0);
  curve->add_key(8, 8);
  curve->set_range(0, 8);
  dimmer->set_interpolator(curve);
  dimmer->update_range();
  // 10 wraps to 2, and this curve's value equals its time, so the lamp gets 2. The disabled call
  // after it adds no entry.
  lamp.apply_controllers(10);  // repeat over 0 to 8
  dimmer->set_enabled(false);
  lamp.apply_controllers(5);
  EXPECT_EQ(lamp.brightness, (std::vector<float>{0.25f, 2}));
}

TEST(ControllerTest, ControlledObjListOrderDropAndCopy) {
  Lamp lamp;
  // These handles keep access to the controllers by index, whatever order the lamp's list has and
  // whatever is taken out of it.
  std::vector<PtrRefsHandle<Dimmer>> dimmers;
  for (float value : {1.0f, 2.0f, 3.0f}) {
    dimmers.push_back(make_refs<Dimmer>());
    dimmers.back()->set_default_value(value);
    lamp.add_controller(dimmers.back());
  }
  lamp.apply_controllers(0);
  EXPECT_EQ(lamp.brightness, (std::vector<float>{3, 2, 1}));  // each added at the front

  // The original list runs 3, 2, 1. Copying it in that order and adding each copy at the front
  // turns it into 1, 2, 3, so code that depends on the order must not expect a clone to match.
  std::unique_ptr<Lamp> copy(clone_ptr(&lamp));
  ASSERT_NE(copy, nullptr);
  copy->brightness.clear();
  copy->apply_controllers(0);
  EXPECT_EQ(copy->brightness, (std::vector<float>{1, 2, 3}));  // copies go in reversed
  // A copied controller must point at the new lamp; with the old target it would go on driving the
  // original.
  for (const auto& entry : copy->controllers()) EXPECT_EQ(entry->target(), copy.get());

  lamp.brightness.clear();
  // Marking alone does not shorten the list: the next apply_controllers takes the marked
  // controller out without running it, so 2 is missing from the values.
  dimmers[1]->set_drop(true);
  lamp.apply_controllers(0);
  EXPECT_EQ(lamp.brightness, (std::vector<float>{3, 1}));
  EXPECT_EQ(lamp.controllers().size(), 2u);
  lamp.remove_controller(dimmers[0].get());
  EXPECT_EQ(lamp.controllers().size(), 1u);
}

// A fresh controller part (repeat, 0 to an open end, offset 0, speed 1), version 0 and no curve,
// default 0.5.
const char* const golden_linear_controller =
    "02ff" "01" "00" "00000000" "01000000" "00000000" "0000807f" "00000000" "0000803f"
    "00" "0000000000000000" "0000003f";

TEST(ControllerTest, ControllerPartForms) {
  Dimmer dimmer;
  dimmer.set_default_value(0.5f);
  // Comparing with fixed bytes also catches a layout change made to writer and reader together,
  // which a round trip would miss.
  EXPECT_EQ(hex(test::written([&](io::OStream& out) { dimmer.write(out); })), golden_linear_controller);

  struct Case {
    const char* bytes;
    bool enabled;
    bool drop;
    uint32_t mode;
    float start;
    float end;
    float speed;
  };
  // The last two rows are too short to hold a range, mode and speed, so the reader has to end up
  // with the defaults: mode 1, 0 to infinity, speed 1. The enabled flag still differs between
  // them.
  for (const Case& c : {
           Case{"02ff" "00" "01" "00000000" "02000000" "00000040" "00008040" "00000000" "00000040", false, true, 2, 2, 4, 2},
           Case{"01ff" "01" "00000000" "00000000" "0000803f" "00000040" "00000000" "0000803f", true, false, 0, 1, 2, 1},
           Case{"00ff" "00000000" "00000000", false, false, 1, 0, inf, 1},
           Case{"01000000" "00000000", true, false, 1, 0, inf, 1},  // no marker at all
       }) {
    Probe probe;
    ASSERT_TRUE(test::read_back(from_hex(c.bytes), [&](io::IStream& in) { probe.read(in); })) << c.bytes;
    EXPECT_EQ(probe.enabled(), c.enabled) << c.bytes;
    EXPECT_EQ(probe.drop(), c.drop) << c.bytes;
    EXPECT_EQ(probe.loop_mode(), c.mode) << c.bytes;
    EXPECT_EQ(probe.range_start(), c.start) << c.bytes;
    EXPECT_EQ(probe.range_end(), c.end) << c.bytes;
    EXPECT_EQ(probe.speed(), c.speed) << c.bytes;
  }
  // The legacy form: local time is the global time from 0 on, 0 before.
  Probe legacy;
  ASSERT_TRUE(test::read_back(from_hex("01000000" "00000000"), [&](io::IStream& in) { legacy.read(in); }));
  EXPECT_EQ(legacy.map_time(7.5f), 7.5f);
  // The range starts at 0 and never ends, so nothing wraps and earlier times stop at the start.
  EXPECT_EQ(legacy.map_time(-2), 0);
}

// An asset's controller times keep to their ends: a range within [0, 100000] s (a track without
// keys starts at 100000, a controller without keys at the largest float) that may end never, an offset within an hour either way, a speed at most a
// hundred times either way. A value outside, or NaN, fails the read as damaged.
TEST(ControllerTest, TimesOutsideTheirRangesFailTheRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The limits are inclusive: 100000, 3600 and 100 pass, while 100001, 3601 and 101 fail. Infinity
  // is accepted as an end only, and a large finite end such as 1e30 is not. A speed of 0 and a
  // range of no length both pass.
  const struct {
    float start, end, offset, speed;
    bool ok;
  } cases[] = {
      {0, 2, 0, 1, true},          {100000, inf, -3600, -100, true}, {0, 100000, 3600, 100, true},
      {0, 0, 0, 0, true},          {-1, 2, 0, 1, false},             {100001, inf, 0, 1, false},
      {nan, 2, 0, 1, false},       {0, -inf, 0, 1, false},           {0, 1e30f, 0, 1, false},
      {0, nan, 0, 1, false},       {0, 2, 3601, 1, false},           {0, 2, -inf, 1, false},
      {0, 2, 0, 101, false},       {0, 2, 0, nan, false},            {0, 2, 0, -1e9f, false},
      // A controller without keys writes the largest float as its start and reads it back.
      {std::numeric_limits<float>::max(), 0, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.end << " " << c.offset << " " << c.speed);
    Probe written;
    written.set_range_start(c.start);
    written.set_range_end(c.end);
    // The speed goes first here, although the rows list the offset before it.
    written.set_timing(c.speed, c.offset);
    Probe back;
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { written.write(out); }),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
    // After a failed read the fields may be only partly filled, so they are compared only on
    // success.
    if (c.ok) {
      EXPECT_EQ(back.range_end(), c.end);
      EXPECT_EQ(back.speed(), c.speed);
    }
  }
}

TEST(ControllerTest, ControllersOfOneStreamShareTheirCurve) {
  Lamp lamp;
  auto curve = make_refs<LinearFloatInterpolator>();
  curve->add_key(4, 0);
  // The range 1 to 6 matches neither number of the single key, so finding it after the read shows
  // that it was stored with the curve and not derived from the key.
  curve->set_range(1, 6);
  for (int i = 0; i < 2; ++i) {
    auto dimmer = make_refs<Dimmer>();
    dimmer->set_interpolator(curve);
    lamp.add_controller(dimmer);
  }
  const test::Bytes bytes = test::written([&](io::OStream& out) { io::write_ptr<Lamp>(out, &lamp); });
  std::unique_ptr<Lamp> back;
  ASSERT_TRUE(test::read_back(bytes, [&](io::IStream& in) { back.reset(io::read_ptr<Lamp>(in)); }));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->controllers().size(), 2u);
  const auto* first = dynamic_cast<const Dimmer*>(back->controllers().front().get());
  const auto* second = dynamic_cast<const Dimmer*>(back->controllers().back().get());
  // A controller of another type would give a null cast, so the test stops here before using the
  // pointers.
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->interpolator().get(), second->interpolator().get());
  // The two controllers are the only owners left: one shared curve was read, and the reader kept
  // no reference to it.
  EXPECT_EQ(first->interpolator().use_count(), 2);
  EXPECT_EQ(first->interpolator()->keys(), curve->keys());
  EXPECT_EQ(first->range_start(), 1);  // the range comes from the curve after reading
  EXPECT_EQ(first->range_end(), 6);
}

// A linear controller's default value keeps to the curve values' range.
TEST(ControllerTest, ADefaultValuePastTheCurveRangeFailsTheRead) {
  // 65536 is the last value accepted. It and 65537 are both exact as floats, so rounding cannot
  // blur the limit. NaN needs its own row because it compares false with either bound.
  const struct {
    float value;
    bool ok;
  } cases[] = {{0.25f, true}, {65536, true}, {65537, false}, {-std::numeric_limits<float>::infinity(), false},
               {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Dimmer written, back;
    written.set_default_value(c.value);
    EXPECT_EQ(test::read_back(test::written([&](io::OStream& out) { written.write(out); }),
                              [&](io::IStream& in) { back.read(in); }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::g

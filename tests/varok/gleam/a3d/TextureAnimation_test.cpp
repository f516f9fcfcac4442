/*
 * Checks the clips that choose a material's texture over time, and the controllers that move its
 * texture coordinates. A sequence derives the frame from a start time and a frame duration, while
 * a switcher looks it up in keys; both keep the result within their texture count. The range tests
 * write a clip to a stream and read it back, because the setters accept bad numbers and the read
 * refuses them. The last test joins the parts: controllers added to a material set its texture
 * index and matrix when applied.
 */
#include "src/varok/gleam/a3d/TextureAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "logic/LogCapture.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "tests/varok/g/GTestSupport.h"

namespace varok::gleam::a3d {
namespace {

TEST(TextureAnimationTest, SequenceFrames) {
  struct Case {
    int32_t count;
    float duration;
    float t;
    int frame;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The start is 1.0 in every row. At 1.3 the frame is 0.3 / 0.25 = 1.2, so 1; at 5 it would be 16
  // and is held at 3, the last. Times before the start give 0, and so does a count of 0, which has
  // no last frame. Converting a float beyond the int range is undefined in C++, so the huge times
  // need their limit before the conversion.
  for (const Case& c : {
           Case{4, 0.25f, 0.9f, 0}, Case{4, 0.25f, 1.3f, 1}, Case{4, 0.25f, 1.99f, 3}, Case{4, 0.25f, 5, 3},
           Case{1, 0.25f, 1.7f, 0}, Case{0, 0.25f, 1.7f, 0},
           // Frames of 0 seconds: reported, and the first frame.
           Case{4, 0, 1.5f, 0}, Case{4, 0, 0.5f, 0},
           // Times beyond any int stay within the frames.
           Case{4, 0.25f, 3e38f, 3}, Case{4, 0.25f, -3e38f, 0}, Case{4, 0.25f, inf, 3},
           Case{4, 0.25f, std::nanf(""), 0},
       }) {
    TextureSequence sequence;
    sequence.set_count(c.count);
    sequence.set_frame_duration(c.duration);
    sequence.set_start_time(1.0f);
    EXPECT_EQ(sequence.frame_at(c.t), c.frame) << c.count << " x " << c.duration << " at " << c.t;
  }
  // The capture starts after the table, whose rows with 0 seconds were reported as well. That this
  // sequence still gets its line shows the report is made once per sequence, not once per process.
  game::logic::test::LogCapture log;
  TextureSequence still;
  still.set_count(4);
  still.set_frame_duration(0);
  for (float t : {0.5f, 1.0f, 9.0f}) EXPECT_EQ(still.frame_at(t), 0);
  EXPECT_EQ(log.count("texture sequence with frames of 0 seconds"), 1);
  TextureSequence sequence;
  sequence.set_count(4);
  sequence.set_frame_duration(0.25f);
  sequence.set_start_time(1.0f);
  // Start 1.0 plus 4 frames of 0.25 seconds.
  EXPECT_FLOAT_EQ(sequence.end_time(), 2.0f);
  sequence.set_frames_per_second(10);
  EXPECT_FLOAT_EQ(sequence.frames_per_second(), 10);
}

// A texture clip's numbers keep to their ends: a frame within a minute, a start or an end within an
// hour, at most a thousand textures, a placement within the place range. Outside, or NaN, the
// asset is damaged and its read fails.
template <class T>
bool reads_back(const T& written) {
  // A fresh object takes the data, so the result tells whether the stream alone was accepted.
  T back;
  return g::test::read_back(g::test::written([&](io::OStream& out) { written.write(out); }),
                            [&](io::IStream& in) { back.read(in); });
}

TEST(TextureAnimationTest, ClipNumbersOutsideTheirRangesFailTheRead) {
  // NaN compares false with everything, so a check that merely looks for values below the low end
  // or above the high end would let it through.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    float time;
    int32_t count;
    bool ok;
  } clips[] = {{0, 4, true},    {3600, 1000, true}, {0, 0, true},   {-1, 4, false}, {3601, 4, false},
               {inf, 4, false}, {nan, 4, false},    {0, 1001, false}, {0, -1, false}};
  // The same time serves as the sequence's start and the switcher's end. Both ends of a range
  // belong to it: 3600 with 1000 textures passes, 3601 or 1001 fails. The failing rows have one
  // bad number each, so the other cannot be the cause.
  for (const auto& c : clips) {
    SCOPED_TRACE(testing::Message() << c.time << " " << c.count);
    TextureSequence sequence;
    sequence.set_frame_duration(0.25f);
    sequence.set_start_time(c.time);
    sequence.set_count(c.count);
    EXPECT_EQ(reads_back(sequence), c.ok);
    TextureSwitcher switcher;
    switcher.set_end_time(c.time);
    switcher.set_count(c.count);
    EXPECT_EQ(reads_back(switcher), c.ok);
  }
  const struct {
    float duration;
    bool ok;
  } frames[] = {{0, true}, {0.25f, true}, {60, true}, {61, false}, {-0.1f, false}, {nan, false}};
  // A duration of 0 passes the read although it has no usable frames; frame_at deals with it by
  // reporting it and staying on the first.
  for (const auto& c : frames) {
    SCOPED_TRACE(c.duration);
    TextureSequence sequence;
    sequence.set_frame_duration(c.duration);
    EXPECT_EQ(reads_back(sequence), c.ok);
  }
  const struct {
    float placement;
    bool ok;
  } placements[] = {{0, true}, {4096, true}, {-4096, true}, {4097, false}, {-1e30f, false}, {nan, false}};
  for (const auto& c : placements) {
    SCOPED_TRACE(c.placement);
    TextureTransformationController placement;
    placement.set_default_value(1, c.placement);
    EXPECT_EQ(reads_back(placement), c.ok);
  }
}

TEST(TextureAnimationTest, SwitcherFrames) {
  struct Case {
    int32_t count;
    float t;
    int frame;
  };
  // The value of the last key at or before the time holds, without blending: at 0.5 it is still 2.
  // Before the first key, at -1, the first key's value applies. With 3 textures the key value 5 is
  // held at 2, the last index.
  for (const Case& c : {Case{6, -1, 2}, Case{6, 0.5f, 2}, Case{6, 1, 5}, Case{3, 1, 2}, Case{3, 0, 2}}) {
    TextureSwitcher switcher;
    switcher.set_count(c.count);
    switcher.add_key(0, 2);
    switcher.add_key(1, 5);
    EXPECT_EQ(switcher.frame_at(c.t), c.frame) << c.count << " at " << c.t;
    EXPECT_EQ(switcher.keys().range_start(), 0);
    EXPECT_EQ(switcher.keys().range_end(), 1);
  }
  TextureSwitcher empty;
  empty.set_count(6);
  // Without keys the answer is the first frame, whatever the count.
  EXPECT_EQ(empty.frame_at(3), 0);
  TextureAnimationController controller;
  controller.set_animation(std::make_shared<TextureSwitcher>());
  // A switcher given no end time runs practically for ever: the number is the float nearest to
  // 1e12.
  EXPECT_EQ(controller.range_end(), 999999995904.0f);
  EXPECT_EQ(controller.range_start(), 0);
}

TEST(TextureAnimationTest, TextureMatrixMovesAboutTheCentre) {
  // (u, v) as the row (u, v, 1, 1).
  auto place = [](const math::Matrix4& m, float u, float v) {
    // With the last two coordinates at 1, rows 2 and 3 both act as translation, so the result does
    // not depend on which of them holds the shift.
    return std::pair<float, float>{u * m.element(0, 0) + v * m.element(1, 0) + m.element(2, 0) + m.element(3, 0),
                                   u * m.element(0, 1) + v * m.element(1, 1) + m.element(2, 1) + m.element(3, 1)};
  };
  struct Case {
    int channel;
    float value;
    float u, v;    // in
    float pu, pv;  // out
  };
  using C = TextureTransformationController;
  const float half_pi = 1.5707964f;
  // Offsets are subtracted: 0.3 - 0.25 = 0.05. Scales work about 0.5: u = 0.5 + (0.75 - 0.5) * 2 =
  // 1.0. The quarter turn takes (1, 0.5), half a unit right of the centre, to (0.5, 0).
  for (const Case& c : {
           Case{C::u_offset, 0, 0.3f, 0.7f, 0.3f, 0.7f},  // no keys: the identity
           Case{C::u_offset, 0.25f, 0.3f, 0.7f, 0.05f, 0.7f},
           Case{C::v_offset, 0.5f, 0.3f, 0.7f, 0.3f, 0.2f},
           Case{C::u_scale, 2, 0.75f, 0.5f, 1.0f, 0.5f},  // about the centre
           Case{C::v_scale, 0.5f, 0.5f, 1.0f, 0.5f, 0.75f},
           Case{C::rotation, half_pi, 1.0f, 0.5f, 0.5f, 0.0f},
       }) {
    C controller;
    // A value of 0 leaves the channel without a key, so that row tests the defaults. In the others
    // the single key at 0 still holds at 0.5, where the matrix is asked for.
    if (c.value != 0) controller.channel(c.channel).add_key(c.value, 0);
    const auto [pu, pv] = place(controller.texture_matrix_at(0.5f), c.u, c.v);
    EXPECT_NEAR(pu, c.pu, 1e-5) << "channel " << c.channel;
    EXPECT_NEAR(pv, c.pv, 1e-5) << "channel " << c.channel;
  }
  EXPECT_TRUE(C().texture_matrix_at(3).is_identity());
}

TEST(TextureAnimationTest, ControllersDriveTheirMaterial) {
  Material material;
  material.set_texture_name("t.png");
  auto sequence = std::make_shared<TextureSequence>();
  sequence->set_count(4);
  sequence->set_frame_duration(0.25f);
  auto texture = make_refs<TextureAnimationController>();
  texture->set_animation(sequence);
  texture->set_loop_mode(g::Controller::clamp);
  auto steps = make_refs<DiscreteTextureTransformationController>();
  steps->channel(DiscreteTextureTransformationController::u_offset).add_key(0.5f, 0);
  steps->set_loop_mode(g::Controller::clamp);
  material.add_controller(texture);
  material.add_controller(steps);
  // 0.6 / 0.25 = 2.4, so frame 2. The key of 0.5 appears negated in row 2 of the matrix, as
  // offsets are subtracted. No texture is loaded: the index is set all the same.
  material.apply_controllers(0.6f);
  EXPECT_EQ(material.texture_index(), 2);
  EXPECT_FLOAT_EQ(material.texture_matrix().element(2, 0), -0.5f);
}

}  // namespace
}  // namespace varok::gleam::a3d

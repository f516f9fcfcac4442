/*
 * Checks how an animation plays the controllers of its objects and named tracks, and how its
 * materials take textures from the shared cache. Most tests build an Animation with one or two
 * objects, attach controllers whose range and loop mode they choose, and compare the total
 * duration, the looping flag or the number of applications. The texture test goes through the
 * process-wide cache, so its user counts must be back at zero when the animation is gone. The last
 * test copies an Object on its own, without an Animation.
 */
#include "src/varok/gleam/a3d/Animation.h"

#include <gtest/gtest.h>

#include <limits>

#include "logic/LogCapture.h"
#include "src/varok/gleam/a3d/TextureCache.h"
#include "tests/varok/gleam/a3d/A3dTestSupport.h"

namespace varok::gleam::a3d {
namespace {

// Counts its applications; its range and loop mode are whatever the test gives it.
class Probe final : public g::Controller {
 public:
  Probe(float start, float end, uint32_t loop = clamp) {
    set_range_start(start);
    set_range_end(end);
    set_loop_mode(loop);
  }
  // The time is ignored: the tests ask how often a controller was applied, not with what.
  void apply(float) override { ++applied; }
  int applied = 0;
};

PtrRefsHandle<g::Controller> probe(float start, float end, uint32_t loop = g::Controller::clamp) {
  return PtrRefsHandle<g::Controller>(new Probe(start, end, loop));
}

// Every controller of a fresh object spans nothing and clamps.
Object& quiet_object(Animation& animation) {
  Object& o = animation.objects().emplace_back();
  // The casts give both elements the same pointer type; without them the braced list has no single
  // type to deduce.
  for (g::Controller* c : {static_cast<g::Controller*>(&o.transformation), static_cast<g::Controller*>(&o.discrete_transformation)}) {
    // Equal ends count as no duration and clamp does not loop, so whatever the animation reports
    // comes from the controller a test adds.
    c->set_range_start(0);
    c->set_range_end(0);
    c->set_loop_mode(g::Controller::clamp);
  }
  return o;
}

TEST(AnimationTest, DurationAndLooping) {
  enum Where { material, morph, discrete_off, discrete_on, locator };
  struct Case {
    Where where;
    float start, end;
    uint32_t loop;
    float duration;
    bool looped;
  };
  // Each row puts one controller in one place. The range 2 to 5 gives 5, the end and not the
  // length 3. The range 3 to 3 gives 0 yet still counts as looped, so looping is decided by the
  // mode and not by the duration.
  for (const Case& c : {
           Case{material, 2, 5, g::Controller::clamp, 5, false},  // the latest end, not the length
           Case{morph, 2, 5, g::Controller::repeat, 5, true},
           Case{material, 3, 3, g::Controller::ping_pong, 0, true},  // equal ends: no duration
           Case{discrete_off, 2, 9, g::Controller::repeat, 0, false},
           Case{discrete_on, 2, 9, g::Controller::repeat, 9, true},
           Case{locator, 1, 4, g::Controller::clamp, 4, false},
       }) {
    Animation animation;
    Object& o = quiet_object(animation);
    if (c.where == material) o.material.add_controller(probe(c.start, c.end, c.loop));
    if (c.where == morph) o.morph.add_controller(probe(c.start, c.end, c.loop));
    if (c.where == discrete_off || c.where == discrete_on) {
      // Both discrete rows get the same range and mode; the flag alone decides whether 2 to 9
      // counts as 9 or as nothing.
      o.discrete = c.where == discrete_on;
      o.discrete_transformation.set_range_start(c.start);
      o.discrete_transformation.set_range_end(c.end);
      o.discrete_transformation.set_loop_mode(c.loop);
    }
    if (c.where == locator) {
      // Indexing creates the track, so a locator adds to the duration without belonging to any
      // object.
      g::TransformationController& track = animation.named_controllers()["spot"];
      track.set_range_start(c.start);
      track.set_range_end(c.end);
      track.set_loop_mode(c.loop);
    }
    o.material.add_controller({});  // empty handles are skipped
    EXPECT_FLOAT_EQ(animation.duration(), c.duration) << c.where;
    EXPECT_EQ(animation.is_looped(), c.looped) << c.where;
  }
  Animation none;
  EXPECT_EQ(none.duration(), 0);
  EXPECT_FALSE(none.is_looped());
}

TEST(AnimationTest, SetTimeAppliesOncePerTime) {
  Animation animation;
  Object& o = quiet_object(animation);
  auto material_probe = probe(0, 1);
  auto morph_probe = probe(0, 1);
  o.material.add_controller(material_probe);
  o.morph.add_controller(morph_probe);
  // Applied at the first, third and fifth value, hence 3. The very first 0 must count, and so must
  // the return to 0, since a time is compared with the one just before it.
  for (float t : {0.0f, 0.0f, 0.5f, 0.5f, 0.0f}) animation.set_time(t);
  EXPECT_EQ(static_cast<Probe*>(material_probe.get())->applied, 3);
  EXPECT_EQ(static_cast<Probe*>(morph_probe.get())->applied, 3);
  EXPECT_EQ(animation.current_time(), 0);
}

TEST(AnimationTest, Locators) {
  Animation animation;
  g::TransformationController& track = animation.named_controllers()["spark"];
  track.position_keys = make_refs<g::LinearVector3Interpolator>();
  track.position_keys->add_key({3, 4, 0}, 0);
  track.update_range();
  const auto at = animation.locator_position("spark", 0);
  EXPECT_FLOAT_EQ(at.x, 3);
  // The key's y of 4 comes out as -4: locators are mirrored in y. The matrix shows the same in its
  // translation row and as -1 on the y axis.
  EXPECT_FLOAT_EQ(at.y, -4);
  EXPECT_FLOAT_EQ(animation.locator_matrix("spark", 0).element(3, 1), -4);
  EXPECT_FLOAT_EQ(animation.locator_matrix("spark", 0).element(1, 1), -1);
  // An unknown name is no error: it yields the origin and the identity.
  const auto none = animation.locator_position("nothing", 0);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  EXPECT_TRUE(animation.locator_matrix("nothing", 0).is_identity());
}

TEST(AnimationTest, TexturesFromTheCache) {
  test::ImageSkin skin({"f/one", "f/a", "f/b"});
  auto other = std::make_shared<Gleam::MemoryImage>();
  {
    // The inner scope ends the animation before the last check, which needs its users given back.
    Animation animation;
    Material& single = animation.objects().emplace_back().material;
    single.set_texture_name("one.png");
    // The first material's reference is used after this second emplace_back, so the object list
    // must keep references valid while it grows.
    Material& several = animation.objects().emplace_back().material;
    several.add_texture_name("a.png");
    several.add_texture_name("b.png");
    animation.load_textures(skin, "f/", 2);
    EXPECT_EQ(single.texture(), skin.image("f/one"));
    EXPECT_EQ(several.texture(), skin.image("f/a"));
    EXPECT_EQ(texture_cache().users("a", "f/"), 1);

    animation.replace_texture("one", other);  // names match exactly
    EXPECT_EQ(single.texture(), skin.image("f/one"));
    animation.replace_texture("one.png", other);
    EXPECT_EQ(single.texture(), other);
    animation.replace_texture("b.png", other);
    EXPECT_EQ(several.texture(), skin.image("f/a"));  // the one shown stays
    several.set_texture_index(1);
    EXPECT_EQ(several.texture(), other);
    // Beyond the textures: the one shown stays, and the fault is reported once.
    game::logic::test::LogCapture log;
    // The first bad index, 2, is the one in the message. The second count matches a message for
    // any index, so it proves that -1 and 1000 added no line.
    for (int index : {2, -1, 1000}) {
      several.set_texture_index(index);
      EXPECT_EQ(several.texture(), other) << index;
    }
    EXPECT_EQ(log.count("texture 2 of 2 in material  does not exist"), 1);
    EXPECT_EQ(log.count("does not exist"), 1);
    several.set_texture_index(0);
    EXPECT_EQ(several.texture(), skin.image("f/a"));

    // A copy shares the images but gives back no users.
    { Object copy(animation.objects()[1]); }
    EXPECT_EQ(texture_cache().users("a", "f/"), 1);
  }
  // Users are counted by name: "one" and "b" are given back too, although their images were
  // replaced meanwhile.
  for (const char* name : {"one", "a", "b"}) EXPECT_EQ(texture_cache().users(name, "f/"), 0) << name;
}

TEST(AnimationTest, CopiesCloneTheControllers) {
  Object o;
  auto alpha = make_refs<AlphaController>();
  alpha->set_interpolator(make_refs<g::LinearFloatInterpolator>());
  alpha->interpolator()->add_key(0.25f, 0);
  o.material.add_controller(alpha);
  o.material.add_controller(make_refs<MorphTimeController>());
  Object copy(o);
  ASSERT_EQ(copy.material.controllers().size(), 2u);
  EXPECT_NE(copy.material.controllers().back().get(), alpha.get());
  EXPECT_NE(dynamic_cast<AlphaController*>(copy.material.controllers().front().get()), nullptr);  // reversed
  // The copy's clone writes 0.25 into the copy's material. Were the controller shared, or still
  // bound to the original, the original's alpha would not stay at 1.
  copy.material.apply_controllers(0);
  EXPECT_FLOAT_EQ(copy.material.alpha(), 0.25f);
  EXPECT_FLOAT_EQ(o.material.alpha(), 1.0f);
}

}  // namespace
}  // namespace varok::gleam::a3d

/*
 * Tests the drawing of animations, from the evaluated triangle lists up to the pixels. An
 * Animation turns its objects into render chunks for a given time, sorts them from far to near and
 * draws them with their materials; AnimationRender adds a place, scale, mirroring, time and parent
 * on top. Many tests build scenes from quad, draw on a Canvas and look at single pixels; others
 * read the chunks directly. Chunks are kept while the time stays the same, so a test that changes
 * geometry asks for a new time afterwards. The last test compares the device with the software
 * rasteriser.
 */
#include "src/varok/gleam/a3d/AnimationRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "platform/Window.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "support/DataFolder.h"
#include "support/PngFile.h"
#include "support/Pictures.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/ThreeDApp.h"

namespace varok::gleam::a3d {
namespace {

// The program installs the software rasteriser as it starts; these tests draw without a program.
[[maybe_unused]] const bool rasteriser_installed = (Gleam::InstallTriangleRasteriser(), true);

std::shared_ptr<Gleam::MemoryImage> solid(uint32_t argb) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(4, 4);
  uint32_t* bits = image->GetBits();
  for (int i = 0; i < 16; ++i) bits[i] = argb;
  image->MarkBitsChanged();
  return image;
}

// A rectangle whose corners land on (left, top) and (right, bottom) of the drawing coordinates,
// at depth -z.
Object& quad(Animation& animation, float left, float top, float right, float bottom, float z,
             const std::shared_ptr<Gleam::Image>& texture, int blend = 0, float alpha = 1) {
  Object& o = animation.objects().emplace_back();
  const auto corner = [z](float x, float y, float u, float v) {
    // Undoes the evaluation's own shift and flip: x loses 0.5 and y becomes -y - 0.5, so a corner
    // at y = 10 is stored as -10.5 and comes out at 10 again.
    return Vertex{x + 0.5f, -(y + 0.5f), z, u, v, 0};
  };
  o.mesh.vertices = {corner(left, top, 0, 0), corner(right, top, 1, 0), corner(right, bottom, 1, 1),
                     corner(left, bottom, 0, 1)};
  o.mesh.indices = {0, 1, 2, 0, 2, 3};
  o.material.set_blend_mode(blend);
  o.material.set_alpha(alpha);
  o.material.set_texture_name("t.png");
  // The image goes in under the name just set, so no skin is needed to load it.
  o.material.replace_texture("t.png", texture);
  return o;
}

struct Canvas {
  explicit Canvas(uint32_t background, int size = 64) : width(size) {
    image.CreateBlank(size, size);
    uint32_t* bits = image.GetBits();
    for (int i = 0; i < size * size; ++i) bits[i] = background;
    image.MarkBitsChanged();
  }
  uint32_t at(int x, int y) { return image.GetBits()[y * width + x]; }
  Gleam::MemoryImage image;
  int width;
};

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

TEST(AnimationDrawTest, ChunkVerticesAreFlippedAndHalfAPixelOff) {
  Animation animation;
  Object& o = quad(animation, 0, 0, 1, 1, 0, solid(kRed));
  o.mesh.vertices[0] = Vertex{10, 20, 5, 0.25f, 0.75f, 0x12345678u};
  // One vertex used three times, so the chunk's depth can come from its z of 5 alone.
  o.mesh.indices = {0, 0, 0};
  animation.get_render_chunks(0);
  ASSERT_EQ(animation.render_chunks().size(), 1u);
  const Animation::RenderChunk& chunk = *animation.render_chunks()[0];
  ASSERT_EQ(chunk.vertices.size(), 3u);
  EXPECT_FLOAT_EQ(chunk.vertices[0].x, 9.5f);
  EXPECT_FLOAT_EQ(chunk.vertices[0].y, -20.5f);
  EXPECT_FLOAT_EQ(chunk.vertices[0].u, 0.25f);
  EXPECT_FLOAT_EQ(chunk.vertices[0].v, 0.75f);
  EXPECT_EQ(chunk.vertices[0].color, 0x12345678u);
  EXPECT_FLOAT_EQ(chunk.depth, -5);
  EXPECT_EQ(chunk.material, &o.material);

  // The same time evaluates once: a change of the mesh shows only at a new time.
  o.mesh.vertices[0].x = 30;
  animation.get_render_chunks(0);
  EXPECT_FLOAT_EQ(animation.render_chunks()[0]->vertices[0].x, 9.5f);
  animation.get_render_chunks(1);
  EXPECT_FLOAT_EQ(animation.render_chunks()[0]->vertices[0].x, 29.5f);

  // The texture matrix moves the texture coordinates.
  math::Matrix4 shift;
  shift.translate_by({0.5f, 0, 0});
  o.material.set_texture_matrix(shift);
  animation.get_render_chunks(2);
  EXPECT_FLOAT_EQ(animation.render_chunks()[0]->vertices[0].u, 0.75f);
}

TEST(AnimationDrawTest, TheFarthestChunkIsDrawnFirst) {
  // The nearer square is added first: drawn in the order of adding, red would end on top.
  Animation animation;
  quad(animation, 0, 0, 8, 8, 1, solid(kGreen));  // depth -1: drawn last, on top
  quad(animation, 0, 0, 8, 8, 5, solid(kRed));    // depth -5
  Canvas canvas(kBlack);
  Gleam::Graphics g(&canvas.image);
  animation.render_at(g, 0, 0, 0, 1, 255, 255, 255, 255, -1);
  EXPECT_FLOAT_EQ(animation.render_chunks()[0]->depth, -5);
  EXPECT_FLOAT_EQ(animation.render_chunks()[1]->depth, -1);
  EXPECT_EQ(canvas.at(4, 4), kGreen);
}

TEST(AnimationDrawTest, MorphsBlendTheTargetsAroundTheMorphTime) {
  struct Case {
    float morph_time;
    float x;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 15}, Case{2, 30}, Case{5, 30}}) {
    Animation animation;
    Object& o = quad(animation, 0, 0, 1, 1, 0, solid(kRed));
    // Without mesh indices the object has only its morph to draw.
    o.mesh.indices.clear();
    // Targets 0 and 1, at x = 100, are named by no key and would show at once if a key's position
    // were taken for its target number.
    for (float x : {100.0f, 100.0f, 0.0f, 30.0f}) o.morph.targets.push_back({Vertex{x, 0, 0, x / 30, 0, 0xFF0000FFu}});
    o.morph.targets[2][0].color = 0xFFFF0000u;
    o.morph.indices = {0, 0, 0};
    // Target 2 at time 0 and target 3 at time 2: morph time 1 lies halfway, 0 + 30 x 1/2 = 15, and
    // times outside 0 to 2 hold the nearer end.
    o.morph.keys.add_key(2, 0);
    o.morph.keys.add_key(3, 2);
    o.morph.set_morph_time(c.morph_time);
    animation.get_render_chunks(0);
    const Gleam::TriangleVertex& v = animation.render_chunks()[0]->vertices.at(0);
    EXPECT_FLOAT_EQ(v.x, c.x - 0.5f) << c.morph_time;
    EXPECT_FLOAT_EQ(v.u, c.x / 30) << c.morph_time;
    // The colour is not blended: red until the second key is reached at 2, blue from there on.
    EXPECT_EQ(v.color, c.morph_time < 2 ? 0xFFFF0000u : 0xFF0000FFu) << "the earlier key's colour";
  }
}

TEST(AnimationDrawTest, AlphaFiltersAndDrawModes) {
  struct Case {
    int colour_alpha;
    float material_alpha;
    int draw_mode, filter;
    uint32_t normal_pixel, additive_pixel;  // over blue
    int alpha_left;
  };
  const uint32_t both = 0xFF00FFFFu;  // green added to blue
  const uint32_t red_on_blue = 0xFFFF00FFu;
  // A mode or filter of -1 leaves the parts as their materials have them. Adding works by channel,
  // so green on blue gives FF00FFFF, and red gives FFFF00FF once mode 1 makes it additive.
  for (const Case& c : {
           Case{255, 1, -1, -1, kRed, both, 255},
           Case{255, 1, -1, 1, kBlue, both, 255},  // only the additive part
           Case{255, 1, -1, 0, kRed, kBlue, 255},  // only the normal part
           Case{255, 1, 1, -1, red_on_blue, both, 255},  // every part additive
           Case{0, 1, -1, -1, kBlue, kBlue, 0},  // nothing drawn
       }) {
    Animation animation;
    quad(animation, 0, 0, 8, 8, 2, solid(kRed), 0, c.material_alpha);
    quad(animation, 16, 0, 24, 8, 1, solid(kGreen), 1, c.material_alpha);
    Canvas canvas(kBlue);
    Gleam::Graphics g(&canvas.image);
    // Values set here must be found again after drawing, which shows that render puts back the
    // draw mode and the tinting but not the colour.
    g.SetDrawMode(1);
    g.SetTintImages(false);
    animation.render(g, math::Matrix4(), 0, Gleam::Color(255, 255, 255, c.colour_alpha), c.draw_mode, c.filter);
    EXPECT_EQ(canvas.at(4, 4), c.normal_pixel) << c.draw_mode << " " << c.filter;
    EXPECT_EQ(canvas.at(20, 4), c.additive_pixel) << c.draw_mode << " " << c.filter;
    EXPECT_EQ(g.GetDrawMode(), 1);
    EXPECT_FALSE(g.GetTintImages());
    EXPECT_EQ(g.GetColor().alpha, c.alpha_left) << "the last chunk's colour stays";
  }
  // 255 x 0.5 truncates to 127.
  Animation half;
  quad(half, 0, 0, 8, 8, 2, solid(kRed), 0, 0.5f);
  Canvas canvas(kBlue);
  Gleam::Graphics g(&canvas.image);
  half.render(g, math::Matrix4(), 0, Gleam::Color(10, 20, 30, 255), -1, -1);
  EXPECT_EQ(g.GetColor(), Gleam::Color(10, 20, 30, 127));
  // A file's alpha may be any float: beyond opaque is opaque, not a number draws nothing.
  for (auto [material_alpha, alpha] : {std::pair{2.0f, 255}, {std::numeric_limits<float>::infinity(), 255},
                                       {-std::numeric_limits<float>::infinity(), 0},
                                       {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    // The time stays 0 and the chunks are kept, yet the new alpha takes effect: a chunk points to
    // its object's material, which is read when the chunk is drawn.
    half.objects()[0].material.set_alpha(material_alpha);
    Canvas blue(kBlue);
    Gleam::Graphics h(&blue.image);
    half.render(h, math::Matrix4(), 0, Gleam::Color(255, 255, 255, 255), -1, -1);
    EXPECT_EQ(h.GetColor().alpha, alpha) << material_alpha;
    EXPECT_EQ(blue.at(4, 4), alpha > 0 ? kRed : kBlue) << material_alpha;
  }
}

TEST(AnimationDrawTest, BoundsAndPixelsAtATime) {
  Animation empty;
  // With nothing to enclose, left lies beyond right and top beyond bottom, so the result cannot be
  // taken for a real box.
  const math::Rect2<float> none = empty.dimensions(0);
  EXPECT_EQ(none, (math::Rect2<float>{9999999, 9999999, -999999, -999999}));
  EXPECT_EQ(empty.get_pixel({0, 0}, 0), 0u);

  Animation animation;
  quad(animation, 0, 0, 10, 10, 0, solid(kRed));
  quad(animation, 20, 0, 30, 10, 0, solid(0xFF00FF00u)).material.set_alpha(0);  // counts for the bounds only
  EXPECT_EQ(animation.dimensions(0), (math::Rect2<float>{0, 0, 30, 10}));
  struct Case {
    float x, y;
    uint32_t alpha;
  };
  // The first corner belongs to a square and the bottom edge does not: (0, 0) hits, (5, 10)
  // misses. At (15, 5) lies the gap, and (25, 5) meets the square of alpha 0.
  for (const Case& c : {Case{5, 5, 0xFF}, Case{0, 0, 0xFF}, Case{15, 5, 0}, Case{25, 5, 0}, Case{-1, 5, 0},
                        Case{30, 5, 0}, Case{5, 10, 0}}) {
    EXPECT_EQ(animation.get_pixel({c.x, c.y}, 0) >> 24, c.alpha) << c.x << ", " << c.y;
  }
}

TEST(AnimationRenderTest, PlacementFinishingHitsAndBox) {
  auto animation = std::make_shared<Animation>();
  Object& o = quad(*animation, 0, 0, 20, 10, 0, solid(kRed));
  o.transformation.set_range_start(0);
  o.transformation.set_range_end(2.5f);
  AnimationRender render;
  EXPECT_FALSE(render.finished());
  EXPECT_EQ(render.hit({1, 1}), 0u);
  EXPECT_EQ(render.out_box(), (math::Rect2<float>{0, 0, 0, 0}));
  render.set_animation(animation);
  // The end of the range still belongs to the animation: 2.5 is not finished, 2.6 is.
  for (auto [time, finished] : {std::pair{0.0f, false}, {2.5f, false}, {2.6f, true}}) {
    render.set_time(time);
    EXPECT_EQ(render.finished(), finished) << time;
  }
  render.set_time(0);

  struct Case {
    bool mirror;
    float x, y;
  };
  render.set_scale(2);
  render.set_position(100, 50);
  // Scaled first, then moved: 100 + 10 x 2 = 120 and 50 + 10 x 2 = 70. Mirroring turns the offset
  // round, 100 - 20 = 80, and leaves y alone.
  for (const Case& c : {Case{false, 120, 70}, Case{true, 80, 70}}) {
    render.set_mirror(c.mirror);
    math::Vector4<float> p{10, 10, 0, 1};
    p.transform(render.transform());
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
  }

  // The hit is unscaled and not moved; mirrored, the point is mirrored.
  render.set_mirror(false);
  // The 20 by 10 rectangle is asked in its own coordinates; mirrored it covers -20 to 0, so the
  // hit moves from 5 to -5.
  EXPECT_NE(render.hit({5, 7}) >> 24, 0u);
  render.set_mirror(true);
  EXPECT_EQ(render.hit({5, 7}), 0u);
  EXPECT_NE(render.hit({-5, 7}) >> 24, 0u);

  render.set_mirror(false);
  render.set_position(100, 100);
  render.set_scale(0.5f);
  // Unlike the hit, the box takes place and scale into account: 100 + 20 x 0.5 = 110 and 100 + 10
  // x 0.5 = 105.
  EXPECT_EQ(render.out_box(), (math::Rect2<float>{100, 100, 110, 105}));
}

TEST(AnimationRenderTest, DrawsAtItsPlaceWithItsFilters) {
  auto animation = std::make_shared<Animation>();
  quad(*animation, 0, 0, 4, 4, 2, solid(kRed));
  quad(*animation, 8, 0, 12, 4, 1, solid(kGreen), 1);
  AnimationRender render(animation);
  // Red covers x 10 to 14 and green 18 to 22, both from y 20 to 24; the last check, at (2, 2), is
  // where red would be without the position.
  render.set_position(10, 20);
  struct Case {
    int mode, filter;
    uint32_t normal_pixel, additive_pixel;
  };
  for (const Case& c : {Case{-1, -1, kRed, 0xFF00FFFFu}, Case{-1, 1, kBlue, 0xFF00FFFFu},
                        Case{1, -1, 0xFFFF00FFu, 0xFF00FFFFu}}) {
    render.set_draw_mode(c.mode);
    render.set_blend_filter(c.filter);
    Canvas canvas(kBlue);
    Gleam::Graphics g(&canvas.image);
    render.render(g);
    EXPECT_EQ(canvas.at(12, 22), c.normal_pixel) << c.mode << " " << c.filter;
    EXPECT_EQ(canvas.at(20, 22), c.additive_pixel) << c.mode << " " << c.filter;
    EXPECT_EQ(canvas.at(2, 2), kBlue);
  }
}

// An object without geometry once held another object's chunk; it must not draw that geometry
// with its own material.
TEST(AnimationDrawTest, AnObjectWithoutIndicesDrawsNothing) {
  Animation animation;
  // The reference is used after another object is added, so the test relies on objects() keeping
  // its elements in place as it grows.
  Object& near = quad(animation, 0, 0, 8, 8, 1, solid(kGreen));
  quad(animation, 0, 0, 8, 8, 5, solid(kRed));
  // After this evaluation the chunks are sorted far to near, the reverse of the objects, so
  // matching them by index would mix the two up.
  animation.get_render_chunks(0);
  near.mesh.indices.clear();
  animation.get_render_chunks(1);
  size_t vertices = 0;
  for (const auto& chunk : animation.render_chunks()) {
    if (chunk->material == &near.material) EXPECT_TRUE(chunk->vertices.empty());
    vertices += chunk->vertices.size();
  }
  EXPECT_EQ(vertices, 6u);
}

// Chunks are reused from one time to the next in their sorted order while objects gain and lose
// geometry and move in depth: each evaluation must give what a first evaluation of the same scene
// gives, object by object.
TEST(AnimationDrawTest, ReusedChunksHoldWhatAFreshEvaluationHolds) {
  const auto texture = solid(kRed);
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    uint32_t state = seed;
    // A generator of its own, restarted from each seed, so that a failing seed gives the same
    // scene everywhere. It takes 15 bits from the upper half of the state: next(5) gives 0 to 4.
    const auto next = [&state](int range) {
      state = state * 214013u + 2531011u;
      return static_cast<int>((state >> 16) & 0x7FFF) % range;
    };
    Animation animation;
    const int count = 1 + next(5);
    for (int i = 0; i < count; ++i) quad(animation, 0, 0, static_cast<float>(1 + next(9)), 4, 0, texture);
    for (int step = 0; step < 12; ++step) {
      for (Object& o : animation.objects()) {
        // Whole depths from 0 to 6 make ties likely, and each corner gets its own.
        for (Vertex& v : o.mesh.vertices) v.z = static_cast<float>(next(7));
        // About one time in three an object loses its geometry; otherwise one that had none gets
        // its square back.
        if (next(3) == 0) o.mesh.indices.clear();
        else if (o.mesh.indices.empty()) o.mesh.indices = {0, 1, 2, 0, 2, 3};
      }
      animation.get_render_chunks(static_cast<float>(step));
      Animation fresh;
      for (const Object& o : animation.objects()) fresh.objects().emplace_back(o);
      fresh.get_render_chunks(0);
      const auto vertices_of = [](const Animation& a, size_t index) {
        // Chunks are found by the material they point to, as their order follows the depth and not
        // the objects.
        for (const auto& chunk : a.render_chunks())
          if (chunk->material == &a.objects()[index].material) return chunk->vertices;
        // One vertex stands for a missing chunk; it matches neither 0 nor 6, so a chunk absent on
        // one side fails on the size.
        return std::vector<Gleam::TriangleVertex>{{}};
      };
      float depth = -1e9f;
      for (const auto& chunk : animation.render_chunks()) {
        EXPECT_LE(depth, chunk->depth);
        depth = chunk->depth;
      }
      for (size_t i = 0; i < animation.objects().size(); ++i) {
        const std::vector<Gleam::TriangleVertex> a = vertices_of(animation, i);
        const std::vector<Gleam::TriangleVertex> b = vertices_of(fresh, i);
        ASSERT_EQ(a.size(), b.size()) << "seed " << seed << " step " << step << " object " << i;
        for (size_t k = 0; k < a.size(); ++k) {
          EXPECT_EQ(a[k].x, b[k].x);
          EXPECT_EQ(a[k].y, b[k].y);
        }
      }
    }
  }
}

TEST(AnimationDrawTest, AMorphWithoutKeysDrawsNothing) {
  Animation animation;
  Object& o = quad(animation, 0, 0, 8, 8, 1, solid(kGreen));
  o.mesh.indices.clear();
  o.morph.targets.push_back(o.mesh.vertices);
  o.morph.indices = {0, 1, 2};
  animation.get_render_chunks(0);
  EXPECT_TRUE(animation.render_chunks()[0]->vertices.empty());
  // A single key is enough to hold a target; the time then moves to 1 so that the chunks are
  // evaluated again.
  o.morph.keys.add_key(0, 0);
  animation.get_render_chunks(1);
  EXPECT_EQ(animation.render_chunks()[0]->vertices.size(), 3u);
}

TEST(AnimationDrawTest, IndicesNamingMissingVerticesDrawNothing) {
  Animation animation;
  Object& o = quad(animation, 0, 0, 8, 8, 1, solid(kGreen));
  // Index 4 is one past the four corners. The valid indices 0 and 1 do not save the triangle.
  o.mesh.indices = {0, 1, 4};
  animation.get_render_chunks(0);
  EXPECT_TRUE(animation.render_chunks()[0]->vertices.empty());
  o.mesh.indices.clear();
  o.morph.targets = {o.mesh.vertices};
  o.morph.indices = {0, 1, 2};
  o.morph.keys.add_key(1, 0);  // no target 1
  animation.get_render_chunks(1);
  EXPECT_TRUE(animation.render_chunks()[0]->vertices.empty());
}

TEST(AnimationRenderTest, AParentWithoutAnimationPlacesByItsPositionAlone) {
  AnimationRender parent;
  parent.set_position(30, 40);
  parent.set_scale(2);
  AnimationRender child(std::make_shared<Animation>());
  // The child's offset is scaled by the parent: 30 + 1 x 2 = 32 and 40 + 2 x 2 = 44. The parent
  // has no animation in which a place named hand could be looked up.
  child.set_position(1, 2);
  child.attach_to(&parent, "hand");
  math::Vector4<float> p{0, 0, 0, 1};
  p.transform(child.transform());
  EXPECT_FLOAT_EQ(p.x, 32);
  EXPECT_FLOAT_EQ(p.y, 44);
  child.detach();
  EXPECT_EQ(child.parent(), nullptr);
}

// Textures from the PNG files beside the animations.
class PngSkin : public SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    const testing_support::PngPicture png = testing_support::ReadPng(file + ".png");
    // A width of 0 stands for a picture that could not be read; nullptr passes that on to the
    // caller.
    if (png.width == 0) return nullptr;
    return testing_support::MakePicture(png.width, png.height, png.pixels);
  }
};

constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;

// Every demo animation at a time of its own, placed apart.
void draw_demo_animations(Gleam::Graphics& g, const std::vector<std::shared_ptr<Animation>>& animations) {
  struct Place {
    float x, y, time, scale;
  };
  // Matched by index with the list of names in the test below, so a further animation needs a
  // place here too.
  const Place places[] = {{50, 60, 0.15f, 1}, {150, 60, 0.5f, 1}, {250, 60, 0.6f, 1.5f}, {60, 150, 0.6f, 1},
                          {200, 150, 1.3f, 1}};
  for (size_t i = 0; i < animations.size(); ++i) {
    AnimationRender render(animations[i]);
    render.set_position(places[i].x, places[i].y);
    render.set_time(places[i].time);
    render.set_scale(places[i].scale);
    render.render(g);
  }
}

TEST(AnimationRenderTest, TheDeviceDrawsTheDemoAnimationsAsSoftwareDoes) {
  testing_support::DeviceTestEnvironment environment;
  ASSERT_TRUE(platform::video_available());
  PngSkin skin;
  set_skin_access(&skin);
  const std::string folder = testing_support::RepositoryData() + "/anim/";
  std::vector<std::shared_ptr<Animation>> animations;
  for (const char* name : {"card", "morph", "pulse", "sequence", "locator"}) {
    animations.push_back(load_animation(folder + name + ".a3d", 2));
    ASSERT_NE(animations.back(), nullptr) << name;
  }
  auto reference = testing_support::MakeFilled(kFrameWidth, kFrameHeight, 0xFF000000u);
  {
    Gleam::Graphics g(reference.get());
    draw_demo_animations(g, animations);
  }
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  {
    testing_support::ThreeDApp app(kFrameWidth, kFrameHeight, "Vantorel41\\A3dDeviceTest");
    app.CreateMainWindow();
    ASSERT_TRUE(app.Is3DAccelerated()) << app.Device().errorText;
    Gleam::Graphics g(app.Device().GetScreenImage());
    draw_demo_animations(g, animations);
    ASSERT_TRUE(app.Device().Redraw());
    // Read back after Redraw, and inside the block, because the device goes away with the app.
    ASSERT_TRUE(app.Device().d3d->ReadFrame(pixels, w, h));
    platform::clear_messages();
  }
  set_skin_access(nullptr);
  ASSERT_EQ(w, kFrameWidth);
  ASSERT_EQ(h, kFrameHeight);
  // Edges and texels may land a pixel over between the two rasterisers: each device pixel is
  // compared with the software pixels around it. The device wraps a texture coordinate that a
  // triangle's edge takes just below 0 where software clamps it, so a few edge pixels differ
  // whole.
  const uint32_t* soft = reference->GetBits();
  int worst = 0;
  const int far = testing_support::FarFromNeighbours(pixels.data(), soft, kFrameWidth, kFrameHeight, 12, worst);
  // Guards against two empty pictures agreeing: more than 64000 / 8 = 8000 pixels must have a
  // colour, the alpha byte left aside.
  const int drawn = static_cast<int>(
      std::count_if(soft, soft + kFrameWidth * kFrameHeight, [](uint32_t p) { return (p & 0xFFFFFF) != 0; }));
  EXPECT_GT(drawn, kFrameWidth * kFrameHeight / 8) << "the animations drew something";
  // Fewer than 320 x 200 / 1000 = 64 pixels may stand out, room for the edge pixels described
  // above.
  EXPECT_LT(far, kFrameWidth * kFrameHeight / 1000) << "pixels that differ by more than 12 from every neighbour";
}

}  // namespace
}  // namespace varok::gleam::a3d

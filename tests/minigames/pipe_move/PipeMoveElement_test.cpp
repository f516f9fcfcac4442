// The pipe move's piece driven on its own, its game a stand-in that offers one slot: the states
// it goes through as it is caught, dragged near the slot, glides in, welds, is pulled out and
// falls, with each of its six sounds posted once; its tint fading; its scale; and what it draws
// in each of those states, on the software path, against a golden picture.
#include "minigames/pipe_move/PipeMoveElement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/Pictures.h"

namespace varok::pipe_move {
namespace {

std::shared_ptr<Gleam::MemoryImage> opaque(int width, int height) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF996633u);
  image->SetBits(pixels.data(), width, height, false);
  return image;
}

// One slot at `slot`, offered while the piece lies within the radius of it; pieces are connected
// when the test says so.
class SlotHost : public PipeMoveElementHost {
 public:
  SlotHost() {
    s.attach_radius = 20;
    s.attaching_time = 0.5f;
    s.down_shadow_shift = {2, 3};
    s.up_shadow_shift = {8, 12};
    s.shift_mover_params = {40, 10, 40};
    s.detach_radius = 15;
    s.up_scale = 1.25f;
    s.color_change_time = 1;
    s.not_attached_color = {200, 200, 200, 255};
    s.connected_with_begin_and_end_color = {255, 255, 255, 255};
  }
  const PipeMoveSettings& settings() const override { return s; }
  Point2I mouse_position() const override { return mouse; }
  bool busy() const override { return false; }
  bool busy_as_frame_began() const override { return false; }
  const PipeMoveElement* under_mouse_as_frame_began() const override { return nullptr; }
  bool testing() const override { return false; }
  int max_order() const override { return top_order; }
  std::vector<AttachResult> attach_positions_if_idle(PipeMoveElement& element, unsigned radius) override {
    const Vector2F d = element.position() - slot.position;
    if (d.length_squared() > static_cast<float>(radius * radius)) return {};
    return {slot};
  }
  void weld_fitting_elements() override {}
  void link_pairs(PipeMoveElement& /*element*/, const std::vector<std::pair<ConnectionId, ConnectionId>>& pairs) override {
    links += static_cast<int>(pairs.size());
  }
  void unlink_element(PipeMoveElement& /*element*/) override { ++unlinks; }
  bool connected(const PipeMoveElement& /*a*/, const PipeMoveElement& /*b*/) const override { return joined; }
  const PipeMoveElement* begin_element() const override { return ends.get(); }
  const PipeMoveElement* end_element() const override { return ends.get(); }
  void check_draw_order() override {}
  void set_cursor_request(int kind) override { cursor = kind; }
  void play_sound(const char* name) override { ++sounds[std::string(name).substr(std::string(name).rfind('/') + 1)]; }
  void post_event() override { ++events; }
  std::shared_ptr<Gleam::Image> image(const std::string& name) override {
    ++images_asked[name];
    return name == s.attaching_animation_image_path ? spark : nullptr;
  }
  void spark_drawn() override { ++sparks_drawn; }

  PipeMoveSettings s;
  Point2I mouse;
  int top_order = 5;
  AttachResult slot;
  std::shared_ptr<PipeMoveElement> ends;
  bool joined = false;
  int links = 0, unlinks = 0, events = 0, cursor = 0, sparks_drawn = 0;
  std::map<std::string, int> sounds;
  std::map<std::string, int> images_asked;
  std::shared_ptr<Gleam::MemoryImage> spark;
};

struct Fixture {
  SlotHost host;
  std::shared_ptr<PipeMoveElement> partner;
  std::shared_ptr<PipeMoveElement> piece;
  Fixture() {
    partner = std::make_shared<PipeMoveElement>(host, opaque(10, 10), opaque(10, 10), Point2I{90, 50}, 3);
    partner->make_fixed({90, 50});
    host.slot.position = {80, 50};
    host.slot.pairs.push_back({ConnectionId{{}, 3, 0}, ConnectionId{partner, 1, 0}});
    piece = std::make_shared<PipeMoveElement>(host, opaque(10, 10), opaque(10, 10), Point2I{200, 200}, 4);
  }
  // Until the predicate holds, at most `frames` steps of 1/60 s.
  template <typename Until>
  bool run(Until until, int frames = 600) {
    for (int i = 0; i < frames && !until(); ++i) piece->update(1.0f / 60);
    return until();
  }
};

TEST(PipeMoveElementTest, CaughtDraggedGlidingWeldedPulledOutWithEachSoundOnce) {
  Fixture f;
  PipeMoveElement& p = *f.piece;
  f.host.mouse = {205, 205};
  p.on_catch();
  EXPECT_TRUE(p.is_catched());
  EXPECT_EQ(p.order(), 6) << "above every piece";
  EXPECT_FLOAT_EQ(p.current_scale(), 1.25f);
  EXPECT_EQ(p.shadow_position(), (Vector2F{208, 212})) << "a loose piece's shadow lies at the up shift";
  p.update(1.0f / 60);
  EXPECT_EQ(p.image_state(), PipeMoveElement::image_state_not_attached) << "far from the slot";
  EXPECT_EQ(f.host.cursor, 2);

  // Dragged to within the radius: the mouse carries the piece, then it glides to the slot.
  f.host.mouse = {205 - 110, 205 - 140};
  p.update(1.0f / 60);
  EXPECT_EQ(p.position(), (Vector2F{90, 60}));
  p.update(1.0f / 60);
  EXPECT_EQ(p.image_state(), PipeMoveElement::image_state_attaching);
  EXPECT_EQ(p.order(), 0) << "the layer of the fixed piece it joins";
  EXPECT_EQ(f.host.events, 1);
  p.on_release();
  EXPECT_FALSE(p.is_catched());
  ASSERT_TRUE(f.run([&p] { return p.is_welding(); })) << "let go during the glide: welds when it ends";
  EXPECT_EQ(p.position(), (Vector2F{80, 50}));
  EXPECT_EQ(p.shadow_position(), (Vector2F{82, 53}));
  EXPECT_EQ(p.welding_sparks(), 1) << "one spark a pair";
  EXPECT_FALSE(p.attached());
  ASSERT_TRUE(f.run([&p] { return p.attached(); }, 40));
  EXPECT_FALSE(p.is_welding());
  EXPECT_EQ(f.host.links, 1);

  // Caught in place it stays; pulled past the detach radius it rises and comes out.
  f.host.mouse = {85, 55};
  p.on_catch();
  p.update(1.0f / 60);
  EXPECT_EQ(p.image_state(), PipeMoveElement::image_state_attached);
  f.host.mouse = {85, 70};
  p.update(1.0f / 60);
  EXPECT_EQ(p.image_state(), PipeMoveElement::image_state_detaching);
  EXPECT_FALSE(p.attached());
  EXPECT_EQ(f.host.events, 2);
  ASSERT_TRUE(f.run([&p] { return p.image_state() == PipeMoveElement::image_state_not_attached; }));
  EXPECT_EQ(f.host.unlinks, 1);
  for (const char* sound : {"element_catch", "element_start_attaching", "element_start_welding", "element_attached",
                            "element_start_detaching", "element_detached"})
    EXPECT_EQ(f.host.sounds[sound], 1) << sound;
  EXPECT_EQ(f.host.sounds.size(), 6u);
}

TEST(PipeMoveElementTest, AWeldedPieceLetGoUnpulledWeldsAgainAndAFixedOneIsNeverCaught) {
  Fixture f;
  f.partner->on_catch();
  EXPECT_FALSE(f.partner->is_catched());
  PipeMoveElement& p = *f.piece;
  p.finish_welding(f.host.slot);
  ASSERT_TRUE(p.attached());
  f.host.mouse = {85, 55};
  p.on_catch();
  f.host.mouse = {90, 60};  // less than the radius of 15 away
  p.update(1.0f / 60);
  p.on_release();
  EXPECT_TRUE(p.is_welding());
  EXPECT_EQ(f.host.sounds["element_start_welding"], 1);
  EXPECT_EQ(f.host.sounds["element_catch"], 0) << "a welded piece is taken without the catch sound";
}

TEST(PipeMoveElementTest, FallingOffLiftsTheShadowAndLeavesThePieceLoose) {
  Fixture f;
  PipeMoveElement& p = *f.piece;
  p.finish_welding(f.host.slot);
  p.fall_off({80, 50});
  EXPECT_EQ(p.image_state(), PipeMoveElement::image_state_not_attached);
  EXPECT_FALSE(p.attached());
  EXPECT_EQ(p.shadow_position(), (Vector2F{88, 62})) << "from the down shift to the up shift";
  EXPECT_EQ(f.host.unlinks, 1);
  EXPECT_EQ(f.host.sounds["element_detached"], 1);
}

// With a change time of 1 s and frames of 0.032 s the step is 8.16, the sum cut each frame.
TEST(PipeMoveElementTest, TheTintFadesByChannelOverTheChangeTime) {
  Fixture f;
  f.host.s.not_attached_color = {0, 255, 0, 255};
  PipeMoveElement p(f.host, opaque(4, 4), opaque(4, 4), {0, 0}, 1);
  f.host.s.not_attached_color = {255, 0, 0, 255};
  const int rising[] = {8, 16, 24, 32};
  const int falling[] = {246, 237, 228, 219};
  for (size_t i = 0; i < std::size(rising); ++i) {
    p.update(0.032f);
    EXPECT_EQ(p.color().red, rising[i]) << i;
    EXPECT_EQ(p.color().green, falling[i]) << i;
    EXPECT_EQ(p.color().alpha, 255);
  }
  // Welded and joined to both ends it heads for their colour.
  f.host.ends = f.partner;
  f.host.joined = true;
  p.finish_welding(f.host.slot);
  EXPECT_EQ(p.target_color(), Gleam::Color(255, 255, 255, 255));
  f.host.joined = false;
  EXPECT_EQ(p.target_color(), Gleam::Color(255, 0, 0, 255));
}

// Frames of pictures without files: the spark's strip has four frames side by side, every other
// picture one.
class SparkStripSkin : public gleam::SkinAccess {
 public:
  explicit SparkStripSkin(const Gleam::Image* spark) : m_spark(spark) { gleam::set_skin_access(this); }
  ~SparkStripSkin() override { gleam::set_skin_access(nullptr); }
  SparkStripSkin(const SparkStripSkin&) = delete;
  SparkStripSkin& operator=(const SparkStripSkin&) = delete;
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    if (&image == m_spark) return std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{128, 8}, 4, 1);
    return std::make_shared<gleam::AnimationRegularData>(image);
  }

 private:
  const Gleam::Image* m_spark;
};

// A pipe stub of 24 x 16: a copper body shaded top to bottom with a dark rim, transparent corners.
std::shared_ptr<Gleam::MemoryImage> pipe_stub(uint32_t alpha_mask) {
  std::vector<uint32_t> pixels(24 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool corner = (x < 2 || x > 21) && (y < 2 || y > 13);
      const bool rim = y == 0 || y == 15 || x == 0 || x == 23;
      const auto shade = static_cast<uint32_t>(230 - y * 8);
      const uint32_t colour = rim ? 0x603010u : shade << 16 | (shade / 2) << 8 | shade / 4;
      pixels[static_cast<size_t>(y * 24 + x)] = corner ? 0u : (0xFF000000u | colour) & alpha_mask;
    }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), 24, 16, true);
  return image;
}

// A spark strip of four 32 x 8 frames: a bright bar that grows frame by frame.
std::shared_ptr<Gleam::MemoryImage> spark_strip() {
  std::vector<uint32_t> pixels(128 * 8, 0u);
  for (int f = 0; f < 4; ++f)
    for (int y = 2; y < 6; ++y)
      for (int x = 16 - 3 * (f + 1); x < 16 + 3 * (f + 1); ++x) pixels[static_cast<size_t>(y * 128 + f * 32 + x)] = 0xFFFFF080u;
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), 128, 8, true);
  return image;
}

// A scripted piece on a test screen beside its fixed partner, one panel a state: caught (scaled
// up, its shadow at the up shift), dragged near its slot, gliding in, welding with its spark on
// the joint, welded with its tint half way to the joined colour, pulled out past the detach
// radius, and fallen off.
TEST(PipeMoveElementTest, WhatThePieceDrawsInEachState) {
  // Scaled pieces go through the software triangle rasteriser.
  Gleam::InstallTriangleRasteriser();
  SlotHost host;
  host.s.attaching_animation_image_path = "spark";
  host.s.attaching_animation_play_time = 0.4f;
  host.s.not_attached_color = {255, 150, 150, 255};
  host.s.connected_with_begin_and_end_color = {150, 255, 150, 255};
  host.s.color_change_time = 1;
  host.spark = spark_strip();
  SparkStripSkin skin(host.spark.get());
  auto shadow = pipe_stub(0x6E000000u);
  auto partner = std::make_shared<PipeMoveElement>(host, pipe_stub(0xFFFFFFFFu), shadow, Point2I{100, 30}, 3);
  partner->make_fixed({100, 30});
  partner->add_connection({{0, 2}, {0, 13}, {-1, 0}, {255, 0, 0, 255}});
  auto piece = std::make_shared<PipeMoveElement>(host, pipe_stub(0xFFFFFFFFu), shadow, Point2I{20, 50}, 4);
  piece->add_connection({{23, 2}, {23, 13}, {1, 0}, {255, 0, 0, 255}});
  host.slot.position = {76, 30};
  host.slot.pairs.push_back({ConnectionId{piece, 3, 0}, ConnectionId{partner, 1, 0}});
  host.ends = partner;
  host.joined = true;

  constexpr int kPanelWidth = 140, kPanelHeight = 80, kPanels = 7;
  Gleam::MemoryImage sheet;
  sheet.CreateBlank(kPanelWidth * kPanels, kPanelHeight);
  const auto panel = [&](int n) {
    Gleam::Graphics g(&sheet);
    g.SetClipRect(n * kPanelWidth, 0, kPanelWidth, kPanelHeight);
    g.SetColor(Gleam::Color(70, 90, 110));
    g.FillRect(n * kPanelWidth, 0, kPanelWidth, kPanelHeight);
    g.Translate(n * kPanelWidth, 0);
    for (PipeMoveElement* e : {partner.get(), piece.get()}) e->draw_shadow(g);
    for (PipeMoveElement* e : {partner.get(), piece.get()}) e->draw(g, false);
    piece->draw_welding_effects(g);
  };
  const auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) piece->update(0.032f);
  };

  host.mouse = {30, 55};
  piece->on_catch();
  step(1);
  panel(0);
  host.mouse = {30 + 30, 55 - 16};  // 26 pixels from the slot, beyond the radius of 20
  step(1);
  EXPECT_EQ(piece->image_state(), PipeMoveElement::image_state_not_attached);
  panel(1);
  host.mouse = {30 + 46, 55 - 18};
  step(2);  // carried there, then the slot within reach
  ASSERT_EQ(piece->image_state(), PipeMoveElement::image_state_attaching);
  piece->on_release();
  step(3);
  panel(2);
  ASSERT_TRUE([&] {
    for (int i = 0; i < 100 && !piece->is_welding(); ++i) step(1);
    return piece->is_welding();
  }());
  step(4);
  EXPECT_EQ(host.images_asked["spark"], 1) << "one picture a spark";
  const int drawn = host.sparks_drawn;
  panel(3);
  EXPECT_EQ(host.sparks_drawn, drawn + 1);
  while (piece->is_welding()) step(1);
  ASSERT_TRUE(piece->attached());
  step(15);  // half the tint's change time
  panel(4);
  host.mouse = {80, 35};
  piece->on_catch();
  host.mouse = {80 - 6, 35 + 20};
  step(1);
  ASSERT_EQ(piece->image_state(), PipeMoveElement::image_state_detaching);
  step(3);
  panel(5);
  while (piece->image_state() == PipeMoveElement::image_state_detaching) step(1);
  piece->on_release();
  piece->finish_welding(host.slot);
  piece->fall_off({70, 40});
  step(2);
  panel(6);
  testing_support::ExpectMatchesGoldenAt(sheet, "pipe_move/element_states.png");
}

}  // namespace
}  // namespace varok::pipe_move

// The pipe move's piece driven on its own, its game a stand-in that offers one slot: the states
// it goes through as it is caught, dragged near the slot, glides in, welds, is pulled out and
// falls, with each of its six sounds posted once; its tint fading; its scale.
#include "pipe_move/PipeMoveElement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "pipe_move/PipeMoveSettings.h"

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
  bool testing() const override { return false; }
  int max_order() const override { return top_order; }
  const PipeMoveElement* element_under_mouse() const override { return nullptr; }
  std::vector<AttachResult> attach_positions_if_idle(PipeMoveElement& element, unsigned radius) override {
    const Vector2F d = element.position() - slot.position;
    if (d.length_squared() > static_cast<float>(radius * radius)) return {};
    return {slot};
  }
  void weld_fitting_elements(PipeMoveElement& /*element*/) override {}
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

  PipeMoveSettings s;
  Point2I mouse;
  int top_order = 5;
  AttachResult slot;
  std::shared_ptr<PipeMoveElement> ends;
  bool joined = false;
  int links = 0, unlinks = 0, events = 0, cursor = 0;
  std::map<std::string, int> sounds;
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
  p.fall_off({80, 50}, true);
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

}  // namespace
}  // namespace varok::pipe_move

/*
 * Drives an ObjDrawer through a table of host callbacks and checks what it caches, animates and
 * paints. The fixture's maps feed the callbacks: a test registers presentations, builds a drawer
 * over the host, calls an update and then reads either the drawer's state or the pixels drawn into
 * a memory image. Picture and shadow requests are counted, so a repeated load shows up as a
 * number. Animation advances by the time step passed to an update, while pauses between loops
 * follow the host's separate game clock. Tests that need other pictures or linked drawers replace
 * single callbacks before building the drawer.
 */
#include "Gui/scene/ObjDrawer.h"

#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <memory>
#include <string>

#include "Core/ContourSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"

namespace varok::game::gui {
namespace {

// A w x h picture cut into `frames` frames side by side, transparent but for a block of one colour.
PresentationPicture block_picture(int w, int h, int frames, const RectI& block, uint32_t argb) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(w, h);
  // The block's right and bottom are exclusive: {3, 2, 7, 5} fills x 3 to 6 and y 2 to 4, a 4 x 3
  // block. Pixels are stored row by row, so (x, y) is at x + y * w.
  for (int y = block.top; y < block.bottom; ++y)
    for (int x = block.left; x < block.right; ++x) image->GetBits()[x + y * w] = argb;
  // The size handed over is that of the whole strip, not of one frame: w = 20 with two frames
  // makes each frame 10 wide.
  return PresentationPicture{image,
                             std::make_shared<gleam::AnimationRegularData>(gleam::AnimationFrameSize{w, h}, frames, 1)};
}

// Presentations by id over w x 1 pictures cut into `frames` frames; the host counts loads.
class ObjDrawerTest : public test::ContourSkinTest {
 protected:
  // The id doubles as the file name, because the picture callback finds the frame count by file
  // name. Play time is one second, so a strip of 4 frames shows each for 0.25 s. A zero `cycles`
  // means looping without a pause. Adding an id again replaces its data, which lets a test loop
  // start each case afresh.
  void add(const std::string& id, int frames, bool looped = true, logic::Vector2F cycles = {}) {
    auto data = std::make_shared<logic::PresentationData>();
    data->id = StrDup(id);
    data->file_name = id;
    data->play_time = 1.f;
    data->animation_looped = looped;
    data->animation_cycles_interval = cycles;
    data->junction_point = {0.f, 0.f};
    m_data[id] = data;
    m_frames[id] = frames;
  }

  ObjDrawer make() { return ObjDrawer(make_host()); }

  // The callbacks capture the fixture and read its maps when called, so data added after a drawer
  // is built is still found. The host is returned by value so that a test can swap a callback
  // before handing it to a drawer.
  ObjDrawer::Host make_host() {
    ObjDrawer::Host host;
    // An id that was not added gives null, which is how a test reaches the unknown presentation
    // path.
    host.presentation = [this](StrDup id) -> logic::PresentationDataPtr {
      auto it = m_data.find(std::string(id.c_str()));
      return it == m_data.end() ? nullptr : it->second;
    };
    // Each call counts and builds a new image, so a drawer that drops its cache raises the count
    // above 1.
    host.picture = [this](const logic::PresentationData& data) {
      ++loads[data.file_name];
      const int frames = m_frames[data.file_name];
      auto image = std::make_shared<Gleam::MemoryImage>();
      image->CreateBlank(10 * frames, 10);
      return PresentationPicture{image, std::make_shared<gleam::AnimationRegularData>(
                                            gleam::AnimationFrameSize{10 * frames, 10}, frames, 1)};
    };
    host.game_time = [this] { return now; };
    // The count goes up before the name is looked at, so requests that end in null are counted
    // too. The "shadow " prefix keeps these counts apart from those of pictures.
    host.shadow = [this](const std::string& name) -> std::shared_ptr<Gleam::MemoryImage> {
      ++loads["shadow " + name];
      if (name == "bar") {
        auto bar = std::make_shared<Gleam::MemoryImage>();
        bar->CreateBlank(8, 2);
        // All 16 pixels of the 8 x 2 bar are opaque black, so its edges can be measured after
        // turning and scaling.
        for (int i = 0; i < 16; ++i) bar->GetBits()[i] = 0xff000000u;
        return bar;
      }
      if (name != "round") return nullptr;
      auto image = std::make_shared<Gleam::MemoryImage>();
      image->CreateBlank(4, 2);
      // One opaque pixel in the top-left corner makes the picture lopsided, so that mirroring it
      // can be seen.
      image->GetBits()[0] = 0xff000000u;
      return image;
    };
    return host;
  }

  // The host hands out these same objects, so tests adjust an entry after add() and before the
  // drawer's first update.
  std::map<std::string, logic::PresentationDataPtr> m_data;
  std::map<std::string, int> m_frames;
  std::map<std::string, int> loads;
  // Stands still unless a test sets it; the time step given to update() does not move it.
  float now = 0.f;
};

// With 0.25 s a frame, 0.6 s lands in frame 2. Going back to "a" must find the same
// PresentationDrawer, rewound to frame 0 and playing, with no second load.
TEST_F(ObjDrawerTest, SwitchingBackReusesTheCachesAndRestartsTheStrip) {
  add("a", 4);
  add("b", 1);
  ObjDrawer drawer = make();
  drawer.update(StrDup("a"), {50.f, 50.f}, {}, 0.6f);
  // Holding this pointer keeps the first drawer alive, so a newly made one could not take its
  // address and pass the comparison below.
  std::shared_ptr<PresentationDrawer> a = drawer.m_presentation_last;
  ASSERT_TRUE(a);
  EXPECT_EQ(a->current_frame(), 2);
  drawer.update(StrDup("b"), {50.f, 50.f}, {}, 0.f);
  EXPECT_NE(drawer.m_presentation_last, a);
  EXPECT_FALSE(a->strip_playing);
  drawer.update(StrDup("a"), {50.f, 50.f}, {}, 0.f);
  EXPECT_EQ(drawer.m_presentation_last, a);
  EXPECT_EQ(a->build_count, 0);
  EXPECT_EQ(a->current_frame(), 0);
  EXPECT_TRUE(a->strip_playing);
  EXPECT_EQ(loads["a"], 1);
  EXPECT_EQ(loads["b"], 1);
}

// The rest is measured on the game clock, not by adding up time steps. The strip stops in the
// second step, when 0.5 + 0.6 s exceeds its one second. It is still at rest at 2.5 and plays at
// 3.1, though the steps after the stop add up to only 0.3 s by then.
TEST_F(ObjDrawerTest, LoopedStripsWaitTheirIntervalBeforePlayingAgain) {
  add("s", 4, true, {2.f, 2.f});
  ObjDrawer drawer = make();
  struct Step {
    float now, dt;
    bool playing;
  };
  // One second of play, then two seconds of game time at rest, then play again.
  const Step steps[] = {{0.f, 0.5f, true}, {0.5f, 0.6f, false}, {1.1f, 0.1f, false},
                        {2.5f, 0.1f, false}, {3.1f, 0.1f, true}, {3.2f, 0.2f, true}};
  for (const Step& s : steps) {
    now = s.now;
    drawer.update(StrDup("s"), {0.f, 0.f}, {}, s.dt);
    EXPECT_EQ(drawer.m_presentation_last->strip_playing, s.playing) << s.now;
  }
  // A strip that loops without pauses never stops.
  add("l", 4);
  drawer.update(StrDup("l"), {0.f, 0.f}, {}, 0.f);
  // 30 steps of 0.17 s make 5.1 s, enough to pass the end of the one-second strip five times.
  for (int i = 0; i < 30; ++i) drawer.update(StrDup("l"), {0.f, 0.f}, {}, 0.17f);
  EXPECT_TRUE(drawer.m_presentation_last->strip_playing);
}

// The shape is made before the first update and follows the drawer from then on: ready once "a" is
// shown, not ready after the switch to an unknown id. The report comes with each failing update,
// so two updates give two.
TEST_F(ObjDrawerTest, AnUnknownPresentationDrawsNothing) {
  add("a", 1);
  ObjDrawer drawer = make();
  std::shared_ptr<logic::Shape> shape = drawer.make_shape();
  drawer.update(StrDup("a"), {5.f, 5.f}, {}, 0.f);
  EXPECT_TRUE(shape->is_ready());
  logic::test::LogCapture log;
  drawer.update(StrDup("missing"), {5.f, 5.f}, {}, 0.f);
  drawer.update(StrDup("missing"), {5.f, 5.f}, {}, 0.f);
  EXPECT_EQ(drawer.m_presentation_last, nullptr);
  EXPECT_FALSE(shape->is_ready());
  EXPECT_EQ(log.count("EXPECT: objs_data_manager().presentation_exists(presentation_id)"), 2);
}

// The leader names the other object in its data and reaches its drawer through `drawer_of`.
// Updating the leader alone must bring both to the same frame and the same playing state, although
// the follower was stopped by hand. The steps add up to 1.55 s, more than one play time, so the
// strip's wrap is covered as well.
TEST_F(ObjDrawerTest, LinkedObjectsShowTheSameFrameEvenWhenTheOtherWasPaused) {
  add("leader", 4);
  add("follower", 4);
  m_data["leader"]->synchronize_animation_frames_with_obj = "f_obj";
  ObjDrawer follower = make();
  ObjDrawer::Host host = make_host();
  // The callback keeps a reference to `follower`, so that drawer has to be declared first and
  // outlive the leader's updates.
  host.drawer_of = [&follower](const std::string& name) { return name == "f_obj" ? &follower : nullptr; };
  ObjDrawer leader(host);
  follower.update(StrDup("follower"), {0.f, 0.f}, {}, 0.3f);
  follower.m_presentation_last->strip_playing = false;
  for (float dt : {0.1f, 0.35f, 0.2f, 0.3f, 0.6f}) {
    leader.update(StrDup("leader"), {0.f, 0.f}, {}, dt);
    EXPECT_EQ(follower.m_presentation_last->current_frame(), leader.m_presentation_last->current_frame()) << dt;
    EXPECT_EQ(follower.m_presentation_last->strip_playing, leader.m_presentation_last->strip_playing) << dt;
  }
}

// Play times are compared after rounding to the player's milliseconds: 1.0002 s and 1 s both give
// 1000 and pass, 2 s gives 2000 and is reported. The one-frame case is reported even with an equal
// 1 s in its data, because the players are compared and not the data.
TEST_F(ObjDrawerTest, LinkedObjectsAreCheckedByTheirPlayersPlayTimes) {
  struct Case {
    int frames;
    float play_time;
    bool reported;
  };
  // Players keep whole milliseconds; a still has no player time at all.
  const Case cases[] = {{4, 1.f, false}, {4, 1.0002f, false}, {4, 2.f, true}, {1, 1.f, true}};
  for (const Case& c : cases) {
    add("leader", 4);
    add("follower", c.frames);
    m_data["follower"]->play_time = c.play_time;
    m_data["leader"]->synchronize_animation_frames_with_obj = "f_obj";
    ObjDrawer follower = make();
    ObjDrawer::Host host = make_host();
    host.drawer_of = [&follower](const std::string& name) { return name == "f_obj" ? &follower : nullptr; };
    ObjDrawer leader(host);
    follower.update(StrDup("follower"), {0.f, 0.f}, {}, 0.f);
    // Capture starts after the follower's own update, so only messages from the leader's update
    // are judged.
    logic::test::LogCapture log;
    leader.update(StrDup("leader"), {0.f, 0.f}, {}, 0.1f);
    EXPECT_EQ(log.has("EXPECT: cache->animation_drawer.play_time() == m_presentation_last->animation_drawer.play_time()"),
              c.reported)
        << c.frames << " " << c.play_time;
  }
}

// The phase grows by dt / 4 s and drops whole cycles once it passes 1. Exactly 1 is kept and not
// turned into 0: 0.75 + 0.25 gives 1, then 2 s more gives 1.5, shown as 0.5, and 9 s more gives
// 2.75, shown as 0.75.
TEST_F(ObjDrawerTest, CyclicPicturesScrollOncePerCycle) {
  add("c", 1);
  m_data["c"]->out_type = logic::presentation_data::out_cyclic;
  m_data["c"]->cyclic_out_data = {{5, 10}, 4.f};
  ObjDrawer drawer = make();
  struct Step {
    float dt, phase;
  };
  const Step steps[] = {{1.f, 0.25f}, {2.f, 0.75f}, {1.f, 1.f}, {2.f, 0.5f}, {9.f, 0.75f}};
  for (const Step& s : steps) {
    drawer.update(StrDup("c"), {0.f, 0.f}, {}, s.dt);
    EXPECT_FLOAT_EQ(drawer.m_presentation_last->scroll_phase, s.phase) << s.dt;
  }
}

// A shadow is asked for again when its name or its drawing parameters differ from the last call.
// Only the last one is remembered: after "none", the same turned "round" has to be loaded anew,
// which takes the count from 2 to 3.
TEST_F(ObjDrawerTest, ShadowsAreTakenAgainOnlyWhenTheyChange) {
  ObjDrawer drawer = make();
  logic::ObjDrawingParams turned;
  turned.angle = 0.5f;
  logic::ObjDrawingParams mirrored;
  mirrored.mirror_x = true;
  struct Step {
    const char* name;
    const logic::ObjDrawingParams* params;
    int loads;  // of "round" so far
    bool shown;
  };
  const logic::ObjDrawingParams plain;
  const Step steps[] = {{"round", &plain, 1, true},   {"round", &plain, 1, true},   {"round", &turned, 2, true},
                        {"round", &turned, 2, true},  {"none", &turned, 2, false},  {"round", &turned, 3, true},
                        {"round", &mirrored, 4, true}};
  for (const Step& s : steps) {
    drawer.update_shadow(s.name, *s.params);
    EXPECT_EQ(loads["shadow round"], s.loads) << s.name;
    EXPECT_EQ(drawer.shadow_image() != nullptr, s.shown) << s.name;
  }
  // The mirrored shadow is a copy; the shared picture keeps its pixels.
  EXPECT_EQ(drawer.shadow_image()->GetBits()[3], 0xff000000u);
  // In a row 4 pixels wide mirroring moves x = 0 to x = 3, so the first pixel is left transparent.
  EXPECT_EQ(drawer.shadow_image()->GetBits()[0], 0u);
}

// At (6, 9) the 8 x 2 bar has its centre at (10, 10), which stays put. A quarter turn makes it 2 x
// 8, covering x 9 to 11 and y 6 to 14; doubling makes it 16 x 4, covering x 2 to 18 and y 8 to 12.
// At x = 6.5 it spans 6.5 to 14.5, so only pixels 7 to 13 are covered fully.
TEST_F(ObjDrawerTest, ShadowsTurnAndScaleAboutTheirCentre) {
  struct Case {
    float angle, scale;
    logic::Vector2F pos;
    RectI covered;  // the pixels the 8 x 2 bar covers fully
  };
  const Case cases[] = {{0.f, 1.f, {6.f, 9.f}, {6, 9, 14, 11}},
                        {std::numbers::pi_v<float> / 2, 1.f, {6.f, 9.f}, {9, 6, 11, 14}},
                        {0.f, 2.f, {6.f, 9.f}, {2, 8, 18, 12}},
                        {0.f, 1.f, {6.5f, 9.f}, {7, 9, 14, 11}}};
  for (const Case& c : cases) {
    ObjDrawer drawer = make();
    logic::ObjDrawingParams params;
    params.angle = c.angle;
    params.scale = c.scale;
    drawer.update_shadow("bar", params);
    Gleam::MemoryImage frame;
    frame.CreateBlank(20, 20);
    Gleam::Graphics g(&frame);
    g.SetColor(Gleam::Color(255, 255, 255, 255));
    // On a white ground the black shadow can be read from one channel: 255 is untouched, and low
    // values are covered.
    g.FillRect(0, 0, 20, 20);
    drawer.draw_shadow(g, c.pos);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const uint32_t light = frame.GetBits()[x + y * 20] & 0xffu;
        const bool inside = x >= c.covered.left && x < c.covered.right && y >= c.covered.top && y < c.covered.bottom;
        // A border one pixel wide around the covered box is left unchecked, since partly covered
        // pixels there may take any shade.
        const bool near = x >= c.covered.left - 1 && x <= c.covered.right && y >= c.covered.top - 1 &&
                          y <= c.covered.bottom;
        if (inside) EXPECT_LT(light, 55u) << c.angle << " " << c.scale << " at " << x << "," << y;
        if (!near) EXPECT_EQ(light, 255u) << c.angle << " " << c.scale << " at " << x << "," << y;
      }
    }
  }
}

// The selection contour is added over the object: it shows at its own strength over the object's
// half-transparent edge, and stands its width out of the picture.
TEST_F(ObjDrawerTest, TheContourIsAddedOverTheObject) {
  const std::string contour = "menu/game/ObjDrawer/contour_params/@";
  skin.values[contour + "color"] = "0;0;255";
  skin.values[contour + "width"] = "2";
  skin.values[contour + "alpha0"] = "255";
  skin.values[contour + "alpha1"] = "255";
  add("pic", 1);
  ObjDrawer::Host host = make_host();
  host.picture = [](const logic::PresentationData&) {
    PresentationPicture picture = block_picture(6, 6, 1, {2, 2, 4, 4}, 0xffff0000u);
    // Sets pixel (1, 2), just left of the block, to red at half strength.
    picture.image->GetBits()[2 * 6 + 1] = 0x80ff0000u;
    return picture;
  };
  ObjDrawer drawer(host);
  drawer.update(StrDup("pic"), {10.f, 10.f}, {}, 0.f);
  Gleam::MemoryImage frame;
  frame.CreateBlank(30, 30);
  Gleam::Graphics g(&frame);
  g.SetColor(Gleam::Color(0, 0, 0, 255));
  g.FillRect(0, 0, 30, 30);
  drawer.draw_with_light(g, true);
  ASSERT_EQ(drawer.m_presentation_last->contours_frames.size(), 1u);
  Gleam::MemoryImage& outline = *drawer.m_presentation_last->contours_frames[0];
  // The outline picture is wider by the contour width on both sides: 6 + 2 * 2 = 10. Hence the + 2
  // in the lookup below, which turns picture coordinates into outline ones; the + 10 in `channel`
  // is the object's position in the frame.
  ASSERT_EQ(outline.Width(), 10);
  const auto outline_alpha = [&](int x, int y) { return static_cast<int>(outline.GetBits()[(y + 2) * 10 + x + 2] >> 24); };
  const auto channel = [&](int x, int y, int shift) {
    return static_cast<int>((frame.GetBits()[(y + 10) * 30 + x + 10] >> shift) & 0xffu);
  };
  // The half-transparent edge pixel: half red from the object, the outline's whole blue on it.
  ASSERT_GT(outline_alpha(1, 2), 100);
  // Adding leaves what is underneath alone. Red stays at 128, which is 0x80 over black, while blue
  // rises by the outline's full alpha; ordinary blending would have dimmed the red.
  EXPECT_NEAR(channel(1, 2, 0), outline_alpha(1, 2), 2);
  EXPECT_NEAR(channel(1, 2, 16), 128, 2);
  // Beside the object and two pixels out of it.
  EXPECT_NEAR(channel(0, 2, 0), outline_alpha(0, 2), 2);
  // Pixel (2, 0) is two rows above the block, the furthest the width of 2 reaches. Pixel (2, 2)
  // lies inside the opaque block and must get no blue.
  EXPECT_GT(channel(2, 0, 0), 0);
  EXPECT_EQ(channel(2, 2, 0), 0);
}

// The contour's colour keeps each channel to a byte: a channel past 255 or below 0 is clamped and
// reported (read raw, 300 came out as another colour); a text of no colour is black, reported.
TEST_F(ObjDrawerTest, TheContourColourKeepsItsChannelsToAByte) {
  const struct {
    const char* text;
    uint32_t rgb;
    bool reported;
  } cases[] = {{"0;0;255", 0x0000ffu, false},   {"10; 20; 30", 0x0a141eu, false}, {"0;0;300", 0x0000ffu, true},
               {"-5;0;255", 0x0000ffu, true},    {"1e10;0;0", 0xff0000u, true},   {"255;0", 0x000000u, true},
               {"red", 0x000000u, true}};
  const std::string contour = "menu/game/ObjDrawer/contour_params/@";
  skin.values[contour + "width"] = "2";
  skin.values[contour + "alpha0"] = "255";
  skin.values[contour + "alpha1"] = "255";
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    skin.values[contour + "color"] = c.text;
    // Each skin file and key is reported once: a file name of its own for each case.
    skin.file = "skin" + std::to_string(index++) + ".xml";
    logic::test::LogCapture log;
    // The index has already moved on, so the first case pairs skin0.xml with "pic1"; the update
    // below uses the same value.
    add("pic" + std::to_string(index), 1);
    ObjDrawer::Host host = make_host();
    host.picture = [](const logic::PresentationData&) { return block_picture(6, 6, 1, {2, 2, 4, 4}, 0xffff0000u); };
    ObjDrawer drawer(host);
    drawer.update(StrDup("pic" + std::to_string(index)), {10.f, 10.f}, {}, 0.f);
    Gleam::MemoryImage frame;
    frame.CreateBlank(30, 30);
    Gleam::Graphics g(&frame);
    // Drawing with the contour on is what fills `contours_frames`, so it has to come before the
    // outline is read.
    drawer.draw_with_light(g, true);
    ASSERT_EQ(drawer.m_presentation_last->contours_frames.size(), 1u);
    Gleam::MemoryImage& outline = *drawer.m_presentation_last->contours_frames[0];
    // A pixel beside the object, where the outline is whole.
    const uint32_t pixel = outline.GetBits()[(2 + 2) * outline.Width() + 2 + 1];
    // The colour is compared only where the outline has real alpha; the mask then leaves alpha out
    // of the comparison.
    ASSERT_GT(pixel >> 24, 100u);
    EXPECT_EQ(pixel & 0xffffffu, c.rgb);
    EXPECT_EQ(log.has("contour_params/@color in " + skin.file), c.reported) << log.text();
  }
}

// At (4, 4) the 10 x 10 frame spans pixels 4 to 13, so its red outline has corners at (4, 4) and
// (13, 13). The block moves to x 7 to 10 and y 6 to 8, giving white corners at (7, 6) and (10, 8).
// Pixel (8, 7) is inside both outlines and stays blue.
TEST_F(ObjDrawerTest, TheDebugSettingOutlinesTheStripFrameAndTheVisibleBox) {
  add("strip", 2);
  ObjDrawer::Host host = make_host();
  // Two 10 x 10 frames; the first holds an opaque 4 x 3 block at (3, 2).
  host.picture = [](const logic::PresentationData&) { return block_picture(20, 10, 2, {3, 2, 7, 5}, 0xff0000ffu); };
  ObjDrawer drawer(host);
  drawer.update(StrDup("strip"), {4.f, 4.f}, {}, 0.f);
  // One drawer is drawn with the setting off and then on, so a change must take effect at the next
  // draw without a new update.
  for (bool on : {false, true}) {
    set_draw_image_visible_box(on);
    Gleam::MemoryImage frame;
    frame.CreateBlank(24, 24);
    Gleam::Graphics g(&frame);
    drawer.draw(g);
    // Colours to within the blend's rounding.
    const auto at = [&frame](int x, int y) { return frame.GetBits()[x + y * 24] & 0xf0f0f0u; };
    constexpr uint32_t red = 0xf00000u, white = 0xf0f0f0u, blue = 0xf0u;
    EXPECT_EQ(at(4, 4), on ? red : 0u);
    EXPECT_EQ(at(13, 13), on ? red : 0u);
    EXPECT_EQ(at(7, 6), on ? white : blue);
    EXPECT_EQ(at(10, 8), on ? white : blue);
    EXPECT_EQ(at(8, 7), blue);
  }
  // The loop ends with the setting on, and it is not part of the drawer, so it is switched off by
  // hand.
  set_draw_image_visible_box(false);
}

}  // namespace
}  // namespace varok::game::gui

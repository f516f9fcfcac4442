#include "Gui/editor/BrushEffectEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "Gui/editor/GameScreensHost.h"
#include "Gui/scene/BrushEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/BrushParams.h"
#include "logic/LogCapture.h"
#include "platform/WinMessages.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

using logic::test::LogCapture;

constexpr int kP = 0x50, kR = 0x52, kS = 0x53;

std::string editor_bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t at_point(int x, int y) { return (static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x); }

class BrushEffectEditorTest : public test::GameScreensHost, public ::testing::Test {
 protected:
  BrushEffectEditorTest() {
    game.step = 0.01f;
    WriteProperties("<BrushEffectEditor dimensions=\"64;48\"><BrushParams size=\"6\" smooth_len=\"2\"/></BrushEffectEditor>");
  }
  void WriteProperties(const std::string& inside) {
    std::ofstream(folder / "properties.xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<app ProdName=\"P\">"
                                             << inside << "</app>\n";
  }
  std::shared_ptr<BrushEffectEditor> Pushed(const std::string& properties = std::string()) {
    auto editor = BrushEffectEditor::create(system, properties.empty() ? folder / "properties.xml" : properties,
                                            folder / "brush_data.dat");
    system.push(*editor);
    system.calculate();
    return editor;
  }
  void MoveTo(int x, int y) { system.translate_message(platform::WM_MOUSEMOVE, 0, at_point(x, y)); }
  void Press() { system.translate_message(platform::WM_LBUTTONDOWN, 1, 0); }
  void Release() { system.translate_message(platform::WM_LBUTTONUP, 0, 0); }
  void Key(int key) {
    system.translate_message(platform::WM_KEYDOWN, static_cast<uint32_t>(key), 0);
    system.translate_message(platform::WM_KEYUP, static_cast<uint32_t>(key), 0);
  }
  // Paints a stroke by hand from the first point through the others, one update each.
  void Paint(std::initializer_list<math::Point2<int>> points) {
    bool first = true;
    for (const math::Point2<int>& p : points) {
      MoveTo(p.x, p.y);
      system.calculate();
      if (first) Press();
      first = false;
    }
    Release();
  }

  testing_support::TempFolder folder;
};

// The painting area's size and the brush from the properties: a malformed size is reported and
// read as far as it goes; an unreadable brush gives a brush of 20 and the report.
TEST_F(BrushEffectEditorTest, DimensionsAndBrushFromTheProperties) {
  struct Case {
    const char* inside;
    math::Point2<int> size;
    float brush;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {"<BrushEffectEditor dimensions=\"800;600\"><BrushParams size=\"30\"/></BrushEffectEditor>", {800, 600}, 30, {}},
      {"<BrushEffectEditor dimensions=\"800\"><BrushParams size=\"30\"/></BrushEffectEditor>",
       {800, 0}, 30, {"incorrect string for Vector2I: 800"}},
      {"<BrushEffectEditor dimensions=\"\"><BrushParams size=\"30\"/></BrushEffectEditor>",
       {0, 0}, 30, {"incorrect string for Vector2I: "}},
      {"<BrushEffectEditor><BrushParams size=\"30\"/></BrushEffectEditor>",
       {0, 0}, 30, {"EXPECT: xml_reader.exists(size_key)", "incorrect string for Vector2I: "}},
      {"<BrushEffectEditor dimensions=\"800;600\"/>", {800, 600}, 20, {"EXPECT: brush_params_loaded"}},
      {"<BrushEffectEditor dimensions=\"800;600\"><BrushParams size=\"wide\"/></BrushEffectEditor>",
       {800, 600}, 20, {"Cannot convert", "EXPECT: brush_params_loaded"}},
      // A damaged size would ask for gigabytes of picture.
      {"<BrushEffectEditor dimensions=\"900000;-4\"><BrushParams size=\"30\"/></BrushEffectEditor>",
       {BrushEffectEditor::kMaxSide, 0}, 30, {"is held to 0..4096"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside);
    WriteProperties(c.inside);
    LogCapture log;
    auto editor = BrushEffectEditor::create(system, folder / "properties.xml", folder / "brush_data.dat");
    EXPECT_EQ(editor->dimensions(), c.size);
    EXPECT_EQ(editor->control().dimensions(), (math::Dimensions2{c.size.x, c.size.y}));
    EXPECT_EQ(editor->brush().size, c.brush);
    for (const std::string& report : c.reports) EXPECT_TRUE(log.has(report)) << report << "\n" << log.text();
    if (c.reports.empty()) EXPECT_FALSE(log.has("EXPECT")) << log.text();
  }
  LogCapture log;
  auto missing = BrushEffectEditor::create(system, folder / "none.xml", folder / "brush_data.dat");
  EXPECT_EQ(missing->dimensions(), (math::Point2<int>{0, 0}));
  EXPECT_EQ(missing->brush().size, BrushEffectEditor::kDefaultBrushSize);
  EXPECT_TRUE(log.has("EXPECT: brush_params_loaded"));
  // Nothing to paint on, and nothing breaks.
  system.push(*missing);
  system.calculate();
  Paint({{3, 3}, {9, 9}});
  Key(kP);
  system.calculate();
  Key(kS);
}

// The press starts the stroke where the pointer was at the end of the last update; release and S
// keep it; R starts it afresh at the pointer; during playing the outline follows the stroke.
TEST_F(BrushEffectEditorTest, StrokesStartStopRestartAndPlay) {
  auto editor = Pushed();
  BrushEffect& effect = editor->effect();
  MoveTo(10, 10);
  system.calculate();
  MoveTo(20, 12);
  Press();
  ASSERT_EQ(effect.state(), BrushEffect::state_painting);
  ASSERT_EQ(effect.stroke_keys().positions.size(), 1u);
  EXPECT_EQ(effect.stroke_keys().positions[0].position, (math::Vector2<float>{10, 10})) << "the last update's pointer";
  system.calculate();
  MoveTo(30, 20);
  system.calculate();
  Release();
  EXPECT_EQ(effect.state(), BrushEffect::state_idle);
  ASSERT_EQ(effect.stroke_keys().positions.size(), 3u);
  EXPECT_EQ(effect.stroke_keys().positions[2].position, (math::Vector2<float>{30, 20}));
  EXPECT_FLOAT_EQ(effect.stroke_duration(), 0.02f);
  // Moves while idle record nothing; S keeps the stroke too.
  MoveTo(40, 40);
  system.calculate();
  Key(kS);
  EXPECT_EQ(effect.stroke_keys().positions.size(), 3u);
  EXPECT_EQ(editor->outline_position(), (math::Point2<int>{40, 40}));

  // Playing: the outline is on the stroke, wherever the mouse is.
  Key(kP);
  ASSERT_EQ(effect.state(), BrushEffect::state_playing);
  MoveTo(60, 5);
  system.calculate();
  const math::Vector2<float> on_stroke = effect.brush_position();
  EXPECT_EQ(editor->outline_position(),
            (math::Point2<int>{static_cast<int>(on_stroke.x), static_cast<int>(on_stroke.y)}));
  EXPECT_NE(editor->outline_position(), (math::Point2<int>{60, 5}));
  EXPECT_GE(on_stroke.x, 10.f);
  EXPECT_LE(on_stroke.x, 30.f);

  // R while painting: a fresh recording at the pointer of the last update.
  Press();
  system.calculate();
  MoveTo(50, 30);
  system.calculate();
  Key(kR);
  ASSERT_EQ(effect.state(), BrushEffect::state_painting);
  ASSERT_EQ(effect.stroke_keys().positions.size(), 1u);
  EXPECT_EQ(effect.stroke_keys().positions[0].position, (math::Vector2<float>{50, 30}));
}

// The picture shows what the stroke uncovered: black where painted, white elsewhere, with the
// brush's outline in white over it.
TEST_F(BrushEffectEditorTest, TheAreaShowsThePaintedStroke) {
  auto editor = Pushed();
  Paint({{10, 24}, {30, 24}, {50, 24}});
  Gleam::MemoryImage frame;
  frame.CreateBlank(64, 48);
  frame.ClearAll();
  Gleam::Graphics g(&frame);
  MoveTo(200, 200);
  system.calculate();
  editor->on_draw(g);
  const uint32_t* bits = frame.GetBits();
  EXPECT_EQ(bits[24 * 64 + 30] & 0xFFFFFFu, 0u) << "painted";
  EXPECT_EQ(bits[2 * 64 + 30] & 0xFFFFFFu, 0xFFFFFFu) << "untouched";
}

// F2 writes the stroke, F3 reads it back, F2 again gives the same bytes; a damaged file on F3 is
// reported and the recorded stroke stays; a file that cannot be written keeps the old one.
TEST_F(BrushEffectEditorTest, SavedStrokesLoadBackAndDamageKeepsTheStroke) {
  auto editor = Pushed();
  Paint({{5, 5}, {20, 8}, {33, 30}});
  Key(platform::VK_F2);
  const std::string first = editor_bytes_of(folder / "brush_data.dat");
  ASSERT_FALSE(first.empty());
  Paint({{40, 40}, {41, 41}});
  Key(platform::VK_F3);
  ASSERT_EQ(editor->effect().stroke_keys().positions.size(), 3u);
  EXPECT_EQ(editor->effect().stroke_keys().positions[1].position, (math::Vector2<float>{20, 8}));
  Key(platform::VK_F2);
  EXPECT_EQ(editor_bytes_of(folder / "brush_data.dat"), first);

  std::ofstream(folder / "brush_data.dat", std::ios::binary) << first.substr(0, first.size() - 5);
  Paint({{40, 40}, {41, 41}});
  {
    LogCapture log;
    Key(platform::VK_F3);
    EXPECT_TRUE(log.has("brush_data.dat")) << log.text();
  }
  ASSERT_EQ(editor->effect().stroke_keys().positions.size(), 2u);
  EXPECT_EQ(editor->effect().stroke_keys().positions[0].position, (math::Vector2<float>{40, 40}));

  // A folder where the file should be: the save fails, is reported, and the program goes on.
  auto blocked = BrushEffectEditor::create(system, folder / "properties.xml", folder.path());
  LogCapture log;
  blocked->on_key_press(platform::VK_F2);
  EXPECT_TRUE(log.has("Could not write the brush stroke")) << log.text();
}

// Random presses, releases, moves and keys: the state is always one of three, the recording's
// times never go back, a press or R records from the last update's pointer, and during playing
// the outline sits on the stroke.
TEST_F(BrushEffectEditorTest, RandomInputKeepsTheEditorsInvariants) {
  auto editor = Pushed();
  BrushEffect& effect = editor->effect();
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> action(0, 7), coordinate(-20, 90);
    for (int step = 0; step < 60; ++step) {
      const math::Point2<int> before = editor->last_pointer();
      switch (action(random)) {
        case 0:
          Press();
          ASSERT_EQ(effect.state(), BrushEffect::state_painting);
          ASSERT_EQ(effect.stroke_keys().positions.size(), 1u);
          ASSERT_EQ(effect.stroke_keys().positions[0].position,
                    (math::Vector2<float>{static_cast<float>(before.x), static_cast<float>(before.y)}));
          break;
        case 1: Release(); break;
        case 2: Key(kP); break;
        case 3: Key(kS); break;
        case 4: Key(kR); break;
        default: MoveTo(coordinate(random), coordinate(random)); break;
      }
      system.calculate();
      const int state = effect.state();
      ASSERT_TRUE(state == BrushEffect::state_idle || state == BrushEffect::state_painting ||
                  state == BrushEffect::state_playing);
      const auto& keys = effect.stroke_keys().positions;
      for (size_t k = 1; k < keys.size(); ++k) ASSERT_GE(keys[k].time, keys[k - 1].time);
      if (state == BrushEffect::state_playing) {
        const math::Vector2<float> p = effect.brush_position();
        ASSERT_EQ(editor->outline_position(), (math::Point2<int>{static_cast<int>(p.x), static_cast<int>(p.y)}));
      }
    }
  }
}

}  // namespace
}  // namespace varok::game::gui

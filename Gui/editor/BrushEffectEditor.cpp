/*
 * Feeds the mouse pointer to a brush effect and draws the effect's picture with the brush outline
 * on top. The constructor reads the area and the brush once, wires the input control's press,
 * release and key callbacks to the screen, and hands a blank picture to the effect. From then on
 * the effect's state decides what an update does: a painted stroke takes the pointer, a played one
 * moves on by the time step. Pointer positions come in screen coordinates and are made relative to
 * the control before the effect sees them.
 */
#include "Gui/editor/BrushEffectEditor.h"

#include <algorithm>
#include <exception>

#include "Gui/scene/BrushEffect.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameControls.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/BrushParams.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {
namespace {

constexpr int kPlayKey = 0x50;
constexpr int kRestartKey = 0x52;
constexpr int kStopKey = 0x53;
constexpr int kSaveKey = 0x71;
constexpr int kLoadKey = 0x72;
constexpr const char* kDimensionsKey = "BrushEffectEditor/@dimensions";
constexpr const char* kBrushKey = "BrushEffectEditor/BrushParams";

// "width;height"; a missing key, a text without ";" and sides out of range are reported.
math::Point2<int> read_dimensions(const std::string& properties_file) {
  gleam::XmlAttributesReader reader;
  // A file that does not load gives an empty area without a report from here. One that loads but
  // lacks the key is reported, and parsing still goes on with whatever the reader returns.
  if (!reader.load(properties_file)) return {0, 0};
  if (!reader.exists(kDimensionsKey)) expect_failed("xml_reader.exists(size_key)");
  const logic::Vector2I read = logic::string_to_vector2i(reader.value(kDimensionsKey), true);
  // Each side is held separately: "5000;300" becomes 4096 by 300, and a negative side becomes 0.
  // The comparison below reports the change with the original text.
  const math::Point2<int> size{std::clamp(read.x, 0, BrushEffectEditor::kMaxSide),
                               std::clamp(read.y, 0, BrushEffectEditor::kMaxSide)};
  if (size.x != read.x || size.y != read.y)
    report_data_fault(std::string(kDimensionsKey) + " in " + properties_file + " is held to 0.." +
                      std::to_string(BrushEffectEditor::kMaxSide) + ": " + reader.value(kDimensionsKey));
  return size;
}

lib::BrushParams read_brush(const std::string& properties_file) {
  lib::BrushParams brush;
  // Stays false when read_xml() throws, so a malformed value and a missing brush both end at the
  // default below.
  bool loaded = false;
  try {
    loaded = brush.read_xml(properties_file, kBrushKey);
  } catch (const std::exception& e) {
    // A size or opacity that is not a number.
    report_data_fault(std::string(kBrushKey) + " in " + properties_file + ": " + e.what());
  }
  if (loaded) return brush;
  expect_failed("brush_params_loaded");
  // The record is made anew because a read that threw midway may have filled some of its fields.
  // The default is 20 wide with a smoothing length of 10.
  brush = lib::BrushParams{};
  brush.size = BrushEffectEditor::kDefaultBrushSize;
  brush.smooth_len = BrushEffectEditor::kDefaultBrushSize * 0.5f;
  return brush;
}

math::Vector2<float> as_floats(math::Point2<int> p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

int outline_coordinate(float v) {
  // The test is written as a negation so that a NaN fails it too. Converting a NaN or a value
  // beyond int's range is undefined, and 1e9 still fits a 32-bit int.
  if (!(v > -1e9f && v < 1e9f)) return 0;
  return static_cast<int>(v);
}

}  // namespace

struct BrushEffectEditor::Impl {
  std::string stroke_file;
  float dt = 0;
  math::Point2<int> dimensions{};
  lib::BrushParams brush;
  std::shared_ptr<const lib::BrushMask> mask;
  std::shared_ptr<Gleam::MemoryImage> picture;
  math::Point2<int> last_pointer{};
  InputControl input;
  BrushEffect effect;
};

BrushEffectEditor::BrushEffectEditor(gleam::ScreenSystem& system, const std::string& properties_file,
                                     const std::string& stroke_file)
    : BasicScreen(system, kSkinPath), m(std::make_unique<Impl>()) {
  m->stroke_file = stroke_file;
  m->dt = update_step_seconds();
  // Gives a stroke that begins before the first update a real starting point.
  m->last_pointer = system.input().position();
  m->input.attach_to(control());
  m->input.set_position({0, 0});
  // The callbacks hold a bare this. The input control is part of the Impl that the screen owns, so
  // it goes away with the screen.
  m->input.set_on_key_press([this](int key) { on_key_press(key); });
  m->input.set_on_select_press([this] { start_painting(); });
  m->input.set_on_select_release([this] { stop_painting(); });

  m->dimensions = read_dimensions(properties_file);
  control().set_dimensions({m->dimensions.x, m->dimensions.y});
  m->input.set_dimensions({m->dimensions.x, m->dimensions.y});
  m->brush = read_brush(properties_file);
  // The mask serves the outline alone; strokes are given the brush parameters themselves.
  m->mask = lib::BrushMask::create(m->brush);

  m->picture = std::make_shared<Gleam::MemoryImage>();
  m->picture->CreateBlank(m->dimensions.x, m->dimensions.y);
  m->picture->ClearAll();
  {
    // The drawing context is confined to this block, so it is gone before the effect receives the
    // picture.
    Gleam::Graphics g(m->picture.get());
    g.SetColor(Gleam::Color(0, 0, 0, 255));
    g.SetDrawMode(0);
    g.FillRect(0, 0, m->dimensions.x, m->dimensions.y);
  }
  m->effect.set_image(m->picture, BrushEffect::image_type_simple, 10);
}

BrushEffectEditor::~BrushEffectEditor() = default;

std::shared_ptr<BrushEffectEditor> BrushEffectEditor::create(gleam::ScreenSystem& system,
                                                             const std::string& properties_file,
                                                             const std::string& stroke_file) {
  return std::make_shared<BrushEffectEditor>(system, properties_file, stroke_file);
}

math::Point2<int> BrushEffectEditor::pointer_in_area() const {
  const math::Point2<int> pointer = screen_system().input().position();
  const math::Point2<int> at = control().position();
  // With the pointer at (130, 90) and the control at (100, 50) the result is (30, 40). It may be
  // negative or beyond the area when the pointer is outside.
  return {pointer.x - at.x, pointer.y - at.y};
}

void BrushEffectEditor::start_painting() {
  // last_pointer is kept in screen coordinates, so the control's position is taken off here as
  // pointer_in_area() does for the live pointer.
  const math::Point2<int> at = control().position();
  m->effect.begin_stroke(as_floats({m->last_pointer.x - at.x, m->last_pointer.y - at.y}), m->brush,
                         BrushEffect::paint_mode_appear);
}

void BrushEffectEditor::stop_painting() { m->effect.stop(); }

void BrushEffectEditor::on_key_press(int key) {
  switch (key) {
    case kPlayKey:
      m->effect.play(BrushEffect::paint_mode_appear, m->effect.stroke_duration());
      break;
    case kRestartKey:
      start_painting();
      break;
    case kStopKey:
      m->effect.stop();
      break;
    case kSaveKey:
    case kLoadKey:
      // The stroke stays as it was when its file cannot be written or read; the developer learns
      // why rather than losing the program.
      try {
        if (key == kSaveKey)
          m->effect.save(m->stroke_file);
        else
          m->effect.load(m->stroke_file);
      } catch (const std::exception& e) {
        report_data_fault(m->stroke_file + ": " + e.what());
      }
      break;
    default:
      break;
  }
}

void BrushEffectEditor::on_calculate() {
  // Only the push effect, which the skin may give; the screen's own work follows.
  BasicScreen::on_calculate();
  switch (m->effect.state()) {
    case BrushEffect::state_painting:
      m->effect.move_brush(m->dt, as_floats(pointer_in_area()));
      break;
    case BrushEffect::state_playing:
      m->effect.update_playing(m->dt);
      break;
    default:
      break;
  }
  // Stored after the effect has moved, so that a press handled before the next update starts where
  // this update left the pointer.
  m->last_pointer = screen_system().input().position();
  control().mark_dirty();
}

math::Point2<int> BrushEffectEditor::outline_position() const {
  // A replayed stroke has its own current point, already relative to the area. It passes through
  // outline_coordinate() because it comes from the effect as floats, possibly out of a loaded
  // file.
  if (m->effect.state() != BrushEffect::state_playing) return pointer_in_area();
  const math::Vector2<float> p = m->effect.brush_position();
  return {outline_coordinate(p.x), outline_coordinate(p.y)};
}

void BrushEffectEditor::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  g.SetColor(Gleam::Color(255, 255, 255));
  // The white ground comes first, then the stroke's picture, then the outline, so that the outline
  // stays visible over painted parts.
  g.FillRect(0, 0, m->dimensions.x, m->dimensions.y);
  if (m->effect.has_picture())
    if (const std::shared_ptr<Gleam::MemoryImage>& image = m->effect.parts_image()) g.DrawImage(image.get(), 0, 0);
  if (m->mask) BrushEffect::draw_brush_mask(g, outline_position(), *m->mask);
}

void BrushEffectEditor::on_cancel() { screen_system().pop(); }

BrushEffect& BrushEffectEditor::effect() const { return m->effect; }
math::Point2<int> BrushEffectEditor::dimensions() const { return m->dimensions; }
const lib::BrushParams& BrushEffectEditor::brush() const { return m->brush; }
math::Point2<int> BrushEffectEditor::last_pointer() const { return m->last_pointer; }

}  // namespace varok::game::gui

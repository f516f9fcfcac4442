/*
 * Brings a pushed screen in by drawing a picture of it that start takes once. A name from the skin
 * picks the wave or the brush; the fader cannot be had by name here. An effect goes through start,
 * then update step by step until it returns false, with draw in between, and finish lets the
 * pictures go. Progress from 0 to 1 drives the darkening of the window and, in the wave and the
 * fader, the alpha of the picture. As update is given no time, the length of a step is read once
 * in the constructor.
 */
#include "Gui/play/PushScreenEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Gui/scene/BrushEffect.h"
#include "Gui/scene/GameAppAccess.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "logic/GridMesh.h"
#include "logic/ImageTiles.h"
#include "logic/SkinVectors.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/BasicScreen.h"

namespace varok::game::gui {

namespace {

constexpr const char* kWavePath = "menu/wave_push_screen_effect";
constexpr const char* kPushDialogsPath = "menu/dialogs/";

math::Dimensions2 window_size() {
  const gleam::AppAccess* app = gleam::find_app_access();
  return app != nullptr ? app->size() : math::Dimensions2{};
}

// Rounds to the nearest byte: 0.5 gives 127.5, which the added half and the cut turn into 128, and
// 1 gives 255. Nothing is clamped, so the alpha has to lie between 0 and 1.
int alpha_byte(float alpha) { return static_cast<int>(alpha * 255.0f + 0.5f); }

// The window darkened by the screen's dimming alpha, scaled by how far the effect has come.
void fill_darkening(Gleam::Graphics& g, const gleam::BasicScreen& screen, float progress) {
  const Gleam::Color colour = g.GetColor();
  const math::Dimensions2 size = window_size();
  // A dimming alpha of 0.5 at progress 0.5 makes 0.25, drawn as 64. The context's colour is put
  // back below, because the effects go on drawing with the same context.
  g.SetColor(Gleam::Color(0, 0, 0, alpha_byte(screen.alpha() * progress)));
  g.FillRect(0, 0, size.width, size.height);
  g.SetColor(colour);
}

// The control is visible only while the picture is taken and then returns to the state it had, so
// a screen that is still hidden can be captured. The caller owns the picture and has to be ready
// for null.
std::unique_ptr<Gleam::MemoryImage> capture(gleam::BasicScreen& screen) {
  gleam::Control& control = screen.control();
  const bool visible = control.is_visible();
  control.set_visible(true);
  std::unique_ptr<Gleam::MemoryImage> picture = gleam::create_screen_image(screen);
  control.set_visible(visible);
  return picture;
}

bool debug_flag(const char* key) { return gleam::app_config().get<bool>(key, false); }

}  // namespace

std::unique_ptr<gleam::PushScreenEffect> make_push_screen_effect(gleam::BasicScreen& screen,
                                                                 const std::string& skin_path) {
  gleam::SkinAccess& common = gleam::common_skin_access();
  std::string name = common.string(skin_path, "push_screen_effect_type", "");
  std::string path = skin_path;
  gleam::SkinAccess& language = gleam::skin_access();
  // The dialog type is asked only when the path itself names no effect. The path changes together
  // with the name, so a brush found through the type "x" reads its settings under
  // "menu/dialogs/x". An empty type leaves the name empty and the result null.
  if (name.empty() && language.value_exist(skin_path, "type")) {
    const std::string type = language.string(skin_path, "type", "");
    path = type.empty() ? std::string() : kPushDialogsPath + type;
    if (!path.empty()) name = common.string(path, "push_screen_effect_type", "");
  }
  return create_push_screen_effect(screen, name, path);
}

std::unique_ptr<gleam::PushScreenEffect> create_push_screen_effect(gleam::BasicScreen& screen,
                                                                   const std::string& effect_type,
                                                                   const std::string& skin_path) {
  if (effect_type == "WavePushScreenEffect") return std::make_unique<WavePushScreenEffect>(screen);
  if (effect_type == "BrushPushScreenEffect") {
    gleam::SkinAccess& common = gleam::common_skin_access();
    // An explicit path lets several screens share one set of brush settings; otherwise they are
    // expected in a child node of the path that named the effect.
    const std::string brush_path = common.value_exist(skin_path, "BrushPushScreenEffect_skin_path")
                                       ? common.string(skin_path, "BrushPushScreenEffect_skin_path", "")
                                       : skin_path + "/BrushPushScreenEffect";
    return std::make_unique<BrushPushScreenEffect>(screen, brush_path);
  }
  VAROK_EXPECT(effect_type.empty());
  return nullptr;
}

// --- Wave ---

WavePushScreenEffect::WavePushScreenEffect(gleam::BasicScreen& screen)
    : PushScreenEffect(screen), m_dt(update_step_seconds()) {
  gleam::SkinAccess& common = gleam::common_skin_access();
  const float fade_time = common.float_value_in(kWavePath, "fade_time", 0.0f, bounds::effect_seconds);
  // A zero time makes the rate infinite: the effect ends at its first update.
  if (!(fade_time > 0)) expect_failed("fade_time() > 0");
  // Progress per second: a fade_time of 0.5 gives 2, so a step of 0.01 seconds adds 0.02 and the
  // effect takes about 50 updates.
  m_rate = 1.0f / fade_time;
  m_segment_height = common.int_value_in(kWavePath, "segment_height", 0, bounds::size);
  // Radians per second, pixels, and radians per row.
  m_wave_speed = common.float_value_in(kWavePath, "wave_speed", 0.0f, Range<float>{-1000.0f, 1000.0f});
  m_amplitude_max = common.float_value_in(kWavePath, "wave_amplitude_max", 0.0f, bounds::size_f);
  m_stretching = common.float_value_in(kWavePath, "wave_stretching", 0.0f, Range<float>{-1000.0f, 1000.0f});
}

WavePushScreenEffect::~WavePushScreenEffect() = default;

// A draw after this only darkens the window, and strip_x takes the picture as 0 wide.
void WavePushScreenEffect::finish() { m_picture.reset(); }

// Without 3D the effect begins at its end: the first draw shows the picture at full alpha and the
// first update returns false. The picture is taken all the same, because draw needs it.
void WavePushScreenEffect::start() {
  m_progress = 0;
  m_phase = 0;
  m_picture = capture(screen());
  if (!app_3d_enabled()) m_progress = 1;
}

bool WavePushScreenEffect::update() {
  m_phase += m_wave_speed * m_dt;
  // Taken before the progress moves on, so the first update after a normal start sways by the full
  // m_amplitude_max, while a start at progress 1 gives 0 and the strips line up.
  m_amplitude = (1.0f - m_progress) * m_amplitude_max;
  m_progress = std::min(1.0f, m_progress + m_dt * m_rate);
  return m_progress < 1.0f;
}

// The picture is centred and then swayed. The row is part of the angle, which bends the strips
// into a wave down the picture. In a window 800 wide a picture 300 wide rests at 400 - 150 = 250,
// and an amplitude of 10 moves its strips between 240 and 260.
float WavePushScreenEffect::strip_x(int y, int window_width) const {
  const int w = m_picture ? m_picture->width : 0;
  return static_cast<float>(window_width / 2 - w / 2) +
         std::sin(m_phase + m_stretching * static_cast<float>(y)) * m_amplitude;
}

void WavePushScreenEffect::draw(Gleam::Graphics& g) {
  fill_darkening(g, screen(), m_progress);
  if (!m_picture || m_picture->height == 0) return;
  const math::Dimensions2 window = window_size();
  const int w = m_picture->width;
  const int h = m_picture->height;
  // A strip height of 0 or less would never reach the bottom: the picture is then one strip.
  const int segment = m_segment_height > 0 ? m_segment_height : h;
  const bool overlap = !app_3d_enabled();
  const Gleam::Color colour = g.GetColor();
  const bool tint = g.GetTintImages();
  // White with the progress as its alpha fades the picture without changing its hues. The colour
  // and the tint switch belong to the context and are both restored after the loop.
  g.SetColor(Gleam::Color(255, 255, 255, alpha_byte(m_progress)));
  g.SetTintImages(true);
  for (int y = 0; y < h; y += segment) {
    const int bottom = std::min(y + segment, h);
    const bool last = bottom == h;
    // In software each strip but the last also draws the first row of the next. With h = 100 and
    // strips of 30 they begin at 0, 30, 60 and 90: the first covers 31 rows, the last only 10. The
    // tint alpha is 255 by then, since start has set the progress to 1, so the tint does not make
    // the doubled row stand out.
    const int grow = overlap && !last ? 1 : 0;
    const Gleam::Rect source(0, y, w, std::min(h, bottom + grow) - y);
    const int top = y + window.height / 2 - h / 2;
    // Drawn in software the strips stand still (the effect has ended at once): whole pixels keep
    // them on the plain tinted blit instead of the filtered one.
    if (overlap)
      g.DrawImage(m_picture.get(), static_cast<int>(std::lround(strip_x(y, window.width))), top, source);
    else
      g.DrawImageSubpixelRect(m_picture.get(), strip_x(y, window.width), static_cast<float>(top), source);
  }
  g.SetColor(colour);
  g.SetTintImages(tint);
}

// --- Brush ---

namespace {

constexpr const char* kBrushSkinPath = "menu/BrushPushScreenEffect";
constexpr const char* kBrushPicture = "data/Gui/Effects/BrushPushScreenEffect/brush";
constexpr const char* kStartSound = "data/sound/game/BrushPushScreenEffect/start";
constexpr int kDefaultMeshWidth = 10;

// Read from the node that all brush effects share, not from the skin path of the single effect.
// Without a name the simple type is used.
int brush_image_type() {
  const std::string name = gleam::common_skin_access().string(kBrushSkinPath, "image_type", "");
  return name.empty() ? BrushEffect::image_type_simple : brush_image_type_from_str(name);
}

// The part of the picture, its pixels as they are.
std::shared_ptr<Gleam::MemoryImage> copy_part(Gleam::MemoryImage& picture, math::Point2<int> at, math::Dimensions2 size) {
  auto part = std::make_shared<Gleam::MemoryImage>();
  part->CreateBlank(size.width, size.height);
  // The caller must have checked that the part lies within the picture, as no row is tested here.
  // Row y starts at (at.y + y) * width + at.x: in a picture 100 wide, a part at 10, 5 begins with
  // pixel 510.
  const uint32_t* from = picture.GetBits();
  uint32_t* to = part->GetBits();
  for (int y = 0; y < size.height; ++y)
    std::copy_n(from + static_cast<size_t>(at.y + y) * static_cast<size_t>(picture.width) + static_cast<size_t>(at.x),
                size.width, to + static_cast<size_t>(y) * static_cast<size_t>(size.width));
  // The pixels were written straight into the buffer, so the image has to be told of the change.
  part->MarkBitsChanged();
  return part;
}

}  // namespace

// Keeps the brush, the image cache and the skin types out of the header.
struct BrushPushScreenEffect_Impl_ {
  lib::ImagesCache images;
  std::string skin_path;
  float dt = 0;
  // Borrowed from the screen's control, which has to keep the image alive for as long as the
  // effect draws it.
  Gleam::Image* background = nullptr;
  BrushEffect brush;
  // Set at each start: the switch or the drawing asks for no transition, or the stroke could not
  // be had.
  bool disabled = false;
  // Counted from the control's position, not from the window's corner. The size that follows
  // serves only the debug rectangle.
  math::Point2<int> box_offset;
  math::Point2<int> picture_size;
  // Moves the brush picture, in pixels, against the point of the stroke it follows.
  logic::Vector2I brush_shift;
};

BrushPushScreenEffect::BrushPushScreenEffect(gleam::BasicScreen& screen, const std::string& skin_path)
    : PushScreenEffect(screen), m(std::make_unique<BrushPushScreenEffect_Impl_>()) {
  m->skin_path = skin_path;
  m->dt = update_step_seconds();
}

BrushPushScreenEffect::~BrushPushScreenEffect() = default;

const std::string& BrushPushScreenEffect::skin_path() const { return m->skin_path; }
float BrushPushScreenEffect::played_time() const { return m->brush.played_time(); }
float BrushPushScreenEffect::total_time() const { return m->brush.play_time(); }
const BrushEffect& BrushPushScreenEffect::brush() const { return m->brush; }
bool BrushPushScreenEffect::disabled() const { return m->disabled; }

// Every way out before the brush plays leaves disabled set, and then update returns false at once
// and draw does nothing. The flag is worked out afresh here, so an effect that failed once may
// still run at its next start.
void BrushPushScreenEffect::start() {
  m->disabled = debug_flag("debug/@BrushPushScreenEffect_disable") || !app_3d_enabled();
  if (m->disabled) return;
  gleam::SkinAccess& common = gleam::common_skin_access();
  std::shared_ptr<Gleam::MemoryImage> screen_image = capture(screen());
  if (!VAROK_EXPECT(screen_image)) {
    without_transition();
    return;
  }
  auto* control = dynamic_cast<gleam::ScreenControl*>(&screen().control());
  // A control of another kind yields no background. That is reported but does not stop the effect:
  // draw leaves the background out.
  m->background = control != nullptr ? control->background_image() : nullptr;
  if (m->background == nullptr) expect_failed("m_screen_background_image");
  const std::string box = m->skin_path + "/box_for_brush";
  std::shared_ptr<Gleam::MemoryImage> picture;
  // With a box the brush paints in only that part of the screen, and around it just the background
  // is seen; without one it paints the whole captured picture. The sums for the right and bottom
  // edges are taken in 64 bits, so a huge position cannot wrap round and pass the test.
  if (common.value_exist(box, "position")) {
    const math::Point2<int> at = common.position(box);
    const math::Dimensions2 size = common.dimensions(box);
    m->box_offset = at;
    m->picture_size = {size.width, size.height};
    // (A box reaching out on the left or the top, or without pixels, has no part to copy either.)
    if (at.x >= 0 && at.y >= 0 && size.width > 0 && size.height > 0 &&
        int64_t{at.x} + size.width <= screen_image->width && int64_t{at.y} + size.height <= screen_image->height) {
      picture = copy_part(*screen_image, at, size);
    } else {
      expect_failed(
          "m_box_for_brush.position().x() + m_box_for_brush.dimensions().lx() <= screen_image->GetWidth() && "
          "m_box_for_brush.position().y() + m_box_for_brush.dimensions().ly() <= screen_image->GetHeight()");
    }
  } else {
    m->box_offset = {};
    // The size has to be read before the next line, where the move leaves screen_image null.
    m->picture_size = {screen_image->width, screen_image->height};
    picture = std::move(screen_image);
  }
  m->brush_shift = lib::skin_vector2i(kBrushSkinPath, "brush_shift");
  // Without a picture the brush has nothing to paint: the screen comes without the transition.
  if (!picture) {
    without_transition();
    return;
  }
  m->brush.set_image(picture, brush_image_type(),
                     common.int_value_in(kBrushSkinPath, "regular_triangles_mesh_width", kDefaultMeshWidth,
                                         Range<int>{1, 1024}));
  const std::string stroke = common.string(m->skin_path, "brush_data_fname", "");
  try {
    m->brush.load(stroke);
  } catch (const std::exception& e) {
    // Without its stroke the brush has nothing to play: the screen comes without the transition.
    expect_failed(e.what());
    without_transition();
    return;
  }
  m->brush.play(BrushEffect::paint_mode_appear, common.float_value_in(m->skin_path, "time", 0.0f, bounds::effect_seconds));
  // The returned picture is not needed yet. Asking for it now puts it into the cache, so the first
  // draw does not have to wait for it.
  m->images.image(kBrushPicture);
  if (gleam::AppAccess* app = gleam::find_app_access()) app->play_sound(kStartSound);
}

bool BrushPushScreenEffect::update() {
  if (m->disabled) return false;
  // The state is asked again after the step, because the step itself may bring the stroke to its
  // end.
  if (m->brush.state() == BrushEffect::state_playing) m->brush.update_playing(m->dt);
  return m->brush.state() == BrushEffect::state_playing && !m->brush.is_finished();
}

// The layers go from back to front: the darkening, the screen's background at full strength, the
// part painted so far and the brush picture. Each covers the one before, so the order matters.
void BrushPushScreenEffect::draw(Gleam::Graphics& g) {
  if (m->disabled) return;
  const float total = m->brush.play_time();
  // A stroke played in no time is shown whole; the played time may pass the end by a step.
  const float progress = total > 0 ? std::clamp(m->brush.played_time() / total, 0.0f, 1.0f) : 1.0f;
  fill_darkening(g, screen(), progress);
  const math::Point2<int> at = screen().control().position();
  if (m->background != nullptr) g.DrawImage(m->background, at.x, at.y);
  const math::Point2<int> box = at + m->box_offset;
  const Gleam::Color colour = g.GetColor();
  if (m->brush.has_picture()) {
    switch (m->brush.image_type()) {
      case BrushEffect::image_type_simple:
        g.DrawImage(m->brush.parts_image().get(), box.x, box.y);
        break;
      case BrushEffect::image_type_from_parts:
        m->brush.tiles().draw(g, box);
        break;
      case BrushEffect::image_type_with_regular_triangles: {
        lib::GridMesh& mesh = m->brush.mesh();
        const math::Vector2<float> place{static_cast<float>(box.x) + 0.5f, static_cast<float>(box.y) + 0.5f};
        // The mesh is moved only when the screen or the box has changed place. The vertices are
        // asked for after the move, so the triangles belong to the new place.
        if (mesh.position().x != place.x || mesh.position().y != place.y) mesh.set_position(place);
        const lib::GridMesh::Triangle* triangles = mesh.vertices();
        g.DrawTexturedTriangles(m->brush.parts_image().get(), triangles, mesh.triangles_count());
        if (debug_flag("debug/@debug_out")) {
          for (int i = 0; i < mesh.triangles_count(); ++i) {
            const Gleam::TriangleVertex* t = triangles[i];
            lib::draw_triangle_outline(g, {t[0].x, t[0].y}, {t[1].x, t[1].y}, {t[2].x, t[2].y},
                                       Gleam::Color(255, 0, 0, 255));
          }
        }
        break;
      }
      default:
        // An unknown type is reported in each draw; the darkening and the background are still
        // shown.
        expect_failed("false");
    }
  }
  if (debug_flag("debug/@draw_control_rect")) {
    g.SetColor(Gleam::Color(255, 0, 0, 255));
    g.DrawRect(box.x, box.y, m->picture_size.x, m->picture_size.y);
  }
  g.SetColor(colour);
  // The brush picture goes as soon as the stroke has ended, while the painted screen stays. The
  // stroke's position is cut to whole pixels before the shift is added: box 100, position 12.7 and
  // shift -20 give 92.
  if (m->brush.state() == BrushEffect::state_playing && !m->brush.is_finished()) {
    const std::shared_ptr<Gleam::Image> picture = m->images.image(kBrushPicture);
    const math::Vector2<float> position = m->brush.brush_position();
    if (picture)
      g.DrawImage(picture.get(), box.x + static_cast<int>(position.x) + m->brush_shift.x,
                  box.y + static_cast<int>(position.y) + m->brush_shift.y);
  }
}

// Start may already have filled the brush when it gives up, for example when the picture was set
// and only the stroke failed to load, so the brush is emptied as well as switched off.
void BrushPushScreenEffect::without_transition() {
  m->disabled = true;
  m->brush.clear();
  m->brush.stop();
}

// Leaves disabled untouched, so it still tells how the last start went once the effect is over.
// The next start has to fill the cache and the brush again.
void BrushPushScreenEffect::finish() {
  m->images.clear();
  m->brush.clear();
  m->brush.stop();
}

}  // namespace varok::game::gui

namespace varok::amber_vale {

// The time is in seconds and has to be above 0, as it is divided by just as it comes: 0.5 gives a
// rate of 2 per second.
FaderPushScreenEffect::FaderPushScreenEffect(gleam::BasicScreen& screen, float fade_time)
    : PushScreenEffect(screen), m_dt(game::gui::update_step_seconds()), m_rate(1.0f / fade_time) {}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::finish() { m_picture.reset(); }

// The fade does not depend on 3D, so it plays in software too. The helper sits in an unnamed
// namespace of game::gui and can be reached only from this source file, which ties the class to
// it.
void FaderPushScreenEffect::start() {
  m_progress = 0;
  m_picture = game::gui::capture(screen());
}

bool FaderPushScreenEffect::update() {
  m_progress = std::min(1.0f, m_progress + m_rate * m_dt);
  return m_progress < 1.0f;
}

void FaderPushScreenEffect::draw(Gleam::Graphics& g) {
  game::gui::fill_darkening(g, screen(), m_progress);
  if (!m_picture) return;
  const math::Dimensions2 window = game::gui::window_size();
  // The alpha is passed on the scale from 0 to 255, not from 0 to 1: progress 0.5 arrives as 128.
  gleam::draw_image_with_alpha(g, *m_picture,
                               {window.width / 2 - m_picture->width / 2, window.height / 2 - m_picture->height / 2},
                               static_cast<float>(game::gui::alpha_byte(m_progress)));
}

}  // namespace varok::amber_vale

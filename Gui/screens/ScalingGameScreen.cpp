/*
 * Drives the screen through three states: slide, scaling and complete. The constructor takes the
 * scene and display pictures and the box from the desktop and the skin; after that the calculate
 * step moves the state on through advance(), while drawing only shows the state it finds. Input
 * enters the same start_scaling() and complete(), so skipping and waiting reach the same end.
 * Where the skin asks for a click to close, the completion callback waits for that click;
 * otherwise complete() runs it.
 */
#include "Gui/screens/ScalingGameScreen.h"

#include "Gui/scene/SkinNumbers.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ScreenSystem.h"

namespace varok::game::gui {

namespace {

const std::string kScalingPath = ScalingGameScreen::skin_path;

// Place, size, colour and font all come from one skin path, but the text is passed in, so a caller
// may take the layout from one skin and the words from another.
void set_text_spot(gleam::TextSpot& spot, gleam::SkinAccess& skin, const std::string& path, const std::u16string& text) {
  spot.set_word_break(false);
  spot.set_position(skin.position(path));
  spot.set_dimensions(skin.dimensions(path));
  spot.set_color(skin.color(path));
  spot.set_font(skin.font_at(path));
  spot.set_align(1);
  spot.set_text(text);
}

}  // namespace

ZoomPlacement zoom_placement(float width, float height, const math::Rect2<int>& box, float t) {
  const auto w = static_cast<float>(box.right - box.left);
  const auto h = static_cast<float>(box.bottom - box.top);
  ZoomPlacement result;
  // Without a box (the skin gives none, already reported) nothing can zoom into it.
  if (w <= 0 || h <= 0) return result;
  // How many times larger the picture is than the box, as the mean of both directions: 800 x 600
  // into 400 x 300 gives k = 2.
  const float k = (width / w + height / h) / 2;
  // A box of the picture's mean size: the picture stays as it is.
  if (k == 1) return result;
  // The scale falls from 1 at t = 0 to 1 / k at t = 1, and a grows from 0 to 1 along with it. With
  // k = 2 and t = 0.5, s and a are both 2/3.
  const float s = 1 / ((k - 1) * t + 1);
  const float a = (s - 1) * k / (1 - k);
  result.scale = s;
  // The spot scales about its centre, which moves the visible corner inwards by width * (1 - s) /
  // 2; the second term takes that back, leaving the corner at box.left * a. For an 800 wide
  // picture and a 400 wide box at 200, t = 1 gives position 0 and a visible left edge at 200.
  result.position = {static_cast<float>(box.left) * a + width * (s - 1) / 2,
                     static_cast<float>(box.top) * a + height * (s - 1) / 2};
  return result;
}

ScalingGameScreen::ScalingGameScreen(gleam::ScreenSystem& system, GameDesktop& desktop,
                                     std::function<void()> on_complete)
    : BasicScreen(system, kScalingPath), m_on_complete(std::move(on_complete)) {
  // Without a skin entry of its own the screen covers the play field's place.
  if (control().dimensions().width == 0) {
    control().set_position({0, 0});
    control().set_dimensions(desktop.dimensions());
  }
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string background = common.string(kScalingPath, "background_fname", "");
  if (!background.empty()) m_background = m_images.image(background);
  // The desktop is used only during construction and no reference to it is kept; the later steps
  // work from these pictures.
  m_scene = desktop.snapshot();
  if (Interface* hud = desktop.interface_()) {
    m_interface = hud->snapshot();
    if (m_interface) {
      // The display slides away while the screen waits: it must gain speed, and brakes or not.
      const std::string movement = kScalingPath + "/interface/movement";
      const lib::Mover1DParams params{required_float_in(common, movement, "accel_abs", Range<float>{1.0f, 1.0e6f}),
                                      required_float_in(common, movement, "speed_max_abs", skin_range::speed),
                                      required_float_in(common, movement, "back_accel_abs", Range<float>{0.0f, 1.0e6f})};
      // The slide ends at minus the picture's width, where its right edge has just reached x = 0.
      m_interface_slide.start(0, -static_cast<float>(m_interface->Width()), params);
    }
  }
  const std::string box = kScalingPath + "/game_image_box_dst";
  if (!common.value_exist(box, "position"))
    expect_failed("common_skin().value_exist(base_ + \"/game_image_box_dst\", \"position\")");
  if (!common.value_exist(box, "dimensions"))
    expect_failed("common_skin().value_exist(base_ + \"/game_image_box_dst\", \"dimensions\")");
  const math::Point2<int> at = common.position(box);
  const math::Dimensions2 size = common.dimensions(box);
  // The right and bottom edges are exclusive: position (200, 150) with size 400 x 300 gives 200,
  // 150, 600, 450.
  m_box = {at.x, at.y, at.x + static_cast<int>(size.width), at.y + static_cast<int>(size.height)};
  // Compares the two aspect ratios by cross-multiplying, which avoids rounding, and in 64 bits so
  // the products can't overflow: 600 * 400 equals 800 * 300. The zoom uses one mean scale, so a
  // box of another shape would not be met exactly at its end.
  if (static_cast<int64_t>(m_scene->Height()) * (m_box.right - m_box.left) !=
      static_cast<int64_t>(m_scene->Width()) * (m_box.bottom - m_box.top))
    expect_failed("Прямоугольник картинки игры непропорционален game_image_box_dst. Будет скачок в конце");
  gleam::SkinAccess& language = gleam::skin_access();
  const std::string level_key = kScalingPath + "/" + desktop.level_info().level_name;
  // The level's text is optional and looked up by level name; its layout is shared by all levels.
  if (language.text_exist(level_key)) set_text_spot(m_level_text, common, kScalingPath + "/text", language.text(level_key));
  set_text_spot(m_general_text, language, kScalingPath + "/text_1", language.text(kScalingPath + "/text_1"));
}

// Drops the callback, and whatever it captured, while the other members still exist.
ScalingGameScreen::~ScalingGameScreen() { m_on_complete = nullptr; }

// A missing entry or any other value means the callback runs on completion, without a click.
bool ScalingGameScreen::is_poping_by_click() const {
  return gleam::common_skin_access().string(kScalingPath, "poping_type", "") == "poping_by_click";
}

void ScalingGameScreen::sound(const std::string& path) {
  if (m_play)
    m_play(path);
  else
    gleam::play_sound(path, false, false);
}

// The first activation only plays the opening sound. A later one, unless the screen closes by
// click, finds its work done and takes the screen off.
void ScalingGameScreen::on_activated() {
  BasicScreen::on_activated();
  if (!m_activated_once) {
    m_activated_once = true;
    sound("data/sound/game/ScalingGameScreen/interface_disappear");
    return;
  }
  if (is_poping_by_click()) return;
  if (m_state != state_complete) expect_failed("m_state == state_complete");
  screen_system().pop();
  deactivate();
}

void ScalingGameScreen::start_scaling() {
  m_state = state_scaling;
  // The zoom value runs from 0 to 1 with acceleration 2, top speed 1 and braking 2.
  m_zoom.start(0, 1, {2, 1, 2});
  m_zoom_spot.set_image(m_scene.get());
  m_zoom_spot.set_play_time(1);
  m_zoom_spot.set_loop(true);
  m_zoom_spot.play();
  m_zoom_spot.set_float_position({0, 0});
  sound("data/sound/game/ScalingGameScreen/scaling");
}

// The state changes before the callback runs, so an Escape or Enter handled from within it can't
// complete the screen a second time. It may be called straight from the slide, as the complete
// state draws nothing from the zoom.
void ScalingGameScreen::complete() {
  m_state = state_complete;
  if (!is_poping_by_click() && m_on_complete) m_on_complete();
  sound("data/sound/game/ScalingGameScreen/complete");
}

// A second Escape or Enter after completion would call the callback again and move the campaign
// on twice.
void ScalingGameScreen::on_cancel() {
  if (m_state != state_complete) complete();
}

void ScalingGameScreen::on_forward() {
  if (m_state != state_complete) complete();
}

// Each click moves on by one state, whereas Escape and Enter jump from the slide straight to the
// end. A click on a finished screen pops it, and the callback follows only in click mode, since
// otherwise complete() has already run it.
void ScalingGameScreen::on_select() {
  if (!is_top()) return;
  if (m_state == state_slide) {
    start_scaling();
  } else if (m_state == state_scaling) {
    complete();
  } else {
    screen_system().pop();
    if (is_poping_by_click() && m_on_complete) m_on_complete();
  }
}

void ScalingGameScreen::advance(float dt) {
  if (m_state == state_slide) {
    // Without a head-up display there is nothing to slide: the zoom starts once the finished
    // scene has been seen.
    if (!m_interface) {
      // Drawing sets the flag, so at least one frame of the full scene comes before the zoom.
      if (m_drawn) start_scaling();
      return;
    }
    m_interface_slide.update(dt);
    m_interface_x = m_interface_slide.value();
    if (m_interface_slide.finished()) start_scaling();
  } else if (m_state == state_scaling) {
    m_zoom.update(dt);
    const ZoomPlacement place = zoom_placement(static_cast<float>(m_scene->Width()),
                                               static_cast<float>(m_scene->Height()), m_box, m_zoom.value());
    m_zoom_spot.set_scale(place.scale);
    m_zoom_spot.set_float_position(place.position);
    // Tested after the placement is set, so the spot has received its final position when the
    // state changes.
    if (m_zoom.finished()) complete();
  }
}

void ScalingGameScreen::on_calculate() {
  BasicScreen::on_calculate();
  GameAppAccess* app = find_game_app_access();
  // Without an application the step is a hundredth of a second.
  advance(app ? app->update_step_seconds() : 0.01f);
  // Read after advance(), because the completion callback may have pushed a screen in this very
  // step. Once set, the covered flag stays set.
  const screens::Screen* top = screen_system().top_screen();
  if (!top)
    expect_failed("top_screen");
  else if (top != this)
    m_covered = true;
}

void ScalingGameScreen::on_draw(Gleam::Graphics& g) {
  BasicScreen::on_draw(g);
  if (m_state == state_slide) {
    g.DrawImage(m_scene.get(), 0, 0);
    // The fractional offset keeps a slow slide from moving in whole-pixel jumps.
    if (m_interface) g.DrawImageSubpixel(m_interface.get(), m_interface_x, 0);
    m_drawn = true;
    return;
  }
  if (m_background) g.DrawImage(m_background.get(), 0, 0);
  m_level_text.draw(g);
  // While the zoom runs, the level's text is already drawn under the picture, but the general text
  // waits for completion.
  if (m_state == state_scaling) {
    m_zoom_spot.draw(g);
    return;
  }
  m_general_text.draw(g);
  // The smooth stretch costs a dozen milliseconds: it is made once and kept while the screen waits.
  const int w = m_box.right - m_box.left;
  const int h = m_box.bottom - m_box.top;
  // An empty box leaves the cached picture unmade, and the screen then shows just the background
  // and texts.
  if (!m_boxed && w > 0 && h > 0) {
    m_boxed = std::make_shared<Gleam::MemoryImage>();
    m_boxed->CreateBlank(w, h);
    m_boxed->ClearAll();
    Gleam::Graphics boxed(m_boxed.get());
    boxed.SetNearestStretch(false);
    boxed.DrawImageStretched(m_scene.get(), Gleam::Rect(0, 0, w, h), Gleam::Rect(0, 0, m_scene->Width(), m_scene->Height()));
  }
  if (m_boxed) g.DrawImage(m_boxed.get(), m_box.left, m_box.top);
}

std::shared_ptr<ScalingGameScreen> make_scaling_game_screen(gleam::ScreenSystem& system, GameDesktop& desktop,
                                                            std::function<void()> on_complete) {
  return std::make_shared<ScalingGameScreen>(system, desktop, std::move(on_complete));
}

}  // namespace varok::game::gui

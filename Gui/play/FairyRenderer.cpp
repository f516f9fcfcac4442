/*
 * Runs one fairy from its entry to its end. The constructor picks a leaving time, loads the
 * pictures, lays a wandering path and subscribes to clicks; update then moves the path and places
 * the animation by the path's position, which is the fairy's centre. Either the leaving time or a
 * catching click gives the path a last destination, and the end of the path finishes the fairy. A
 * catch also sets the target by which the drawing fades, and the tip charge is paid in the
 * destructor.
 */
#include "Gui/play/FairyRenderer.h"

#include <algorithm>
#include <cmath>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Gui/play/CoinRenderer.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/RandomUnit.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// Seconds a fairy stays: long enough for a player to catch it, at most an hour.
gleam::ConfigValueReadOnly<float> disappear_interval_min("fairy/@disappear_interval_min", 20.0f, Range<float>{1.0f, 3600.0f});
gleam::ConfigValueReadOnly<float> disappear_interval_max("fairy/@disappear_interval_max", 30.0f, Range<float>{1.0f, 3600.0f});
// A share of a whole tip's charge.
gleam::ConfigValueReadOnly<float> tip_progress_inc("fairy/@tip_progress_inc", 0.25f, Range<float>{0.0f, 1.0f});

constexpr const char* kFairyImage = "data/gui/images/fairy_hint";
constexpr const char* kLightImage = "data/gui/images/fairy_hint_light";

float skin_float(const char* name, Range<float> range) {
  return required_float_in(gleam::common_skin_access(), fairy_skin_path, name, range);
}

// Null for a missing picture and for one that is not a memory image, so both pictures are tested
// before use.
std::shared_ptr<Gleam::MemoryImage> as_memory(const std::shared_ptr<Gleam::Image>& image) {
  return std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
}

}  // namespace

// The result is truncated: 50 pixels give 127 and 99 give 252. Clamping keeps it within 0 to 255
// at any distance.
int caught_fairy_alpha(float distance) {
  return static_cast<int>(std::clamp(distance, 0.0f, 100.0f) * 255.0f / 100.0f);
}

FairyRenderer::FairyRenderer(GameDesktop* desktop)
    : PlayFieldRenderer(desktop, 0), m_path(gleam::config_keys::app_dt.value()) {
  m_plane_index = -20000;
  const float low = disappear_interval_min.value();
  // A maximum set below the minimum counts as the minimum, so the interval cannot run backwards.
  // With 20 and 30 and a draw of 0.5, the fairy leaves 25 seconds of play time after it was made.
  const float high = std::max(low, disappear_interval_max.value());
  m_leave_time = desktop->play_time() + low + (high - low) * rand_unit();

  m_image = as_memory(m_images.image(kFairyImage));
  // A picture of no rows would divide its height by zero.
  if (m_image) lib::set_rows(*m_image, frame_rows_value(fairy_skin_path, "animation_num_rows"));
  // The start point depends on the cell size, so the picture and its row count must be set before
  // this.
  m_path.set_position(random_outside_point());
  const math::Rect2<int> area = desktop->play_area_rect();
  const float hw = static_cast<float>(width()) / 2;
  const float hh = static_cast<float>(height()) / 2;
  // The path moves the centre, so the area shrinks by half a cell on each side to keep the whole
  // picture inside: a cell 60 wide in an area from 0 to 800 leaves 30 to 770.
  m_path.set_area_rect(static_cast<float>(area.left) + hw, static_cast<float>(area.top) + hh,
                       static_cast<float>(area.right) - hw, static_cast<float>(area.bottom) - hh);
  gleam::SkinAccess& skin = gleam::common_skin_access();
  m_path.set_motion(skin_float("speed_average", skin_range::speed),
                    skin.int_value_in(fairy_skin_path, "num_points", 2, skin_range::path_points));
  m_spot.set_image(m_image.get());
  m_spot.set_loop(true);
  m_spot.set_play_time(skin_float("animation_time", bounds::effect_seconds));
  m_spot.play();
  m_light = as_memory(m_images.image(kLightImage));

  if (logic::GamePacketSender* bus = desktop->game_packet_sender()) {
    m_client.set_sender(bus);
    m_client.subscribe(logic::game_action_on_click, [this](logic::GameAction& action) {
      if (auto click = action.data<logic::GameActionData_OnClick>()) on_click(*click);
    });
  }
}

// The click handler holds this object's pointer, so it is disconnected before anything else. The
// charge depends on the catch alone and is paid even if the flight was cut short.
FairyRenderer::~FairyRenderer() {
  m_client.disconnect_all();
  if (m_caught) {
    game_desktop()->game().add_tip_charge(tip_progress_inc.value());
  }
}

int FairyRenderer::width() const { return m_image ? m_image->CellWidth() : 0; }
int FairyRenderer::height() const { return m_image ? m_image->CellHeight() : 0; }

PathPoint FairyRenderer::random_outside_point() const {
  const logic::Vector2F p =
      random_point_in_half_box({static_cast<float>(width()), static_cast<float>(height())});
  return {p.x, p.y};
}

std::shared_ptr<Gleam::MemoryImage> FairyRenderer::fairy_light_image() { return as_memory(m_images.image(kLightImage)); }

bool FairyRenderer::is_finished() const {
  return !m_image || m_path.is_finished();
}

PathPoint FairyRenderer::box_centre() const {
  const Interface* hud = game_desktop()->interface_();
  if (!hud) {
    expect_failed("game_desktop().interface_()");
    return {0, 0};
  }
  const math::Rect2<int> box = hud->tip_button_rect();
  return {static_cast<float>((box.left + box.right) / 2), static_cast<float>((box.top + box.bottom) / 2)};
}

void FairyRenderer::update(float dt) {
  // Leaving starts once, and a caught fairy no longer leaves, since that would replace its flight
  // to the tip button.
  if (!m_leaving && !m_caught && m_image && game_desktop()->play_time() >= m_leave_time) {
    m_leaving = true;
    m_path.fly_to(random_outside_point());
  }
  m_path.update(dt);
  m_spot.update(dt);
  const PathPoint& p = m_path.position();
  m_spot.set_float_position({p.x - static_cast<float>(width() / 2), p.y - static_cast<float>(height() / 2)});
}

void FairyRenderer::on_click(logic::GameActionData_OnClick& click) {
  const math::Point2<int> at = game_desktop()->cursor_pos();
  const PathPoint& p = m_path.position();
  const float dx = static_cast<float>(at.x - static_cast<int>(p.x));
  const float dy = static_cast<float>(at.y - static_cast<int>(p.y));
  // The distance is cut to whole pixels before the test, so 69.9 still catches and 70 misses. A
  // miss returns before the click is touched, so its way to the game stays as it was.
  if (static_cast<int>(std::sqrt(dx * dx + dy * dy)) > catch_distance) {
    game_desktop()->play_sound("data//sound//game//fairy_miss");
    return;
  }
  m_caught = true;
  // The caught fairy's flight to the tip button holds the level's end.
  m_path.set_speed(skin_float("speed_after_click", skin_range::speed));
  // The box stays where it is: taken once, a play field without one reports once.
  m_target = box_centre();
  m_path.fly_to(m_target);
  click.pass_to_game = false;
  game_desktop()->play_sound("data//sound//game//fairy_kill");
}

void FairyRenderer::draw(Gleam::Graphics& g) {
  const PathPoint& p = m_path.position();
  if (m_caught) {
    const int alpha = caught_fairy_alpha((p - m_target).length());
    // At 255 there is nothing to fade, and the ordinary drawing at the end of the method serves a
    // caught fairy too.
    if (alpha < 255) {
      g.PushState();
      g.SetTintImages(true);
      g.SetColor(Gleam::Color(255, 255, 255, alpha));
      if (m_light) {
        g.SetDrawMode(1);
        g.DrawImage(m_light.get(), static_cast<int>(p.x) - m_light->Width() / 2,
                    static_cast<int>(p.y) - m_light->Height() / 2);
      }
      if (m_image) {
        // The light is drawn first so that the picture lies over it; PopState then takes back the
        // tint, the colour and the draw mode together.
        g.SetDrawMode(0);
        const math::Vector2<float> at = m_spot.float_position();
        g.DrawImage(m_image.get(), static_cast<int>(at.x), static_cast<int>(at.y),
                    m_image->CellRect(std::max(m_spot.current_frame(), 0)));
      }
      g.PopState();
      return;
    }
  }
  if (m_light) {
    const int mode = g.GetDrawMode();
    g.SetDrawMode(1);
    g.DrawImageSubpixel(m_light.get(), p.x - static_cast<float>(m_light->Width()) / 2,
                        p.y - static_cast<float>(m_light->Height()) / 2);
    g.SetDrawMode(mode);
  }
  m_spot.draw(g);
}

}  // namespace varok::game::gui

/*
 * Animates and draws groups of short-lived stars for the play field and the trophy screens. The
 * shared base advances and draws the star list; most derived renderers first advance that list and
 * then add a motion of their own, either the shift of an anchor since the last frame or one scale
 * for all stars. Completion callbacks run from destructors, so they come whenever an effect is
 * destroyed, not only when its stars run out. The explosion and the trophy also take part in game
 * actions.
 */
#include "Gui/scene/EffectRenderers.h"

#include <numbers>

#include "Core/ImagesCache.h"
#include "Core/TextConversions.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/RandomUnit.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/MaterialObj.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// Blends the two ends by a random draw: for the interval {100, 300} a draw of 0.25 gives 150. The
// ends may come in either order, since a negative difference works as well.
float in_interval(const math::Vector2<float>& interval) { return interval.x + (interval.y - interval.x) * rand_unit(); }

// A burst's stars: each is drawn and moved every frame, and a few dozen already fill the screen.
constexpr Range<int> explosion_stars{0, 256};
constexpr Range<float> star_speed{-4096.0f, 4096.0f};
constexpr Range<float> star_gain{-20000.0f, 20000.0f};
// Scale gained per second, and its gain: a star grows to the screen's size in a second at most.
constexpr Range<float> scaling_rate{-100.0f, 100.0f};

// An interval "a;b" of the skin, each end clamped into the range with a report.
math::Vector2<float> interval_in(gleam::SkinAccess& skin, const std::string& path, const std::string& attribute,
                                 Range<float> range) {
  return skin.float_pair_in(path, attribute, {0.0f, 0.0f}, range);
}

}  // namespace

EffectRendererSimple::EffectRendererSimple(SceneHost* desktop, TimedSpotRenderers::Entries entries, int32_t level)
    : EffectRenderer(desktop, level), m_spots(std::move(entries)) {}

// The shift is relative and adds to each star's own flight, so callers pass the change since their
// last call, not a target position.
void EffectRendererSimple::move_stars(const math::Vector2<float>& delta) {
  for (TimedSpotRenderers::Entry& entry : m_spots) entry.second->move_by(delta);
}

// ---------------------------------------------------------------------------------------------

OpenObjRenderer::OpenObjRenderer(SceneHost* desktop, TimedSpotRenderers::Entries entries,
                                 const math::Vector2<float>& position, const logic::Position& obj_params,
                                 std::function<void()> on_done, int32_t level)
    : EffectRendererSimple(desktop, std::move(entries), level),
      m_obj_params(obj_params),
      m_last_anchor(position),
      m_on_done(std::move(on_done)) {
  // The start is kept as an offset from the plane's present place: with the plane at (100, 50) and
  // a start of (130, 70) the offset is (30, 20).
  const math::Vector2<float> now = anchor();
  m_offset = {position.x - now.x, position.y - now.y};
}

OpenObjRenderer::~OpenObjRenderer() {
  // The callback is moved out and the member cleared before the call, so it runs at most once. It
  // must not throw, because an exception leaving a destructor ends the program.
  if (m_on_done) {
    std::function<void()> done = std::move(m_on_done);
    m_on_done = nullptr;
    done();
  }
}

math::Vector2<float> OpenObjRenderer::anchor() const {
  const logic::Vector2F p = obj_plane_position(scene_host()->game(), m_obj_params);
  return {p.x, p.y};
}

void OpenObjRenderer::update(float dt) {
  EffectRendererSimple::update(dt);
  const math::Vector2<float> now = anchor();
  const math::Vector2<float> next{now.x + m_offset.x, now.y + m_offset.y};
  // Only the change since the last frame is passed on: if the plane goes from (100, 50) to (110,
  // 50), the stars shift by (10, 0). Without renewing m_last_anchor the same shift would be
  // applied again.
  const math::Vector2<float> delta{next.x - m_last_anchor.x, next.y - m_last_anchor.y};
  m_last_anchor = next;
  move_stars(delta);
}

// ---------------------------------------------------------------------------------------------

ExplosionRenderer::ExplosionRenderer(SceneHost* desktop, const math::Vector2<float>& centre,
                                     const std::string& skin_path, int32_t level, std::function<void()> on_done)
    : EffectRendererSimple(desktop, {}, level), m_on_done(std::move(on_done)) {
  m_client.set_sender(desktop->game_packet_sender());
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const std::string star_fname = skin.string(skin_path, "star_fname", std::string());
  int num_rows = skin.int_value_in(skin_path, "num_rows", 0, Range<int>{0, bounds::size.high});
  // The burst holds the level's end while its stars live.
  const float play_time = skin.float_value_in(skin_path, "play_time", 0, bounds::effect_seconds);
  const int stars_num = skin.int_value_in(skin_path, "stars_num", 0, explosion_stars);
  const math::Vector2<float> speed =
      interval_in(skin, skin_path, "star_speed_interval", star_speed);
  const math::Vector2<float> accel =
      interval_in(skin, skin_path, "star_accel_interval", star_gain);
  m_scale_speed = skin.float_value_in(skin_path, "scaling_speed", 0, scaling_rate);
  m_scale_accel = skin.float_value_in(skin_path, "scaling_accel", 0, scaling_rate);
  // A strip of no rows would divide its cell height by zero: after the report it counts as one.
  if (!VAROK_EXPECT(num_rows > 0)) num_rows = 1;
  auto star_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(desktop->resources().image(star_fname + ".png"));
  if (VAROK_EXPECT(star_image)) {
    star_image->rows = num_rows;
    for (int i = 0; i < stars_num; ++i) {
      // Speed and gain share one direction, so a star keeps to a straight line through the centre.
      // A gain opposite in sign to the speed slows it and, given time, turns it back.
      const math::Vector2<float> direction = unit_vector_of_angle(rand_unit() * 2 * std::numbers::pi_v<float>);
      const math::Vector2<float> velocity = direction * in_interval(speed);
      const math::Vector2<float> acceleration = direction * in_interval(accel);
      const float rotation = rand_unit() * 2 * std::numbers::pi_v<float>;
      auto star = make_star(star_image.get(), centre, rotation, velocity, acceleration, play_time);
      m_spots.add(0, std::move(star));
    }
    // The stars keep their picture: the store may drop it before they die.
    m_star_image = std::move(star_image);
  }
  // The handler only writes false, so a living burst can hold back the end but cannot overturn a
  // refusal given by another subscriber.
  m_client.subscribe(logic::game_action_effects_finished, [](logic::GameAction& action) {
    if (auto answer = action.data<logic::GameActionData_Bool>()) answer->value = false;
  });
}

ExplosionRenderer::~ExplosionRenderer() {
  if (m_on_done) {
    std::function<void()> done = std::move(m_on_done);
    m_on_done = nullptr;
    done();
  }
  m_client.disconnect_all();
}

void ExplosionRenderer::update(float dt) {
  EffectRendererSimple::update(dt);
  // The speed advances before the scale: with speed 2, gain 4 and a step of 0.5 the speed becomes
  // 4 and the scale goes from 1 to 3. The floor of 1 keeps a negative speed from shrinking the
  // stars below their own size.
  m_scale_speed += dt * m_scale_accel;
  m_scale += dt * m_scale_speed;
  if (m_scale < 1) m_scale = 1;
  for (TimedSpotRenderers::Entry& entry : m_spots) entry.second->set_scale(m_scale);
}

// ---------------------------------------------------------------------------------------------

TipStarsByContourRenderer::TipStarsByContourRenderer(SceneHost* desktop, TimedSpotRenderers::Entries entries,
                                                     std::weak_ptr<ObjRenderer> obj_renderer, int32_t level)
    : EffectRendererSimple(desktop, std::move(entries), level), m_obj_renderer(std::move(obj_renderer)) {
  // Starting from the present anchor keeps the first update from shifting the stars by the
  // object's whole position.
  m_last_anchor = anchor();
}

math::Vector2<float> TipStarsByContourRenderer::anchor() const {
  const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock();
  const std::shared_ptr<logic::Obj> obj = renderer ? renderer->obj().lock() : nullptr;
  if (!obj) {
    expect_failed("!m_obj_renderer.expired() && !m_obj_renderer.lock()->obj().expired()");
    return {};
  }
  auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj);
  // Objects of other kinds give the origin every time, so the difference between frames is zero
  // and their stars do not shift.
  if (!material) return {};
  const logic::Vector2F p = obj_plane_position(scene_host()->game(), material->drawing_params());
  return {p.x, p.y};
}

// The effect ends with the renderer it follows, even if some stars still have time left.
bool TipStarsByContourRenderer::is_finished() const { return m_obj_renderer.expired() || m_spots.empty(); }

void TipStarsByContourRenderer::update(float dt) {
  EffectRendererSimple::update(dt);
  const math::Vector2<float> now = anchor();
  move_stars({now.x - m_last_anchor.x, now.y - m_last_anchor.y});
  m_last_anchor = now;
}

void TipStarsByContourRenderer::draw(Gleam::Graphics& g) {
  if (app_3d_enabled()) {
    m_spots.draw(g);
    return;
  }
  for (TimedSpotRenderers::Entry& entry : m_spots) entry.second->draw(g);
}

// ---------------------------------------------------------------------------------------------

TrophyAppearRenderer::TrophyAppearRenderer(logic::GamePacketSender* sender, const TrophyActionParams& params,
                                           TimedSpotRenderers::Entries entries, std::shared_ptr<Gleam::Image> image,
                                           math::Point2<int> position, int32_t level, float alpha)
    : BasicRenderer(level),
      m_params(params),
      m_image(std::move(image)),
      m_alpha(alpha),
      m_position(position),
      m_spots(std::move(entries)) {
  m_client.set_sender(sender);
  // Subscribed before the constructor posts its own step, so this renderer can hear itself;
  // comparing the numbers keeps it from dropping its own picture. When slot 2 arrives in the group
  // of slot 1, the older one loses its picture and thereby finishes.
  m_client.subscribe(logic::game_action_trophy_step, [this](logic::GameAction& action) {
    auto data = action.data<GameActionData_Trophy>();
    // Trophies without a group stand side by side: only a named group replaces its members.
    if (data && !m_params.group.empty() && data->params.group == m_params.group && !data->params.same_numbers(m_params))
      m_image.reset();
  });
  m_client.subscribe(logic::game_action_show_trophy, [this](logic::GameAction& action) {
    auto data = action.data<GameActionData_Trophy>();
    if (data && !m_params.group.empty() && data->params.group == m_params.group) m_skip_image = true;
  });
  auto data = std::make_shared<GameActionData_Trophy>();
  data->params = m_params;
  logic::GameAction posted(logic::game_action_trophy_step, data);
  m_client.send(posted);
}

void TrophyAppearRenderer::update(float dt) {
  m_spots.update(dt);
  // From zero the picture is opaque after one second, from 127.5 after half of that.
  m_alpha = std::min(255.0f, m_alpha + 255 * dt);
}

void TrophyAppearRenderer::draw(Gleam::Graphics& g) {
  m_spots.draw(g);
  // The request to hide the picture lasts for one draw, so it has to come again before each frame
  // that should go without it. The stars are drawn either way.
  if (m_skip_image) {
    m_skip_image = false;
    return;
  }
  if (!m_image || g.destImage == nullptr) return;
  // Straight onto the destination: the context's translation does not apply.
  g.destImage->DrawImage(m_image.get(), m_position.x, m_position.y, Gleam::Rect(0, 0, m_image->Width(), m_image->Height()),
                         Gleam::Color(255, 255, 255, static_cast<int>(m_alpha)), 0);
}

}  // namespace varok::game::gui

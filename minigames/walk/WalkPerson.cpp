/*
 * Moves and turns the walk's persons frame by frame. Mouse steering and the guards' actions set a
 * destination, a target angle and a turning speed, and WalkPerson::update() carries the person
 * toward them, with the collisions deciding where each step ends. The hero and the guards run that
 * base update first and choose new goals after it, so a goal set in one frame is acted on in the
 * next. Arrival is tested by exact equality, which is why the last step of a walk or turn must
 * land on the goal itself. Settings and pictures come from the game given to attach().
 */
#include "minigames/walk/WalkPerson.h"

#include <cmath>
#include <limits>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/walk/Walk.h"
#include "minigames/walk/WalkCollisions.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/InputEvents.h"

namespace varok::walk {

namespace {

constexpr int vk_left = 37;
constexpr int vk_up = 38;
constexpr int vk_right = 39;
constexpr int vk_down = 40;

bool config_flag(const char* key) { return gleam::app_config().get<bool>(key, false); }

float direction_angle(Vec2 v) { return std::atan2(v.y, v.x); }

}  // namespace

float wrap_angle(float angle) {
  // A far angle (or not a number) would take the loops forever; fmod brings it near first.
  if (!std::isfinite(angle)) return 0;
  // The remainder lies strictly between -2 pi and 2 pi. A tiny negative angle such as -1e-9 rounds
  // to 2 pi itself once 2 pi is added, and the second loop then takes it to 0, which keeps the
  // range half open.
  angle = std::fmod(angle, walk_two_pi);
  while (angle < 0) angle += walk_two_pi;
  while (angle >= walk_two_pi) angle -= walk_two_pi;
  return angle;
}

// A difference above pi means the shorter way crosses angle 0, which flips the sign: from 0.1 to
// 6.2 the difference is 6.1, so the turn is -1, and from 6.2 to 0.1 it is +1. Equal angles give
// +1.
int turn_sign(float from, float to) {
  const float diff = wrap_angle(to) - wrap_angle(from);
  return (diff >= 0) != (std::fabs(diff) > walk_pi) ? 1 : -1;
}

WalkPerson::WalkPerson() : m_vision(*this) {}

WalkPerson::~WalkPerson() = default;

// The game must be stored before reset(), whose overrides read the settings through game().
void WalkPerson::attach(Walk& game) {
  m_game = &game;
  reset();
}

Walk* WalkPerson::game() const {
  if (m_game == nullptr) expect_failed("m_game");
  return m_game;
}

float WalkPerson::radius() const {
  const std::shared_ptr<Gleam::Image> picture = image();
  if (!picture) return 0;
  return WalkCollisions::person_radius(picture->Width(), picture->Height());
}

// Goals are set together with the state, so the next update() neither walks nor turns. The walls
// are not consulted.
void WalkPerson::place(Vec2 point, float angle) {
  m_position = point;
  m_destination = point;
  m_angle = wrap_angle(angle);
  m_target_angle = m_angle;
  m_rotation_speed = 0;
}

// Leaves the target angle alone: while the rotation speed is above 0, update() turns the person
// back toward that target.
void WalkPerson::set_angle(float angle) { m_angle = wrap_angle(angle); }

void WalkPerson::set_target_angle(float angle, float speed) {
  m_target_angle = wrap_angle(angle);
  m_rotation_speed = speed;
}

void WalkPerson::update(float dt) {
  ProfileBlock profile("WalkPerson::update()");
  if (!(m_position == m_destination) && m_game != nullptr) {
    const Vec2 d = m_destination - m_position;
    const float len = d.length();
    const float step = m_speed_params.speed_max_abs * dt;
    // The last step takes the destination itself rather than a computed point, so that position ==
    // destination can become true. The division is reached only when len exceeds the step, hence
    // not for a zero length.
    const Vec2 wanted = len <= step ? m_destination : m_position + d / len * step;
    m_position = m_game->collisions().position_dst(radius(), m_position, wanted);
  }
  if (m_angle != m_target_angle) {
    const int sign = turn_sign(m_angle, m_target_angle);
    // The shorter way round: 0.1 and 6.2 are 6.1 apart directly but only about 0.18 across angle
    // 0.
    float rest = std::fabs(m_angle - m_target_angle);
    if (rest > walk_pi) rest = walk_two_pi - rest;
    const float step = m_rotation_speed * dt;
    if (step >= rest)
      m_angle = m_target_angle;
    else
      m_angle = wrap_angle(m_angle + static_cast<float>(sign) * step);
  }
}

void WalkPerson::draw(Gleam::Graphics& g) {
  const std::shared_ptr<Gleam::Image> picture = image();
  if (!picture) return;
  const float w = static_cast<float>(picture->Width());
  const float h = static_cast<float>(picture->Height());
  g.DrawImageSubpixel(picture.get(), m_position.x - w / 2, m_position.y - h / 2);
  if (!config_flag("debug/@walk_draw_person_circle")) return;
  g.SetColor(Gleam::Color(255, 255, 0));
  // Half the picture's diagonal, so a 30 by 40 picture gets a circle of radius 25, drawn as 20
  // chords.
  const float r = std::sqrt((w * w + h * h) * 0.25f);
  for (int i = 0; i < 20; ++i) {
    const float a0 = walk_two_pi * static_cast<float>(i) / 20;
    const float a1 = walk_two_pi * static_cast<float>(i + 1) / 20;
    g.DrawLine(static_cast<int>(m_position.x + r * std::cos(a0)), static_cast<int>(m_position.y + r * std::sin(a0)),
               static_cast<int>(m_position.x + r * std::cos(a1)), static_cast<int>(m_position.y + r * std::sin(a1)));
  }
}

void WalkHero::update(float dt) {
  ProfileBlock profile("WalkHero::update()");
  WalkPerson::update(dt);
  Walk* walk = game();
  if (walk == nullptr || walk->settings() == nullptr) return;
  const WalkSettings& s = *walk->settings();
  // Outside play the hero is put back at its start on every update, so a changed start setting
  // shows at once.
  if (walk->mode() != Walk::play) {
    if (walk->mode() != Walk::edit) expect_failed("game().mode() == Walk::edit");
    place(s.hero_start_position, s.hero_start_angle);
    return;
  }
  // While the button is held the goal follows the mouse on each update. The turn is skipped when
  // the hero already stands on the goal, where no direction exists.
  if (!config_flag("debug/@walk_hero_disable_moving_by_mouse") && m_mouse_down) {
    set_destination(walk->mouse_position());
    if (s.on_event) s.on_event();
    if (!(position() == destination()))
      set_target_angle(direction_angle(destination() - position()), speed_params().rotation_speed_abs);
  }
  const gleam::Input* input = walk->input();
  if (input == nullptr || !config_flag("debug/@cheating")) return;
  const Vec2 facing{std::cos(angle()), std::sin(angle())};
  const float step = speed_params().speed_max_abs * dt;
  // The keys go through the destination, so the next update() still takes the step against the
  // walls; they replace the mouse's goal set above.
  if (input->key_down(vk_up)) set_destination(position() + facing * step);
  if (input->key_down(vk_down)) set_destination(position() - facing * step);
  if (input->key_down(vk_left)) set_angle(angle() - 0.66f * walk_pi * dt);
  if (input->key_down(vk_right)) set_angle(angle() + 0.66f * walk_pi * dt);
}

void WalkHero::on_select_press() { m_mouse_down = true; }

void WalkHero::on_select_release() {
  m_mouse_down = false;
  // The hero's own place and angle become its goals, which ends the walk and the turn where they
  // are.
  set_destination(position());
  set_target_angle(angle(), 0);
}

void WalkHero::on_context_press() {
  Walk* walk = game();
  if (walk == nullptr || !config_flag("debug/@cheating") || walk->mode() != Walk::play) return;
  place(walk->mouse_position(), angle());
}

void WalkHero::reset() {
  Walk* walk = game();
  if (walk == nullptr || walk->settings() == nullptr) return;
  place(walk->settings()->hero_start_position, walk->settings()->hero_start_angle);
  set_speed_params(walk->settings()->hero_speed_params);
}

// The button flag is cleared because reset() leaves it, and a button still held would send the
// hero off again at the next update().
void WalkHero::back_to_start() {
  m_mouse_down = false;
  reset();
}

std::shared_ptr<Gleam::Image> WalkHero::image() const {
  Walk* walk = game();
  return walk ? walk->hero_picture() : nullptr;
}

// Walk and turn begin together; is_done() waits for the position alone.
void PersonActionMove::start() {
  m_person->set_destination(m_point);
  m_person->set_target_angle(direction_angle(m_point - m_person->position()),
                             m_person->speed_params().rotation_speed_abs);
}

bool PersonActionMove::is_done() const { return m_person->position() == m_point; }

// The speed is whatever covers the angle in the given time: -1.5 radians in 0.5 seconds gives 3
// radians per second. The target is relative to the angle at the moment of starting.
void PersonActionRotation::start() {
  float speed = std::numeric_limits<float>::infinity();
  if (!(m_rotation.dtime > 0))
    expect_failed("m_rotation.dtime > 0");
  else
    speed = std::fabs(m_rotation.dangle) / m_rotation.dtime;
  m_person->set_target_angle(m_person->angle() + m_rotation.dangle, speed);
}

bool PersonActionRotation::is_done() const { return m_person->angle() == m_person->target_angle(); }

WalkEnemy::WalkEnemy(const WalkEnemyPath& path) : m_path(path) {
  if (m_path.points.empty()) {
    expect_failed("!m_path.points.empty()");
    return;
  }
  const float angle = m_path.points.size() >= 2 ? direction_angle(m_path.points[1].pos - m_path.points[0].pos) : 0.0f;
  place(m_path.points[0].pos, angle);
  m_point_index = 0;
}

// Only the speeds are set, so attach() keeps the place and angle the constructor took from the
// path.
void WalkEnemy::reset() {
  Walk* walk = game();
  if (walk != nullptr && walk->settings() != nullptr) set_speed_params(walk->settings()->enemy_speed_params);
}

std::shared_ptr<Gleam::Image> WalkEnemy::image() const {
  Walk* walk = game();
  return walk ? walk->enemy_picture() : nullptr;
}

void WalkEnemy::update(float dt) {
  ProfileBlock profile("WalkEnemy::update()");
  WalkPerson::update(dt);
  // When an action ends, a patrol action set aside for a turn toward the hero comes back before a
  // new one is asked for. Starting it again re-aims a walk at the same point.
  if (!(m_action && !m_action->is_done())) {
    if (m_action_prev) {
      m_action = std::move(m_action_prev);
      m_action_prev.reset();
    } else {
      m_action = next_action();
    }
    if (m_action) {
      m_action->start();
      m_path_action = true;
    }
  }
  Walk* walk = game();
  if (walk == nullptr || walk->settings() == nullptr) return;
  const WalkHero* hero = walk->hero();
  const float radius = walk->settings()->enemy_turn_to_hero_radius;
  // The comparison is strict, so a radius of 0 turns this behaviour off.
  if (hero == nullptr || !((hero->position() - position()).length_squared() < radius * radius)) return;
  const float speed = walk->settings()->enemy_turn_to_hero_speed;
  // A turning speed of 0 would never reach the hero and hold the guard in a turn for good: it
  // keeps its patrol instead.
  if (!(speed > 0)) return;
  // Only a patrol action is set aside. In later frames m_path_action is false, so a turn toward
  // the hero is replaced without overwriting the saved action. The turn leaves the destination
  // alone: a guard caught on its way keeps walking while it faces the hero.
  if (m_path_action) {
    if (m_action_prev) expect_failed("!m_action_prev");
    m_action_prev = m_action;
  }
  m_path_action = false;
  // Brought into -pi..pi for the shorter turn: a hero at -3.0 seen from angle 3.0 gives -6.0, then
  // about 0.28. At speed 2 that takes 0.14 seconds.
  float delta = direction_angle(hero->position() - position()) - angle();
  while (delta > walk_pi) delta -= walk_two_pi;
  while (delta < -walk_pi) delta += walk_two_pi;
  const float time = std::fabs(delta) / speed;
  // A zero time would fail the check in PersonActionRotation::start().
  if (time != 0) {
    m_action = std::make_shared<PersonActionRotation>(*this, Rotation{delta, time});
    m_action->start();
  }
}

// Each call advances the patrol: first the current point's rotations in order, then the walk to
// the next point, which becomes the current one. A path of one point plays its rotations once and
// then yields null, since the rotation index is reset only by a walk.
std::shared_ptr<PersonAction> WalkEnemy::next_action() {
  const int points = static_cast<int>(m_path.points.size());
  if (m_point_index >= 0 && m_point_index < points &&
      m_rotation_index + 1 < static_cast<int>(m_path.points[static_cast<size_t>(m_point_index)].rotations.size())) {
    ++m_rotation_index;
    return std::make_shared<PersonActionRotation>(
        *this, m_path.points[static_cast<size_t>(m_point_index)].rotations[static_cast<size_t>(m_rotation_index)]);
  }
  if (points > 1) {
    m_point_index = next_point_index(m_point_index);
    m_rotation_index = -1;
    return std::make_shared<PersonActionMove>(*this, m_path.points[static_cast<size_t>(m_point_index)].pos);
  }
  return nullptr;
}

// May reverse m_direction, so it is not a plain query. With three points an open path runs 0, 1,
// 2, 1, 0, while a closed one runs 0, 1, 2, 0.
int WalkEnemy::next_point_index(int index) {
  const int points = static_cast<int>(m_path.points.size());
  if (points < 2) return index;
  int j = index + m_direction;
  if (m_path.closed) {
    if (j == points) j = 0;
  } else if (j == points) {
    j = points - 2;
    m_direction = -1;
  } else if (j == -1) {
    j = 1;
    m_direction = 1;
  }
  return j;
}

}  // namespace varok::walk

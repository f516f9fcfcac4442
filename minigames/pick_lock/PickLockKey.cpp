/*
 * Turns the mouse's movement about the keyhole into the key's angle and depth and judges that pose
 * against the current iteration. press stores how the key was gripped; while it is held, update
 * derives the pose from that grip and hands it to check_iteration, which completes the step or
 * starts a foul. After a foul two movers carry the key back, and reset begins again at the first
 * iteration once they and the door handle have come to rest. m_action and m_count together select
 * the targets, so judging, hints and drawing follow the same step.
 */
#include "minigames/pick_lock/PickLockKey.h"

#include <algorithm>
#include <cmath>

#include "Core/ImageUtils.h"
#include "Core/TextParams.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TriangleVertex.h"
#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::pick_lock {

namespace {

constexpr const char* kSuccessSound = "data/sound/game/PickLock/success_lock_click";
constexpr float kPi = 3.1415927f;

using Vec = math::Vector2<float>;

Vec direction(float angle) { return {std::cos(angle), std::sin(angle)}; }

Vec point_of(math::Point2<int> p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// The squared distance from p to the segment a-b.
float segment_distance_squared(Vec p, Vec a, Vec b) {
  const Vec ab = b - a;
  const float length_squared = ab.length_squared();
  // t is the place of p's foot along a-b, 0 at a and 1 at b; clamping it makes points beyond an
  // end measure to that end. A segment of no length takes t = 0, which avoids the division and
  // measures to a.
  float t = length_squared > 0 ? (p - a).dot(ab) / length_squared : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return (p - (a + ab * t)).length_squared();
}

void line(Gleam::Graphics& g, Vec a, Vec b) {
  g.DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
}

}  // namespace

float wrap_angle(float angle) {
  if (!std::isfinite(angle)) return 0;
  float a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  // fmod of a tiny negative angle plus 2π rounds to 2π itself.
  return a >= kTwoPi ? 0 : a;
}

float circular_distance(float a, float b) {
  // The plain difference may run the long way round: for 0.1 and 6.2 it is 6.1, and 2π - 6.1 gives
  // about 0.18.
  const float d = std::fabs(wrap_angle(a) - wrap_angle(b));
  return std::min(d, kTwoPi - d);
}

float clamp_to_arc(float angle, math::Vector2<float> arc) {
  const float a = wrap_angle(angle);
  const float first = wrap_angle(arc.x);
  const float second = wrap_angle(arc.y);
  // An arc through 0 has first > second and is the union of two pieces. For the arc 5.5 to 0.5,
  // angle 6 is inside by the first piece, while angle 2 is outside and goes to 0.5 (1.5 away,
  // against about 2.78 to 5.5).
  const bool inside = first <= second ? (a >= first && a <= second) : (a >= first || a <= second);
  if (inside) return a;
  return circular_distance(a, first) < circular_distance(a, second) ? first : second;
}

float shortest_turn(float from, float to) {
  const float a = wrap_angle(from);
  const float b = wrap_angle(to);
  const float d = b - a;
  if (std::fabs(d) <= kPi) return d;
  // A difference over half a turn is replaced by its complement with the other sign: from 6.0 to
  // 0.2, d is -5.8 and the turn becomes about +0.48.
  return a < b ? d - kTwoPi : d + kTwoPi;
}

float warning_factor(float deviation, float low, float high) {
  // Both comparisons are strict, so passing them implies high > low and the division below has a
  // positive divisor. A NaN deviation fails them and gives 0.
  if (!(low < deviation && deviation < high)) return 0;
  return deviation / (high - low);
}

PickLockKey::PickLockKey(PickLock& owner) : m_owner(owner), m_hint_text(std::make_unique<gleam::TextSpot>()) {
  const PickLockSettings& s = settings();
  game::gui::TextParams::apply_to_spot(*m_hint_text, s.action_hint_text);
  // The first hint is no activity of the player's, and the hosting screen is still being built:
  // the tutor that hears the event would ask it for the game.
  m_building = true;
  // Runs before the key's picture is loaded, so nothing reached from reset may depend on length()
  // or width(), which are still 0 here.
  reset();
  m_building = false;
  m_image = owner.image(s.graphics_dir + "/key");
  if (!m_image) expect_failed("m_image");
  // The silhouette is drawn as the key's shadow; a picture that is no MemoryImage leaves it null,
  // and draw then leaves the shadow out.
  if (auto* memory = dynamic_cast<Gleam::MemoryImage*>(m_image.get())) m_silhouette = game::lib::make_silhouette(*memory, 256);
}

PickLockKey::~PickLockKey() = default;

const PickLockSettings& PickLockKey::settings() const { return *m_owner.settings(); }

void PickLockKey::reset() {
  const PickLockSettings& s = settings();
  m_angle = s.key_angle_initial;
  m_depth = s.key_depth_initial;
  m_state = free;
  m_count = 0;
  m_action = KeyAction::rotation;
  // Listeners hear of the first rotation at every reset, the one in the constructor included;
  // m_building holds back on_event alone.
  if (s.on_action_changed) s.on_action_changed(static_cast<int>(KeyAction::rotation));
  update_action_hint();
}

float PickLockKey::length() const { return m_image ? static_cast<float>(m_image->Height()) : 0; }
float PickLockKey::width() const { return m_image ? static_cast<float>(m_image->Width()) : 0; }

math::Vector2<float> PickLockKey::tip() const {
  return settings().keyhole_pos + direction(m_angle) * (length() - m_depth);
}

bool PickLockKey::near_mouse() const {
  const float catch_dist = settings().key_catch_dist;
  // Comparing squares spares the root. The segment ends at the visible tip, so the part pushed
  // into the keyhole cannot be caught.
  return segment_distance_squared(point_of(m_owner.mouse()), settings().keyhole_pos, tip()) < catch_dist * catch_dist;
}

float PickLockKey::target_angle() const {
  const auto& iterations = settings().pick_iterations;
  // The 0 after the last iteration is a filler and no real target; callers compare m_count with
  // the iterations first.
  return m_count < iterations.size() ? iterations[m_count].angle_xoy : 0;
}

float PickLockKey::target_depth() const {
  const PickLockSettings& s = settings();
  if (m_count >= s.pick_iterations.size()) return 0;
  float depth = s.key_depth_initial;
  // Iteration depths are pushes relative to the pose before them, so the target is a running sum.
  // With a start of 20 and pushes of 30 and -10, the targets are 20 while turning, 50 while
  // pushing, 50 for the next turn and 40 for the next push.
  for (unsigned i = 0; i < m_count; ++i) depth += s.pick_iterations[i].depth;
  if (m_action == KeyAction::pushing) depth += s.pick_iterations[m_count].depth;
  return depth;
}

float PickLockKey::warning_factor() const {
  if (!in_warning_band()) return 0;
  const PickLockSettings& s = settings();
  if (m_action == KeyAction::rotation)
    return pick_lock::warning_factor(std::fabs(m_depth - target_depth()), s.depth_warning_threshold,
                                     s.depth_foul_threshold);
  return pick_lock::warning_factor(circular_distance(m_angle, target_angle()), s.angle_warning_threshold,
                                   s.angle_foul_threshold);
}

bool PickLockKey::in_warning_band() const {
  // Only a held key can warn, and the quantity tested is the one the current action must leave
  // alone: depth during a turn, angle during a push.
  if (m_state != held || m_count >= settings().pick_iterations.size()) return false;
  const PickLockSettings& s = settings();
  if (m_action == KeyAction::rotation) {
    const float deviation = std::fabs(m_depth - target_depth());
    return s.depth_warning_threshold < deviation && deviation < s.depth_foul_threshold;
  }
  const float deviation = circular_distance(m_angle, target_angle());
  return s.angle_warning_threshold < deviation && deviation < s.angle_foul_threshold;
}

void PickLockKey::press() {
  if (m_state != free || !near_mouse()) return;
  m_state = held;
  const Vec s = point_of(m_owner.mouse()) - settings().keyhole_pos;
  const Vec e = direction(m_angle);
  // Keeps the part of the grip that lies across the shaft. update subtracts it from the mouse, so
  // a key caught beside its centre line does not jump round to point at the mouse.
  m_grip_offset = s - e * s.dot(e);
  // The sum of mouse distance and depth stays fixed during a drag. Caught 100 from the keyhole at
  // depth 20 it is 120, so moving in to 90 gives depth 30.
  m_grip_distance = s.length() + m_depth;
}

void PickLockKey::release() {
  // A returning key stays returning: letting the button go must not cut short the way back after a
  // foul.
  if (m_state == held) m_state = free;
}

void PickLockKey::set_pose(float angle, float depth) {
  // The values are taken as they are, neither wrapped nor clamped; while the key is held, the next
  // update computes both afresh from the mouse.
  m_angle = angle;
  m_depth = depth;
}

void PickLockKey::update(float dt) {
  const PickLockSettings& s = settings();
  // With every iteration done the key is frozen in its last pose, since this return comes before
  // the mouse is followed or a cursor requested.
  if (m_count >= s.pick_iterations.size()) {
    m_hint_text->hide();
    m_action_hint_image.reset();
    return;
  }
  const math::Point2<int> mouse = m_owner.mouse();
  if (m_state == held) {
    const Vec m = point_of(mouse);
    const Vec v = m - m_grip_offset - s.keyhole_pos;
    // atan2 gives -π to π, and clamp_to_arc also wraps, so the angle of a held key lies in [0,
    // 2π).
    m_angle = clamp_to_arc(std::atan2(v.y, v.x), s.key_angle_interval);
    m_depth = m_grip_distance - (m - s.keyhole_pos).length();
    // Drawn out, the key stops at the keyhole; pushed in, at its own length (a key deeper than
    // its picture would stick out backwards).
    m_depth = std::max(m_depth, 0.0f);
    if (m_image) m_depth = std::min(m_depth, length());
    // Judged after the clamping, so the pose tested is the one drawn. A foul changes m_state in
    // here, and the cursor tests below already see the new state.
    if (!m_owner.iterations_disabled()) check_iteration();
  } else if (m_state == returning) {
    m_angle_return.update(dt);
    m_depth_return.update(dt);
    m_angle = m_angle_return.value();
    m_depth = m_depth_return.value();
    if (m_angle_return.finished() && m_depth_return.finished() &&
        m_owner.door_handle()->state() == PickLockDoorHandle::at_rest) {
      // Reset comes before on_foul so that the listener finds the key free, at its start pose and
      // on the first iteration.
      reset();
      if (s.on_foul) s.on_foul();
    }
  }
  if (m_state == free && near_mouse()) m_owner.set_cursor_request(gleam::mini_game_cursor_hand);
  if (m_state == held) m_owner.set_cursor_request(gleam::mini_game_cursor_dragging);
  m_last_mouse = mouse;
}

void PickLockKey::check_iteration() {
  const PickLockSettings& s = settings();
  // Angles lie in [0, 2π): a target near 0 and a key near 2π are close, whatever their
  // difference says.
  const float angle_off = circular_distance(m_angle, target_angle());
  const float depth_off = std::fabs(m_depth - target_depth());
  if (m_action == KeyAction::rotation) {
    // The foul is tested before the success: reaching the right angle does not count if the depth
    // has slipped out of its band.
    if (depth_off > s.depth_foul_threshold) {
      foul();
    } else if (angle_off <= s.angle_valid_threshold) {
      // The action changes before the callbacks and the hint, which report the new step. It also
      // moves target_depth on by this iteration's push.
      m_action = KeyAction::pushing;
      success();
      if (s.on_action_changed) s.on_action_changed(static_cast<int>(KeyAction::pushing));
      update_action_hint();
    }
    return;
  }
  if (angle_off > s.angle_foul_threshold) {
    foul();
  } else if (depth_off <= s.depth_valid_threshold) {
    // Counting up and going back to rotation belong together: the finished push moves from the
    // pushing term of target_depth into its sum, so the target stays the depth just reached and
    // the next turn holds it.
    ++m_count;
    m_action = KeyAction::rotation;
    success();
    if (s.on_action_changed) s.on_action_changed(static_cast<int>(KeyAction::rotation));
    // After the last iteration there is no further step to hint at; the next update hides the text
    // and drops the image.
    if (m_count < s.pick_iterations.size()) update_action_hint();
  }
}

void PickLockKey::success() {
  m_owner.play_sound(kSuccessSound);
  m_owner.door_handle()->success_click();
}

void PickLockKey::foul() {
  const PickLockSettings& s = settings();
  m_state = returning;
  // The end is given relative to the present angle, so the mover takes the short way. From 6.0 to
  // a start of 0.2 it runs to about 6.48, beyond 2π, until reset sets the configured angle again.
  m_angle_return.start(m_angle, m_angle + shortest_turn(m_angle, s.key_angle_initial), s.foul_angle_return_params);
  m_depth_return.start(m_depth, s.key_depth_initial, s.foul_depth_return_params);
  m_owner.door_handle()->foul();
}

void PickLockKey::update_action_hint() {
  const PickLockSettings& s = settings();
  const std::string name = key_action_name(m_action);
  // The same action name picks both the hint's picture and its text, so each action needs an entry
  // under both prefixes.
  m_action_hint_image = m_owner.image(s.graphics_dir + "/" + name + "_hint");
  if (!m_action_hint_image) expect_failed("m_action_hint_image");
  m_hint_text->set_text(gleam::skin_access().text(s.lang_xml_path + "/" + name));
  m_hint_text->set_dimensions(s.action_hint_text.dimensions);
  m_hint_text->fit_to_text();
  if (s.on_event && !m_building) s.on_event();
}

void PickLockKey::draw(Gleam::Graphics& g) {
  const PickLockSettings& s = settings();
  // A covering screen takes the button away; the key must not stay caught behind it.
  if (m_owner.paused() && m_state == held) release();
  if (m_image) {
    const Vec a = s.keyhole_pos;
    const float h = length();
    const float w = width();
    const Vec b = tip();
    const Vec e = direction(m_angle);
    const Vec f{e.y, -e.x};
    if ((b - a).length() > h + 0.001f) expect_failed("s.length() <= image_length");
    // Texture height at the keyhole, with 0 at the tip. A key 200 long at depth 50 gives 0.75: the
    // shadow shows the three quarters nearest the tip.
    const float inside = 1 - m_depth / h;
    const Vec corners[4] = {a - f * (w * 0.5f), b - f * (w * 0.5f), b + f * (w * 0.5f), a + f * (w * 0.5f)};
    const Vec uv[4] = {{1, inside}, {1, 0}, {0, 0}, {0, inside}};
    const uint32_t colours[4] = {0xFF000000u, 0x64000000u, 0x64000000u, 0xFF000000u};
    Gleam::TriangleVertex v[4];
    for (int i = 0; i < 4; ++i) {
      // The corners are laid out flat on the screen and then carried along the light onto the
      // tilted plate, which skews the shadow away from the key.
      const Vec p = s.pick_lock_plane.shadow_to_screen(corners[i]);
      v[i] = {p.x, p.y, uv[i].x, uv[i].y, colours[i]};
    }
    const Gleam::TriangleVertex triangles[2][3] = {{v[0], v[1], v[3]}, {v[1], v[2], v[3]}};
    if (m_silhouette) g.DrawTexturedTriangles(m_silhouette.get(), triangles, 2);
    // Only the part out of the keyhole shows: the rows pushed in lie behind the plate.
    const float out = h - m_depth;
    // Rounded up so that a partly visible row is still drawn: 149.6 out of the keyhole takes 150
    // rows. At full depth there are none, and the image is skipped.
    const int rows = static_cast<int>(std::ceil(out));
    if (rows > 0) {
      const Gleam::Rect source(0, 0, static_cast<int>(w), std::min(rows, static_cast<int>(h)));
      // The pivot (w / 2, out) falls exactly on the keyhole, so the key turns about it at any
      // depth. The picture has its tip at the top, hence no rotation at an angle of -π/2, which is
      // straight up with y growing downwards.
      g.DrawImageRotatedSubpixel(m_image.get(), a.x - w * 0.5f, a.y - out, -1.5707964f - m_angle, w * 0.5f, out,
                                 &source);
    }
    if (m_owner.cheating()) draw_tolerances(g);
  }
  if (m_action_hint_image)
    g.DrawImage(m_action_hint_image.get(), s.action_hint_image_pos.x, s.action_hint_image_pos.y);
  m_hint_text->draw(g);
}

// Shows the current step's tolerances for an owner that is cheating: green for success, blue for
// warning, red for foul. The quantity being moved gets the green marks, the held one the blue and
// red.
void PickLockKey::draw_tolerances(Gleam::Graphics& g) const {
  const PickLockSettings& s = settings();
  const Vec a = s.keyhole_pos;
  const Gleam::Color before = g.GetColor();
  g.SetColor(Gleam::Color(255, 255, 255));
  line(g, a, tip());
  if (m_count < s.pick_iterations.size()) {
    const float h = length();
    const float reach = h - m_depth;
    const float t = target_angle();
    // Depths are drawn as distances out of the keyhole, so a deeper target lies nearer to it. For
    // length 200, target 50 and a band of 5, the marks stand at 145 and 155.
    const float out = h - target_depth();
    const Vec e = direction(m_angle);
    auto angles = [&](float band, const Gleam::Color& colour) {
      g.SetColor(colour);
      draw_arrow(g, a, a + direction(t - band) * reach);
      draw_arrow(g, a, a + direction(t + band) * reach);
    };
    auto depths = [&](float band, const Gleam::Color& colour) {
      g.SetColor(colour);
      const Vec near = a + e * (out - band);
      const Vec far = a + e * (out + band);
      // Two opposed arrows put a head on both ends of the band.
      draw_arrow(g, near, far);
      draw_arrow(g, far, near);
    };
    if (m_action == KeyAction::rotation) {
      angles(s.angle_valid_threshold, Gleam::Color(0, 255, 0));
      depths(s.depth_warning_threshold, Gleam::Color(0, 0, 255));
      depths(s.depth_foul_threshold, Gleam::Color(255, 0, 0));
    } else {
      angles(s.angle_warning_threshold, Gleam::Color(0, 0, 255));
      angles(s.angle_foul_threshold, Gleam::Color(255, 0, 0));
      depths(s.depth_valid_threshold, Gleam::Color(0, 255, 0));
    }
  }
  g.SetColor(before);
}

}  // namespace varok::pick_lock

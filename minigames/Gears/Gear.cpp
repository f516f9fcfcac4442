/*
 * Carries one gear through its life on the board: lying free, dragged with the mouse, settling
 * onto an axle, turning there and lifting off again. m_state says which of these holds, and
 * update, run with the frame's time step, advances the running move, then drops stale contacts,
 * then asks for a cursor and sets the opacity. A turn spreads from gear to gear by rotate_by,
 * pass_on and follow, which call each other across neighbours and keep in m_contacts whether two
 * gears already mesh. Attaching, detaching and gliding home share one set of move fields, so
 * pick_up refuses a gear while one of them runs.
 */
#include "minigames/Gears/Gear.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/Gears/Gears.h"
#include "minigames/Gears/GearsSettings.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/Sound.h"

namespace varok::gears {

namespace {

constexpr const char* kCatchAttachedSound = "data//sound//game//gears//element_catch_attached";
constexpr const char* kCatchFreeSound = "data//sound//game//gears//element_catch_free";
constexpr const char* kReleaseAttachingSound = "data//sound//game//gears//element_release_attaching";
constexpr const char* kReleaseFreeSound = "data//sound//game//gears//element_release_free";
constexpr const char* kConnectedSound = "data//sound//game//gears//gears_connected";

void play(const char* sound) { gleam::play_sound(sound, false, true); }

}  // namespace

Gear::Gear(Gears& game, unsigned kind)
    : m_game(game), m_kind(kind), m_image(game.gear_image(kind)), m_shadow_image(game.gear_shadow(kind)) {}

Gear::~Gear() = default;

GearFace Gear::face() const {
  const GearsSettings& s = m_game.settings();
  const unsigned n = s.gear_kinds.at(m_kind).n;
  return {m_position, m_angle, tooth_shape(n, s.tooth_l0, s.tooth_d), n};
}

void Gear::put_attached(Vector2F at) {
  m_position = at;
  m_state = attached;
  m_move = {1, 0};
}

// The place given here also becomes the home that glide_home returns to.
void Gear::set_free_at(Vector2F at) {
  m_position = at;
  m_home = at;
  m_state = free_state;
}

void Gear::start_attach(Vector2F to) {
  m_move_from = m_position;
  m_move_to = to;
  m_state = attaching;
  m_move = {0, m_game.settings().initial_speed};
}

// The gear rises against the free shadow's shift, so with the mouse at rest the shadow ends
// exactly where the gear sat: position - shift + shift. Its own contacts go at once; those its
// neighbours hold of it fall away in their update, once its position differs.
void Gear::start_detach() {
  m_move_from = m_position;
  m_move_to = m_position - m_game.settings().shadow_shift_free;
  m_held = true;
  m_grab_offset = m_position - m_game.mouse_point();
  m_state = detaching;
  m_move = {0, m_game.settings().initial_speed};
  m_contacts.clear();
}

void Gear::update(float dt) {
  const GearsSettings& s = m_game.settings();
  // Wrapped only here, outside any passing on: follow works with the difference of the driver's
  // new and old angle, and a wrap between the two would look like an almost full turn.
  m_angle = wrap_angle(m_angle, 0, kGearTwoPi);
  const Vector2F mouse = m_game.mouse_point();
  // Both ends of the rise follow the mouse while the progress runs on, so the gear can be dragged
  // before it is fully up.
  if (m_held && m_state == detaching) {
    m_move_from = mouse + m_grab_offset;
    m_move_to = m_move_from - s.shadow_shift_free;
  }
  if (m_held && m_state == free_state) m_position = mouse + m_grab_offset;
  if (m_gliding) {
    step_gear_move(m_move, {s.acceleration, s.back_acceleration, s.speed_max}, dt);
    m_position = m_move_from + (m_move_to - m_move_from) * m_move.progress;
    // The exact comparison needs step_gear_move to end at precisely 1; the same holds for the
    // moves below.
    if (m_move.progress == 1) m_gliding = false;
  }
  if (m_state == attaching || m_state == detaching) {
    const float f = step_gear_move(m_move, {s.acceleration, s.back_acceleration, s.speed_max}, dt);
    m_position = m_move_from + (m_move_to - m_move_from) * m_move.progress;
    if (m_state == attaching) align_arrival(f);
    if (m_move.progress == 1) {
      // The rise has moved the gear by the shadow's shift relative to the mouse. With the old grab
      // offset a gear still held would jump back by that shift in the next frame.
      if (m_state == detaching) m_grab_offset = m_position - mouse;
      m_state = m_state == attaching ? attached : free_state;
      // Set by release when the gear was let go during the rise; the glide can start only now,
      // because it reuses the move fields.
      if (m_state == free_state && m_home_after_rise) {
        m_home_after_rise = false;
        glide_home();
      }
    }
  }

  // A contact holds only for the place where the driver stood when it was recorded. Once the
  // driver has moved or is gone, meshing has to be found anew.
  std::erase_if(m_contacts, [](const Contact& c) {
    const std::shared_ptr<Gear> driver = c.driver.lock();
    return !driver || !(driver->m_position == c.driver_position);
  });

  if (m_held) {
    m_game.set_cursor_request(gleam::mini_game_cursor_dragging);
  } else if ((m_state == free_state || m_state == attached) && !m_gliding && !m_game.on_end_point(*this) &&
             m_game.hovered_gear() == this) {
    m_game.set_cursor_request(gleam::mini_game_cursor_hand);
  }

  const float outer = s.outer_radius(m_kind);
  const float span = 255 - s.alpha_min;
  switch (m_state) {
    case free_state: {
      m_alpha = 255;
      const int p = m_game.nearest_free_point(*this);
      if (p >= 0) {
        // The gear grows more transparent the nearer it comes to a free axle. With alpha_min 155,
        // an outer radius of 40 and a distance of 10 it gets 155 + 100 * 10 / 40 = 180; from the
        // radius outward it stays opaque.
        const float d2 = (m_game.points()[static_cast<size_t>(p)].position - m_position).length_squared();
        if (d2 < outer * outer) m_alpha = s.alpha_min + span * std::sqrt(d2) / outer;
      }
      break;
    }
    case attaching:
      m_alpha = s.alpha_min + span * m_move.progress;
      break;
    case attached:
      m_alpha = 255;
      break;
    case detaching:
      m_alpha = s.alpha_min + span * (1 - m_move.progress);
      break;
  }
}

// Resting neighbours of the target axle turn during the arrival, each frame by its share of the
// way left, so that the teeth fit exactly as the gear lands.
void Gear::align_arrival(float f) {
  // The fit is reckoned as if the gear had already landed, since the teeth must match there and
  // not at the present position.
  GearFace arriving = face();
  arriving.position = m_move_to;
  for (const std::shared_ptr<Gear>& n : m_game.neighbours(*this, false)) {
    if (n->m_state != attached || m_game.is_driven(*n)) continue;
    const GearFace other = n->face();
    const float required = gear_tooth_offset(arriving, other, m_move_to, m_angle);
    const float current = gear_gap_offset(other, m_move_to);
    const float diff = required - current;
    const float p = m_move.progress;
    // f is this step's progress, and 1 - (p - f) the way that was left before it. At p = 0.5 with
    // f = 0.25 a neighbour turns by 0.25 / 0.75, a third of what is still missing. The last step
    // takes the whole rest.
    n->rotate_by(p >= 1 ? diff : diff * f / (1 - (p - f)));
    // Recorded in both directions, as either gear may drive the other later, and only on landing:
    // a contact recorded earlier would be dropped as the position went on changing.
    if (p == 1) {
      contact_with(*n).record.engaged = true;
      n->contact_with(*this).record.engaged = true;
    }
  }
}

// Finds the record for this driver or adds one at its present position. The reference lasts only
// until m_contacts changes. The driver must be owned by a shared_ptr, or its weak pointer is empty
// and the record is never found again.
Gear::Contact& Gear::contact_with(Gear& driver) {
  for (Contact& c : m_contacts)
    if (c.driver.lock().get() == &driver) return c;
  m_contacts.push_back({driver.weak_from_this(), driver.m_position, {}});
  return m_contacts.back();
}

// Unlike contact_with, this leaves no new record behind when there is none.
bool Gear::engaged_with(const Gear& driver) const {
  return std::any_of(m_contacts.begin(), m_contacts.end(), [&driver](const Contact& c) {
    return c.driver.lock().get() == &driver && c.record.engaged;
  });
}

void Gear::rotate_by(float delta) {
  const float old = m_angle;
  m_angle += delta;
  pass_on(old, nullptr);
}

// The board refuses placements that close a ring, so passing on never comes back.
void Gear::pass_on(float old_angle, const Gear* source) {
  for (const std::shared_ptr<Gear>& n : m_game.neighbours(*this, true))
    if (n.get() != source && n->m_state == attached) n->follow(*this, old_angle);
}

// Until the teeth meet, the driver turns freely and this gear stays still; update_contact decides
// from the driver's tooth offset before and after the turn whether they have met. From then on the
// tooth ratio applies.
void Gear::follow(Gear& driver, float driver_old_angle) {
  const float own_old = m_angle;
  Contact& contact = contact_with(driver);
  if (!contact.record.engaged) {
    const GearFace d = driver.face();
    const GearFace self = face();
    const float before = gear_tooth_offset(d, self, driver.m_position, driver_old_angle);
    const float now = gear_tooth_offset(d, self, driver.m_position, driver.m_angle);
    const float current = gear_gap_offset(self, driver.m_position);
    update_contact(contact.record, current, before, now);
    if (contact.record.engaged) {
      // Closes the remaining gap between the driver's tooth and this gear's own gap, so that the
      // ratio starts from a true fit.
      m_angle += now - current;
      play(kConnectedSound);
    }
  } else {
    const GearsSettings& s = m_game.settings();
    // Meshed gears turn in opposite directions, by the inverse ratio of their teeth: a driver with
    // 20 teeth turning by 0.3 turns a gear with 10 teeth by -0.6.
    m_angle += -(driver.m_angle - driver_old_angle) * static_cast<float>(s.gear_kinds.at(driver.m_kind).n) /
               static_cast<float>(s.gear_kinds.at(m_kind).n);
  }
  // A gear that did not move passes nothing on, and the driver is left out, or it would be turned
  // again by its own turn.
  if (m_angle != own_old) pass_on(own_old, &driver);
}

void Gear::pick_up() {
  if (m_state == attaching || m_state == detaching || m_gliding) return;
  if (m_state == attached) {
    // A gear on an end point stays where it is, though the catch sound is played for it too.
    if (!m_game.on_end_point(*this)) m_game.detach(*this);
    play(kCatchAttachedSound);
  }
  // A gear that start_detach has just taken off is already held and rising, with its grab offset
  // set, so only one lying free goes on.
  if (m_state != free_state) return;
  m_held = true;
  m_grab_offset = m_position - m_game.mouse_point();
  play(kCatchFreeSound);
}

void Gear::release() {
  if (!m_held) return;
  m_held = false;
  // start_attach sets the state to attaching, so a gear taken by an axle passes both checks below
  // without gliding home and gets the attaching sound at the end.
  if (m_state == free_state && m_game.snap_point(*this) >= 0) m_game.attach(*this);
  // In play a gear let go where no axle takes it glides back to its place in the tray, so that
  // the tray stays tidy and the board clear; one still rising off its axle would otherwise end
  // lying where the rise stops. In edit mode it stays where the designer put it.
  if (m_game.mode() == 0) {
    if (m_state == free_state) glide_home();
    if (m_state == detaching) m_home_after_rise = true;
  }
  play(m_state == attaching ? kReleaseAttachingSound : kReleaseFreeSound);
}

// The state stays free_state during the glide; m_gliding alone marks it and keeps the gear from
// being picked up on the way.
void Gear::glide_home() {
  if (m_position == m_home) return;
  m_gliding = true;
  m_move_from = m_position;
  m_move_to = m_home;
  m_move = {0, m_game.settings().initial_speed};
}

bool Gear::hit(Vector2F p) const {
  const Vector2F q = p - m_position;
  if (!m_image) {
    const float r = m_game.settings().base_radius(m_kind);
    return q.length_squared() <= r * r;
  }
  // Turns the point back by the gear's angle to find the image's pixel. For a 100 by 100 image
  // turned by a quarter, a point 30 to the right of the centre falls on pixel (50, 20).
  const float a = q.angle_to() - m_angle;
  const float len = q.length();
  const int x = static_cast<int>(std::cos(a) * len + static_cast<float>(m_image->Width()) * 0.5f);
  const int y = static_cast<int>(std::sin(a) * len + static_cast<float>(m_image->Height()) * 0.5f);
  if (x < 0 || y < 0 || x >= m_image->Width() || y >= m_image->Height()) return false;
  // Only nearly opaque pixels count, so holes and soft edges let the click through.
  return m_image->GetPixel(x, y).alpha > 249;
}

// During a move the shift runs between the two resting values, so the shadow does not jump when
// the state changes. With shifts of 8 when free and 2 when attached, half way gives 5.
Vector2F Gear::shadow_position() const {
  const GearsSettings& s = m_game.settings();
  const Vector2F free_shift = s.shadow_shift_free, attached_shift = s.shadow_shift_attached;
  switch (m_state) {
    case attached:
      return m_position + attached_shift;
    case attaching:
      return m_position + free_shift + (attached_shift - free_shift) * m_move.progress;
    case detaching:
      return m_position + attached_shift + (free_shift - attached_shift) * m_move.progress;
    case free_state:
      break;
  }
  return m_position + free_shift;
}

namespace {

void draw_turned(Gleam::Graphics& g, Gleam::Image& image, Vector2F centre, float angle, float alpha) {
  const float w = static_cast<float>(image.Width()) * 0.5f, h = static_cast<float>(image.Height()) * 0.5f;
  g.PushState();
  g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(alpha)));
  g.SetTintImages(true);
  // The angle is negated because the gear's angles grow from x towards the downward y, the
  // opposite of the framework's sense; w and h put the turning point at the image's centre.
  g.DrawImageRotatedSubpixel(&image, centre.x - w, centre.y - h, -angle, w, h);
  g.PopState();
}

}  // namespace

void Gear::draw_shadow(Gleam::Graphics& g) const {
  if (m_shadow_image) draw_turned(g, *m_shadow_image, shadow_position(), m_angle, m_alpha);
}

void Gear::draw(Gleam::Graphics& g) const {
  if (m_image) draw_turned(g, *m_image, m_position, m_angle, m_alpha);
  if (!m_game.show_teeth()) return;
  // Built on first use and kept: the outline is drawn for angle 0 and turned only when shown.
  if (!m_teeth_image) m_teeth_image = make_teeth_image();
  const float w = static_cast<float>(m_teeth_image->Width()) * 0.5f;
  const float h = static_cast<float>(m_teeth_image->Height()) * 0.5f;
  g.DrawImageRotatedSubpixel(m_teeth_image.get(), m_position.x - w, m_position.y - h, -m_angle, w, h);
}

std::shared_ptr<Gleam::Image> Gear::make_teeth_image() const {
  const GearsSettings& s = m_game.settings();
  // Leaves a margin around the outline: an outer radius of 40.7 gives a side of 82 and a centre at
  // 41.
  const int side = 2 * static_cast<int>(s.outer_radius(m_kind)) + 2;
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(side, side);
  Gleam::Graphics g(image.get());
  g.SetColor(Gleam::Color(255, 255, 255, 255));
  const Vector2F c{static_cast<float>(side) * 0.5f, static_cast<float>(side) * 0.5f};
  g.DrawRect(static_cast<int>(c.x) - 1, static_cast<int>(c.y) - 1, 2, 2);
  const GearFace f = face();
  const float r = f.shape.base_radius;
  auto u = [&](float t) { return c + Vector2F{std::cos(t), std::sin(t)} * r; };
  auto line = [&g](Vector2F a, Vector2F b) {
    g.DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  };
  for (unsigned i = 0; i < f.n; ++i) {
    // Each tooth takes the angle a at its foot and b for the gap after it. w and top_end are the
    // foot's corners on the base circle, v and y the tip's, tooth_h further out and tooth_l1
    // apart; the last line crosses the gap to the next tooth.
    const float t = static_cast<float>(i) * (f.shape.a + f.shape.b);
    const Vector2F w = u(t), top_end = u(t + f.shape.a), next = u(t + f.shape.a + f.shape.b);
    const Vector2F base = (w + top_end) * 0.5f;
    const Vector2F radial = (base - c).normalized(), along = (top_end - w).normalized();
    const Vector2F v = base + radial * s.tooth_h - along * (s.tooth_l1 * 0.5f);
    const Vector2F y = base + radial * s.tooth_h + along * (s.tooth_l1 * 0.5f);
    line(w, v);
    line(v, y);
    line(y, top_end);
    line(top_end, next);
  }
  return image;
}

}  // namespace varok::gears

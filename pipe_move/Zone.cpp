/*
 * Works out the geometry, the random points and the stream form of the zones. A compound sums up
 * its members' centre, area and radius when one is added, and its random draws and its stream form
 * rely on these stored sums. A member changed later through its shared pointer therefore leaves
 * them as they were.
 */
#include "pipe_move/Zone.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "logic/GameRandom.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"

namespace varok::pipe_move {

namespace {

// Only for streams: the names under which a member's record names its kind.
TypeNameRegistration<Zone> zone_type_name("class varok::pipe_move::Zone");
Factory<ZoneBox> zone_box_factory("class varok::pipe_move::ZoneBox");
Factory<ZoneCompound> zone_compound_factory("class varok::pipe_move::ZoneCompound");

// Written ahead of each class's own data; the read methods step over the byte without comparing
// it.
constexpr uint8_t kVersion = 0;

float distance(const Vector2F& a, const Vector2F& b) { return (a - b).length(); }

}  // namespace

void Zone::write(io::OStream& out) const { out.write_u8(kVersion); }

void Zone::read(io::IStream& in) { in.read_u8(); }

bool ZoneBox::contains(float x, float y) const { return m_rect.contains(x, y); }

// All four corners are equally far from the centre, so one is enough: a box of 6 by 8 gives 5.
float ZoneBox::radius() const { return distance(center(), {m_rect.left, m_rect.top}); }

float ZoneBox::area() const { return m_rect.width() * m_rect.height(); }

Vector2F ZoneBox::random_point() const {
  // Separate statements fix the order of the draws; a swap would turn the same random numbers into
  // other points.
  const float y = m_rect.top + game::lib::random_unit() * m_rect.height();
  const float x = m_rect.left + game::lib::random_unit() * m_rect.width();
  return {x, y};
}

Vector2F ZoneBox::center() const { return {(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2}; }

void ZoneBox::write(io::OStream& out) const {
  out.write_u8(kVersion);
  Zone::write(out);
  out << m_rect.left << m_rect.top << m_rect.right << m_rect.bottom;
}

void ZoneBox::read(io::IStream& in) {
  in.read_u8();
  Zone::read(in);
  in >> m_rect.left >> m_rect.top >> m_rect.right >> m_rect.bottom;
}

void ZoneCompound::add(std::shared_ptr<Zone> member) {
  m_members.push_back(std::move(member));
  // The plain mean of the members' centres, not weighted by area. It comes before the radius,
  // which is measured from it.
  Vector2F sum;
  for (const auto& zone : m_members) sum += zone->center();
  m_center = sum / static_cast<float>(m_members.size());
  m_area = 0;
  for (const auto& zone : m_members) m_area += zone->area();
  m_radius = 0;
  // Distance to the member's centre plus the member's own radius reaches past its farthest point,
  // so the circle covers every member, though it may be larger than needed.
  for (const auto& zone : m_members) m_radius = std::max(m_radius, zone->radius() + distance(m_center, zone->center()));
}

bool ZoneCompound::contains(float x, float y) const {
  return std::any_of(m_members.begin(), m_members.end(), [x, y](const auto& zone) { return zone->contains(x, y); });
}

std::shared_ptr<Zone> ZoneCompound::pick_member() const {
  // With areas 100 and 200, u = 0.2 gives 60 and picks the first member; u = 0.5 gives 150, leaves
  // 50 after the first and picks the second.
  float c = game::lib::random_unit() * m_area;
  for (const auto& zone : m_members) {
    c -= zone->area();
    if (c <= 0) return zone;
  }
  return nullptr;
}

Vector2F ZoneCompound::random_point() const {
  const std::shared_ptr<Zone> member = pick_member();
  // The fallback centre may lie outside every member, as between two boxes set apart.
  return member ? member->random_point() : m_center;
}

void ZoneCompound::write(io::OStream& out) const {
  out.write_u8(kVersion);
  Zone::write(out);
  io::write_value(out, m_members);
  if (!out.ok()) return;
  out << m_center.x << m_center.y;
  // The bits go out as they are, so the float comes back exactly.
  out.write_u32(std::bit_cast<uint32_t>(m_radius));
  out.write_u32(std::bit_cast<uint32_t>(m_area));
}

void ZoneCompound::read(io::IStream& in) {
  in.read_u8();
  Zone::read(in);
  io::read_value(in, m_members);
  // After a failed read of the members the stored sums keep their former values.
  if (!in.ok()) return;
  in >> m_center.x >> m_center.y;
  // Each only when read: at the end of the data the value is not defined.
  const uint32_t radius_bits = in.read_u32();
  if (in.ok()) m_radius = std::bit_cast<float>(radius_bits);
  const uint32_t area_bits = in.read_u32();
  if (in.ok()) m_area = std::bit_cast<float>(area_bits);
}

}  // namespace varok::pipe_move

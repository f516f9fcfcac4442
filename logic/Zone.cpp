#include "logic/Zone.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "logic/GameRandom.h"
#include "logic/StreamHelpers.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::lib {

namespace {

// Only for streams: the names under which a member's record names its kind.
template <class Names>
struct ZoneRegistrations {
  TypeNameRegistration<Zone<Names>> zone{Names::zone};
  Factory<ZoneBox<Names>> box{Names::box};
  Factory<ZoneCompound<Names>> compound{Names::compound};
};

const ZoneRegistrations<PuzzleZoneNames> puzzle_zones;
const ZoneRegistrations<PipeMoveZoneNames> pipe_move_zones;

constexpr uint8_t kZoneVersion = 0;

float zone_distance(const Vector2F& a, const Vector2F& b) { return (a - b).length(); }

// A compound's radius and area follow from its members and its centre, as `add` makes them: the
// radius reaches its farthest member's edge, the area sums its members' (overlaps counted twice).
template <class Names>
float members_radius(const std::vector<std::shared_ptr<Zone<Names>>>& members, const Vector2F& center) {
  float radius = 0;
  for (const auto& zone : members)
    if (zone) radius = std::max(radius, zone->radius() + zone_distance(center, zone->center()));
  return radius;
}

template <class Names>
float members_area(const std::vector<std::shared_ptr<Zone<Names>>>& members) {
  float area = 0;
  for (const auto& zone : members)
    if (zone) area += zone->area();
  return area;
}

// A stored radius or area is what its members give, up to the order a writer summed in; anything
// else (NaN, a huge number) is a damaged document, and its read fails.
bool agrees(float stored, float derived) {
  return std::abs(stored - derived) <= 1e-4f * (1.0f + std::abs(derived));
}

}  // namespace

template <class Names>
void Zone<Names>::write(io::OStream& out) const {
  out.write_u8(kZoneVersion);
}

template <class Names>
void Zone<Names>::read(io::IStream& in) {
  in.read_u8();
}

template <class Names>
bool ZoneBox<Names>::contains(float x, float y) const {
  return m_rect.contains(x, y);
}

template <class Names>
float ZoneBox<Names>::radius() const {
  return zone_distance(center(), {m_rect.left, m_rect.top});
}

template <class Names>
float ZoneBox<Names>::area() const {
  return m_rect.width() * m_rect.height();
}

template <class Names>
Vector2F ZoneBox<Names>::random_point() const {
  const float y = m_rect.top + random_unit() * m_rect.height();
  const float x = m_rect.left + random_unit() * m_rect.width();
  return {x, y};
}

template <class Names>
Vector2F ZoneBox<Names>::center() const {
  return {(m_rect.left + m_rect.right) / 2, (m_rect.top + m_rect.bottom) / 2};
}

template <class Names>
void ZoneBox<Names>::write(io::OStream& out) const {
  out.write_u8(kZoneVersion);
  Zone<Names>::write(out);
  out << m_rect.left << m_rect.top << m_rect.right << m_rect.bottom;
}

template <class Names>
void ZoneBox<Names>::read(io::IStream& in) {
  in.read_u8();
  Zone<Names>::read(in);
  m_rect.left = in.read_f32_in(bounds::place_f, "zone left");
  m_rect.top = in.read_f32_in(bounds::place_f, "zone top");
  m_rect.right = in.read_f32_in(bounds::place_f, "zone right");
  m_rect.bottom = in.read_f32_in(bounds::place_f, "zone bottom");
}

template <class Names>
void ZoneCompound<Names>::add(std::shared_ptr<Zone<Names>> member) {
  m_members.push_back(std::move(member));
  Vector2F sum;
  for (const auto& zone : m_members) sum += zone->center();
  m_center = sum / static_cast<float>(m_members.size());
  m_area = members_area(m_members);
  m_radius = members_radius(m_members, m_center);
}

template <class Names>
bool ZoneCompound<Names>::contains(float x, float y) const {
  return std::any_of(m_members.begin(), m_members.end(), [x, y](const auto& zone) { return zone->contains(x, y); });
}

template <class Names>
std::shared_ptr<Zone<Names>> ZoneCompound<Names>::pick_member() const {
  float c = random_unit() * m_area;
  for (const auto& zone : m_members) {
    c -= zone->area();
    if (c <= 0) return zone;
  }
  return nullptr;
}

template <class Names>
Vector2F ZoneCompound<Names>::random_point() const {
  const std::shared_ptr<Zone<Names>> member = pick_member();
  return member ? member->random_point() : m_center;
}

template <class Names>
void ZoneCompound<Names>::write(io::OStream& out) const {
  out.write_u8(kZoneVersion);
  Zone<Names>::write(out);
  io::write_value(out, m_members);
  if (!out.ok()) return;
  out << m_center.x << m_center.y;
  out.write_u32(std::bit_cast<uint32_t>(m_radius));
  out.write_u32(std::bit_cast<uint32_t>(m_area));
}

template <class Names>
void ZoneCompound<Names>::read(io::IStream& in) {
  in.read_u8();
  Zone<Names>::read(in);
  io::read_value(in, m_members);
  if (!in.ok()) return;
  m_center.x = in.read_f32_in(bounds::place_f, "zone centre x");
  m_center.y = in.read_f32_in(bounds::place_f, "zone centre y");
  // Each only when read: at the end of the data the value is not defined. The area weighs the
  // members when a point is drawn: NaN, or more than the members hold, would pick none and leave
  // every point at the centre.
  const float radius = in.read_f32();
  if (!in.ok()) return;
  if (!agrees(radius, members_radius(m_members, m_center))) {
    logic::fail_stream(in, ("zone radius " + std::to_string(radius) + " is not its members' reach").c_str());
    return;
  }
  m_radius = radius;
  const float area = in.read_f32();
  if (!in.ok()) return;
  if (!agrees(area, members_area(m_members))) {
    logic::fail_stream(in, ("zone area " + std::to_string(area) + " is not its members' sum").c_str());
    return;
  }
  m_area = area;
}

template class Zone<PuzzleZoneNames>;
template class ZoneBox<PuzzleZoneNames>;
template class ZoneCompound<PuzzleZoneNames>;
template class Zone<PipeMoveZoneNames>;
template class ZoneBox<PipeMoveZoneNames>;
template class ZoneCompound<PipeMoveZoneNames>;

}  // namespace varok::game::lib

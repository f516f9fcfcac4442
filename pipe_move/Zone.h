#pragma once
// Areas in which the pipe move scatters its loose pieces: a rectangle, and a union of member areas. A
// union draws its random point from a member picked by area, so that points spread evenly over
// members that do not overlap. Zones can be written to an object stream and read back; the game
// reads its zones from the settings for each game and never does.
#include <memory>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::pipe_move {

using Vector2F = math::Vector2<float>;

class Zone : public io::Object {
 public:
  virtual bool contains(float x, float y) const = 0;
  // Around `center`, covering the whole zone.
  virtual float radius() const = 0;
  virtual float area() const = 0;
  virtual Vector2F random_point() const = 0;
  virtual Vector2F center() const = 0;
  // The zone's own part of the body: its version byte.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
};

class ZoneBox : public Zone {
 public:
  ZoneBox() = default;
  explicit ZoneBox(const RectF& rect) : m_rect(rect) {}

  // left <= x < right and top <= y < bottom.
  bool contains(float x, float y) const override;
  // Half the diagonal.
  float radius() const override;
  float area() const override;
  // y drawn first, then x.
  Vector2F random_point() const override;
  Vector2F center() const override;
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  const RectF& rect() const { return m_rect; }

 private:
  RectF m_rect;
};

class ZoneCompound : public Zone {
 public:
  // Appends the member and works out the centre, the area and the radius over all members again.
  void add(std::shared_ptr<Zone> member);
  // The first member that contains the point decides.
  bool contains(float x, float y) const override;
  float radius() const override { return m_radius; }
  // Overlaps count twice.
  float area() const override { return m_area; }
  // A point of the member picked by area; the centre when none is picked.
  Vector2F random_point() const override;
  Vector2F center() const override { return m_center; }
  // One random draw u: the first member at which u * area, less the areas of the members so far,
  // reaches 0 or below. With u = 0 that is the first member, whatever its area. Null when float
  // rounding leaves some of it over, or there are no members.
  std::shared_ptr<Zone> pick_member() const;
  // The sums are read back as written, not worked out again.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  const std::vector<std::shared_ptr<Zone>>& members() const { return m_members; }

 private:
  std::vector<std::shared_ptr<Zone>> m_members;
  float m_area = 0;
  Vector2F m_center;
  float m_radius = 0;
};

}  // namespace varok::pipe_move

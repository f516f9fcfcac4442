#pragma once
// Areas in which a mini-game scatters its pieces: a rectangle, and a union of member areas. A
// union draws its random point from a member picked by area, so that points spread evenly over
// members that do not overlap. Zones can be written to an object stream and read back; the games
// build their zones afresh for each game and never do.
//
// The classes are templates over the names they are written under: the jigsaw and the pipe move
// each wrote their zones under their own class names, and a stream one of them wrote must keep
// reading back as that game's zones.
#include <memory>
#include <vector>

#include "src/varok/Stream.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::game::lib {

using Vector2F = math::Vector2<float>;

struct PuzzleZoneNames {
  static constexpr const char* zone = "class varok::puzzle::Zone";
  static constexpr const char* box = "class varok::puzzle::ZoneBox";
  static constexpr const char* compound = "class varok::puzzle::ZoneCompound";
};

struct PipeMoveZoneNames {
  static constexpr const char* zone = "class varok::pipe_move::Zone";
  static constexpr const char* box = "class varok::pipe_move::ZoneBox";
  static constexpr const char* compound = "class varok::pipe_move::ZoneCompound";
};

template <class Names>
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

template <class Names>
class ZoneBox : public Zone<Names> {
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

template <class Names>
class ZoneCompound : public Zone<Names> {
 public:
  // Appends the member and works out the centre, the area and the radius over all members again.
  void add(std::shared_ptr<Zone<Names>> member);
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
  std::shared_ptr<Zone<Names>> pick_member() const;
  // The sums are read back as written, not worked out again; an area that is NaN, negative or
  // more than the members just read hold together fails the read.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  const std::vector<std::shared_ptr<Zone<Names>>>& members() const { return m_members; }

 private:
  std::vector<std::shared_ptr<Zone<Names>>> m_members;
  float m_area = 0;
  Vector2F m_center;
  float m_radius = 0;
};

// Built once, in Zone.cpp, for each game's names.
extern template class Zone<PuzzleZoneNames>;
extern template class ZoneBox<PuzzleZoneNames>;
extern template class ZoneCompound<PuzzleZoneNames>;
extern template class Zone<PipeMoveZoneNames>;
extern template class ZoneBox<PipeMoveZoneNames>;
extern template class ZoneCompound<PipeMoveZoneNames>;

}  // namespace varok::game::lib

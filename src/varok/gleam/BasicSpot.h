#pragma once
// A light-weight drawable that is not a widget: a rectangle and a visible flag. The control,
// renderer or drawer that owns a spot places it, advances it with update and draws it with draw;
// a spot never takes input and never draws by itself.
#include <memory>

#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {

class BasicSpot {
 public:
  BasicSpot();
  BasicSpot(const BasicSpot&) = delete;
  BasicSpot& operator=(const BasicSpot&) = delete;
  virtual ~BasicSpot();

  virtual void on_draw(Gleam::Graphics& /*g*/) {}
  // True when something changed.
  virtual bool advance(float /*seconds*/) { return false; }
  virtual void on_position_changed() {}
  virtual void on_dimensions_changed() {}

  void set_visible(bool visible);
  void hide() { set_visible(false); }
  bool is_visible() const;
  // on_position_changed runs also when the point is the current one.
  void set_position(math::Point2<int> point);
  math::Point2<int> position() const;
  void set_dimensions(math::Dimensions2 size);
  math::Dimensions2 dimensions() const;
  void set_rect(const math::Rect2<int>& rect);
  const math::Rect2<int>& rect() const;

  void draw(Gleam::Graphics& g);
  // A hidden spot advances too.
  bool update(float seconds) { return advance(seconds); }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam

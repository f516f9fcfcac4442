/*
 * Each view passes its calls on to the control or spot it was made for and stores no values of its
 * own, so reads give the object's present state and writes take effect at once.
 */
#pragma once
// The rectangle holders' views of a control and of a spot: they move and read the object
// through its own operations.
#include "src/varok/gleam/BasicSpot.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"

namespace varok::gleam {

class HeldControlView final : public HeldControl {
 public:
  explicit HeldControlView(Control& control) : m_control(control) {}

  math::Point2<int> position() const override { return m_control.position(); }
  math::Dimensions2 dimensions() const override { return m_control.dimensions(); }
  void set_position(const math::Point2<int>& position) override { m_control.set_position(position); }
  void set_dimensions(const math::Dimensions2& size) override { m_control.set_dimensions(size); }
  math::Point2<int> absolute_position() const override { return m_control.absolute_position(); }
  bool is_visible() const override { return m_control.is_visible(); }
  // On the top screen means here that the control belongs to the active screen.
  bool is_on_top_screen() const override { return m_control.belongs_to_active_screen(); }
  bool is_visually_editable() const override { return m_control.is_visually_editable(); }

 private:
  // Not owned; the control must outlive the view.
  Control& m_control;
};

// Answers for position and size only; unlike the control's view it overrides nothing about
// visibility or absolute position.
class HeldSpotView final : public HeldSpot {
 public:
  explicit HeldSpotView(BasicSpot& spot) : m_spot(spot) {}

  math::Point2<int> position() const override { return m_spot.position(); }
  math::Dimensions2 dimensions() const override { return m_spot.dimensions(); }
  void set_position(const math::Point2<int>& position) override { m_spot.set_position(position); }
  void set_dimensions(const math::Dimensions2& size) override { m_spot.set_dimensions(size); }

 private:
  // Not owned; the spot must outlive the view.
  BasicSpot& m_spot;
};

}  // namespace varok::gleam

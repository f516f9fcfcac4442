#pragma once
// A slider of the framework whose value the game reads and sets in percent, with its track and
// thumb pictures from the skin. It lives in the framework widget container that it is given.
#include <functional>
#include <string>

#include "framework/widgets/Slider.h"
#include "framework/widgets/SliderListener.h"

namespace varok::gleam {

class Slidebar;

namespace impl {
class Listener : public Gleam::SliderListener {
 public:
  void OnSliderValue(int id, double value) override;
};
}  // namespace impl

class Slidebar : public Gleam::Slider {
 public:
  // Skinned from the path: "/thumb" is required (the skin's error when missing), "/track" not.
  Slidebar(Gleam::WidgetContainer& host, const std::string& path);
  // Unskinned: not placed, added to the parent at once.
  Slidebar(Gleam::WidgetContainer& host, Gleam::Image* track, Gleam::Image* thumb);
  ~Slidebar() override;

  int id() const { return Gleam::Slider::id; }
  // Percent; the slider keeps it within 0..100.
  void set_value(int percent) { SetValue(percent / 100.0); }
  void set_fraction(float fraction) { SetValue(fraction); }
  // Percent, truncated; a whole percent set reads back as itself.
  int value() const;
  void set_on_change(std::function<void(int)> callback) { m_on_change = std::move(callback); }

 private:
  friend class impl::Listener;

  std::function<void(int)> m_on_change;
};

}  // namespace varok::gleam

#pragma once
// What a slider tells its owner: its value, from 0 to 1.

namespace Gleam {

class SliderListener {
 public:
  virtual ~SliderListener() = default;

  virtual void OnSliderValue(int /*id*/, double /*value*/) {}
};

}  // namespace Gleam

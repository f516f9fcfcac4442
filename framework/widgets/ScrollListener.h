#pragma once
// What a scroll bar tells its owner: the first visible position of the scrolled range.

namespace Gleam {

class ScrollListener {
 public:
  virtual ~ScrollListener() = default;

  virtual void OnScrollPosition(int /*id*/, double /*position*/) {}
};

}  // namespace Gleam

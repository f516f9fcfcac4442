#pragma once
// A tooltip the play screen shows for an object; the object closes it when it leaves the level.
namespace varok::game::logic {

class TooltipInterface {
 public:
  virtual ~TooltipInterface() = default;
  virtual void close() = 0;
};

}  // namespace varok::game::logic

#pragma once
// The hint a hovered object of the candle set shows beside the cursor ("the candlestick waits for
// a candle"): a text tooltip on the play field that stays while the cursor is over nothing and
// goes when the cursor is over an object that needs no hint.
#include <memory>
#include <string>

#include "src/varok/math/Rect.h"

namespace varok::gleam {
class Control;
class TextTooltip;
}  // namespace varok::gleam

namespace varok::game::gui {

class HoverHint {
 public:
  static constexpr const char* skin_path = "menu/tutor/tooltip";

  HoverHint() = default;
  ~HoverHint();
  HoverHint(const HoverHint&) = delete;
  HoverHint& operator=(const HoverHint&) = delete;

  // The hint of the text key at the cursor, over the field (its own size is the window's); an
  // empty key takes the hint away. A new text makes a new tooltip; the same one is only moved.
  void show(gleam::Control& field, const std::string& key, math::Point2<int> cursor, math::Dimensions2 window);
  void remove();
  const std::shared_ptr<gleam::TextTooltip>& tooltip() const { return m_tooltip; }

 private:
  std::shared_ptr<gleam::TextTooltip> m_tooltip;
};

}  // namespace varok::game::gui

#pragma once
// The box the tutorial speaks in: a framed text with an OK button under it. It is centred on a
// rectangle, or points at a point with a region of the screen that the veil leaves clear (and,
// over a dark level, a light spot there while it is open). OK closes it: the light spot goes, a
// linked tutor lets its host run again, the close callback runs, and the tooltip is disabled,
// hidden and detached; the veil goes once none of its tooltips is enabled any more.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/Tooltip.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Font;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class ImageTextPushButton;
class StaticText;
}  // namespace varok::gleam

namespace varok::game {
class Tutor;
}

namespace varok::game::gui {

class GameDesktop;

// The part of the veil a tooltip keeps clear: where the mask's opaque pixels lie, with the
// mask's top-left at x, y on the screen.
struct RegionWithoutDark {
  int x = 0;
  int y = 0;
  std::shared_ptr<Gleam::MemoryImage> mask;
};

class TutorTooltip : public gleam::Tooltip {
 public:
  static constexpr const char* plain_path = "menu/tutor/tooltip";
  static constexpr const char* pointer_path = "menu/tutor/tooltip_with_pointer";

  explicit TutorTooltip(const std::string& skin_path);
  ~TutorTooltip() override;

  // Restarts the text's reveal.
  void set_text(const std::u16string& text);
  // 0 wraps the text at a third of the application's width.
  void set_max_width(int width);
  int max_width() const;
  // The text at the top-left paddings, the OK button centred under it.
  void layout();

  void set_region_without_dark(const RegionWithoutDark& region);
  const RegionWithoutDark& region_without_dark() const;
  // The play field's lighting gets a light spot at the point until OK.
  void set_light_spot(GameDesktop& desktop, math::Point2<int> point);
  // The tutor's host stays paused once more until OK.
  void set_tutor(Tutor& tutor);
  void set_on_close(std::function<void()> callback);
  // What OK does; lessons run it to take their hints back.
  void on_ok();

  gleam::StaticText& text_control() const;
  gleam::ImageTextPushButton& ok_button() const;
  // The system font used when the skin has none for the tooltip; null otherwise.
  Gleam::Font* own_font() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

using TutorTooltips = std::vector<std::shared_ptr<TutorTooltip>>;

// A plain tooltip centred on the rectangle (truncating halves).
std::shared_ptr<TutorTooltip> make_tooltip(const std::u16string& text, const math::Rect2<int>& rect);
// A pointing tooltip at the point, placed inside the configured screen, at (0, 0) when even
// that does not keep it inside the 1024 x 768 screen.
std::shared_ptr<TutorTooltip> make_tooltip_with_pointer(const std::u16string& text, math::Point2<int> point,
                                                        const RegionWithoutDark& region);
std::shared_ptr<TutorTooltip> make_tooltip_with_pointer_and_light(const std::u16string& text, GameDesktop& desktop,
                                                                  math::Point2<int> point,
                                                                  const RegionWithoutDark& region);
// Above and left of the point with the tail `offset` pixels from its right edge; clamped at the
// right and bottom, mirrored away from the left and top edges. A tooltip more than half as high
// as the bounds is first relaid at two thirds of their height wide.
void place_pointer_tooltip(TutorTooltip& tooltip, int px, int py, int offset, const math::Rect2<int>& bounds);


}  // namespace varok::game::gui

/*
 * Ties a frame and a close button to the object the game shows on its own. Only the button's
 * offset is stored; update, draw and close each ask the game afresh, so they follow an object that
 * moves or vanishes without being told.
 */
#include "Gui/play/SeparateWindowFrame.h"

#include "Core/ImagesCache.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/Shape.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

std::optional<math::Rect2<int>> separate_window_rect(const logic::Game& game) {
  const std::shared_ptr<logic::DynamicObj> shown = game.dyn_obj_in_separate_window().lock();
  // The game holds the object weakly, so it may be gone by now. An object without a shape counts
  // as not shown.
  if (!shown || !shown->shape()) return std::nullopt;
  const logic::RectF box = shown->shape()->box();
  return math::Rect2<int>{static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                          static_cast<int>(box.bottom)};
}

SeparateWindowFrame::SeparateWindowFrame(const std::string& close_button_path) {
  const math::Point2<int> offset = gleam::skin_access().int_pair_in(close_button_path, "offset", {0, 0}, bounds::place);
  m_offset = {offset.x, offset.y};
}

void SeparateWindowFrame::update(const logic::Game& game, gleam::BasicButton& close_button) const {
  const std::optional<math::Rect2<int>> window = separate_window_rect(game);
  if (!window) {
    close_button.hide();
    return;
  }
  // A positive offset moves the button inwards: right edge 500, offset 10 and width 30 put its
  // left side at 460. It is placed before it is shown, so it never appears at an old spot.
  close_button.set_position(
      {window->right - m_offset.x - static_cast<int>(close_button.dimensions().width), window->top + m_offset.y});
  close_button.set_visible(true);
}

void SeparateWindowFrame::draw(Gleam::Graphics& g, const logic::Game& game, lib::ImagesCache& images) const {
  const std::optional<math::Rect2<int>> window = separate_window_rect(game);
  if (!window) return;
  const std::shared_ptr<Gleam::MemoryImage> frame =
      std::dynamic_pointer_cast<Gleam::MemoryImage>(images.image("data//gui//backgrounds//dyn_obj_frame"));
  // Without the picture the object simply has no frame; nothing is reported.
  if (frame) draw_image_corners(g, *frame, *window);
}

void SeparateWindowFrame::close(logic::Game& game) {
  const std::shared_ptr<logic::DynamicObj> shown = game.dyn_obj_in_separate_window().lock();
  // A change under way keeps the object disabled until it rests in its next state.
  if (!shown || !shown->enabled()) return;
  shown->change_state();
}

}  // namespace varok::game::gui

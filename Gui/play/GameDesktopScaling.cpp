// The play field's side of the scaling screen: its picture of the scene and the way out through
// the screen.
#include "Gui/play/GameDesktop.h"
#include "Gui/play/GameDesktopLevelState.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

std::shared_ptr<Gleam::MemoryImage> GameDesktop::snapshot() {
  const math::Dimensions2 size = dimensions();
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(std::max(1, static_cast<int>(size.width)), std::max(1, static_cast<int>(size.height)));
  image->ClearAll();
  Gleam::Graphics g(image.get());
  draw_scene(g, false);
  return image;
}

bool GameDesktop::leaves_through_scaling() const {
  return !gleam::app_config().get<bool>("debug/@check_level_complete_ability", false) &&
         game().play_mode() != logic::search_differences &&
         gleam::common_skin_access().value_exist("menu/ScalingGameScreen", "background_fname");
}

void GameDesktop::set_on_leave_through_scaling(std::function<void(std::function<void()>)> callback) {
  m_level->on_leave_through_scaling = std::move(callback);
}

}  // namespace varok::game::gui

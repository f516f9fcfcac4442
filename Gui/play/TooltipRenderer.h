#pragma once
// An object's tooltip on the play field (game action 58): the text tooltip control rendered once
// into a picture that fades in, stays for its life time and fades out. A click on it, or its
// poster's close request, cuts the shown phase short.
#include <functional>
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "logic/GamePacketSender.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::logic {
struct GameActionCreateTooltip;
}

namespace varok::game::gui {

class AppearanceByAlpha;
class DisappearanceByAlpha;
class GameDesktop;

class TooltipRenderer : public BasicGameRenderer {
 public:
  TooltipRenderer(GameDesktop* desktop, logic::GameActionCreateTooltip& request);
  ~TooltipRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  void close() { m_life = 0; }
  float life() const { return m_life; }
  const std::shared_ptr<Gleam::MemoryImage>& picture() const { return m_picture; }
  math::Point2<int> position() const { return m_position; }
  const AppearanceByAlpha& appearance() const { return *m_appearance; }
  const DisappearanceByAlpha& disappearance() const { return *m_disappearance; }

  // Tooltip renderers alive in the process.
  static int living_count();

 private:
  class CloseRequest;

  logic::GamePacketClient m_client;
  std::shared_ptr<Gleam::MemoryImage> m_picture;
  math::Point2<int> m_position;
  float m_life = 10.0f;
  std::shared_ptr<AppearanceByAlpha> m_appearance;
  std::shared_ptr<DisappearanceByAlpha> m_disappearance;
  std::shared_ptr<CloseRequest> m_close_request;
  std::weak_ptr<std::function<void()>> m_closed_notice;
};

}  // namespace varok::game::gui

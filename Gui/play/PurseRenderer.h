#pragma once
// A score prize shown as a purse at the pointer: it fills at once, empties over time and drops
// the prize as coins on the way, which fly to the head-up display and pay it there. While it
// lives, later prizes go into it. Whatever no coin carried is paid when it goes, so no score of a
// prize is lost however the purse or the level ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "Gui/play/PlayFieldRenderer.h"

namespace varok::gleam {
class AnimationSpot;
}

namespace varok::game::gui {

inline constexpr const char* purse_skin_path = "menu/game/PurseRenderer";

class PurseRenderer : public PlayFieldRenderer {
 public:
  PurseRenderer(GameDesktop* desktop, int32_t prize);
  ~PurseRenderer() override;

  bool is_finished() const override { return m_fill <= 0; }
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics&) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // Takes in a prize: the purse is full again and drops "coins_all" new coins for what it holds.
  void fill(int32_t amount);
  // The common skin's "enable"; false when absent.
  static bool purse_enabled();

  float fill_level() const { return m_fill; }
  const std::vector<float>& thresholds() const { return m_thresholds; }
  uint32_t coins_left() const { return m_coins_left; }
  int32_t pending() const { return m_pending; }
  const gleam::AnimationSpot& spot() const { return *m_spot; }

 private:
  struct Client;
  void pay_pending();

  std::unique_ptr<Client> m_client;
  std::unique_ptr<gleam::AnimationSpot> m_spot;
  float m_fill = 0;
  float m_unfilling_speed = 0;
  math::Point2<int> m_cursor_shift;
  std::vector<float> m_thresholds;
  uint32_t m_coins_left = 0;
  int32_t m_pending = 0;
  int32_t m_take_notices = 0;
};

}  // namespace varok::game::gui

#pragma once
// Offers a trophy of the trophy room for purse score: its title, a line break and the price in
// place of "%cost%", with its icon; OK is disabled while the purse is below the price. OK (or
// Enter) hands the trophy to the notify callback, whose owner checks and charges the purse; either
// answer pops the screen.
#include <functional>
#include <memory>

#include "Core/ImagesCache.h"
#include "Core/Trophy.h"
#include "Gui/screens/ConfirmationScreens.h"

namespace varok::game::core {
class CampaignPlayer;
}

namespace varok::game::gui {

class TrophyBuyScreen : public ConfirmationScreen {
 public:
  // The session's current player pays.
  TrophyBuyScreen(gleam::ScreenSystem& system, const core::Trophy& trophy);
  // Without a player (or a progress) nothing can pay: OK stays disabled.
  TrophyBuyScreen(gleam::ScreenSystem& system, const core::Trophy& trophy, std::shared_ptr<core::CampaignPlayer> player);
  ~TrophyBuyScreen() override;

  void set_notify(std::function<void(const core::Trophy&)> notify) { m_notify = std::move(notify); }
  void on_forward() override;
  void on_cancel() override;
  void on_draw(Gleam::Graphics& g) override;

  const core::Trophy& trophy() const { return m_trophy; }

 private:
  std::shared_ptr<core::CampaignPlayer> m_player;
  lib::ImagesCache m_images;
  core::Trophy m_trophy;
  std::function<void(const core::Trophy&)> m_notify;
};

}  // namespace varok::game::gui

/*
 * Builds the offer once, from skin texts and the purse score at opening, and leaves the purchase
 * itself to the callback. The button's state is not refreshed while the screen is open, and the
 * answer handler does not look at the purse again, so the callback must not take the price as
 * covered.
 */
#include "Gui/screens/TrophyBuyScreen.h"

#include <map>
#include <string>

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Graphics.h"
#include "logic/CampaignProgressData.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTrophyBuy = "menu/TrophyBuyScreen";
constexpr const char* kIcons = "data/gui/trophy/icons/";

}  // namespace

// The player may be null here when nobody is logged in; the other constructor copes with that by
// disabling OK.
TrophyBuyScreen::TrophyBuyScreen(gleam::ScreenSystem& system, const core::Trophy& trophy)
    : TrophyBuyScreen(system, trophy, campaign_player()) {}

// The trophy is copied into the screen, so the caller's object need not outlive this call.
TrophyBuyScreen::TrophyBuyScreen(gleam::ScreenSystem& system, const core::Trophy& trophy,
                                 std::shared_ptr<core::CampaignPlayer> player)
    : ConfirmationScreen(system, kTrophyBuy, true), m_player(std::move(player)), m_trophy(trophy) {
  gleam::SkinAccess& language = gleam::skin_access();
  std::u16string price = language.text(std::string(kTrophyBuy) + "/@text");
  gleam::Skin::substitute(std::map<std::u16string, std::u16string>{{u"%cost%", to_wide(std::to_string(m_trophy.price))}},
                          price);
  set_text(language.text("menu/trophies/@" + m_trophy.fname) + u"\n" + price);
  // The order matters: player and progress are tested before the score is read through them. A
  // purse exactly at the price can pay.
  const bool can_pay = m_player && m_player->campaign_progress() &&
                       m_player->campaign_progress()->score(logic::location_purse) >= m_trophy.price;
  ok_button().set_enabled(can_pay);
}

TrophyBuyScreen::~TrophyBuyScreen() = default;

void TrophyBuyScreen::on_forward() {
  ConfirmationScreen::on_forward();
  // The callback runs before the pop is asked for and gets a reference to this screen's own copy,
  // so it should copy the trophy if it needs it later. With no callback set, OK just closes the
  // screen.
  if (m_notify) m_notify(m_trophy);
  system().pop();
}

void TrophyBuyScreen::on_cancel() {
  ConfirmationScreen::on_cancel();
  system().pop();
}

void TrophyBuyScreen::on_draw(Gleam::Graphics& g) {
  // The base screen draws first so that the icon lies on top of it.
  ConfirmationScreen::on_draw(g);
  const std::string name = kIcons + m_trophy.fname;
  std::shared_ptr<Gleam::Image> icon = m_images.image(name);
  if (!icon) {
    expect_failed(("Could not load image: " + name).c_str());
    return;
  }
  const math::Point2<int> at = gleam::skin_access().position(std::string(kTrophyBuy) + "/icon");
  g.DrawImage(icon.get(), at.x, at.y);
}

}  // namespace varok::game::gui

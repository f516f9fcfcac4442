#pragma once
// The trophy room's shop: a panel that slides in from the side with one slot per line of
// trophies. A slot shows one trophy the player does not own yet (icon, price, the slot's title),
// arrows scroll through the others, and a click on it asks to buy it. A slot with nothing left to
// sell vanishes and the slots below move up into its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/Trophy.h"
#include "Gui/screens/SlidingButton.h"
#include "framework/graphics/Color.h"
#include "logic/Mover1D.h"
#include "main/TrophyScreen.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

class TrophyScreen::BuyInterface {
 public:
  class Slot;
  using TrophyCallback = std::function<void(const core::Trophy&)>;

  static constexpr int32_t appearing = 0;
  static constexpr int32_t shown = 1;
  static constexpr int32_t disappearing = 2;
  static constexpr int32_t hidden = 3;
  // Before the first load, and the shared list of every chapter without its own.
  static constexpr int32_t not_loaded = -2;
  static constexpr int32_t shared_list = -1;

  BuyInterface(ScreenSystem& system, TrophyScreen& screen, std::shared_ptr<core::CampaignPlayer> player,
               gleam::ImageTextPushButton& toggle);
  ~BuyInterface();
  BuyInterface(const BuyInterface&) = delete;
  BuyInterface& operator=(const BuyInterface&) = delete;

  // The index of the chapter whose room the player sees: the current one, and after the last
  // level the campaign's last. None without a progress or a campaign with levels.
  std::optional<int32_t> room_chapter() const;
  // Loads the items list of the room's chapter unless it is loaded already.
  void refresh_chapter();
  int32_t loaded_chapter() const { return m_loaded_chapter; }
  void update(float dt);
  void draw(Gleam::Graphics& g);
  // Asks to buy the trophy under the point; the callback gets it once the player agrees.
  void on_select(math::Point2<int> point, TrophyCallback callback);
  std::optional<core::Trophy> trophy_at(math::Point2<int> point) const;
  void give_free_trophies(const TrophyCallback& callback);
  std::vector<core::Trophy> owned_trophies() const;
  std::vector<core::Trophy> all_trophies() const;
  // A shared empty slot, reported, for an index without one.
  Slot& slot(int32_t index) const;
  const std::vector<std::shared_ptr<Slot>>& slots() const { return m_slots; }
  void forget_icon(const core::Trophy& trophy);
  bool is_owned(const core::Key12& key) const;

  void toggle();
  void start_appear();
  void start_disappear();
  void on_shown();
  void on_hidden();
  void show_controls();
  void hide_controls();
  bool is_moving() const { return m_state == appearing || m_state == disappearing; }
  int32_t state() const { return m_state; }
  math::Vector2<float> position() const { return m_position; }
  math::Point2<int> hidden_position() const { return m_hidden; }
  // Without its picture the panel never shows.
  bool panel_missing() const { return !m_panel; }
  void clear_images() { m_images.clear(); }

 private:
  void clear_slots();
  void load_chapter(int32_t chapter);
  void load_slot(int32_t chapter, int32_t index, const std::string& path);
  void compact_at_load();
  void draw_slot(Gleam::Graphics& g, Slot& slot, math::Vector2<float> panel, bool fractional);

  ScreenSystem& m_system;
  TrophyScreen& m_screen;
  std::shared_ptr<core::CampaignPlayer> m_player;
  gleam::ImageTextPushButton& m_toggle;
  lib::ImagesCache m_images;
  std::vector<std::shared_ptr<Slot>> m_slots;
  int32_t m_loaded_chapter = not_loaded;
  int32_t m_state = shown;
  math::Vector2<float> m_position;
  lib::Mover1D m_mover;
  math::Point2<int> m_shown{0, 0};
  math::Point2<int> m_hidden{0, 0};
  math::Point2<int> m_toggle_home;
  math::Point2<int> m_price_centre;
  math::Point2<int> m_title_centre;
  Gleam::Color m_price_colour;
  Gleam::Color m_title_colour;
  std::shared_ptr<Gleam::Image> m_panel;
  bool m_hideable = true;
};

class TrophyScreen::BuyInterface::Slot {
 public:
  // An item index at or past the end: nothing left to sell.
  static constexpr uint32_t sold_out = 0xFFFFFFFFu;

  Slot(BuyInterface* owner, int32_t slot_index) : index(slot_index), m_owner(owner) {}
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  // Moves the item on show to the nearest one not owned, forward first, and returns it.
  uint32_t current_item();
  bool is_sold_out() { return current_item() >= trophies.size(); }
  // From `from`, steps by `step` over owned items; the first index not owned, maybe outside.
  int64_t find_available(int64_t from, int step) const;
  void scroll_left();
  void scroll_right();
  void update_scroll_buttons();
  void draw_background(Gleam::Graphics& g, math::Vector2<float> panel, bool fractional);
  bool owned(int64_t item) const;
  uint32_t item() const { return m_current; }

  int32_t index;
  math::Rect2<float> rect;
  std::vector<core::Trophy> trophies;
  // One per trophy, made with it; null without a price font.
  std::vector<std::shared_ptr<Gleam::MemoryImage>> price_images;
  math::Point2<float> home;
  math::Point2<float> target;
  lib::Mover1D mover;
  std::shared_ptr<Gleam::MemoryImage> title_image;
  std::shared_ptr<gleam::ImageTextPushButton> left_button;
  std::shared_ptr<gleam::ImageTextPushButton> right_button;
  SlidingButton left_slide;
  SlidingButton right_slide;

 private:
  friend class BuyInterface;
  BuyInterface* m_owner;
  uint32_t m_current = 0;
};

}  // namespace varok::game::gui

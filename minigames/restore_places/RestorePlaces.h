#pragma once
// Restore places (mini-game type 14): a memory game. Each round a number of items appear at
// random places over a background and play their animation; then the player clicks once for each
// item where it stood. Once the last mark is set, marks are paired with items by a maximum
// matching over the pairs within the permissible distance: a paired mark plays its success, any
// other its failure. A round in which every item is paired is a success; enough successes win,
// otherwise a new round shows the items at new places. A mark set and a round's result are heard.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Graphics;
}

namespace varok::gleam {
class TextSpot;
namespace a3d {
class Animation;
}
}  // namespace varok::gleam

namespace varok::game::lib {
class UniversalDrawer;
}

namespace varok::restore_places {

class RestorePlacesItem;
class RestorePlacesSettings;
class RestorePlacesUserMark;

class RestorePlaces : public gleam::MiniGameBase {
 public:
  // Round states.
  enum State : int { showing_items = 0, placing_marks = 1, showing_results = 2, showing_win = 3 };

  RestorePlaces();
  ~RestorePlaces() override;

  // Takes the data the screen prepared, or prepares it here when there is none. An item, success
  // or failure animation that is missing or loops would keep a round from ending: refused with
  // the settings' error naming "/@graphics_dir".
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, the tries text, then the items and the marks in the order they came.
  void draw(Gleam::Graphics& g) override;
  // The winning round's marks have played their results.
  bool is_finished() override;
  // The items stand in the window, the mask holds a round's items apart, and a mark's error tells
  // one item from the next.
  void require_playable() const override;
  void clear();

  // The animation of the game's folder and the name ("/item.a3d"), from the game's store.
  std::shared_ptr<gleam::a3d::Animation> animation(const std::string& name);
  // Which marks a maximum matching pairs with items no farther than `reach` (inclusive), by
  // mark; every item and every mark is paired at most once.
  static std::vector<bool> paired_marks(const std::vector<math::Vector2<float>>& items,
                                        const std::vector<math::Vector2<float>>& marks, float reach);

  const RestorePlacesSettings* settings() const;
  State round_state() const;
  const std::vector<std::shared_ptr<RestorePlacesItem>>& items() const;
  const std::vector<std::shared_ptr<RestorePlacesUserMark>>& user_marks() const;
  // Rounds checked, and the successful ones among them.
  uint32_t tries() const;
  uint32_t successes() const;
  const gleam::TextSpot& tries_text() const;
  // Plays the game's sounds by path (once, silent when missing) unless a test listens instead.
  void set_sound_player(std::function<void(const std::string&)> player);
  const game::lib::UniversalDrawer& background() const;

 protected:
  void on_update(float dt) override;
  // In the marks' state: a mark at the mouse; the last one checks the round.
  void on_select_press() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::restore_places

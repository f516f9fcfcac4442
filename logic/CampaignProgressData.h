#pragma once
// What a running level reads and changes of the current player's campaign progress: the items
// carried from level to level, a counter, the fouls left and the scores.
#include <cstdint>
#include <vector>

#include "src/varok/Bounded.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

// Where a score is asked for: the level being played, the spendable purse, the whole campaign.
enum CampaignLocation : int32_t {
  location_level = 0,
  location_purse = 1,
  location_game = 2,
};

// Why score changes: events 0 to 4 gain score, 5 to 7 lose it.
enum ScoreEvent : int32_t {
  score_level_complete = 0,
  score_bonus_good_clicks = 1,
  score_bonus_without_tips = 2,
  score_bonus_task = 3,
  score_coin = 4,
  score_foul = 5,
  score_tip_buy = 6,
  score_trophy_buy = 7,
};

// Points wherever they are kept (a level in progress, a player's purse, game and level scores,
// the best results): every reader and writer holds them to these ends, so what play writes is
// what the next start reads back. 1e9 also stands for "no points yet" and the infinite purse.
inline constexpr Range<int32_t> points_range{-1000000000, 1000000000};

struct ItemCount {
  StrDup name;
  uint32_t count = 0;
  friend bool operator==(const ItemCount&, const ItemCount&) = default;
};
using ItemCounts = std::vector<ItemCount>;

class CampaignProgressData {
 public:
  virtual ~CampaignProgressData() = default;

  // The items and counter operations take a location and ignore it.
  virtual const ItemCounts& items(int location) const = 0;
  virtual void add_item(int location, StrDup name) = 0;
  // False when no such item is held.
  virtual bool remove_item(int location, StrDup name) = 0;
  virtual int32_t counter(int location) const = 0;
  virtual void inc_counter(int location, int32_t n) = 0;
  virtual void dec_counter(int location, int32_t n) = 0;
  // 0 when none are left.
  virtual int32_t num_fouls(int location) const = 0;
  virtual void inc_fouls(int location, int32_t n) = 0;
  virtual void dec_fouls(int location, int32_t n) = 0;
  virtual int32_t score(int location) const = 0;
  virtual void inc_score(int32_t amount, int event) = 0;
  virtual void dec_score(int32_t amount, int event) = 0;
};

}  // namespace varok::game::logic

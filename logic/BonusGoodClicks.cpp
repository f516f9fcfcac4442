/*
 * Two level-long counters feed two end-of-level prizes. Each object subscribes when it is added or
 * loaded, raises its counter as bad-click or tip actions arrive, and answers the matching bonus
 * action by writing the prize into that action's payload. The counter is the only state saved, and
 * both classes share one stream layout through the helpers below.
 */
#include "logic/BonusGoodClicks.h"

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/ObjBus.h"
#include "logic/PlayParams.h"
#include "logic/Report.h"
#include "src/varok/AbstractFactory.h"
#include "src/varok/Bounded.h"

namespace varok::game::logic {

namespace {
Factory<BonusGoodClicks> bonus_good_clicks_factory(BonusGoodClicks::type_name);
Factory<BonusWithoutTips> bonus_without_tips_factory(BonusWithoutTips::type_name);

// The qualified Obj::write bypasses virtual dispatch; a plain write call would land in the
// override again and recurse without end.
void write_counter(const Obj& obj, io::OStream& out, uint32_t counter) {
  obj.Obj::write(out);
  out.write_u8(0);
  out.write_u32(counter);
}

// Clicks or tips in one level: past a billion none was played, and one more would wrap the count
// round to none, paying the whole bonus to a damaged save.
constexpr Range<uint32_t> level_counts{0, 1000000000};

// The value goes through a local, so a failed or out-of-range read leaves the counter as it was.
void read_counter(Obj& obj, io::IStream& in, uint32_t& counter, const char* what) {
  obj.Obj::read(in);
  read_version_byte(in);
  const uint32_t value = in.read_u32_in(level_counts, what);
  if (in.ok()) counter = value;
}

}  // namespace

int32_t good_clicks_prize(const std::map<uint32_t, int32_t>& prizes, uint32_t bad_clicks, bool& found) {
  // Keys are inclusive upper limits. With bands 0:500, 3:200 and 10:50, no bad clicks give 500, 1
  // to 3 give 200, 4 to 10 give 50, and 11 finds no band.
  const auto band = prizes.lower_bound(bad_clicks);
  found = band != prizes.end();
  return found ? band->second : 0;
}

void BonusGoodClicks::write(io::OStream& out) const { write_counter(*this, out, m_bad_clicks); }
void BonusGoodClicks::read(io::IStream& in) { read_counter(*this, in, m_bad_clicks, "bad clicks counted"); }

void BonusGoodClicks::on_added() {
  if (!game()) return;
  if (game()->play_params().bonus_good_clicks_params().enabled) {
    attach();
  } else {
    game()->erase_obj(this);
  }
}

void BonusGoodClicks::attach() {
  if (!game() || !attach_client_once(*game(), m_client)) return;
  // The handlers capture this object, and a second subscription would count each click twice,
  // hence the test above.
  m_client.subscribe(game_action_bad_click, [this](GameAction&) { ++m_bad_clicks; });
  m_client.subscribe(game_action_bonus_good_clicks, [this](GameAction& a) { settle(a); });
}

void BonusGoodClicks::settle(GameAction& action) {
  auto result = action.data<GameActionData_BonusGoodClicks>();
  if (!result) {
    report("action.data<GameActionData_BonusGoodClicks>()");
    return;
  }
  if (!game()) return;
  const BonusGoodClicksParams& params = game()->play_params().bonus_good_clicks_params();
  if (!params.enabled) return;
  bool found = false;
  const int32_t prize = good_clicks_prize(params.prizes, m_bad_clicks, found);
  // Without a matching band the payload keeps whatever the sender put there.
  if (found) result->result = prize;
}

void BonusWithoutTips::write(io::OStream& out) const { write_counter(*this, out, m_tips_used); }
void BonusWithoutTips::read(io::IStream& in) { read_counter(*this, in, m_tips_used, "tips used"); }

void BonusWithoutTips::on_added() {
  if (!game()) return;
  if (game()->play_params().bonus_without_tips_params().enabled) {
    attach();
  } else {
    game()->erase_obj(this);
  }
}

void BonusWithoutTips::attach() {
  if (!game() || !attach_client_once(*game(), m_client)) return;
  m_client.subscribe(game_action_tip_used, [this](GameAction&) { ++m_tips_used; });
  m_client.subscribe(game_action_bonus_without_tips, [this](GameAction& a) { settle(a); });
}

void BonusWithoutTips::settle(GameAction& action) {
  auto result = action.data<GameActionData_BonusWithoutTips>();
  if (!result) {
    report("action.data<GameActionData_BonusWithoutTips>()");
    return;
  }
  if (!game()) return;
  const BonusWithoutTipsParams& params = game()->play_params().bonus_without_tips_params();
  // A single tip leaves the payload untouched; no zero is written over it.
  if (params.enabled && m_tips_used == 0) result->result = params.score_prize;
}

}  // namespace varok::game::logic

#pragma once
// The two end-of-level bonuses. Each counts during the level and settles when the play screen
// asks at the end: the good-clicks bonus pays the best band of its prize table that the bad
// clicks stay within, the no-tips bonus pays only when no tip was used.
#include <cstdint>
#include <map>

#include "logic/GamePacketSender.h"
#include "logic/Obj.h"

namespace varok::game::logic {

class BonusGoodClicks : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::BonusGoodClicks";

  BonusGoodClicks() = default;
  BonusGoodClicks(const BonusGoodClicks& other) : Obj(other), m_bad_clicks(other.m_bad_clicks) {}

  // The Obj body, u8 0, the bad clicks as u32.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  // Stays only while its parameters are enabled.
  void on_added() override;
  // A restored bonus listens whatever its parameters say; settling tests them again.
  void on_loaded() override { attach(); }

  uint32_t bad_clicks() const { return m_bad_clicks; }

 private:
  void attach();
  void settle(GameAction& action);

  GamePacketClient m_client;
  uint32_t m_bad_clicks = 0;
};

class BonusWithoutTips : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::BonusWithoutTips";

  BonusWithoutTips() = default;
  BonusWithoutTips(const BonusWithoutTips& other) : Obj(other), m_tips_used(other.m_tips_used) {}

  // The Obj body, u8 0, the tips used as u32.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  void on_added() override;
  void on_loaded() override { attach(); }

  uint32_t tips_used() const { return m_tips_used; }

 private:
  void attach();
  void settle(GameAction& action);

  GamePacketClient m_client;
  uint32_t m_tips_used = 0;
};

// The prize of the first band whose bad_clicks_max is not below the count; 0 when none is.
int32_t good_clicks_prize(const std::map<uint32_t, int32_t>& prizes, uint32_t bad_clicks, bool& found);

}  // namespace varok::game::logic

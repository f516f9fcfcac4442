#pragma once
// The bonus task: a group of task elements (output group 1 of the task list) that the player
// must find in ascending order. The manager guards the order, asks the player before a take that
// would break it and announces success (28) or failure (29); the schedule starts the next bonus
// group as the task list empties.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "logic/GamePacketSender.h"
#include "logic/Obj.h"

namespace varok::game::logic {

class MaterialObj;

class BonusTaskManager : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::BonusTaskManager";

  BonusTaskManager() = default;
  BonusTaskManager(const BonusTaskManager& other) : Obj(other) {}

  // The Obj body, u8 0.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  void on_added() override { attach(); }
  void on_loaded() override { attach(); }

  // A new bonus task of `size` elements; false (reported) while one runs, for size 0, or when
  // the task list cannot draw one.
  bool start_bonus_task(uint32_t size);

  size_t confirmations_pending() const { return m_objs_to_confirm.size(); }

 private:
  void attach();
  void on_before_take(GameAction& action);
  void on_answer(GameAction& action);
  void on_erased(GameAction& action);
  void fail();

  GamePacketClient m_client;
  // Vetoed takes waiting for the player's answer, one entry per object, in the order of the
  // vetoes (not of addresses, so a recorded game replays the same); lost with a save.
  std::vector<std::pair<const MaterialObj*, std::weak_ptr<MaterialObj>>> m_objs_to_confirm;
};

class BonusTasksScheduleManager : public Obj {
 public:
  static constexpr const char* type_name = "class varok::game::logic::BonusTasksScheduleManager";

  BonusTasksScheduleManager() = default;
  BonusTasksScheduleManager(const BonusTasksScheduleManager& other)
      : Obj(other), m_groups_started(other.m_groups_started), m_elements_erased(other.m_elements_erased) {}

  // The Obj body, u8 0, groups started and elements erased as u32.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;

  void on_update(float dt) override;
  // Stays only in a level with a task list and the group bonus enabled.
  void on_added() override;
  void on_loaded() override { attach(); }

  uint32_t groups_started() const { return m_groups_started; }
  uint32_t elements_erased() const { return m_elements_erased; }

 private:
  void attach();

  GamePacketClient m_client;
  uint32_t m_groups_started = 0;
  uint32_t m_elements_erased = 0;
};

// The element count from which group n + 1 (n groups started so far) is due, on unsigned 32-bit
// arithmetic: found + left + 1, never reached, once every group has started or when there are
// no groups at all; a threshold that wraps below zero is never reached either.
uint32_t bonus_group_threshold(uint32_t found, uint32_t left, uint32_t groups_num, uint32_t group_size,
                               uint32_t shown, uint32_t groups_started);

// The level's first bonus task manager, or null.
std::shared_ptr<BonusTaskManager> find_bonus_task_manager(const Game& game);

}  // namespace varok::game::logic

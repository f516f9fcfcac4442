#include "logic/Mission.h"
#include "src/varok/PtrRefs.h"

#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/StreamHelpers.h"
#include "logic/TaskList.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::logic {

namespace {
Factory<Mission> mission_factory(Mission::type_name);
gleam::ConfigValueReadOnly<bool> disable_auto_mission_complete("debug/@disable_auto_mission_complete", false);
}

void Mission::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_i32(m_status);
}

void Mission::read(io::IStream& in) {
  in.read_u8();
  m_game = nullptr;
  const int32_t status = in.read_i32();
  if (in.ok()) m_status = status;
}

void Mission::update() {
  if (disable_auto_mission_complete.value() || !m_game) return;
  const TaskList* list = m_game->task_list().get();
  // A failed mission stays failed: completing it would post the completion in every frame, the
  // failure below taking it back each time.
  if (m_status != failed && !m_hold && list && list->elements_left() == 0 && !list->has_necessary_action()) complete();
  // A level without campaign data has no limit of fouls: failing it at once would end every
  // level played outside a campaign.
  if (m_game->out_of_fouls()) m_status = failed;
}

void Mission::complete() {
  if (m_status == completed) return;
  m_status = completed;
  if (m_game) {
    GameAction action(game_action_mission_complete);
    m_game->send(action);
  }
}

}  // namespace varok::game::logic

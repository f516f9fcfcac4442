#pragma once
// A level object that changes state (a chest that opens, a cupboard): what places and objects
// that belong to it need of it. Its behaviour (locks, movement between states, mini-games)
// comes with the dynamic objects themselves.
#include <cstdint>
#include <string>

#include "logic/MaterialObj.h"

namespace varok::game::logic {

class DynamicObj : public MaterialObj {
 public:
  DynamicObj() = default;
  DynamicObj(std::string id, uint32_t states_num) : m_id(std::move(id)), m_states_num(states_num) {}

  const std::string& id() const { return m_id; }
  uint32_t states_num() const { return m_states_num; }
  uint32_t dyn_state_index() const { return m_dyn_state_index; }
  void set_dyn_state_index(uint32_t index) { m_dyn_state_index = index; }

  std::vector<ObjDrawingParams> positions() const override { return {drawing_params()}; }
  void for_each_position(const std::function<void(Position&)>& f) override { f(drawing_params().position()); }
  StrDup presentation_override() const override { return m_presentation; }
  void set_presentation(StrDup presentation) { m_presentation = presentation; }

 private:
  std::string m_id;
  uint32_t m_states_num = 0;
  uint32_t m_dyn_state_index = 0;
  StrDup m_presentation;
};

}  // namespace varok::game::logic

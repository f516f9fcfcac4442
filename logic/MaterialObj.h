#pragma once
// Everything the player sees and clicks in a scene: an object with its object data by name, its
// current state and presentation, its drawing parameters and shadow, its hit shape, the dynamic
// object it sits in, the light source it may switch, and the data-driven reactions of its state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/GamePacketSender.h"
#include "logic/Obj.h"
#include "logic/ObjAction.h"
#include "logic/ObjCreationData.h"
#include "logic/ObjDrawingParams.h"
#include "logic/ObjsDataManager.h"
#include "logic/Shape.h"

namespace varok::game::logic {

class DynamicObj;

// The parts put into one state's compound presentation, one bit per part.
struct StateStats {
  std::vector<bool> compound_parts_stats;
  friend bool operator==(const StateStats&, const StateStats&) = default;
};

class MaterialObj : public Obj {
 public:
  static constexpr uint8_t version = 2;

  MaterialObj();
  // A copy gets its own bookkeeping and bus endpoint; it is not attached to anything.
  MaterialObj(const MaterialObj& other);
  MaterialObj& operator=(const MaterialObj&) = delete;
  ~MaterialObj() override;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  bool on_click() override;
  void on_update(float dt) override;
  void on_added() override;
  void on_removed() override;
  void on_loaded() override;
  void attach_to_sender() override;

  // Every drawing-parameter set of the object.
  virtual std::vector<Position> positions() const = 0;
  virtual void for_each_position(const std::function<void(Position&)>& f) = 0;
  // The presentation the kind itself chose.
  virtual StrDup presentation_override() const = 0;

  ObjDataPtr obj_data() const;
  ObjData* obj_data_ptr() const { return obj_data().get(); }
  StrDup obj_data_name() const { return m_obj_data_name; }
  uint32_t state_index() const { return m_state_index; }
  StrDup state_presentation_name() const;
  const std::vector<ObjReaction>& state_reactions() const;
  // Whichever of the state's presentation and the kind's override changed last.
  StrDup presentation_curr_name();
  PresentationDataPtr presentation_curr();
  const StateStats& presentation_curr_stats() const;

  std::weak_ptr<DynamicObj> parent() const { return m_parent; }
  const Position& drawing_params() const { return m_drawing_params; }
  Position& drawing_params() { return m_drawing_params; }
  const Position& position() const { return m_drawing_params; }
  StrDup shadow_id() const { return m_shadow_id; }
  const Vector2F& shadow_shift() const { return m_shadow_shift; }
  bool light_on() const { return m_light_on; }
  const std::shared_ptr<Shape>& shape() const { return m_shape; }
  const ObjCreationData& creation_data() const { return m_creation_data; }
  const std::vector<Position>& positions_by_state() const { return m_positions_by_state; }
  const std::vector<StateStats>& states_stats() const;
  // The shape's bounding rectangle in plane coordinates; all zero without a shape.
  RectF plane_rect() const;

  void set_obj_data_name(StrDup name);
  void set_shadow(StrDup id, const Vector2F& shift);
  void set_drawing_params(const Position& p) { m_drawing_params = p; }
  void set_light_on(bool on) { m_light_on = on; }
  void set_parent(const std::shared_ptr<DynamicObj>& parent, std::vector<Position> positions_by_state);
  void set_creation_data(const ObjCreationData& data) { m_creation_data = data; }
  // Fires state_is_set when the index changes.
  void set_state_index(uint32_t index);

  void fire_event(const ObjEvent& event);
  bool has_reaction(const ObjEvent& event) const;
  void run_action(const ObjAction& action);
  void set_compound_part_done(size_t part);
  bool can_set_compound_part(size_t part);

 protected:
  // The kinds' bodies follow this one.
  GamePacketClient& packet_client() { return m_packet_client; }
  // The drawing parameters, then each entry of positions_by_state.
  void for_each_own_position(const std::function<void(Position&)>& f);
  // Whether the object under the pointer is this one.
  bool under_cursor();

 private:
  struct Impl;
  struct TooltipRecord;
  void show_tooltip(const std::shared_ptr<ObjActionTooltip>& action);
  void on_animation_played(GameAction& action);
  void on_take(GameAction& action);
  bool is_complete();

  std::unique_ptr<Impl> m;
  GamePacketClient m_packet_client;
  StrDup m_obj_data_name;
  StrDup m_shadow_id;
  Vector2F m_shadow_shift;
  Position m_drawing_params;
  bool m_light_on = false;
  std::weak_ptr<DynamicObj> m_parent;
  std::vector<Position> m_positions_by_state;
  std::shared_ptr<Shape> m_shape;
  ObjCreationData m_creation_data;
  uint32_t m_state_index = 0;
  StrDup m_presentation_curr_name;
  StrDup m_last_override_name;
  StrDup m_last_state_presentation_name;
};

using MaterialObjPtr = std::shared_ptr<MaterialObj>;

// The candle-lighting objects of the level's object data.
struct CandleLightingInfo {
  std::string candle_item_name;
  std::string candlestick_obj_name;
  std::string lighter_obj_name;
  std::string candlestick_presentation;
  std::string lit_presentation;
};
const CandleLightingInfo& candle_lighting_info(const ObjsDataManager& manager);

}  // namespace varok::game::logic

#include "Core/ObjInterface.h"

#include "logic/Game.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/MaterialObj.h"
#include "logic/ObjData.h"
#include "logic/Place.h"
#include "logic/PresentationData.h"
#include "logic/Report.h"

namespace varok::game::gui {

namespace {

const std::shared_ptr<logic::Shape>& no_shape() {
  static const std::shared_ptr<logic::Shape> none;
  return none;
}

std::shared_ptr<logic::LightSourcePresentationData> light_source_of(const logic::Game& game,
                                                                     const logic::PresentationData& presentation) {
  if (!presentation.light_source) return nullptr;
  return game.objs_data_manager().light_source(presentation.light_source->presentation_id);
}

}  // namespace

const logic::Position& ObjInterfaceByObj::position() const {
  static const logic::Position none;
  const auto obj = m_obj.lock();
  return obj ? obj->position() : none;
}

const std::shared_ptr<logic::Shape>& ObjInterfaceByObj::shape() const {
  const auto obj = m_obj.lock();
  return obj && obj->shape() ? obj->shape() : no_shape();
}

bool ObjInterfaceByObj::light_on() const {
  const auto obj = m_obj.lock();
  return obj && obj->light_on();
}

logic::ObjDataPtr ObjInterfaceByObj::obj_data() const {
  const auto obj = m_obj.lock();
  return obj ? obj->obj_data() : nullptr;
}

logic::PresentationDataPtr ObjInterfaceByObj::presentation_data() const {
  const auto obj = m_obj.lock();
  if (!obj) return nullptr;
  if (!obj->game()) {
    logic::report("obj->game()");
    return nullptr;
  }
  return obj->game()->objs_data_manager().presentation(obj->presentation_curr_name());
}

std::shared_ptr<logic::ShadowData> ObjInterfaceByObj::shadow_data() const {
  const auto obj = m_obj.lock();
  if (!obj) return nullptr;
  if (!obj->game()) {
    logic::report("obj->game()");
    return nullptr;
  }
  return obj->game()->objs_data_manager().shadow(obj->shadow_id());
}

std::shared_ptr<logic::LightSourcePresentationData> ObjInterfaceByObj::light_source_data() const {
  const auto obj = m_obj.lock();
  if (!obj) return nullptr;
  // Asked of every object every frame, and most have no light: the presentation is looked at
  // without taking a share in it.
  const logic::PresentationData* presentation =
      obj->game() ? obj->game()->objs_data_manager().find_presentation(obj->presentation_curr_name()) : nullptr;
  if (!obj->game() || !presentation) {
    logic::report("obj->game() && presentation_data_");
    return nullptr;
  }
  return light_source_of(*obj->game(), *presentation);
}

const logic::Position& ObjInterfaceByPlace::position() const {
  static const logic::Position none;
  return m_place ? m_place->position_with_parent_check(*m_game) : none;
}

logic::ObjDataPtr ObjInterfaceByPlace::obj_data() const {
  if (!m_place || m_place->obj_name().empty()) return nullptr;
  return m_game->objs_data_manager().obj_data(m_place->obj_name());
}

logic::PresentationDataPtr ObjInterfaceByPlace::presentation_data() const {
  const logic::ObjDataPtr data = obj_data();
  if (!data) return nullptr;
  const std::vector<StrDup> names = data->presentations_names();
  return names.empty() ? nullptr : m_game->objs_data_manager().presentation(names.front());
}

std::shared_ptr<logic::ShadowData> ObjInterfaceByPlace::shadow_data() const {
  if (!m_place || m_place->obj_creation_data().shadow_id.empty()) return nullptr;
  return m_game->objs_data_manager().shadow(m_place->obj_creation_data().shadow_id);
}

std::shared_ptr<logic::LightSourcePresentationData> ObjInterfaceByPlace::light_source_data() const {
  const logic::PresentationDataPtr presentation = presentation_data();
  return presentation ? light_source_of(*m_game, *presentation) : nullptr;
}

}  // namespace varok::game::gui

#pragma once
// The view through which the scene's drawers reach what they draw: a live level object, held
// weakly, or a markup place of a running level. Every answer falls back to an empty one when the
// object is gone or no place is set, so a drawer may outlive what it draws.
#include <memory>

#include "logic/ObjDrawingParams.h"
#include "logic/ObjsDataManager.h"

namespace varok::game::logic {
class Game;
class MaterialObj;
class Place;
class Shape;
struct ShadowData;
struct LightSourcePresentationData;
}  // namespace varok::game::logic

namespace varok::game::gui {

class ObjInterface {
 public:
  virtual ~ObjInterface() = default;
  virtual bool empty() const = 0;
  virtual const logic::Position& position() const = 0;
  virtual const std::shared_ptr<logic::Shape>& shape() const = 0;
  virtual bool light_on() const = 0;
  virtual logic::ObjDataPtr obj_data() const = 0;
  virtual logic::PresentationDataPtr presentation_data() const = 0;
  virtual std::shared_ptr<logic::ShadowData> shadow_data() const = 0;
  virtual std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const = 0;
};

class ObjInterfaceByObj : public ObjInterface {
 public:
  explicit ObjInterfaceByObj(const std::shared_ptr<logic::MaterialObj>& obj) : m_obj(obj) {}

  bool empty() const override { return m_obj.expired(); }
  const logic::Position& position() const override;
  const std::shared_ptr<logic::Shape>& shape() const override;
  // The object's own flag, whatever its presentation says.
  bool light_on() const override;
  logic::ObjDataPtr obj_data() const override;
  logic::PresentationDataPtr presentation_data() const override;
  std::shared_ptr<logic::ShadowData> shadow_data() const override;
  std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const override;

 private:
  std::weak_ptr<logic::MaterialObj> m_obj;
};

class ObjInterfaceByPlace : public ObjInterface {
 public:
  ObjInterfaceByPlace(logic::Place* place, logic::Game& game) : m_game(&game), m_place(place) {}

  void set_shape(std::shared_ptr<logic::Shape> shape) { m_shape = std::move(shape); }
  // Null when the place is deleted: the interface is empty from then on.
  void set_place(logic::Place* place) { m_place = place; }

  bool empty() const override { return m_place == nullptr; }
  // The position for the current state of the place's parent dynamic object.
  const logic::Position& position() const override;
  const std::shared_ptr<logic::Shape>& shape() const override { return m_shape; }
  // On when the place's presentation names a light source.
  bool light_on() const override { return light_source_data() != nullptr; }
  logic::ObjDataPtr obj_data() const override;
  // Of the first presentation of the object data.
  logic::PresentationDataPtr presentation_data() const override;
  std::shared_ptr<logic::ShadowData> shadow_data() const override;
  std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const override;

 private:
  logic::Game* m_game;
  logic::Place* m_place;
  std::shared_ptr<logic::Shape> m_shape;
};

}  // namespace varok::game::gui

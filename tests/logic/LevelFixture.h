#pragma once
// A running level without a screen: object data made in code, rectangle hit shapes, a bus, and
// helpers that place static objects.
#include <map>
#include <memory>
#include <string>

#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "logic/LogicTestSupport.h"
#include "logic/ObjKinds.h"
#include "logic/ObjsDataManager.h"
#include "logic/ObjsMap.h"
#include "logic/Shape.h"

namespace varok::game::logic::test {

// A rectangle in drawing coordinates whose pixels are visible inside `opaque` only.
class RectShape : public Shape {
 public:
  RectShape(RectF bounds, RectF opaque) : m_bounds(bounds), m_opaque(opaque) {}
  RectF box() const override { return m_bounds; }
  RectF visible_box() const override { return m_opaque; }
  bool is_point_visible(const Vector2F& p) const override { return m_opaque.contains(p.x, p.y); }

  RectF m_bounds;
  RectF m_opaque;
};

class LevelFixture {
 public:
  LevelFixture() {
    use_default_settings();
    furnish(game, sender);
  }

  // Sets a level up as the fixture's own, running on the bus: this object data, one window, two
  // planes and the shapes of what is placed. A play field's own level is furnished so in tests.
  void furnish(Game& level, GamePacketSender& bus) {
    level.set_running(true);
    level.objs_data_manager() = ObjsDataManager(data);
    level.windows().push_back({{0, 0}, {1024, 768}});
    level.planes() = build_planes({{1024, 768}, {1024, 768}}, 1024, 768);
    level.host().obj_shape = [this](MaterialObj& obj) -> std::shared_ptr<Shape> {
      auto found = shapes.find(obj.creation_data().position().light_file_name());
      return found == shapes.end() ? nullptr : found->second;
    };
    level.host().send = [&bus](GameAction& action) {
      if (auto request = action.data<GameActionData_GamePacketSender>()) request->game_packet_sender = &bus;
      bus.send(action);
    };
  }

  // A presentation and a one-state static object data of the same name.
  void add_static_data(const std::string& name, int taking_region = take_by_image,
                       math::Rect2<int> taking_box = {}) {
    auto presentation = std::make_shared<PresentationData>();
    presentation->id = StrDup(name);
    presentation->taking_region_type = taking_region;
    presentation->taking_box = taking_box;
    data->presentations[StrDup(name)] = presentation;
    auto obj = std::make_shared<StaticObjData>();
    obj->name = StrDup(name);
    obj->states.push_back(ObjState{StrDup(name), {}});
    data->objs[StrDup(name)] = obj;
  }

  // A static object of the data, drawn with the shape (opaque part defaults to the whole).
  std::shared_ptr<MaterialObj> place(const std::string& data_name, const std::string& tag, RectF bounds,
                                     int32_t level, int32_t plane = 0, RectF opaque = {}, bool placed = true) {
    return place_in(game, data_name, tag, bounds, level, plane, opaque, placed);
  }
  // The same in a level furnished by the fixture.
  std::shared_ptr<MaterialObj> place_in(Game& into, const std::string& data_name, const std::string& tag, RectF bounds,
                                        int32_t level, int32_t plane = 0, RectF opaque = {}, bool placed = true) {
    if (opaque.width() <= 0) opaque = bounds;
    shapes[tag] = std::make_shared<RectShape>(bounds, opaque);
    ObjCreationData c;
    c.obj_data_name = StrDup(data_name);
    Position p(0, plane, {bounds.left, bounds.top}, level, placed);
    p.set_light_file_name(tag);  // a label the level model never reads
    c.positions = {p};
    return create_obj(into, c);
  }

  std::vector<std::string> tags(const std::vector<ObjsMap::Weak>& found) {
    std::vector<std::string> names;
    for (const auto& w : found) names.push_back(w.lock() ? w.lock()->creation_data().position().light_file_name() : "?");
    return names;
  }
  std::string tag(const ObjsMap::Weak& found) {
    auto obj = found.lock();
    return obj ? obj->creation_data().position().light_file_name() : "";
  }

  std::shared_ptr<ObjsDataManager::Data> data = std::make_shared<ObjsDataManager::Data>();
  std::map<std::string, std::shared_ptr<RectShape>> shapes;
  GamePacketSender sender;
  Game game;
};

}  // namespace varok::game::logic::test

#pragma once
// Finding a running level's objects as a player sees them: by their object data's name, and a
// point of the screen where one shows, to click it.
#include <memory>
#include <optional>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Shape.h"
#include "src/varok/math/Vector.h"

namespace testing_support {

// The first material object of that object data's name; null when the level has none.
inline std::shared_ptr<varok::game::logic::MaterialObj> NamedObject(varok::game::logic::Game& level, const char* name) {
  for (const auto& obj : level.objs()) {
    auto material = std::dynamic_pointer_cast<varok::game::logic::MaterialObj>(obj);
    if (material && material->obj_data_name() == varok::StrDup(name)) return material;
  }
  return nullptr;
}

// A point where the object shows, searched from the middle of its visible box.
inline std::optional<varok::math::Point2<int>> VisiblePoint(const varok::game::logic::MaterialObj& obj) {
  const std::shared_ptr<varok::game::logic::Shape>& shape = obj.shape();
  if (!shape) return std::nullopt;
  const varok::game::logic::RectF box = shape->visible_box();
  for (float y = box.top + (box.bottom - box.top) / 2; y < box.bottom; y += 2) {
    for (float x = box.left + (box.right - box.left) / 2; x < box.right; x += 2) {
      if (shape->is_point_visible({x, y})) return varok::math::Point2<int>{static_cast<int>(x), static_cast<int>(y)};
    }
  }
  return std::nullopt;
}

}  // namespace testing_support

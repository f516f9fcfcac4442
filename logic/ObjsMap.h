#pragma once
// Which material objects lie under a point: a rectangle index per window and plane, in plane
// coordinates, rebuilt incrementally once per frame. find gives the objects under a small box
// (clicks), top first; find_obj the single object hit exactly and highest (the cursor), cached
// per position until the next update.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "logic/HashRangersMap.h"
#include "logic/ObjDrawingParams.h"
#include "logic/Shape.h"

namespace varok::io {
class IStream;
class OStream;
}  // namespace varok::io

namespace varok::game::logic {

class Game;
class MaterialObj;
class Obj;
class ObjsDataManager;

class ObjsMap {
 public:
  using Weak = std::weak_ptr<MaterialObj>;
  using Cell = lib::HashRangersMap<float, Weak>;

  ObjsMap();
  ~ObjsMap();
  ObjsMap(const ObjsMap&) = delete;
  ObjsMap& operator=(const ObjsMap&) = delete;

  void clear();
  // Re-files every material object whose rectangle, window or plane changed; empties the cache.
  void update(const ObjsDataManager& manager, const std::vector<std::shared_ptr<Obj>>& objs);
  // The objects under the box search at the drawing position, top first.
  std::vector<Weak> find(Game& game, const Vector2F& pos_draw);
  // The object hit exactly and highest at the drawing position, or none.
  Weak find_obj(Game& game, const Vector2F& pos_draw);
  // The rectangle the object is filed under (plane coordinates), all zero when absent.
  RectF obj_rect(const MaterialObj& obj) const;
  size_t size() const { return m_entries.size(); }

  // Not stored: one version byte; reading empties the map for the next update to rebuild.
  void write(io::OStream& out) const;
  void read(io::IStream& in);

 private:
  struct Entry {
    Cell::iterator position;
    int32_t window = 0;
    int32_t plane = 0;
  };
  struct Hit {
    std::shared_ptr<MaterialObj> obj;
    int32_t level = 0;
  };

  void search(Game& game, const Vector2F& pos_draw, bool exact_obj, std::vector<Weak>& result);
  void erase_entry(std::map<const MaterialObj*, Entry>::iterator entry);

  std::vector<std::vector<std::shared_ptr<Cell>>> m_cells;
  std::map<const MaterialObj*, Entry> m_entries;
  // Few positions are asked about per frame: a short list beats a tree and keeps its storage.
  std::vector<std::pair<Vector2F, Weak>> m_cache;
  std::vector<Hit> m_ordinary;
  std::vector<Weak> m_exact_result;
};

}  // namespace varok::game::logic

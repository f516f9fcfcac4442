/*
 * Files each material object's rectangle in a cell chosen by window and plane, and answers point
 * queries from those cells. update keeps m_entries, which maps an object to its place in a cell,
 * in step with the cells. search picks the window under the point, turns the point into each
 * plane's coordinates, asks the cell for candidates and then judges them by shape and taking
 * region. Answers reflect the last update, so update must run after objects move and before the
 * queries of that frame.
 */
#include "logic/ConfigKeys.h"
#include "logic/ObjsMap.h"

#include <algorithm>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsDataManager.h"
#include "logic/Report.h"
#include "logic/StreamHelpers.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::logic {

// A click's box: up to a quarter of the window's narrower side around it.
gleam::ConfigValueReadOnly<float> config_keys::objs_box_search_size("game/@objs_box_search_size", 5.0f,
                                                                     Range<float>{0.0f, 256.0f});

namespace {

// The comparisons are strict, so boxes that only touch do not overlap: 0..10 and 10..20 share an
// edge but give false.
bool overlaps(const RectF& a, const RectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
}  // namespace

ObjsMap::ObjsMap() = default;
ObjsMap::~ObjsMap() = default;

// Cells and entries must go together, since the entries hold iterators into the cells.
void ObjsMap::clear() {
  m_cells.clear();
  m_entries.clear();
  m_cache.clear();
}

// The cell's record goes first, because the iterator that leads to it is kept in the entry erased
// next. The passed iterator is invalid afterwards.
void ObjsMap::erase_entry(std::map<const MaterialObj*, Entry>::iterator entry) {
  m_cells[static_cast<size_t>(entry->second.window)][static_cast<size_t>(entry->second.plane)]->erase(
      entry->second.position);
  m_entries.erase(entry);
}

void ObjsMap::update(const ObjsDataManager& manager, const std::vector<std::shared_ptr<Obj>>& objs) {
  ProfileBlock profile("ObjsMap::update()");
  m_cache.clear();
  size_t filed = 0;
  for (const std::shared_ptr<Obj>& obj : objs) {
    MaterialObj* material = dynamic_cast<MaterialObj*>(obj.get());
    if (!material) continue;
    RectF rect;
    const PresentationData* presentation = manager.find_presentation(material->presentation_curr_name());
    if (!presentation) {
      // The rectangle stays empty here, so the object is not filed, and a record from an earlier
      // pass is removed below.
      report("presentation_data");
    } else {
      rect = material->plane_rect();
      // The box's left and top shift its centre from the centre of the object's rectangle; they
      // are not its corner. With a rectangle from 100 to 200, left 10 and width 40, the box runs
      // from 150 + 10 - 20 = 140 to 180.
      if (presentation->taking_region_type == take_by_box) {
        const math::Rect2<int>& box = presentation->taking_box;
        const float w = static_cast<float>(box.width());
        const float h = static_cast<float>(box.height());
        const float left = (rect.left + rect.right) / 2 + static_cast<float>(box.left) - w / 2;
        const float top = (rect.top + rect.bottom) / 2 + static_cast<float>(box.top) - h / 2;
        rect = {left, top, left + w, top + h};
      }
    }
    const int32_t window = material->drawing_params().window_index;
    const int32_t plane = material->drawing_params().plane_index;
    auto found = m_entries.find(material);
    if (found != m_entries.end()) {
      // The key is a bare address, which a new object may get after an old one is freed. The
      // expired check catches that: the old record is then replaced even if the rectangle, window
      // and plane agree.
      const Cell::Record& record = found->second.position->second;
      if (!record.value.expired() && found->second.window == window && found->second.plane == plane &&
          record.rect == rect) {
        ++filed;
        continue;
      }
      erase_entry(found);
    }
    // Written as !(x > 0) so that a NaN size is turned away as well as zero and negative ones.
    if (window < 0 || plane < 0 || !(rect.width() > 0) || !(rect.height() > 0)) continue;
    if (m_cells.size() <= static_cast<size_t>(window)) m_cells.resize(static_cast<size_t>(window) + 1);
    // Cells are held by pointer, so growing this vector moves no cell and leaves the iterators in
    // m_entries valid.
    auto& planes = m_cells[static_cast<size_t>(window)];
    while (planes.size() <= static_cast<size_t>(plane)) planes.push_back(std::make_shared<Cell>(1.0f));
    const auto position = planes[static_cast<size_t>(plane)]->insert(
        rect, std::static_pointer_cast<MaterialObj>(obj));
    m_entries.emplace(material, Entry{position, window, plane});
    ++filed;
  }
  // Objects that left the level keep expired records; drop them once they outnumber the filed.
  if (m_entries.size() > filed) {
    // More entries than filed objects means some were not met in this pass: 12 entries with 10
    // filed leave 2 to look for. The next iterator is taken before erase_entry invalidates the
    // current one.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      auto next = std::next(it);
      if (it->second.position->second.value.expired()) erase_entry(it);
      it = next;
    }
  }
}

// Planes are searched from index 0 up, and a plane with an exact hit ends the search. Without one,
// a box search goes on and appends the near hits of later planes.
void ObjsMap::search(Game& game, const Vector2F& pos_draw, bool exact_obj, std::vector<Weak>& result) {
  ProfileBlock profile("ObjsMap::find(Game&, pos_draw, exact_obj)");
  result.clear();
  const auto& windows = game.windows();
  size_t w = 0;
  while (w < windows.size() && !windows[w].contains(pos_draw)) ++w;
  if (w == windows.size() || w >= m_cells.size()) return;
  const Vector2F pos_window = pos_draw - windows[w].pos;
  const float side = config_keys::objs_box_search_size.value();
  const RectF box_draw{pos_draw.x - side / 2, pos_draw.y - side / 2, pos_draw.x - side / 2 + side,
                       pos_draw.y - side / 2 + side};
  const ObjsDataManager& manager = game.objs_data_manager();
  const auto& planes = game.planes();
  for (size_t p = 0; p < m_cells[w].size(); ++p) {
    // update does not shrink the cells, so the index may hold more planes than the game has now.
    if (p >= planes.size()) break;
    const Vector2F pos_plane = planes[p]->pos_from_draw(pos_window);
    // An exact search asks with a rectangle of no size; a box search widens it by half a side each
    // way, 2.5 for a side of 5.
    RectF query{pos_plane.x, pos_plane.y, pos_plane.x, pos_plane.y};
    if (!exact_obj) {
      query.left = pos_plane.x - side / 2;
      query.top = pos_plane.y - side / 2;
      query.right = query.left + side;
      query.bottom = query.top + side;
    }
    Hit exact;
    m_ordinary.clear();
    m_cells[w][p]->for_each_in_rect(query, [&](Cell::iterator it) {
      std::shared_ptr<MaterialObj> obj = it->second.value.lock();
      if (!obj) return;
      const std::shared_ptr<Shape>& shape = obj->shape();
      const PresentationDataPtr presentation = manager.presentation(obj->presentation_curr_name());
      if (!shape) report("obj_shape");
      if (!presentation) report("presentation_data");
      // Without either nothing can be judged: the candidate is passed over.
      if (!shape || !presentation) return;
      if (!obj->drawing_params().placed) return;
      const int32_t level = obj->drawing_params().level;
      // Only the highest exact hit is kept, the first one met on equal levels. Lower exact hits
      // are dropped from the result altogether, as they lie hidden beneath it.
      if (shape->is_point_visible(pos_draw)) {
        if (!exact.obj || level > exact.level) exact = Hit{obj, level};
        return;
      }
      bool hit = false;
      switch (presentation->taking_region_type) {
        case take_by_image:
          if (!exact_obj) {
            hit = shape->is_point_visible({box_draw.left, box_draw.top}) ||
                  shape->is_point_visible({box_draw.right, box_draw.bottom}) ||
                  shape->is_point_visible({box_draw.left, box_draw.bottom}) ||
                  shape->is_point_visible({box_draw.right, box_draw.top});
          }
          break;
        case take_by_image_box:
          hit = overlaps(shape->visible_box(), box_draw);
          break;
        // The filed rectangle is already the taking box, so being found by the query is enough.
        case take_by_box:
          hit = true;
          break;
        default:
          break;
      }
      if (hit) m_ordinary.push_back(Hit{obj, level});
    });
    // Near hits below the exact one are dropped, while those on its level or above stay. The last
    // element fills the gap, so the index advances only when nothing was moved into it.
    if (exact.obj && !m_ordinary.empty()) {
      for (size_t i = 0; i < m_ordinary.size();) {
        if (m_ordinary[i].level < exact.level) {
          m_ordinary[i] = std::move(m_ordinary.back());
          m_ordinary.pop_back();
        } else {
          ++i;
        }
      }
    }
    if (exact_obj) {
      if (exact.obj) {
        result.push_back(exact.obj);
        return;
      }
      continue;
    }
    // Put in front so that, after the stable sort and the reversed walk, it follows near hits of
    // its own level. Exact at 5 with A at 5 and B at 7 gives B, A, exact.
    if (exact.obj) m_ordinary.insert(m_ordinary.begin(), exact);
    // Highest first; equal levels in the reverse of their order of entry.
    std::stable_sort(m_ordinary.begin(), m_ordinary.end(),
                     [](const Hit& a, const Hit& b) { return a.level < b.level; });
    for (auto it = m_ordinary.rbegin(); it != m_ordinary.rend(); ++it) result.push_back(it->obj);
    if (exact.obj) return;
  }
}

std::vector<ObjsMap::Weak> ObjsMap::find(Game& game, const Vector2F& pos_draw) {
  ProfileBlock profile("ObjsMap::find(game, pos_draw)");
  std::vector<Weak> result;
  search(game, pos_draw, false, result);
  return result;
}

// A miss is cached too, as an empty pointer, so asking again at an empty spot in the same frame
// does not search again. Positions match only when exactly equal.
ObjsMap::Weak ObjsMap::find_obj(Game& game, const Vector2F& pos_draw) {
  ProfileBlock profile("ObjsMap::find_obj(game, pos_draw)");
  for (const auto& [pos, obj] : m_cache) {
    if (pos == pos_draw) return obj;
  }
  search(game, pos_draw, true, m_exact_result);
  Weak found = m_exact_result.empty() ? Weak() : m_exact_result.front();
  m_exact_result.clear();
  m_cache.emplace_back(pos_draw, found);
  return found;
}

RectF ObjsMap::obj_rect(const MaterialObj& obj) const {
  auto found = m_entries.find(&obj);
  return found == m_entries.end() ? RectF() : found->second.position->second.rect;
}

void ObjsMap::write(io::OStream& out) const { out.write_u8(0); }

// The byte is read only to move the stream past it; its value is not used.
void ObjsMap::read(io::IStream& in) {
  in.read_u8();
  clear();
}

}  // namespace varok::game::logic

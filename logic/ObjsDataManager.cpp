/*
 * Finds object records, presentations, shadows and light sources by interned name and builds
 * filtered object lists from them. A manager holds just a shared pointer to the data, so managers
 * joined by assign see the same maps. The list queries go through filtered, which tests the common
 * flags and then a predicate, often one of the free functions further down. Those functions take
 * the presentation names from a record and resolve them through the manager. Their overloads that
 * take an object name fetch the record first and answer false, null or empty when the name is
 * unknown.
 */
#include "logic/ObjsDataManager.h"

#include <algorithm>

namespace varok::game::logic {

namespace {

// Copies the share out, so the record stays alive for the caller even if the data drops it later.
// A missing key gives a null pointer and, unlike operator[], adds nothing to the map.
template <class Map>
typename Map::mapped_type find_in(const Map& map, StrDup key) {
  auto it = map.find(key);
  return it == map.end() ? typename Map::mapped_type() : it->second;
}

// Reads the share in place and hands out the bare pointer behind it, so no reference count
// changes. A missing key gives null.
template <class Map>
const typename Map::mapped_type::element_type* find_record(const Map& map, StrDup key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : it->second.get();
}

// Each flag can only narrow the result: with both off every record passes, with both on a record
// must be randomable and not an item.
bool passes(const ObjData& record, bool only_randomable, bool no_items) {
  if (only_randomable && !record.randomable) return false;
  if (no_items && record.item) return false;
  return true;
}

// Keeps the map's key order in the list. The flags are tested before the predicate, which spares
// rejected records the costlier presentation lookups. reserve is just a starting capacity: with 8,
// a ninth match makes the vector grow. Records are dereferenced unchecked, so the map must hold no
// null ones.
template <class Predicate>
ObjDataList filtered(const ObjsDataManager::Data& data, bool only_randomable, bool no_items, Predicate predicate,
                     size_t reserve) {
  ObjDataList list;
  list.reserve(reserve);
  for (const auto& [name, record] : data.objs)
    if (passes(*record, only_randomable, no_items) && predicate(*record)) list.push_back(record);
  return list;
}

}  // namespace

ObjsDataManager::ObjsDataManager() : m_data(std::make_shared<Data>()) {}
// The data must not be null, because the methods dereference m_data without a check.
ObjsDataManager::ObjsDataManager(std::shared_ptr<Data> data) : m_data(std::move(data)) {}

bool ObjsDataManager::exist(StrDup name) const { return m_data->objs.count(name) != 0; }
ObjDataPtr ObjsDataManager::obj_data(StrDup name) const { return find_in(m_data->objs, name); }
bool ObjsDataManager::presentation_exists(StrDup id) const { return m_data->presentations.count(id) != 0; }
PresentationDataPtr ObjsDataManager::presentation(StrDup id) const { return find_in(m_data->presentations, id); }
const ObjData* ObjsDataManager::find_obj_data(StrDup name) const { return find_record(m_data->objs, name); }
const PresentationData* ObjsDataManager::find_presentation(StrDup id) const {
  return find_record(m_data->presentations, id);
}
bool ObjsDataManager::shadow_exists(StrDup id) const { return m_data->shadows.count(id) != 0; }
std::shared_ptr<ShadowData> ObjsDataManager::shadow(StrDup id) const { return find_in(m_data->shadows, id); }
bool ObjsDataManager::light_source_exists(StrDup id) const { return m_data->light_sources.count(id) != 0; }
std::shared_ptr<LightSourcePresentationData> ObjsDataManager::light_source(StrDup id) const {
  return find_in(m_data->light_sources, id);
}

// The names come from the shadow records rather than from the map keys, in the map's order.
std::vector<std::string> ObjsDataManager::shadow_names() const {
  std::vector<std::string> names;
  names.reserve(m_data->shadows.size());
  for (const auto& [key, shadow] : m_data->shadows) names.push_back(shadow->name);
  return names;
}

// Reserves room for the whole map, since with both flags off every record is taken.
ObjDataList ObjsDataManager::all_objs(bool only_randomable, bool no_items) const {
  return filtered(*m_data, only_randomable, no_items, [](const ObjData&) { return true; }, m_data->objs.size());
}

ObjDataList ObjsDataManager::objs_with_presentation(StrDup presentation_id, bool only_randomable,
                                                    bool no_items) const {
  return filtered(
      *m_data, only_randomable, no_items,
      [&](const ObjData& record) { return has_presentation(*this, record, presentation_id); }, 8);
}

ObjDataList ObjsDataManager::objs_with_keys(const ObjKeys& keys, bool only_randomable, bool no_items) const {
  return filtered(
      *m_data, only_randomable, no_items,
      [&](const ObjData& record) { return is_any_state_contain_keys(*this, record, keys); }, 8);
}

ObjDataList ObjsDataManager::objs_with_title_key(const std::string& title_key, bool only_randomable,
                                                 bool no_items) const {
  return filtered(
      *m_data, only_randomable, no_items,
      [&](const ObjData& record) { return has_title_key(*this, record, title_key); }, 8);
}

// Both flags are passed as false, so items and records that are not randomable are listed too.
ObjDataList ObjsDataManager::objs_of_kind(int kind) const {
  return filtered(*m_data, false, false, [kind](const ObjData& record) { return record.kind == kind; }, 8);
}

// The manager is not needed: the names are in the record itself, and a match does not require that
// a presentation exists under the id.
bool has_presentation(const ObjsDataManager&, const ObjData& record, StrDup presentation_id) {
  const std::vector<StrDup> names = record.presentations_names();
  return std::find(names.begin(), names.end(), presentation_id) != names.end();
}

bool has_presentation(const ObjsDataManager& manager, StrDup obj_name, StrDup presentation_id) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record && has_presentation(manager, *record, presentation_id);
}

// Names that resolve to nothing are skipped, so a missing presentation does not hide a takeable
// one later in the list.
PresentationDataPtr first_takeable_presentation(const ObjsDataManager& manager, const ObjData& record) {
  for (StrDup id : record.presentations_names()) {
    PresentationDataPtr presentation = manager.presentation(id);
    if (presentation && presentation->takeable) return presentation;
  }
  return {};
}

bool has_takeable_presentation(const ObjsDataManager& manager, const ObjData& record) {
  return static_cast<bool>(first_takeable_presentation(manager, record));
}

bool has_takeable_presentation(const ObjsDataManager& manager, StrDup obj_name) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record && has_takeable_presentation(manager, *record);
}

StrDup first_presentation_name(const ObjData& record) {
  const std::vector<StrDup> names = record.presentations_names();
  if (names.empty()) {
    report_expect("!presentations_names.empty()");
    return {};
  }
  return names.front();
}

// An unknown object gives an empty name silently; the report comes only for a known record that
// lists no presentations.
StrDup first_presentation_name(const ObjsDataManager& manager, StrDup obj_name) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record ? first_presentation_name(*record) : StrDup();
}

// Only the first name counts: when it resolves to nothing the result is null, even if a later name
// would resolve.
PresentationDataPtr first_presentation(const ObjsDataManager& manager, const ObjData& record) {
  return manager.presentation(first_presentation_name(record));
}

PresentationDataPtr first_presentation(const ObjsDataManager& manager, StrDup obj_name) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record ? first_presentation(manager, *record) : PresentationDataPtr();
}

// A missing presentation and an empty title key both come back as an empty string, so the caller
// cannot tell them apart.
std::string first_title_key(const ObjsDataManager& manager, const ObjData& record) {
  const PresentationDataPtr presentation = first_presentation(manager, record);
  return presentation ? presentation->title_key.str() : std::string();
}

std::string first_title_key(const ObjsDataManager& manager, StrDup obj_name) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record ? first_title_key(manager, *record) : std::string();
}

StrDup presentation_with_title_key(const ObjsDataManager& manager, const ObjData& record,
                                   const std::string& title_key) {
  for (StrDup id : record.presentations_names()) {
    const PresentationDataPtr presentation = manager.presentation(id);
    if (presentation && presentation->title_key.view() == title_key) return id;
  }
  return {};
}

// An empty id stands for no match, so the search and the yes-or-no question share one loop.
bool has_title_key(const ObjsDataManager& manager, const ObjData& record, const std::string& title_key) {
  return !presentation_with_title_key(manager, record, title_key).empty();
}

bool has_title_key(const ObjsDataManager& manager, StrDup obj_name, const std::string& title_key) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record && has_title_key(manager, *record, title_key);
}

// The keys are tested against one presentation at a time. If one state has key A and another has
// key B, asking for A and B together does not match by adding the two states up.
StrDup presentation_with_keys(const ObjsDataManager& manager, const ObjData& record, const ObjKeys& keys) {
  for (StrDup id : record.presentations_names()) {
    const PresentationDataPtr presentation = manager.presentation(id);
    if (presentation && presentation->keys.contains(keys)) return id;
  }
  return {};
}

bool is_any_state_contain_keys(const ObjsDataManager& manager, const ObjData& record, const ObjKeys& keys) {
  return !presentation_with_keys(manager, record, keys).empty();
}

bool is_any_state_contain_keys(const ObjsDataManager& manager, StrDup obj_name, const ObjKeys& keys) {
  const ObjDataPtr record = manager.obj_data(obj_name);
  return record && is_any_state_contain_keys(manager, *record, keys);
}

std::string title_key_of_presentation(const ObjsDataManager& manager, StrDup presentation_id) {
  const PresentationDataPtr presentation = manager.presentation(presentation_id);
  return presentation ? presentation->title_key.str() : std::string();
}

}  // namespace varok::game::logic

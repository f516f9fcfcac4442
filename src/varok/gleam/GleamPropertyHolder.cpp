/*
 * Reads named texts from a registered store and turns them into points, sizes and colours. A typed
 * read formats its default as text, passes it through get, which carries the property over and
 * registers it, and parses what comes back. The modified flags of the stores are the shared state:
 * a registration puts the flag back as it was, while a carried property sets it on both stores.
 * The store must be registered before a holder is constructed, because the lookup happens there.
 */
#include "src/varok/gleam/GleamPropertyHolder.h"

#include <utility>

#include "src/varok/Error.h"
#include "src/varok/gleam/GleamPropertyManager.h"

namespace varok::gleam {

namespace {

// Undoes the modified mark of a registration: the store holds nothing more than what the
// program read.
class RegistrationScope {
 public:
  explicit RegistrationScope(properties::PropertyManager* store)
      : m_store(store), m_was_modified(store && store->modified()) {}
  ~RegistrationScope() {
    // A store that was already modified keeps its mark, since it still has a real change to write.
    if (m_store && !m_was_modified) m_store->set_modified(false);
  }
  // A copy would clear the mark a second time, perhaps after a real change had set it.
  RegistrationScope(const RegistrationScope&) = delete;
  RegistrationScope& operator=(const RegistrationScope&) = delete;

 private:
  properties::PropertyManager* m_store;
  bool m_was_modified;
};

}  // namespace

// Runs as an argument of the delegated constructor, so the flag is taken before the base
// constructor can add the group, and a missing store throws before its pointer is dereferenced.
GleamPropertyHolder::StoreProbe GleamPropertyHolder::probe(const std::string& store_id) {
  GleamPropertyManager* store = find_property_manager(store_id);
  if (!store) throw_logic_error(VAROK_PLACE, "A property holder needs the store " + store_id + ", which is not registered");
  return {store, store->modified()};
}

GleamPropertyHolder::GleamPropertyHolder(const std::string& path, bool common)
    : GleamPropertyHolder(path, std::string(common ? common_property_manager_id : lang_property_manager_id)) {}

GleamPropertyHolder::GleamPropertyHolder(const std::string& path, const std::string& store_id)
    : GleamPropertyHolder(path, store_id, probe(store_id)) {}

GleamPropertyHolder::GleamPropertyHolder(const std::string& path, const std::string& store_id, StoreProbe probe)
    : properties::PropertyHolder(*probe.store, path), m_store_id(store_id) {
  // Creating the group only registered the path.
  if (!probe.was_modified) probe.store->set_modified(false);
}

// Identifiers other than the two known ones carry nothing over. Without a group or a property the
// default comes back and the updater is not called.
std::string GleamPropertyHolder::get(const std::string& name, const std::string& default_text, UpdaterPtr updater) {
  if (m_store_id == common_property_manager_id) {
    move_property(object_name(), name, true);
  } else if (m_store_id == lang_property_manager_id) {
    move_property(object_name(), name, false);
  }
  if (!group()) return default_text;
  std::shared_ptr<properties::Property> property;
  {
    // Starts after the move, so that a carried property keeps its mark, and ends before the
    // updater runs, so that a change made there keeps its mark too.
    RegistrationScope registration(store());
    property = find_or_add(name, default_text, updater);
  }
  if (!property) return default_text;
  // The updater may change the store; copy the text it was given.
  std::string text = property->value();
  if (updater) updater->update(text);
  return text;
}

// With "1,2" in the source and "3,4" in the target under the same name, the source's text is
// dropped and "3,4" stays.
void GleamPropertyHolder::move_property(const std::string& path, const std::string& name, bool to_common) {
  if (path.empty()) return;
  GleamPropertyManager* source = to_common ? lang_property_manager() : common_property_manager();
  GleamPropertyManager* target = to_common ? common_property_manager() : lang_property_manager();
  // With one store under both identifiers, the move would only take the property out, put it back
  // and mark the store modified.
  if (!source || !target || source == target) return;
  auto group = source->find_properties(path);
  if (!group) return;
  auto property = group->find_own(name);
  if (!property) return;
  const std::string text = property->value();
  group->remove(name);
  if (group->properties().empty()) source->remove_properties(path);
  auto destination = target->find_properties(path);
  if (!destination) destination = target->add_properties(path);
  if (!destination->find_own(name)) destination->add(std::make_shared<properties::Property>(name, text));
  // Both files change together, even when the destination kept its own text.
  source->set_modified(true);
  target->set_modified(true);
}

// The updater runs inside get, before the text is parsed here, so it also receives a text that
// this read then rejects.
template <class T>
T GleamPropertyHolder::typed_read(const std::string& name, const T& default_value, UpdaterPtr updater,
                                  const char* kind, std::string (*format)(const T&),
                                  std::optional<T> (*parse)(const std::string&)) {
  // Leaves before get, so without a group nothing is carried over either.
  if (!group()) return default_value;
  const std::string text = get(name, format(default_value), std::move(updater));
  if (std::optional<T> value = parse(text)) return *value;
  // The malformed text stays in the store, and the next read parses it again.
  report_malformed_property(object_name() + "/@" + name + " (" + kind + ")", text, "the default is used");
  return default_value;
}

math::Point2<int> GleamPropertyHolder::position_property(const std::string& name,
                                                         const math::Point2<int>& default_value, UpdaterPtr updater) {
  return typed_read<math::Point2<int>>(name, default_value, std::move(updater), "position", &format_point_property,
                                       &parse_point_property);
}

math::Dimensions2 GleamPropertyHolder::dimensions_property(const std::string& name,
                                                           const math::Dimensions2& default_value, UpdaterPtr updater) {
  return typed_read<math::Dimensions2>(name, default_value, std::move(updater), "dimensions",
                                       &format_dimensions_property, &parse_dimensions_property);
}

// Shares its value type with position_property; the format and parse pair and the kind named in a
// report differ.
math::Point2<int> GleamPropertyHolder::offset_property(const std::string& name, const math::Point2<int>& default_value,
                                                       UpdaterPtr updater) {
  return typed_read<math::Point2<int>>(name, default_value, std::move(updater), "offset", &format_offset_property,
                                       &parse_offset_property);
}

// The two functions must match: on a first read the default goes out through one and comes back
// through the other.
Gleam::Color GleamPropertyHolder::color_property(const std::string& name, const Gleam::Color& default_value,
                                                 UpdaterPtr updater) {
  return typed_read<Gleam::Color>(name, default_value, std::move(updater), "colour", &format_color_property,
                                  &parse_color_property);
}

}  // namespace varok::gleam

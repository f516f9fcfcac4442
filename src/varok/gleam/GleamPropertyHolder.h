#pragma once
// A property holder bound to one of the two stores (common or language) by identifier. Every
// read first carries the property over from the other store, so that a value lives in the store
// its latest reader asked for, then registers it with the reader's default.
//
// Registering a value that a store did not hold yet (its group, the property with the default
// text) does not mark the store modified: it records what the program read, which the skins
// already hold. Only real changes (a new text, a property carried between the stores, a removed
// group) make a store write its file, so an ordinary run leaves the data folder as it is.
#include <functional>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/Bounded.h"
#include "src/varok/PropertyManager.h"
#include "src/varok/gleam/PropertyText.h"
#include "src/varok/math/Rect.h"
#include "src/varok/math/Vector.h"

namespace varok::properties {

// How a typed updater reads its text: the point and size kinds need exactly two numbers, the
// colour three or more. Each number keeps to the ends the skins' readers hold it to (a place, a
// size, a byte): the stores hold the skins' texts as written.
template <class T>
struct PropertyValueTraits;

template <>
struct PropertyValueTraits<math::Point2<int>> {
  static constexpr const char* kind = "point";
  static std::optional<math::Point2<int>> parse(const std::string& text) {
    auto n = gleam::parse_property_numbers(text);
    if (!n || n->size() != 2) return std::nullopt;
    return math::Point2<int>{bounds::place.clamp((*n)[0]), bounds::place.clamp((*n)[1])};
  }
};

template <>
struct PropertyValueTraits<math::Dimensions2> {
  static constexpr const char* kind = "size";
  static std::optional<math::Dimensions2> parse(const std::string& text) {
    auto n = gleam::parse_property_numbers(text);
    if (!n || n->size() != 2) return std::nullopt;
    return math::Dimensions2{bounds::size.clamp((*n)[0]), bounds::size.clamp((*n)[1])};
  }
};

template <>
struct PropertyValueTraits<Gleam::Color> {
  static constexpr const char* kind = "colour";
  static std::optional<Gleam::Color> parse(const std::string& text) {
    auto n = gleam::parse_property_numbers(text);
    if (!n || n->size() < 3) return std::nullopt;
    constexpr Range<int> channel{0, 255};
    return Gleam::Color(channel.clamp((*n)[0]), channel.clamp((*n)[1]), channel.clamp((*n)[2]),
                        n->size() > 3 ? channel.clamp((*n)[3]) : 255);
  }
};

// Applies each new text of a property to an object through a callback; a text that does not
// read as the kind leaves the object as it is.
template <class T>
class PropertyValueUpdater : public PropertyValueUpdaterBase {
 public:
  explicit PropertyValueUpdater(std::function<void(const T&)> callback) : m_callback(std::move(callback)) {}

  void update(const std::string& text) override {
    std::optional<T> value = PropertyValueTraits<T>::parse(text);
    if (!value) {
      gleam::report_malformed_property(std::string("a ") + PropertyValueTraits<T>::kind + " property", text,
                                       "the object keeps its state");
      return;
    }
    if (m_callback) m_callback(*value);
  }
  bool accepts(const std::string& text) const override { return PropertyValueTraits<T>::parse(text).has_value(); }

 private:
  std::function<void(const T&)> m_callback;
};

template <class T>
std::shared_ptr<PropertyValueUpdaterBase> make_value_updater(std::function<void(const T&)> callback) {
  return std::make_shared<PropertyValueUpdater<T>>(std::move(callback));
}

}  // namespace varok::properties

namespace varok::gleam {

class GleamPropertyManager;

class GleamPropertyHolder : public properties::PropertyHolder {
 public:
  // The common store when `common` is true, else the language store. The store must be
  // registered: without it construction throws std::logic_error.
  GleamPropertyHolder(const std::string& path, bool common);
  // The store registered under the identifier.
  GleamPropertyHolder(const std::string& path, const std::string& store_id);
  // Keeps a literal identifier from choosing the flag's constructor.
  GleamPropertyHolder(const std::string& path, const char* store_id)
      : GleamPropertyHolder(path, std::string(store_id)) {}

  // The property's text, carried over from the other store first and registered with the
  // default when missing; an updater is called now with the text and on every change.
  std::string get(const std::string& name, const std::string& default_text, UpdaterPtr updater = nullptr) override;
  std::string value(const std::string& name, const std::string& default_text, UpdaterPtr updater = nullptr) {
    return get(name, default_text, std::move(updater));
  }

  // Without a group: the default. Otherwise the default's text is registered and the property's
  // text read back; a malformed text is reported and gives the default.
  math::Point2<int> position_property(const std::string& name, const math::Point2<int>& default_value,
                                      UpdaterPtr updater = nullptr);
  math::Dimensions2 dimensions_property(const std::string& name, const math::Dimensions2& default_value,
                                        UpdaterPtr updater = nullptr);
  math::Point2<int> offset_property(const std::string& name, const math::Point2<int>& default_value,
                                    UpdaterPtr updater = nullptr);
  Gleam::Color color_property(const std::string& name, const Gleam::Color& default_value, UpdaterPtr updater = nullptr);

  // Moves the property of the path and name from the other store into the common store
  // (to_common) or the language store. A property already there keeps its text; a source group
  // left empty is removed. Nothing happens when the source does not hold it.
  static void move_property(const std::string& path, const std::string& name, bool to_common);

  const std::string& store_id() const { return m_store_id; }

 private:
  struct StoreProbe {
    GleamPropertyManager* store;
    bool was_modified;
  };
  static StoreProbe probe(const std::string& store_id);
  GleamPropertyHolder(const std::string& path, const std::string& store_id, StoreProbe probe);

  template <class T>
  T typed_read(const std::string& name, const T& default_value, UpdaterPtr updater, const char* kind,
               std::string (*format)(const T&), std::optional<T> (*parse)(const std::string&));

  std::string m_store_id;
};

}  // namespace varok::gleam

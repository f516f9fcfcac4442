#pragma once
// What the developer property window offers for a property besides free text. The window itself
// is a developer tool outside the program; it reads a selecter through these queries.
#include <string>

namespace varok::properties {

class PropertyValueSelecter {
 public:
  PropertyValueSelecter() = default;
  PropertyValueSelecter(const PropertyValueSelecter&) = delete;
  PropertyValueSelecter& operator=(const PropertyValueSelecter&) = delete;
  virtual ~PropertyValueSelecter() = default;
};

// A choice among fixed words.
class StringListPropertyValueSelecter : public PropertyValueSelecter {
 public:
  virtual bool is_color() const { return false; }
  virtual bool is_file() const { return false; }
  virtual bool is_font() const { return false; }
  virtual bool is_string_list() const { return true; }
  virtual int count() const = 0;
  // Empty past the words.
  virtual std::string string_at(int index) const = 0;
};

}  // namespace varok::properties

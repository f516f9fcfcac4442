/*
 * Turns the texts of document attributes into typed values and back. A look-up through a reader
 * first tests that the key exists: an optional key that is missing gives its fallback, a required
 * one is reported and gives a neutral value. A present text is converted strictly by `converted`,
 * or leniently by the leading-number parsers that the pairs use. Bounded forms then throw for a
 * number outside its range, with the key in the error. Other functions map names to table indices
 * and find, create or edit elements of the node tree.
 */
#include "logic/XmlValues.h"

#include <cstdlib>
#include <stdexcept>

#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/ConfigAttribute.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

void report_expect(const std::string& message) { expect_failed(message.c_str()); }

std::string attribute_string_required(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) {
    report_expect("Not exists value for: " + key);
    return {};
  }
  return reader.value(key);
}

namespace {

// The key's text converted as the configuration attributes convert it; a text that does not
// convert throws the conversion's message with the key and the document it is in.
template <class T>
T converted(const gleam::XmlAttributesReader& reader, const std::string& key) {
  // The conversion knows only the text, so its error is rethrown with the key and document added;
  // the type stays `std::domain_error` for callers that catch it.
  try {
    return static_cast<T>(gleam::ConfigAttribute(reader.value(key)));
  } catch (const std::domain_error& e) {
    throw std::domain_error(std::string(e.what()) + ": " + key + " in " + reader.path());
  }
}

}  // namespace

int read_required_int(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) {
    report_expect("Not exists value for: " + key);
    return 0;
  }
  return converted<int>(reader, key);
}

bool read_required_bool(const gleam::XmlAttributesReader& reader, const std::string& key) {
  if (!reader.exists(key)) {
    report_expect("Not exists value for: " + key);
    return false;
  }
  return converted<bool>(reader, key);
}

bool attribute_bool(const gleam::XmlAttributesReader& reader, const std::string& key, bool fallback) {
  // The fallback covers only a missing key: a key that is present with a malformed text throws
  // instead.
  if (!reader.exists(key)) return fallback;
  return converted<bool>(reader, key);
}

int attribute_signed_int(const gleam::XmlAttributesReader& reader, const std::string& key, int fallback) {
  if (!reader.exists(key)) return fallback;
  return converted<int>(reader, key);
}

unsigned attribute_unsigned(const gleam::XmlAttributesReader& reader, const std::string& key, unsigned fallback) {
  if (!reader.exists(key)) return fallback;
  return converted<unsigned>(reader, key);
}

float attribute_float(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback) {
  if (!reader.exists(key)) return fallback;
  return converted<float>(reader, key);
}

namespace {

// The text converts as the other look-ups convert it, then must lie in the range.
template <class T>
T bounded_attribute(const gleam::XmlAttributesReader& reader, const std::string& key, T fallback, Range<T> range) {
  // The fallback passes through the same range test as a read value, so one outside the range
  // throws even though the document is not at fault.
  const T value = reader.exists(key) ? converted<T>(reader, key) : fallback;
  return bounded_value<T>(value, range, Outside::refuse, ValueSource{reader.path(), key});
}

}  // namespace

int attribute_signed_int(const gleam::XmlAttributesReader& reader, const std::string& key, int fallback,
                         Range<int> range) {
  return bounded_attribute<int>(reader, key, fallback, range);
}

unsigned attribute_unsigned(const gleam::XmlAttributesReader& reader, const std::string& key, unsigned fallback,
                            Range<unsigned> range) {
  return bounded_attribute<unsigned>(reader, key, fallback, range);
}

float attribute_float(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                      Range<float> range) {
  return bounded_attribute<float>(reader, key, fallback, range);
}

int read_required_int(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range) {
  if (!reader.exists(key)) {
    report_expect("Not exists value for: " + key);
    // Zero itself may be outside the range: 1 to 10 gives 1 here, while -5 to 5 gives 0.
    return range.clamp(0);
  }
  // The key is known to exist here, so the clamped fallback is never the result.
  return bounded_attribute<int>(reader, key, range.clamp(0), range);
}

namespace {

// The leading integer as atoi reads it, without its undefined overflow: clamped to int.
int leading_int(std::string_view text) {
  // A `string_view` need not end in a null, which `strtoll` relies on; the copy also stops the
  // parse at the end of the view.
  const std::string s(text);
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  // `strtoll` limits its own result to `long long`, and these two lines narrow that to int:
  // "3000000000" gives 2147483647.
  if (v > 2147483647LL) v = 2147483647LL;
  if (v < -2147483648LL) v = -2147483648LL;
  return static_cast<int>(v);
}

float leading_float(std::string_view text) {
  const std::string s(text);
  return std::strtof(s.c_str(), nullptr);
}

// A number read from the text as the unbounded readers read it, then held to its range: outside,
// or no number (NaN), the whole text is refused with the key and the file.
template <class T>
T within(T value, Range<T> range, const ValueSource& source, std::string_view text) {
  if (!range.contains(value)) throw ValueError("A value outside " + range_text(range), source, text);
  return value;
}

}  // namespace

Vector2I attribute_vector2i(const gleam::XmlAttributesReader& reader, const std::string& key, Vector2I fallback,
                            Range<int> range, bool report) {
  if (!reader.exists(key)) return fallback;
  const std::string text = reader.value(key);
  const ValueSource source{reader.path(), key};
  const Vector2I v = string_to_vector2i(text, report);
  // A part missing from the text reads 0 and is held to the range too: "5" gives {5, 0}, which a
  // range of 1 to 10 refuses because of the 0.
  return {within(v.x, range, source, text), within(v.y, range, source, text)};
}

Vector2F attribute_vector2f(const gleam::XmlAttributesReader& reader, const std::string& key, Vector2F fallback,
                            Range<float> range) {
  if (!reader.exists(key)) return fallback;
  const std::string text = reader.value(key);
  const ValueSource source{reader.path(), key};
  const Vector2F v = string_to_vector2f(text);
  return {within(v.x, range, source, text), within(v.y, range, source, text)};
}

float leading_float_in(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                       Range<float> range) {
  if (!reader.exists(key)) return fallback;
  const std::string text = reader.value(key);
  return within(leading_float(text), range, ValueSource{reader.path(), key}, text);
}

Vector2I string_to_vector2i(std::string_view text, bool report) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) {
    if (report) report_expect("incorrect string for Vector2I: " + std::string(text));
    return {leading_int(text), 0};
  }
  // The parse skips leading spaces, so "12; -7", the form `vector2i_to_string` writes, reads back
  // as 12 and -7.
  return {leading_int(text.substr(0, semicolon)), leading_int(text.substr(semicolon + 1))};
}

Vector2F string_to_vector2f(std::string_view text) {
  const size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return {leading_float(text), 0.0f};
  return {leading_float(text.substr(0, semicolon)), leading_float(text.substr(semicolon + 1))};
}

std::array<int, 3> string_to_ints3(std::string_view text) {
  // Parsing stops at the first character that is not part of the number, so the rest of the text
  // need not be cut off. For "4;5" this takes 4, the first round drops "4;" and takes 5, and the
  // second finds no semicolon and leaves the last part 0.
  std::array<int, 3> parts{leading_int(text), 0, 0};
  for (size_t k = 1; k < parts.size(); ++k) {
    const size_t semicolon = text.find(';');
    if (semicolon == std::string_view::npos) break;
    text.remove_prefix(semicolon + 1);
    parts[k] = leading_int(text);
  }
  return parts;
}

std::string vector2i_to_string(const Vector2I& v) { return to_string(v.x) + "; " + to_string(v.y); }

std::string vector2f_to_string(const Vector2F& v) { return to_string(v.x) + "; " + to_string(v.y); }

std::string bool_to_text(bool value) { return value ? "true" : "false"; }

int string_table_index(const char* const* table, int count, std::string_view text) {
  // Going backwards makes the highest index win when the table holds the same text twice.
  for (int i = count - 1; i >= 0; --i)
    if (text == table[i]) return i;
  report_expect("Not exists string = " + std::string(text));
  // `count` is one past the last entry, so a caller must test for it before indexing the table;
  // `enum_name_by_index` reports it and gives null.
  return count;
}

const char* enum_name_by_index(const char* const* table, int count, int index) {
  if (!VAROK_EXPECT(index >= 0 && index < count)) return nullptr;
  return table[index];
}

gleam::xml::Node& node_at(gleam::xml::Node& parent, const std::string& path) {
  gleam::xml::Node* node = &parent;
  size_t start = 0;
  // Walks the path one name at a time, with either slash as separator. Empty names are skipped, so
  // "a//b/" leads to the same element as "a/b", and an empty path gives the parent itself. The
  // last name sets `start` to one past the size, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      const std::string name = path.substr(start, end - start);
      gleam::xml::Node* found = nullptr;
      // The first child with the name is taken; later siblings of the same name are not looked at.
      for (const auto& child : node->children)
        if (child->name == name) {
          found = child.get();
          break;
        }
      if (!found) found = gleam::xml::Node::create(*node, name).get();
      node = found;
    }
    start = end + 1;
  }
  return *node;
}

void set_attribute(gleam::xml::Node& node, const std::string& name, const std::string& value) {
  const std::u16string wide = to_wide(value);
  // An existing attribute is changed in place, so no second one of the same name is added.
  if (const gleam::xml::Attribute* existing = node.attribute(name))
    existing->set_value(wide);
  else
    node.attributes.insert(gleam::xml::Attribute{name, wide});
}

std::string attribute_text(const gleam::xml::Node& node, const std::string& name) {
  const gleam::xml::Attribute* attribute = node.attribute(name);
  // A missing attribute and an empty one give the same result; a caller that must tell them apart
  // has to ask the node, as `listed_values` does.
  return attribute ? to_narrow(attribute->value()) : std::string();
}

int node_int(const gleam::xml::Node& node, const std::string& name, int fallback, Range<int> range,
             const std::string& where) {
  const gleam::xml::Attribute* attribute = node.attribute(name);
  // Unlike in `bounded_attribute`, the fallback is returned without a range test, so it may lie
  // outside the range to mark a missing attribute.
  if (!attribute) return fallback;
  const std::string text = to_narrow(attribute->value());
  const std::string key = where + "/@" + name;
  // The file is left empty so that `with_document_file` can recognise the error and fill it in.
  // With `where` "a/b" and the name "n", the key reads "a/b/@n".
  return within(leading_int(text), range, ValueSource{std::string_view(), key}, text);
}

std::vector<std::string> listed_values(const gleam::xml::Node& node, const std::string& child_attribute) {
  std::vector<std::string> values;
  for (int i = 0;; ++i) {
    const std::string name = "obj" + std::to_string(i);
    // The numbering must have no gaps: with obj0, obj1 and obj3 the loop ends at obj2, and obj3 is
    // not listed.
    if (!node.attribute(name)) break;
    values.push_back(attribute_text(node, name));
  }
  // Child elements follow the numbered attributes in document order, and repeated values are kept.
  for (const gleam::xml::NodePtr& child : node.children) {
    if (child && child->name == "obj" && child->attribute(child_attribute)) {
      values.push_back(attribute_text(*child, child_attribute));
    }
  }
  return values;
}

}  // namespace varok::game::logic

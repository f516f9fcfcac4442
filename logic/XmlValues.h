#pragma once
// Reading and writing the values of the object documents: typed attribute look-ups with defaults
// and required keys, integer and float pairs in their "x;y" text form, enumeration tables, and
// element paths of the editable node tree.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "src/varok/Bounded.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class XmlAttributesReader;
namespace xml {
struct Node;
}
}  // namespace varok::gleam

namespace varok::game::logic {

using Vector2I = math::Point2<int>;
using Vector2F = math::Vector2<float>;

// How many objects a level's task, group or list may count: never more than a level could hold.
inline constexpr Range<int> object_counts{0, 1000};
// An object's score group: an index into the campaign's groups, -1 for none.
inline constexpr Range<int> score_group_indices{-1, 1000};

// Reports the message as a failed expectation ("EXPECT: " and the message on the error log).
void report_expect(const std::string& message);

// The text of the key; a missing key is reported as "Not exists value for: " and the key, and
// gives the empty text.
std::string attribute_string_required(const gleam::XmlAttributesReader& reader, const std::string& key);
// As above, converted; 0 and false when missing.
int read_required_int(const gleam::XmlAttributesReader& reader, const std::string& key);
bool read_required_bool(const gleam::XmlAttributesReader& reader, const std::string& key);

// Typed look-ups: the default when the key is missing, else the text converted as the
// configuration attributes convert it (a text that does not convert throws std::domain_error,
// its message followed by the key and the document's file).
bool attribute_bool(const gleam::XmlAttributesReader& reader, const std::string& key, bool fallback);
int attribute_signed_int(const gleam::XmlAttributesReader& reader, const std::string& key, int fallback);
unsigned attribute_unsigned(const gleam::XmlAttributesReader& reader, const std::string& key, unsigned fallback);
float attribute_float(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback);

// The same with two ends: a value outside the range throws varok::ValueError (a std::domain_error)
// naming the key, the range and the document's file. The fallback must lie in the range.
int attribute_signed_int(const gleam::XmlAttributesReader& reader, const std::string& key, int fallback,
                         Range<int> range);
unsigned attribute_unsigned(const gleam::XmlAttributesReader& reader, const std::string& key, unsigned fallback,
                            Range<unsigned> range);
float attribute_float(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                      Range<float> range);

// The same for a number the document must hold: a missing key is reported as above and gives the
// range's value nearest 0; a value outside throws ValueError.
int read_required_int(const gleam::XmlAttributesReader& reader, const std::string& key, Range<int> range);

// "x;y" pairs read as string_to_vector2i/f read them (leading numbers, a missing part 0), each number
// then held to the range: the default when the key is missing; a number outside the range (NaN,
// inf, past int) throws ValueError naming the key, its text and the file.
Vector2I attribute_vector2i(const gleam::XmlAttributesReader& reader, const std::string& key, Vector2I fallback,
                            Range<int> range, bool report = false);
Vector2F attribute_vector2f(const gleam::XmlAttributesReader& reader, const std::string& key, Vector2F fallback,
                            Range<float> range);
// The leading number of the text, held to the range as above.
float leading_float_in(const gleam::XmlAttributesReader& reader, const std::string& key, float fallback,
                       Range<float> range);

// "x;y": the leading number of the text and the leading number after the first ";" (0 without
// one). With `report`, a text without ";" is reported as "incorrect string for Vector2I: ".
Vector2I string_to_vector2i(std::string_view text, bool report);
Vector2F string_to_vector2f(std::string_view text);
// "x;y;z": leading numbers as above, a part without its ";" reads 0. No report.
std::array<int, 3> string_to_ints3(std::string_view text);
// "x; y", floats in the default form of a text stream (six significant digits).
std::string vector2i_to_string(const Vector2I& v);
std::string vector2f_to_string(const Vector2F& v);
std::string bool_to_text(bool value);

// The index of the text in the table, searching from the last entry; a text outside the table is
// reported as "Not exists string = " and the text, and gives `count`.
int string_table_index(const char* const* table, int count, std::string_view text);
// The name at the index; an index outside the table is reported and gives null.
const char* enum_name_by_index(const char* const* table, int count, int index);

// The element at the path below the node ("a/b/c"), creating the elements that are missing.
gleam::xml::Node& node_at(gleam::xml::Node& parent, const std::string& path);
// Adds the attribute or replaces its value; the text is in the ANSI code page.
void set_attribute(gleam::xml::Node& node, const std::string& name, const std::string& value);
// The attribute's value in the ANSI code page, empty when missing.
std::string attribute_text(const gleam::xml::Node& node, const std::string& name);
// The attribute of an element read by the document tree (without a reader, so without the file's
// name: a caller that knows it adds it): the fallback when missing, else its leading integer (as
// atoi reads it) when it lies in the range; one outside throws ValueError naming `where` + "/@" +
// the name.
int node_int(const gleam::xml::Node& node, const std::string& name, int fallback, Range<int> range,
             const std::string& where);
// Runs the read; a ValueError without a file gets the document's file.
template <class Read>
void with_document_file(const std::string& file, Read read) {
  try {
    read();
  } catch (const ValueError& e) {
    if (!e.file().empty()) throw;
    throw ValueError(e.message(), ValueSource{file, e.key()}, e.text());
  }
}

// The values a generator lists: the attributes obj0, obj1, ... up to the first missing one, then
// the attribute `child_attribute` of every child element "obj" that has it.
std::vector<std::string> listed_values(const gleam::xml::Node& node, const std::string& child_attribute);

}  // namespace varok::game::logic

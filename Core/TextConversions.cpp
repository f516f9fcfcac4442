/*
 * Parses "x;y;z" triples, cuts paths into folder, name and extension, and looks up the publisher
 * folder. The path functions share last_separator() and file_part(), so they agree on where a file
 * name starts. The publisher folder is read from XML and kept in one static string, which
 * publisher_folder() fills and forget_publisher_folder() empties.
 */
#include "Core/TextConversions.h"

#include <locale>

#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

size_t last_separator(std::string_view path) { return path.find_last_of("/\\"); }

std::string_view file_part(std::string_view path) {
  const size_t separator = last_separator(path);
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

Vector3F string_to_vector3f(std::string_view text) {
  const logic::Vector2F xy = string_to_vector2f(text);
  Vector3F v{xy.x, xy.y, 0.0f};
  const size_t first = text.find(';');
  if (first == std::string_view::npos) return v;
  const size_t second = text.find(';', first + 1);
  // For "1;2;3" the second ";" is at index 3, so the text handed on is "3"; with fewer than two
  // separators z stays 0.
  if (second != std::string_view::npos) v.z = string_to_vector2f(text.substr(second + 1)).x;
  return v;
}

int tip_type_index(std::string_view name) { return string_table_index(tip_type_names, tip_types_count, name); }

std::string path_directory(std::string_view path) {
  const size_t separator = last_separator(path);
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string file_name_of_path(std::string_view path) { return std::string(file_part(path)); }

std::string path_without_extension(std::string_view path) {
  const std::string_view name = file_part(path);
  // Without a dot find_last_of() gives npos and substr() keeps the whole name; "a.b/c.tar.gz"
  // gives "c.tar".
  return std::string(name.substr(0, name.find_last_of('.')));
}

std::string path_extension(std::string_view path) {
  const std::string_view name = file_part(path);
  // Searched in the file name alone, so the dot in a folder, as in "a.b/c", does not start an
  // extension.
  const size_t dot = name.find_last_of('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

}  // namespace varok::game::core

namespace varok::game::gui {

namespace {
std::string& kept_publisher_folder() {
  static std::string folder;
  return folder;
}
}  // namespace

std::string publisher_folder() {
  std::string& folder = kept_publisher_folder();
  if (!folder.empty()) return folder;
  gleam::XmlAttributesReader reader;
  std::string text;
  // Damage is reported once, by the reader of the per-user folder's publisher part.
  if (reader.load("data/publisher.xml", false)) text = reader.value("path/@folder");
  const std::locale locale;
  for (char& c : text) c = std::tolower(c, locale);
  folder = text;
  return folder;
}

void forget_publisher_folder() { kept_publisher_folder().clear(); }

}  // namespace varok::game::gui

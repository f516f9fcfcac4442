#include "main/StartFiles.h"

#include <cctype>

#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {

namespace {

constexpr const char* kPublisherFile = "Data/publisher.xml";
constexpr const char* kPropertiesFile = "data/properties.xml";
constexpr const char* kLanguageFile = "Data/language_id.xml";

std::string& cached_publisher() {
  static std::string value;
  return value;
}

std::string& cached_gui_publisher() {
  static std::string value;
  return value;
}

std::string& cached_language() {
  static std::string value;
  return value;
}

std::string read_key(const char* file, const char* key) {
  gleam::XmlAttributesReader reader;
  if (!reader.load(file)) return {};
  return reader.value(key);
}

std::string read_property(const char* key, int line, const char* function) {
  gleam::XmlAttributesReader xml_reader;
  if (!xml_reader.load(kPropertiesFile))
    throw_runtime_error(SourcePlace{"main/GameApp", line, function}, std::string("Cannot open ") + kPropertiesFile);
  const std::string xml_key = key;
  if (!VAROK_EXPECT(xml_reader.exists(xml_key))) return {};
  return xml_reader.value(xml_key);
}

}  // namespace

std::string publisher_folder() {
  std::string& value = cached_publisher();
  if (value.empty()) value = read_key(kPublisherFile, "path/@folder");
  return value;
}

std::string product_name() { return read_property("app/@ProdName", 112, "varok::game::product_name"); }

std::string product_version() { return read_property("app/@ProductVersion", 123, "varok::game::product_version"); }

std::string language_id() {
  std::string& value = cached_language();
  if (value.empty()) value = read_key(kLanguageFile, "language/@lang");
  return value;
}

void forget_start_files() {
  cached_publisher().clear();
  cached_gui_publisher().clear();
  cached_language().clear();
}

namespace gui {

std::string publisher_folder() {
  std::string& value = cached_gui_publisher();
  if (value.empty()) {
    value = read_key("data/publisher.xml", "path/@folder");
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return value;
}

}  // namespace gui

}  // namespace varok::game

#include "main/StartFiles.h"

#include "Core/TextConversions.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game {

namespace {

constexpr const char* kPublisherFile = "Data/publisher.xml";
constexpr const char* kPropertiesFile = "data/properties.xml";
constexpr const char* kLanguageFile = "Data/language_id.xml";

// A value read once and again while empty; a fault of its file is reported at the first reading.
struct StartValue {
  std::string value;
  bool reported = false;
};

StartValue& cached_publisher() {
  static StartValue value;
  return value;
}

StartValue& cached_language() {
  static StartValue value;
  return value;
}

// A file that is missing or lacks the key gives an empty text, which start-up goes on with; it
// is reported with what that means (a damaged file the reader reports itself).
void read_key(StartValue& cached, const char* file, const char* key, const char* consequence) {
  if (!cached.value.empty()) return;
  const bool report = !cached.reported;
  cached.reported = true;
  gleam::XmlAttributesReader reader;
  if (!reader.load(file, report)) {
    if (report) report_data_fault(std::string("The file ") + file + " cannot be read; " + consequence);
    return;
  }
  if (!reader.exists(key) && report) report_data_fault(std::string(file) + " has no " + key + "; " + consequence);
  cached.value = reader.value(key);
}

// Both product readers read the file at each call: its damage is reported at the first.
bool& properties_damage_reported() {
  static bool reported = false;
  return reported;
}

std::string read_property(const char* key, int line, const char* function) {
  gleam::XmlAttributesReader xml_reader;
  const bool loaded = xml_reader.load(kPropertiesFile, !properties_damage_reported());
  if (!xml_reader.error().empty()) properties_damage_reported() = true;
  if (!loaded)
    throw_runtime_error(SourcePlace{"main/GameApp", line, function}, std::string("Cannot open ") + kPropertiesFile);
  const std::string xml_key = key;
  if (!VAROK_EXPECT(xml_reader.exists(xml_key))) {
    report_data_fault(std::string(kPropertiesFile) + " has no " + xml_key + "; it is taken as empty");
    return {};
  }
  return xml_reader.value(xml_key);
}

}  // namespace

std::string publisher_folder() {
  StartValue& cached = cached_publisher();
  read_key(cached, kPublisherFile, "path/@folder", "the per-user folder has no publisher part");
  return cached.value;
}

std::string product_name() { return read_property("app/@ProdName", 112, "varok::game::product_name"); }

std::string product_version() { return read_property("app/@ProductVersion", 123, "varok::game::product_version"); }

std::string language_id() {
  StartValue& cached = cached_language();
  read_key(cached, kLanguageFile, "language/@lang", "the language's files have no language part");
  return cached.value;
}

void forget_start_files() {
  cached_publisher() = StartValue();
  gui::forget_publisher_folder();
  cached_language() = StartValue();
  properties_damage_reported() = false;
}

}  // namespace varok::game

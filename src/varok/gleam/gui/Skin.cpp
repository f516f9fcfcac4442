#include "src/varok/gleam/gui/Skin.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "framework/app/GleamAppBase.h"
#include "framework/common/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/XMLParser.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/Properties.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyText.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::gleam {

namespace {

constexpr const char* kSkinPlace = "src/varok/gleam/gui/Skin";

LogCategory& skin_error_log() {
  static LogCategory category("GleamWrapper.Skin", log_error_bit);
  return category;
}

struct Settings {
  std::string skin_file;
  std::string common_skin_file;
  std::string language;
  std::string texts_file;
  std::string resources_file = "properties/resources.xml";
  std::string data_folder = "data/";
  math::Dimensions2 screen{0, 0};
};

Settings& settings() {
  static Settings s;
  return s;
}

std::unique_ptr<Skin>& language_holder() {
  static std::unique_ptr<Skin> holder;
  return holder;
}

std::unique_ptr<Skin>& common_holder() {
  static std::unique_ptr<Skin> holder;
  return holder;
}

std::string value_key(const std::string& path, const std::string& attribute) { return path + "/@" + attribute; }

// The path part of a text key (without its last "/@..."), and its attribute part.
std::pair<std::string, std::string> split_text_key(const std::string& key) {
  const size_t at = key.rfind("/@");
  if (at == std::string::npos) return {key, std::string()};
  return {key.substr(0, at), key.substr(at + 2)};
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The whole text is a number in the C locale's form, without blanks.
bool parse_float(const std::string& text, float& out) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  float value = 0;
  in >> value;
  if (in.fail()) return false;
  in.peek();
  if (!in.eof()) return false;
  out = value;
  return true;
}

template <class Char>
void substitute_text(const std::map<std::basic_string<Char>, std::basic_string<Char>>& values,
                     std::basic_string<Char>& text) {
  for (const auto& [placeholder, replacement] : values) {
    if (placeholder.empty()) continue;
    size_t at = 0;
    while ((at = text.find(placeholder, at)) != std::basic_string<Char>::npos) {
      text.replace(at, placeholder.size(), replacement);
      at += replacement.size();
    }
  }
}

std::shared_ptr<Gleam::MemoryImage> load_image_file(const std::string& path) {
  if (path.empty()) return {};
  if (Gleam::gApp != nullptr) return std::shared_ptr<Gleam::MemoryImage>(Gleam::gApp->LoadImageFromFile(path, true));
  // Without an application (tools, tests) the file is decoded into a plain memory image.
  std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageFile(path, true));
  if (!decoded) return {};
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->filePath = path;
  const int w = decoded->GetWidth(), h = decoded->GetHeight();
  image->TakeBits(decoded->ReleasePixels(), w, h, true);
  return image;
}

}  // namespace

[[noreturn]] void report_cast_error(const std::string& path, const std::string& attribute) {
  throw_runtime_error(SourcePlace{kSkinPlace, __LINE__, "varok::gleam::report_cast_error"},
                      "Attempt to read incorrect value of parameter '" + attribute + "' on a path '" + path + "'");
}

int parse_int_values(const std::string& text, int* values, int n) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  for (int i = 0; i < n; ++i) {
    int value = 0;
    if (!(in >> value)) return i;
    values[i] = value;
    char separator = 0;
    in >> separator;  // a missing separator at the end is no error
    in.clear(in.rdstate() & ~std::ios::failbit);
  }
  return n;
}

std::string language_manifest_path(const std::string& manifest, const std::string& language) {
  const size_t slash = manifest.find_last_of("/\\");
  const size_t dot = manifest.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return manifest + "_" + language;
  return manifest.substr(0, dot) + "_" + language + manifest.substr(dot);
}

Skin::Skin(int kind, Gleam::ResourceManager* resources, const std::string& skin_file, const std::string& language,
           const std::string& texts_file)
    : m_kind(kind), m_language(language), m_resources(resources) {
  if (kind == kLanguage) set_resource_language(language);
  if (kind == kLanguage && resources != nullptr) {
    // A missing manifest leaves its groups undefined, and loading an undefined group loads
    // nothing: the fault is kept for the start to report. The language's own manifest is
    // optional; only a damaged one is a fault.
    resources->ClearError();
    if (!resources->ReadManifestFile(settings().resources_file)) m_resources_error = resources->GetErrorText();
    const std::string language_manifest = language_manifest_path(settings().resources_file, language);
    resources->ClearError();
    if (!resources->ReadManifestFile(language_manifest) && p_FileExists(language_manifest.c_str()) &&
        m_resources_error.empty())
      m_resources_error = resources->GetErrorText();
    resources->ClearError();
  }
  load_files(skin_file, texts_file);
}

Skin::~Skin() {
  if (&skin_access() == this) set_skin_access(nullptr);
  if (&common_skin_access() == this) set_common_skin_access(nullptr);
}

void Skin::load_files(const std::string& skin_file, const std::string& texts_file) {
  if (!skin_file.empty()) read_values(skin_file);
  if (!texts_file.empty()) {
    m_texts_file = texts_file;
    if (!m_texts.load(texts_file))
      m_texts_error = "The texts file " + texts_file + " cannot be read";
    else
      m_texts_error = m_texts.error();
  }
}

void Skin::read_values(const std::string& skin_file) {
  m_skin_file = skin_file;
  Gleam::XMLParser parser;
  if (!parser.OpenFile(skin_file)) {
    m_file_error = "The skin file " + skin_file + " cannot be read";
    return;
  }
  xml::ElementCount count;
  Gleam::XMLElement element;
  while (parser.NextElement(element)) {
    count.add(element);
    if (element.kind != Gleam::XMLElement::KindStart || element.attributes.empty()) continue;
    const std::string element_path = to_narrow(element.path) + "/" + to_narrow(element.text) + "/@";
    for (const auto& [name, value] : element.attributes) m_values[element_path + to_narrow(name)] = value;
  }
  m_file_error = xml::damage_text(skin_file, parser, count);
  if (!m_file_error.empty())
    (skin_error_log().begin_line() << m_file_error << "; the values before it are kept").end();
}

bool Skin::property_text(const std::string& path, const std::string& attribute, std::string& out) const {
  GleamPropertyManager* store = m_kind == kCommon ? common_property_manager() : lang_property_manager();
  if (store == nullptr) return false;
  GleamPropertyHolder::move_property(path, attribute, m_kind == kCommon);
  auto group = store->find_properties(path);
  if (!group) return false;
  auto property = group->find(attribute);
  if (!property) return false;
  out = property->value();
  return true;
}

void Skin::register_text(const std::string& path, const std::string& attribute, const std::string& text) const {
  if (find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) == nullptr)
    return;
  GleamPropertyHolder holder(path, m_kind == kCommon);
  holder.value(attribute, text);
}

std::string Skin::raw_string(const std::string& path, const std::string& attribute, const std::string& fallback) const {
  auto it = m_values.find(value_key(path, attribute));
  return it != m_values.end() ? to_narrow(it->second) : fallback;
}

std::string Skin::string(const std::string& path, const std::string& attribute, const std::string& fallback) {
  std::string text;
  if (property_text(path, attribute, text)) return text;
  text = raw_string(path, attribute, fallback);
  register_text(path, attribute, text);
  return text;
}

bool Skin::bool_value(const std::string& path, const std::string& attribute, bool fallback) {
  std::string text;
  if (!property_text(path, attribute, text)) {
    text = raw_string(path, attribute, std::string());
    if (text.empty()) text = fallback ? "true" : "false";
    register_text(path, attribute, text);
  }
  return lower(text) == "true";
}

float Skin::float_variator_(const std::string& path, const std::string& attribute, bool has_default, float fallback) {
  ProfileBlock profile("Skin::float_variator_()");
  std::string text;
  float value = 0;
  if (property_text(path, attribute, text)) {
    if (!parse_float(text, value)) report_cast_error(path, attribute);
    return value;
  }
  if (!parse_float(raw_string(path, attribute, std::string()), value)) {
    if (!has_default) report_cast_error(path, attribute);
    value = fallback;
  }
  if (find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) != nullptr) {
    GleamPropertyHolder holder(path, m_kind == kCommon);
    holder.get_float(attribute, value);
  }
  return value;
}

float Skin::float_value(const std::string& path, const std::string& attribute) {
  return float_variator_(path, attribute, false, 0.0f);
}

float Skin::float_value_or(const std::string& path, const std::string& attribute, float fallback) {
  return float_variator_(path, attribute, true, fallback);
}

namespace {

// Truncated towards zero; a number beyond int (a price of 1e10) takes the nearest int instead of
// the undefined conversion.
int truncated(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

int Skin::int_value(const std::string& path, const std::string& attribute) {
  return truncated(float_value(path, attribute));
}

int Skin::int_value_or(const std::string& path, const std::string& attribute, int fallback) {
  return number_in<int>(path, attribute, fallback, Range<int>{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
}

template <class T>
T Skin::number_in(const std::string& path, const std::string& attribute, T fallback, Range<T> range) {
  ProfileBlock profile("Skin::number_in()");
  std::string text;
  const bool from_store = property_text(path, attribute, text);
  std::optional<std::string_view> given;
  if (from_store) {
    given = text;
  } else if (auto it = m_values.find(value_key(path, attribute)); it != m_values.end()) {
    text = to_narrow(it->second);
    given = text;
  }
  const std::string key = value_key(path, attribute);
  const T value = bounded_value<T>(given, fallback, range, Outside::clamp, ValueSource{m_skin_file, key});
  // The exact text goes to the property store: six significant digits would turn a price of
  // 16777217 into 16777200 on the next read.
  if (!from_store) {
    if constexpr (std::is_floating_point_v<T>) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
      register_text(path, attribute, buffer);
    } else {
      register_text(path, attribute, std::to_string(value));
    }
  }
  return value;
}

int Skin::int_value_in(const std::string& path, const std::string& attribute, int fallback, Range<int> range) {
  return number_in<int>(path, attribute, fallback, range);
}

float Skin::float_value_in(const std::string& path, const std::string& attribute, float fallback,
                           Range<float> range) {
  return number_in<float>(path, attribute, fallback, range);
}

std::optional<std::string> Skin::value_text(const std::string& path, const std::string& attribute,
                                            bool& stored) const {
  std::string text;
  stored = property_text(path, attribute, text);
  if (stored) return text;
  if (auto it = m_values.find(value_key(path, attribute)); it != m_values.end()) return to_narrow(it->second);
  return std::nullopt;
}

namespace {

std::optional<std::string_view> view_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

math::Point2<int> Skin::int_pair(const std::string& path, const std::string& attribute, Range<int> range,
                                 bool& stored) {
  const std::optional<std::string> text = value_text(path, attribute, stored);
  int numbers[2] = {0, 0};
  const Range<int> ranges[2] = {range, range};
  // The property store's typed holders take the first two numbers of a longer text; the file's
  // pair has exactly two.
  bounded_values<int>(view_of(text), numbers, ranges, 2, stored ? std::numeric_limits<size_t>::max() : 2,
                      Outside::clamp, ValueSource{m_skin_file, value_key(path, attribute)});
  return {numbers[0], numbers[1]};
}

math::Point2<int> Skin::int_pair_in(const std::string& path, const std::string& attribute,
                                    math::Point2<int> fallback, Range<int> x_range, Range<int> y_range) {
  bool stored = false;
  const std::optional<std::string> text = value_text(path, attribute, stored);
  const Pair<int> pair = bounded_pair<int>(view_of(text), {fallback.x, fallback.y}, x_range, y_range,
                                           Outside::clamp, ValueSource{m_skin_file, value_key(path, attribute)});
  if (!stored && text) register_text(path, attribute, std::to_string(pair.x) + "; " + std::to_string(pair.y));
  return {pair.x, pair.y};
}

math::Vector2<float> Skin::float_pair_in(const std::string& path, const std::string& attribute,
                                         math::Vector2<float> fallback, Range<float> x_range,
                                         Range<float> y_range) {
  bool stored = false;
  const std::optional<std::string> text = value_text(path, attribute, stored);
  const Pair<float> pair = bounded_pair<float>(view_of(text), {fallback.x, fallback.y}, x_range, y_range,
                                               Outside::clamp, ValueSource{m_skin_file, value_key(path, attribute)});
  if (!stored && text) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g; %.9g", static_cast<double>(pair.x), static_cast<double>(pair.y));
    register_text(path, attribute, buffer);
  }
  return {pair.x, pair.y};
}

// Places and sizes keep to the screen's range (a scene scrolls past the window, never past
// that): two thousand million pixels would overflow the first sum made with them.
math::Point2<int> Skin::position(const std::string& path) {
  bool stored = false;
  const math::Point2<int> value = int_pair(path, "position", bounds::place, stored);
  if (!stored &&
      find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) != nullptr) {
    GleamPropertyHolder holder(path, m_kind == kCommon);
    holder.position_property("position", value);
  }
  return value;
}

math::Point2<int> Skin::offset(const std::string& path) {
  bool stored = false;
  const math::Point2<int> value = int_pair(path, "offset", bounds::place, stored);
  if (!stored &&
      find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) != nullptr) {
    GleamPropertyHolder holder(path, m_kind == kCommon);
    holder.offset_property("offset", value);
  }
  return value;
}

math::Dimensions2 Skin::dimensions(const std::string& path) {
  bool stored = false;
  const math::Point2<int> numbers = int_pair(path, "dimensions", bounds::size, stored);
  const math::Dimensions2 value{numbers.x, numbers.y};
  if (!stored &&
      find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) != nullptr) {
    GleamPropertyHolder holder(path, m_kind == kCommon);
    holder.dimensions_property("dimensions", value);
  }
  return value;
}

// Three channels (opaque) or four; numbers past the fourth are dropped. A channel past a byte
// would overflow the blend's arithmetic.
Gleam::Color Skin::color(const std::string& path) {
  bool stored = false;
  const std::optional<std::string> text = value_text(path, "color", stored);
  int channels[4] = {0, 0, 0, 255};
  constexpr Range<int> byte{0, 255};
  const Range<int> ranges[4] = {byte, byte, byte, byte};
  bounded_values<int>(view_of(text), channels, ranges, 3, std::numeric_limits<size_t>::max(), Outside::clamp,
                      ValueSource{m_skin_file, value_key(path, "color")});
  const Gleam::Color value(channels[0], channels[1], channels[2], channels[3]);
  if (!stored &&
      find_property_manager(m_kind == kCommon ? common_property_manager_id : lang_property_manager_id) != nullptr) {
    GleamPropertyHolder holder(path, m_kind == kCommon);
    holder.color_property("color", value);
  }
  return value;
}

std::string Skin::path(const std::string& path) { return data_folder() + string(path, "path", std::string()); }

bool Skin::value_exist(const std::string& key) {
  ProfileBlock profile("Skin::value_exist()");
  const size_t at = key.rfind('@');
  if (at == std::string::npos)
    throw_runtime_error(SourcePlace{kSkinPlace, __LINE__, "varok::gleam::Skin::value_exist"},
                        "Invalid path at attempt to check up existence of attribute");
  const std::string path = at >= 1 ? key.substr(0, at - 1) : std::string();
  const std::string attribute = key.substr(at + 1);
  std::string ignored;
  if (property_text(path, attribute, ignored)) return true;
  if (m_values.find(key) == m_values.end()) return false;
  register_text(path, attribute, raw_string(path, attribute, std::string()));
  return true;
}

bool Skin::value_exist(const std::string& path, const std::string& attribute) {
  return value_exist(value_key(path, attribute));
}

bool Skin::string_if_exists(const std::string& path, const std::string& attribute, std::string& out) {
  if (!value_exist(path, attribute)) return false;
  out = string(path, attribute, std::string());
  return true;
}

bool Skin::text_exist(const std::string& key) const {
  const auto [path, attribute] = split_text_key(key);
  if (attribute.empty() && key.find("/@") == std::string::npos) return xml::Node::find(m_texts.nodes(), path) != nullptr;
  std::u16string ignored;
  return xml::Node::attribute_text(m_texts.nodes(), path, attribute, ignored);
}

std::u16string Skin::text(const std::string& key) const {
  const auto [path, attribute] = split_text_key(key);
  if (key.find("/@") == std::string::npos) {
    if (xml::NodePtr node = xml::Node::find(m_texts.nodes(), path)) return node->text;
    return to_wide(key);
  }
  std::u16string out;
  if (xml::Node::attribute_text(m_texts.nodes(), path, attribute, out)) return out;
  return to_wide(key);
}

std::u16string Skin::text_with(const std::string& key, const std::map<std::u16string, std::u16string>& values) const {
  if (!text_exist(key)) return to_wide(key);
  std::u16string out = text(key);
  substitute(values, out);
  return out;
}

void Skin::set_text(const std::string& key, const std::u16string& value) {
  if (key.empty()) return;
  const auto [path, attribute] = split_text_key(key);
  const bool has_attribute = key.find("/@") != std::string::npos;
  if (!text_attribute_exist(key)) {
    if (has_attribute) {
      xml::Node::ensure_attribute(m_texts.nodes(), path, attribute, value.empty() ? to_wide(attribute) : value);
      m_texts_modified = true;
      return;
    }
    xml::Node::find_or_create(m_texts.nodes(), path);
    m_texts_modified = true;
  }
  xml::NodePtr node = xml::Node::find(m_texts.nodes(), path);
  if (!node) return;
  if (!has_attribute) {
    if (node->text != value) {
      node->text = value;
      m_texts_modified = true;
    }
    return;
  }
  // Kept as wide text: the file is written with character references for what its code page
  // cannot hold, so nothing typed is lost.
  if (const xml::Attribute* a = node->attribute(attribute); a != nullptr && a->value() != value) {
    a->set_value(value);
    m_texts_modified = true;
  }
}

bool Skin::save_texts() {
  if (m_texts_file.empty() || !m_texts_modified) return true;
  if (!m_texts.save(m_texts_file)) {
    (skin_error_log().begin_line() << "The texts could not be written to " << m_texts_file
                                   << "; the file keeps its previous texts").end();
    return false;
  }
  m_texts_modified = false;
  return true;
}

void Skin::substitute(const std::map<std::string, std::string>& values, std::string& text) {
  substitute_text(values, text);
}

void Skin::substitute(const std::map<std::u16string, std::u16string>& values, std::u16string& text) {
  substitute_text(values, text);
}

void Skin::load_resources(const std::string& group) {
  if (m_resources != nullptr && m_resources->LoadResources(group)) return;
  const std::string error = m_resources != nullptr ? m_resources->GetErrorText() : "There is no resource manager";
  (skin_error_log().begin_line() << error).end();
  throw_runtime_error(SourcePlace{kSkinPlace, __LINE__, "varok::gleam::Skin::load_resources"}, error);
}

void Skin::unload_resources(const std::string& group) {
  if (m_resources != nullptr) m_resources->ReleaseGroup(group);
}

Gleam::MemoryImage* Skin::find_memory_image(const std::string& id) {
  if (m_resources == nullptr) return nullptr;
  return m_resources->GetImage(id).GetMemoryImage();
}

Gleam::Image* Skin::find_image(const std::string& id) { return find_memory_image(id); }

Gleam::MemoryImage* Skin::image(const std::string& id) {
  Gleam::MemoryImage* found = find_memory_image(id);
  if (found == nullptr)
    throw_runtime_error(SourcePlace{kSkinPlace, __LINE__, "varok::gleam::Skin::image"},
                        "Image resource not found: " + id);
  return found;
}

Gleam::Font* Skin::find_font(const std::string& id) { return m_resources != nullptr ? m_resources->GetFont(id) : nullptr; }

Gleam::Font* Skin::font(const std::string& id) {
  Gleam::Font* found = find_font(id);
  if (found == nullptr)
    throw_runtime_error(SourcePlace{kSkinPlace, __LINE__, "varok::gleam::Skin::font"}, "Font resource not found: " + id);
  return found;
}

Gleam::Font* Skin::font_at(const std::string& path) {
  const std::string id = string(path, "id", std::string());
  return id.empty() ? nullptr : font(id);
}

std::shared_ptr<Gleam::ImageFont> Skin::load_font_file(const std::string& path) {
  if (path.empty()) return {};
  const std::string local = resource_local_path(path);
  Gleam::MediaHost* host = Gleam::gApp;
  if (Gleam::FileExists(local)) return std::make_shared<Gleam::ImageFont>(host, local);
  if (Gleam::FileExists(path)) return std::make_shared<Gleam::ImageFont>(host, path);
  return {};
}

std::shared_ptr<Gleam::MemoryImage> Skin::get_image(const std::string& file, bool no_cache) {
  ProfileBlock profile("Skin::get_image");
  {
    std::lock_guard lock(m_cache_lock);
    auto it = m_images.find(file);
    if (it != m_images.end()) return it->second;
  }
  std::shared_ptr<Gleam::MemoryImage> image = load_image_file(resource_local_path(file));
  if (!image) image = load_image_file(file);
  if (!no_cache) {
    std::lock_guard lock(m_cache_lock);
    // Another thread may have loaded it meanwhile: the first one kept wins, so that every caller
    // shares one image.
    auto [it, added] = m_images.try_emplace(file, image);
    return it->second;
  }
  return image;
}

std::shared_ptr<Gleam::Image> Skin::get_image_ptr(const std::string& file, bool no_cache) {
  return get_image(file, no_cache);
}

std::shared_ptr<Gleam::MemoryImage> Skin::image_at(const std::string& path, bool no_cache) {
  return get_image(data_folder() + string(path, "path", std::string()), no_cache);
}

std::shared_ptr<Gleam::Image> Skin::image_at(const std::string& path) { return image_at(path, false); }

void Skin::clear_image_cache() {
  std::lock_guard lock(m_cache_lock);
  m_images.clear();
}

std::shared_ptr<AnimationData> Skin::load_animation_data_file(const std::string& file, const Gleam::Image* picture) {
  auto data = std::make_shared<AnimationOptimizedData>();
  std::optional<AnimationFrameSize> size;
  if (picture != nullptr) size = AnimationFrameSize{picture->width, picture->height};
  if (!data->load(animation_data_file_for(file), size)) return {};
  return data;
}

std::shared_ptr<AnimationData> Skin::animation_data(const Gleam::Image& image, bool no_cache) {
  if (image.filePath.empty()) return std::make_shared<AnimationRegularData>(image);
  {
    std::lock_guard lock(m_cache_lock);
    auto it = m_animation_data.find(image.filePath);
    if (it != m_animation_data.end()) return it->second;
  }
  std::shared_ptr<AnimationData> data = load_animation_data_file(image.filePath, &image);
  if (!data) data = std::make_shared<AnimationRegularData>(image);
  if (no_cache) return data;
  std::lock_guard lock(m_cache_lock);
  return m_animation_data.try_emplace(image.filePath, data).first->second;
}

std::shared_ptr<AnimationData> Skin::animation_data_by_path(const std::string& file, bool no_cache) {
  {
    std::lock_guard lock(m_cache_lock);
    auto it = m_animation_data.find(file);
    if (it != m_animation_data.end()) return it->second;
  }
  // The picture first, so that the frames kept under its name lie within it.
  std::shared_ptr<Gleam::MemoryImage> image = get_image(file, true);
  if (std::shared_ptr<AnimationData> data = load_animation_data_file(file, image.get())) {
    if (no_cache) return data;
    std::lock_guard lock(m_cache_lock);
    return m_animation_data.try_emplace(file, data).first->second;
  }
  if (!image) return {};
  return animation_data(*image, no_cache);
}

std::shared_ptr<a3d::AnimationRender> Skin::animation_render(const std::string& path) {
  return animation_render_of(*this, path);
}

std::shared_ptr<a3d::AnimationRender> animation_render_of(SkinAccess& skin, const std::string& path) {
  auto render = std::make_shared<a3d::AnimationRender>();
  const std::string file = skin.string(path, "path", std::string());
  if (!file.empty()) render->set_animation(a3d::load_animation(data_folder() + file, 1));
  return render;
}

void set_skin_file_path(const std::string& path) { settings().skin_file = path; }
void set_common_skin_file_path(const std::string& path) { settings().common_skin_file = path; }
void set_language(const std::string& language) { settings().language = language; }
void set_texts_file_path(const std::string& path) { settings().texts_file = path; }
void set_resources_file_path(const std::string& path) { settings().resources_file = path; }

void set_data_folder(const std::string& folder) {
  std::string value = folder;
  if (!value.empty() && value.back() != '/' && value.back() != '\\') value += '/';
  settings().data_folder = value;
}

void set_screen_size(int width, int height) { settings().screen = {width, height}; }
const std::string& skin_file_path() { return settings().skin_file; }
const std::string& common_skin_file_path() { return settings().common_skin_file; }
const std::string& texts_file_path() { return settings().texts_file; }
const std::string& resources_file_path() { return settings().resources_file; }
const std::string& language() { return settings().language; }
const std::string& data_folder() { return settings().data_folder; }
math::Dimensions2 screen_size() { return settings().screen; }

void create_skin(Gleam::ResourceManager* resources) {
  const Settings& s = settings();
  auto made = std::make_unique<Skin>(Skin::kLanguage, resources, s.skin_file, s.language, s.texts_file);
  language_holder() = std::move(made);
  set_skin_access(language_holder().get());
}

void create_common_skin(Gleam::ResourceManager* resources) {
  const Settings& s = settings();
  auto made = std::make_unique<Skin>(Skin::kCommon, resources, s.common_skin_file, s.language, std::string());
  common_holder() = std::move(made);
  set_common_skin_access(common_holder().get());
}

void destroy_skin() { language_holder().reset(); }
void destroy_common_skin() { common_holder().reset(); }
bool skin_exists() { return language_holder() != nullptr; }
bool common_skin_exists() { return common_holder() != nullptr; }

Skin& skin() {
  if (!language_holder()) throw_logic_error(VAROK_PLACE, "The language skin does not exist yet");
  return *language_holder();
}

Skin& common_skin() {
  if (!common_holder()) throw_logic_error(VAROK_PLACE, "The common skin does not exist yet");
  return *common_holder();
}

}  // namespace varok::gleam

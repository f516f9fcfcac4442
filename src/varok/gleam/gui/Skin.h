#pragma once
// The two skins: the language skin (the language's skin file, its texts and the resource
// manifests) and the common skin (the common skin file). Values are addressed by element path
// and attribute ("menu/game", "position"), texts by key ("menu/window_name"). Every typed read
// asks the developer property stores first and registers what it read there, so a developer can
// change any value while the program runs. Images and fonts by id come from the resource
// manager; images, fonts and frame-animation data by file are cached per skin.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "framework/graphics/Color.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlNode.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Font;
class Graphics;
class ImageFont;
class MemoryImage;
class ResourceManager;
}  // namespace Gleam

namespace varok::gleam {

class AnimationData;

namespace a3d {
class AnimationRender;
}

class Skin : public SkinAccess {
 public:
  static constexpr int kLanguage = 0;
  static constexpr int kCommon = 1;

  // The language skin reads the manifest at the resource manifest path and its language copy
  // (an empty manager reads none); both kinds then read their skin file and, when given, texts.
  Skin(int kind, Gleam::ResourceManager* resources, const std::string& skin_file, const std::string& language,
       const std::string& texts_file);
  ~Skin() override;

  int kind() const { return m_kind; }
  // Empty when the skin file was read whole; otherwise why it was not ("cannot be read", or
  // damaged with the line). The skin keeps what it read.
  const std::string& file_error() const { return m_file_error; }
  // The same for the texts file.
  const std::string& texts_error() const { return m_texts_error; }
  // The first fault of the language skin's resource manifests (the common one missing or
  // damaged, the language's own damaged), in the resource manager's words; empty without one.
  const std::string& resources_error() const { return m_resources_error; }

  // --- Values ---
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override;
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override;
  // Throws std::runtime_error "Attempt to read incorrect value of parameter ..." when the value
  // is missing or no number.
  float float_value(const std::string& path, const std::string& attribute) override;
  float float_value_or(const std::string& path, const std::string& attribute, float fallback) override;
  float float_variator_(const std::string& path, const std::string& attribute, bool has_default, float fallback);
  int int_value(const std::string& path, const std::string& attribute);
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override;
  int int_value_in(const std::string& path, const std::string& attribute, int fallback, Range<int> range) override;
  float float_value_in(const std::string& path, const std::string& attribute, float fallback,
                       Range<float> range) override;
  math::Point2<int> int_pair_in(const std::string& path, const std::string& attribute, math::Point2<int> fallback,
                                Range<int> x_range, Range<int> y_range) override;
  math::Vector2<float> float_pair_in(const std::string& path, const std::string& attribute,
                                     math::Vector2<float> fallback, Range<float> x_range,
                                     Range<float> y_range) override;
  using SkinAccess::float_pair_in;
  using SkinAccess::int_pair_in;
  math::Point2<int> position(const std::string& path) override;
  math::Point2<int> offset(const std::string& path);
  math::Dimensions2 dimensions(const std::string& path) override;
  Gleam::Color color(const std::string& path) override;
  // The data folder followed by the attribute "path".
  std::string path(const std::string& path) override;
  bool value_exist(const std::string& key);
  bool value_exist(const std::string& path, const std::string& attribute) override;
  bool string_if_exists(const std::string& path, const std::string& attribute, std::string& out);
  // From the skin file only, without the property stores.
  std::string raw_string(const std::string& path, const std::string& attribute, const std::string& fallback) const;

  // --- Texts ---
  bool text_exist(const std::string& key) const override;
  bool text_attribute_exist(const std::string& key) const { return text_exist(key); }
  // A missing text reads as its own key.
  std::u16string text(const std::string& key) const override;
  std::u16string text_with(const std::string& key, const std::map<std::u16string, std::u16string>& values) const;
  void set_text(const std::string& key, const std::u16string& value);
  // Writes the texts file when a text was changed since it was loaded or last saved; an
  // unchanged document is never written back. False when a needed write failed (the old file
  // stays).
  bool save_texts();
  bool texts_modified() const { return m_texts_modified; }
  static void substitute(const std::map<std::string, std::string>& values, std::string& text);
  static void substitute(const std::map<std::u16string, std::u16string>& values, std::u16string& text);

  // --- Resources ---
  // Throws the resource manager's error text when the group cannot be loaded.
  void load_resources(const std::string& group) override;
  void unload_resources(const std::string& group) override;
  // Throw "Image resource not found: <id>" / "Font resource not found: <id>".
  Gleam::MemoryImage* image(const std::string& id);
  Gleam::Image* find_image(const std::string& id) override;
  Gleam::MemoryImage* find_memory_image(const std::string& id);
  Gleam::Font* font(const std::string& id) override;
  Gleam::Font* find_font(const std::string& id) override;
  Gleam::Font* font_at(const std::string& path) override;
  std::shared_ptr<Gleam::ImageFont> load_font_file(const std::string& path);

  // --- Images and animation data by file (cached; an entry may be empty) ---
  std::shared_ptr<Gleam::MemoryImage> get_image(const std::string& file, bool no_cache = false);
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override;
  std::shared_ptr<Gleam::MemoryImage> image_at(const std::string& path, bool no_cache);
  std::shared_ptr<Gleam::Image> image_at(const std::string& path) override;
  void clear_image_cache() override;
  std::shared_ptr<AnimationData> animation_data(const Gleam::Image& image, bool no_cache);
  std::shared_ptr<AnimationData> animation_data(const Gleam::Image& image) override {
    return animation_data(image, false);
  }
  std::shared_ptr<AnimationData> animation_data_by_path(const std::string& file, bool no_cache = false);
  // A placed animation of the a3d file named by the path's "path" under the data folder; without
  // an animation when the file is missing or does not load.
  std::shared_ptr<a3d::AnimationRender> animation_render(const std::string& path);

  const xml::XmlNodeReader& texts() const { return m_texts; }

 protected:
  std::string value_file() const override { return m_skin_file; }

 public:
  const std::map<std::string, std::u16string>& values() const { return m_values; }

 private:
  void load_files(const std::string& skin_file, const std::string& texts_file);
  void read_values(const std::string& skin_file);
  // The property store's text of (path, attribute) when it holds one.
  bool property_text(const std::string& path, const std::string& attribute, std::string& out) const;
  void register_text(const std::string& path, const std::string& attribute, const std::string& text) const;
  // The frames are checked against the picture when there is one.
  std::shared_ptr<AnimationData> load_animation_data_file(const std::string& file, const Gleam::Image* picture);
  // The text of (path, attribute): the property store's when it holds one (`stored`), else the
  // skin file's; none when neither has it.
  std::optional<std::string> value_text(const std::string& path, const std::string& attribute, bool& stored) const;
  // A place, an offset or a size: (0, 0) when missing.
  math::Point2<int> int_pair(const std::string& path, const std::string& attribute, Range<int> range, bool& stored);
  template <class T>
  T number_in(const std::string& path, const std::string& attribute, T fallback, Range<T> range);

  int m_kind;
  std::string m_file_error;
  // The skin file, as reports name it.
  std::string m_skin_file;
  std::string m_texts_error;
  std::string m_resources_error;
  std::string m_texts_file;
  std::map<std::string, std::u16string> m_values;
  xml::XmlNodeReader m_texts;
  bool m_texts_modified = false;
  std::string m_language;
  Gleam::ResourceManager* m_resources;
  // The level-loading worker reaches both caches while the main thread runs.
  std::mutex m_cache_lock;
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> m_images;
  std::map<std::string, std::shared_ptr<AnimationData>> m_animation_data;
};

// Start-up settings, set before the skins are made.
// What `Skin::animation_render` does, for any skin.
std::shared_ptr<a3d::AnimationRender> animation_render_of(SkinAccess& skin, const std::string& path);

void set_skin_file_path(const std::string& path);
void set_common_skin_file_path(const std::string& path);
void set_language(const std::string& language);
void set_texts_file_path(const std::string& path);
void set_resources_file_path(const std::string& path);
// A "/" is added to a folder that ends in neither "/" nor "\".
void set_data_folder(const std::string& folder);
void set_screen_size(int width, int height);
const std::string& skin_file_path();
const std::string& common_skin_file_path();
const std::string& texts_file_path();
const std::string& resources_file_path();
const std::string& language();
const std::string& data_folder();
math::Dimensions2 screen_size();

// The manifest of the language: "_" and the language before the extension.
std::string language_manifest_path(const std::string& manifest, const std::string& language);

// Creating again replaces (and deletes) the earlier skin. The skin installs itself as the
// controls' skin access while it lives.
void create_skin(Gleam::ResourceManager* resources);
void create_common_skin(Gleam::ResourceManager* resources);
void destroy_skin();
void destroy_common_skin();
bool skin_exists();
bool common_skin_exists();
// Throw std::logic_error before the skin exists.
Skin& skin();
Skin& common_skin();

// Reads up to n integers separated by any single non-blank character; how many were read.
int parse_int_values(const std::string& text, int* values, int n);
[[noreturn]] void report_cast_error(const std::string& path, const std::string& attribute);

}  // namespace varok::gleam

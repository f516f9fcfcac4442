#pragma once
// A demo skin (data/common_skin.xml or the language's skin_en.xml) read by the program's own skin reader, with some
// attributes changed as a hand-edited or damaged skin would have them. Values come from it;
// pictures, frames and fonts from the test's own skin, so that drawers find what the test made.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/DataFolder.h"
#include "support/TempFolder.h"

namespace varok::game::gui::test {

// The skin's text with the attribute of the element at `path` ("game/CoinRenderer/stars", under
// the root) set to `value`; the elements are found in document order, each inside the one before.
inline std::string with_skin_attribute(std::string text, const std::string& path, const std::string& attribute,
                                       const std::string& value) {
  size_t at = 0;
  std::stringstream parts(path);
  std::string element;
  while (std::getline(parts, element, '/')) {
    // The element's own name, not one that begins with it ("game" is not "game-break").
    do {
      at = text.find("<" + element, at);
      if (at != std::string::npos) at += element.size() + 1;
    } while (at != std::string::npos && at < text.size() && std::string(" \t\r\n/>").find(text[at]) == std::string::npos);
    EXPECT_NE(at, std::string::npos) << "no element " << element << " of " << path;
    if (at == std::string::npos) return text;
  }
  const size_t end = text.find('>', at);
  const size_t name = text.find(" " + attribute + "=\"", at);
  if (name == std::string::npos || name > end) {
    text.insert(at, " " + attribute + "=\"" + value + "\"");
    return text;
  }
  const size_t first = name + attribute.size() + 3;
  text.replace(first, text.find('"', first) - first, value);
  return text;
}

class DemoSkinValues : public gleam::SkinAccess {
 public:
  // edits: "game/CoinRenderer/@speed" -> "0.001".
  // `file`: "common_skin.xml", or "skin_en.xml" for the language skin.
  DemoSkinValues(gleam::SkinAccess& pictures, const std::map<std::string, std::string>& edits,
                 const std::string& file_name = "common_skin.xml")
      : m_pictures(pictures) {
    std::ifstream in(testing_support::RepositoryData() + "/" + file_name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty());
    for (const auto& [key, value] : edits) {
      const size_t split = key.find("/@");
      text = with_skin_attribute(text, key.substr(0, split), key.substr(split + 2), value);
    }
    const std::string file = m_folder.path() + "/" + file_name;
    std::ofstream(file, std::ios::binary) << text;
    m_values = std::make_unique<gleam::Skin>(gleam::Skin::kCommon, nullptr, file, "en", "");
    EXPECT_EQ(m_values->file_error(), "");
  }

  bool value_exist(const std::string& path, const std::string& attribute) override {
    return m_values->value_exist(path, attribute);
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return m_values->string(path, attribute, fallback);
  }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    return m_values->bool_value(path, attribute, fallback);
  }
  float float_value_or(const std::string& path, const std::string& attribute, float fallback) override {
    return m_values->float_value_or(path, attribute, fallback);
  }
  float float_value(const std::string& path, const std::string& attribute) override {
    return m_values->float_value(path, attribute);
  }
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override {
    return m_values->int_value_or(path, attribute, fallback);
  }
  int int_value_in(const std::string& path, const std::string& attribute, int fallback, Range<int> range) override {
    return m_values->int_value_in(path, attribute, fallback, range);
  }
  float float_value_in(const std::string& path, const std::string& attribute, float fallback,
                       Range<float> range) override {
    return m_values->float_value_in(path, attribute, fallback, range);
  }
  math::Point2<int> position(const std::string& path) override { return m_values->position(path); }
  math::Dimensions2 dimensions(const std::string& path) override { return m_values->dimensions(path); }
  Gleam::Color color(const std::string& path) override { return m_values->color(path); }

  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    return m_pictures.get_image_ptr(file, no_cache);
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return m_pictures.animation_data(image);
  }
  Gleam::Image* find_image(const std::string& id) override { return m_pictures.find_image(id); }
  Gleam::Font* find_font(const std::string& id) override { return m_pictures.find_font(id); }

  gleam::Skin& values() { return *m_values; }

 private:
  gleam::SkinAccess& m_pictures;
  testing_support::TempFolder m_folder;
  std::unique_ptr<gleam::Skin> m_values;
};

// Installs a demo skin as the common skin while it lives, putting back the one before.
class ScopedCommonSkin {
 public:
  explicit ScopedCommonSkin(gleam::SkinAccess& skin) : m_before(&gleam::common_skin_access()) {
    gleam::set_common_skin_access(&skin);
  }
  ~ScopedCommonSkin() { gleam::set_common_skin_access(m_before); }
  ScopedCommonSkin(const ScopedCommonSkin&) = delete;
  ScopedCommonSkin& operator=(const ScopedCommonSkin&) = delete;

 private:
  gleam::SkinAccess* m_before;
};

}  // namespace varok::game::gui::test

namespace varok::game::gui::test {

// Installs a demo skin as the language skin while it lives.
class ScopedLanguageSkin {
 public:
  explicit ScopedLanguageSkin(gleam::SkinAccess& skin) : m_before(&gleam::skin_access()) { gleam::set_skin_access(&skin); }
  ~ScopedLanguageSkin() { gleam::set_skin_access(m_before); }
  ScopedLanguageSkin(const ScopedLanguageSkin&) = delete;
  ScopedLanguageSkin& operator=(const ScopedLanguageSkin&) = delete;

 private:
  gleam::SkinAccess* m_before;
};

}  // namespace varok::game::gui::test

#pragma once
// A skin of plain values for the task-list panel's tests: "path/@attribute" to text, with points
// ("x;y"), integers, floats and language texts read from the table, and a font for every element
// path that names one.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Gui/scene/DataSkin.h"
#include "src/varok/gleam/SkinAccess.h"

namespace Gleam {
class Font;
}

namespace varok::game::gui::test {

class PanelSkin : public DataSkin {
 public:
  math::Point2<int> position(const std::string& path) override { return pair(path, "position"); }
  math::Dimensions2 dimensions(const std::string& path) override {
    const math::Point2<int> p = pair(path, "dimensions");
    return {p.x, p.y};
  }
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : std::atoi(it->second.c_str());
  }
  float float_value(const std::string& path, const std::string& attribute) override {
    if (!value_exist(path, attribute)) return SkinAccess::float_value(path, attribute);
    return float_value_or(path, attribute, 0);
  }
  Gleam::Font* font_at(const std::string& path) override { return value_exist(path, "id") ? font : nullptr; }
  std::u16string text(const std::string& key) const override {
    auto it = texts.find(key);
    return it == texts.end() ? std::u16string(key.begin(), key.end()) : it->second;
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
  Gleam::Font* find_font(const std::string& id) override {
    auto it = fonts.find(id);
    return it == fonts.end() ? nullptr : it->second;
  }
  // The pictures set by the test, else (with `data_pictures`) the repository's data/ files.
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& name, bool no_cache) override {
    auto it = images.find(name);
    if (it != images.end()) return it->second;
    return data_pictures ? DataSkin::get_image_ptr(name, no_cache) : nullptr;
  }

  // Sets "path/@attribute".
  void set(const std::string& path, const std::string& attribute, const std::string& value) {
    values[path + "/@" + attribute] = value;
  }

  std::map<std::string, std::u16string> texts;
  std::map<std::string, std::shared_ptr<Gleam::Image>> images;
  Gleam::Font* font = nullptr;
  // Fonts by resource id.
  std::map<std::string, Gleam::Font*> fonts;
  bool data_pictures = false;

 private:
  math::Point2<int> pair(const std::string& path, const char* attribute) {
    const std::string text = string(path, attribute, "0;0");
    const size_t cut = text.find(';');
    return {std::atoi(text.substr(0, cut).c_str()), cut == std::string::npos ? 0 : std::atoi(text.substr(cut + 1).c_str())};
  }
};

}  // namespace varok::game::gui::test

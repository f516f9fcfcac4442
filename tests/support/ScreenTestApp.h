/*
 * Lets screens and controls run in a test with no real application, display or skin files.
 * TestAppAccess answers both the application lookups and the widget manager's host calls from
 * plain fields, and records sounds, cursor changes and demo values for the test to inspect.
 * TestSkin answers lookups from maps that the test fills beforehand, and logs the resource groups
 * asked for. Both register in global slots on construction, so they must be built before the code
 * that looks them up and outlive it.
 */
#pragma once
// Stand-ins for the application and the skins that screens and controls look up: an application
// access made of fields over a test widget manager, and a skin whose values a test fills by path.
// Each installs itself while it lives.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <stdexcept>

#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/SkinAccess.h"

namespace testing_support {

// One object plays both roles, so a screen reaching the application and a widget reaching its host
// see the same state. The display is null on both sides, so code under test must cope without one.
class TestAppAccess : public varok::gleam::AppAccess, public Gleam::WidgetHost {
 public:
  explicit TestAppAccess(int app_width = 1024, int app_height = 768) : width(app_width), height(app_height) {
    previous_host = Gleam::GetWidgetHost();
    Gleam::SetWidgetHost(this);
    manager.width = width;
    manager.height = height;
    // Source and target rectangles are equal, so mouse positions are neither scaled nor shifted.
    manager.SetMouseMapping(Gleam::Rect(0, 0, width, height), Gleam::Rect(0, 0, width, height));
    varok::gleam::set_app_access(this);
  }
  ~TestAppAccess() override {
    // The application access is emptied while the widget host is put back, so only the host
    // survives nesting. The manager is a member and is destroyed after this body, when the earlier
    // host is already installed.
    varok::gleam::set_app_access(nullptr);
    Gleam::SetWidgetHost(previous_host);
  }

  varok::math::Dimensions2 size() const override { return {width, height}; }
  int frame_time_ms() const override { return frame_ms; }
  int cursor_type() const override { return cursor; }
  void set_cursor_type(int type) override {
    cursor = type;
    // Every call is logged, even one that repeats the current type. The host's SetCursorType sets
    // the same field without logging, so the list holds only changes made through the application
    // access.
    cursor_changes.push_back(type);
  }
  Gleam::WidgetManager* widget_manager() const override { return &manager; }
  Gleam::DDInterface* display() const override { return nullptr; }
  void switch_screen_mode(bool, bool) override {}
  void enable_custom_cursors(bool) override {}
  bool is_3d_supported() const override { return true; }
  void play_sound(const std::string& path) override { sounds.push_back(path); }
  bool demo_running() const override { return demo; }
  // Keeps what the screens hand over, as a recording does; answers from `replayed` first, as a
  // played demo does.
  uint32_t demo_value(uint32_t value) override {
    // The value is kept even when a replayed one is returned. With `replayed` holding 7, passing 3
    // and then 4 returns 7 and then 4, and `kept` ends as 3, 4. The `demo` flag plays no part.
    kept.push_back(value);
    if (replayed.empty()) return value;
    const uint32_t answer = replayed.front();
    replayed.erase(replayed.begin());
    return answer;
  }

  // The widget host side.
  void SetCursorType(int type) override { cursor = type; }
  void CopyToClipboard(const std::string&) override {}
  std::string GetClipboardText() override { return {}; }
  bool PumpAndUpdateStep(bool*) override { return false; }
  bool RemoveDialogById(int) override { return false; }
  Gleam::DDInterface* GetDisplayDevice() const override { return nullptr; }
  // Differs from is_3d_supported(), which answers true: 3D is reported as available but not in
  // use.
  bool Is3DAccelerated() const override { return false; }
  Gleam::DialogListener* GetDefaultDialogListener() override { return nullptr; }

  int width;
  int height;
  int frame_ms = 10;
  int cursor = 0;
  std::vector<int> cursor_changes;
  std::vector<std::string> sounds;
  bool demo = false;
  std::vector<uint32_t> kept;
  std::vector<uint32_t> replayed;
  // Mutable because widget_manager() is const yet hands out a pointer that callers may change
  // things through.
  mutable Gleam::WidgetManager manager{this};

 private:
  Gleam::WidgetHost* previous_host = nullptr;
};

// Values by (path, attribute); positions and sizes by path; images by id.
class TestSkin : public varok::gleam::SkinAccess {
 public:
  // The common skin and the ordinary one have separate slots, so one of each can live at the same
  // time. The choice is remembered because the destructor must empty the same slot.
  explicit TestSkin(bool common = false) : m_common(common) {
    if (m_common)
      varok::gleam::set_common_skin_access(this);
    else
      varok::gleam::set_skin_access(this);
  }
  ~TestSkin() override {
    if (m_common)
      varok::gleam::set_common_skin_access(nullptr);
    else
      varok::gleam::set_skin_access(nullptr);
  }

  // Indexing the map means a path the test never filled gives a default value, and the lookup
  // itself adds an entry for it.
  varok::math::Point2<int> position(const std::string& path) override { return positions[path]; }
  varok::math::Dimensions2 dimensions(const std::string& path) override { return sizes[path]; }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return values.count({path, attribute}) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = values.find({path, attribute});
    return it != values.end() ? it->second : fallback;
  }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    auto it = values.find({path, attribute});
    // Only the exact text "true" is true; "1" or "True" gives false, not the fallback.
    return it != values.end() ? it->second == "true" : fallback;
  }
  float float_value_or(const std::string& path, const std::string& attribute, float fallback) override {
    auto it = values.find({path, attribute});
    // A stored text that does not start with a number makes std::stof throw instead of giving the
    // fallback.
    return it != values.end() ? std::stof(it->second) : fallback;
  }
  std::string path(const std::string& path) override { return string(path, "path", ""); }
  Gleam::Image* find_image(const std::string& id) override {
    auto it = images.find(id);
    return it != images.end() ? it->second : nullptr;
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override { return files[file]; }
  // Takes two lookups: the "path" attribute in `values` names the file, and `files` holds its
  // image. A name not filled in gives a null image.
  std::shared_ptr<Gleam::Image> image_at(const std::string& path) override { return files[string(path, "path", "")]; }
  // Loads and unloads share one list, so their order can be checked: loading and then unloading
  // "menu" leaves "+menu", "-menu".
  void load_resources(const std::string& group) override { groups.push_back("+" + group); }
  void unload_resources(const std::string& group) override { groups.push_back("-" + group); }
  float float_value(const std::string& path, const std::string& attribute) override {
    // With no fallback to return, a missing value is left to the base class.
    if (!value_exist(path, attribute)) return varok::gleam::SkinAccess::float_value(path, attribute);
    return std::stof(values[{path, attribute}]);
  }
  // Integers as the program's skin reads them: whole, through the one number reader.
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override {
    return int_value_in(path, attribute, fallback,
                        {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
  }
  Gleam::Color color(const std::string& path) override {
    auto it = colours.find(path);
    return it != colours.end() ? it->second : Gleam::Color(0, 0, 0, 255);
  }
  std::shared_ptr<varok::gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    // Found by the image's address, so an equal copy of the image has no animation.
    auto it = animations.find(&image);
    return it != animations.end() ? it->second : nullptr;
  }
  Gleam::Font* find_font(const std::string& id) override {
    auto it = fonts.find(id);
    return it != fonts.end() ? it->second : nullptr;
  }
  Gleam::Font* font_at(const std::string& path) override {
    const std::string id = string(path, "id", "");
    if (id.empty()) return nullptr;
    // Goes through the inherited font() and not find_font(), so an id that is named but unknown
    // gets the base class's handling. Only a missing id gives null here.
    return font(id);
  }
  std::u16string text(const std::string& key) const override {
    auto it = texts.find(key);
    // Unknown keys go to the base class, so text() can answer where text_exist() says false.
    return it != texts.end() ? it->second : varok::gleam::SkinAccess::text(key);
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }

  std::map<std::string, varok::math::Point2<int>> positions;
  std::map<std::string, varok::math::Dimensions2> sizes;
  std::map<std::pair<std::string, std::string>, std::string> values;
  // Images and fonts are plain pointers that the skin never deletes; the test keeps them alive
  // while they can be looked up.
  std::map<std::string, Gleam::Image*> images;
  std::map<std::string, std::shared_ptr<Gleam::Image>> files;
  std::vector<std::string> groups;
  std::map<std::string, Gleam::Color> colours;
  std::map<const Gleam::Image*, std::shared_ptr<varok::gleam::AnimationData>> animations;
  std::map<std::string, Gleam::Font*> fonts;
  std::map<std::string, std::u16string> texts;

 private:
  bool m_common;
};

}  // namespace testing_support

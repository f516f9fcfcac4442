/*
 * Shows the pointer in one of two ways, chosen by m_custom: set_cursor() either picks a loaded
 * picture for draw() to paint at the stored position, or hands the framework the number its table
 * gives for the type. A type indexes both tables below, and its name serves as map key, image file
 * name and skin key. The manager reaches the application and the skin only through CursorHost.
 * create_cursors(true) must come before a picture can be chosen, since it sets the flag and fills
 * the map.
 */
#include "logic/CursorManager.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "logic/Report.h"
#include "platform/Cursor.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game {

namespace {

constexpr int kTypes = 14;
constexpr const char* kNames[kTypes] = {"pointer", "candle",       "match",         "lock_open", "lock",
                                        "magnify", "attach",       "turn_on",       "turn_off",  "ghost_inside",
                                        "ghost_outside", "hand",   "dragging",      "blot_eraser"};
// Several types share a number, so the way back loses detail: type 5 (magnify) gives 1, and
// type_of_framework_cursor(1) gives 11 (hand).
constexpr int kFrameworkCursors[kTypes] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2, 1};
// The framework's cursor that shows nothing.
constexpr int kNoFrameworkCursor = 11;

gleam::ConfigValueReadOnly<bool> cursor_pos_key("debug/@cursor_pos", false);

class AppCursorHost final : public CursorHost {
 public:
  int framework_cursor() const override {
    const gleam::AppAccess* app = gleam::find_app_access();
    return app == nullptr ? 0 : app->cursor_type();
  }
  void set_framework_cursor(int number) override {
    if (gleam::AppAccess* app = gleam::find_app_access()) app->set_cursor_type(number);
  }
  std::shared_ptr<Gleam::Image> image(const std::string& file) override {
    return gleam::skin_access().get_image_ptr(file, false);
  }
  std::optional<math::Point2<int>> offset(const std::string& path) override {
    // Testing for the key first keeps a missing offset distinct from one of {0, 0}; load_cursor()
    // centres the picture only for the missing one.
    if (!gleam::skin_exists() || !gleam::skin().value_exist(path, "offset")) return std::nullopt;
    return gleam::skin().offset(path);
  }
  void show_system_cursor(bool show) override { platform::show_cursor(show); }
  bool cursor_pos_marked() const override { return cursor_pos_key.value(); }
};

}  // namespace

CursorHost& default_cursor_host() {
  static AppCursorHost host;
  return host;
}

std::string CursorManager::cursor_name(int type) {
  return type >= 0 && type < kTypes ? kNames[type] : std::string();
}

int CursorManager::framework_cursor_of(int type) {
  return type >= 0 && type < kTypes ? kFrameworkCursors[type] : kNoFrameworkCursor;
}

int CursorManager::to_framework_cursor(int request) {
  switch (request) {
    case 1: return 11;
    case 2: return 12;
    case 11: return -1;
    default: return 0;
  }
}

int CursorManager::type_of_framework_cursor(int number) {
  switch (number) {
    case 0: return 0;
    case 1: return 11;
    case 2: return 12;
    case kNoFrameworkCursor: return -1;
    default: return 0;
  }
}

// The host is held by reference and must outlive the manager.
CursorManager::CursorManager(CursorHost& host) : m_host(host) {}

void CursorManager::create_cursors(bool enable) {
  if (enable == m_custom) return;
  // Set before load(), whose closing set_cursor(0) would otherwise switch the framework's cursor
  // instead of selecting the pointer picture.
  m_custom = enable;
  if (enable)
    load();
  else
    m_current.reset();
}

void CursorManager::load() {
  m_cursors.clear();
  m_current.reset();
  for (int type = 0; type < kTypes; ++type) load_cursor(kNames[type]);
  set_cursor(0);
}

void CursorManager::load_cursor(const std::string& name) {
  auto data = std::make_shared<CursorData>();
  // Stored before the image is loaded, so a cursor without a picture can still be selected; draw()
  // then paints no picture for it.
  m_cursors[name] = data;
  data->image = m_host.image("data/gui/cursors/" + name);
  if (!name.empty() && !data->image) logic::report("Нет картинки для курсора name = " + name);
  if (!data->image) return;
  if (std::optional<math::Point2<int>> offset = m_host.offset("menu/cursors/" + name))
    data->offset = *offset;
  else
    data->offset = {data->image->CellWidth() / 2, data->image->CellHeight() / 2};
}

void CursorManager::set_cursor(int type) {
  if (m_custom) {
    auto it = m_cursors.find(cursor_name(type));
    if (type >= 0 && it != m_cursors.end()) {
      m_current = it->second;
      m_type = type;
    } else {
      m_current.reset();
      m_type = -1;
    }
    return;
  }
  // m_type is left alone here, so cursor_type() follows only choices made with custom cursors on.
  const int number = framework_cursor_of(type);
  if (number != m_host.framework_cursor()) m_host.set_framework_cursor(number);
}

std::shared_ptr<Gleam::Image> CursorManager::cursor_image() const {
  return m_current ? m_current->image : std::shared_ptr<Gleam::Image>();
}

math::Point2<int> CursorManager::cursor_offset() const { return m_current ? m_current->offset : math::Point2<int>{}; }

void CursorManager::show_system_cursor() {
  m_host.show_system_cursor(true);
  m_shown = true;
}

void CursorManager::hide_system_cursor() {
  m_host.show_system_cursor(false);
  // draw() tests this flag too, so hiding the system cursor also stops the custom picture.
  m_shown = false;
}

void CursorManager::draw(Gleam::Graphics& g) {
  if (!m_custom || !m_shown) return;
  std::shared_ptr<CursorData> data = m_current;
  // A widget that shows the framework's own cursor (a button's hand, a drag) wins over the
  // type the game chose.
  if (const int number = m_host.framework_cursor(); number != 0) {
    // Number 11 becomes type -1, whose empty name has no entry, so the chosen cursor stays.
    auto it = m_cursors.find(cursor_name(type_of_framework_cursor(number)));
    if (it != m_cursors.end()) data = it->second;
  }
  Gleam::Graphics local(g);
  if (data && data->image) {
    local.tintImages = true;
    local.SetColor(Gleam::Color(255, 255, 255, m_alpha));
    local.DrawImage(data->image.get(), m_pos.x - data->offset.x, m_pos.y - data->offset.y);
  }
  // The cross hairs do not depend on a picture being selected.
  if (m_host.cursor_pos_marked()) {
    local.SetColor(Gleam::Color::Black);
    local.DrawLine(m_pos.x - 5, m_pos.y, m_pos.x + 5, m_pos.y);
    local.DrawLine(m_pos.x, m_pos.y - 5, m_pos.x, m_pos.y + 5);
  }
}

}  // namespace varok::game

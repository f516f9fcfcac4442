/*
 * Shows property groups as editable rows and passes typed values on to the callback. A selection
 * arrives from outside through show_groups or from a click in the group list, and build_rows turns
 * it into rows plus a parallel table of weak references to what each row shows. Commits and change
 * notices find their property through that table, so rows and table must be replaced together.
 * Groups can be removed while they are listed or selected, so they are checked for being live
 * before they are used. Changes in the set of groups only mark the list stale, and Update rebuilds
 * it while the panel is shown.
 */
#include "src/varok/gleam/gui/PropertyPanel.h"

#include <algorithm>
#include <exception>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Log.h"
#include "src/varok/Properties.h"
#include "src/varok/PropertyManager.h"
#include "src/varok/PropertyValueSelecter.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/PropertyWndCallback.h"
#include "src/varok/gleam/gui/EditRowList.h"
#include "src/varok/gleam/gui/ListBox.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::gleam {

namespace {

// Above the on-screen editor's full-window widget.
constexpr int kPanelPriority = 1001;
// The panel opens this far right of and below the point it is shown at.
constexpr int kShowOffset = 16;

LogCategory& panel_errors() {
  static LogCategory category("GleamWrapper.PropertyPanel", log_error_bit);
  return category;
}

}  // namespace

// Resources are loaded before anything is read from the skin. Colours the skin does not give keep
// their member defaults, and a size below 64 is raised to 64 either way. The group list raises the
// skin's error when its font is not named, which leaves the panel unmade.
PropertyPanel::PropertyPanel() {
  zPriority = kPanelPriority;
  // Its background lets the screen show through.
  seeThrough = true;
  Skin& s = skin();
  s.load_resources(kSkinPath);
  const math::Point2<int> at = s.position(kSkinPath);
  const math::Dimensions2 size = s.dimensions(kSkinPath);
  Resize(at.x, at.y, std::max(size.width, 64), std::max(size.height, 64));
  if (s.value_exist(std::string(kSkinPath) + "/background", "color")) m_background = s.color(std::string(kSkinPath) + "/background");
  if (s.value_exist(std::string(kSkinPath) + "/title", "color")) m_title = s.color(std::string(kSkinPath) + "/title");
  m_font = s.find_font(std::string(kSkinPath) + "/title/font");
  m_group_list = std::make_unique<ListBox>(*this, std::string(kSkinPath) + "/groups");
  m_group_list->set_on_click([this](int index) { show_listed(index); });
  m_rows = std::make_unique<EditRowList>(*this, std::string(kSkinPath) + "/rows");
  m_rows->set_on_commit([this](int row, const std::u16string& text) { return commit(row, text); });
}

// Both child widgets were given this panel as their container, so they are destroyed while it is
// still whole. The panel then leaves its parent, which would otherwise keep a pointer to it.
PropertyPanel::~PropertyPanel() {
  m_rows.reset();
  m_group_list.reset();
  if (parent != nullptr) parent->RemoveWidget(this);
}

// Compares store identity, not names: a group without a store, or in some third store, gets "?".
std::string PropertyPanel::store_tag(const properties::Properties& group) {
  if (group.store() != nullptr && group.store() == common_property_manager()) return "common";
  if (group.store() != nullptr && group.store() == lang_property_manager()) return "lang";
  return "?";
}

// The new selection replaces the old one, leaving out null and dead groups. An empty request
// clears the rows but does not move the panel.
void PropertyPanel::show_groups(const prop_wnd::GroupList& groups, int screen_x, int screen_y) {
  m_selected.clear();
  for (const auto& group : groups)
    if (group && PropertyWndCallback::is_live(*group)) m_selected.push_back(group);
  AppAccess* app = find_app_access();
  if (app != nullptr && !groups.empty()) {
    const math::Point2<int> origin = app->client_origin_on_screen();
    const math::Dimensions2 window = app->size();
    // Screen coordinates become window coordinates and are held so that the panel fits. With a
    // window 800 wide, a panel 300 wide, an origin of 100 and a point at 700, the sum is 616 and
    // the result 500. The inner max keeps the upper bound from falling below 0 when the panel is
    // larger than the window, as clamp needs ordered bounds.
    const int px = std::clamp(screen_x - origin.x + kShowOffset, 0, std::max(0, window.width - width));
    const int py = std::clamp(screen_y - origin.y + kShowOffset, 0, std::max(0, window.height - height));
    Move(px, py);
  }
  build_rows();
}

// Dead groups are dropped from the stored selection itself, not just from the returned copy. The
// shared pointers keep removed groups in memory, so asking whether they are live is still valid.
prop_wnd::GroupList PropertyPanel::selected_groups() {
  std::erase_if(m_selected, [](const auto& group) { return !PropertyWndCallback::is_live(*group); });
  return m_selected;
}

void PropertyPanel::show() {
  if (m_shown) return;
  m_shown = true;
  m_list_stale = true;
  AppAccess* app = find_app_access();
  if (Gleam::WidgetManager* widgets = app != nullptr ? app->widget_manager() : nullptr) widgets->AddWidget(this);
  refresh_group_list();
  build_rows();
}

void PropertyPanel::hide() {
  if (!m_shown) return;
  m_shown = false;
  // Focus may sit on a widget deep inside the panel, so the walk goes up through the parents.
  // Focus is dropped only if the panel is met on the way, before the panel is removed.
  if (manager != nullptr && manager->focusWidget != nullptr) {
    for (Gleam::WidgetContainer* w = manager->focusWidget; w != nullptr; w = w->parent)
      if (w == this) {
        manager->SetFocus(nullptr);
        break;
      }
  }
  if (parent != nullptr) parent->RemoveWidget(this);
}

void PropertyPanel::property_changed(properties::Property& property) {
  // Matches by address, so equal names in other groups do not count. Heading rows hold no property
  // and never match. The loop goes on after a hit, since one property may fill several rows.
  for (size_t row = 0; row < m_sources.size(); ++row) {
    if (m_sources[row].property.lock().get() != &property) continue;
    m_rows->set_text(static_cast<int>(row), to_wide(property.value()));
  }
}

void PropertyPanel::group_added(properties::Properties& /*group*/) { m_list_stale = true; }
void PropertyPanel::group_removed(properties::Properties& /*group*/) { m_list_stale = true; }
void PropertyPanel::holder_added(properties::PropertyHolder& /*holder*/) {}
void PropertyPanel::holder_removed(properties::PropertyHolder& /*holder*/) {}

void PropertyPanel::Update() {
  Gleam::Widget::Update();
  // Groups come and go by the hundred while screens read their skins: the list is made again
  // once per update at most.
  if (m_shown && m_list_stale) refresh_group_list();
}

void PropertyPanel::Draw(Gleam::Graphics* g) {
  g->SetColor(m_background);
  g->FillRect(0, 0, width, height);
  if (m_font == nullptr) return;
  g->SetFont(m_font);
  g->SetColor(m_title);
  std::u16string title = u"Properties";
  if (!m_selected.empty()) title += u": " + to_wide(m_selected.front()->name());
  g->DrawString(title, 6, m_font->GetAscent() + 4);
}

// m_listed and the lines of the list box must stay in step, because a clicked line's index is used
// directly in m_listed. A null holder is therefore skipped in both. Without a callback the list
// ends up empty.
void PropertyPanel::refresh_group_list() {
  m_list_stale = false;
  m_listed.clear();
  m_group_list->clear();
  if (m_callback == nullptr) return;
  const int count = m_callback->holders_count();
  for (int i = 0; i < count; ++i) {
    std::shared_ptr<properties::Properties> group = m_callback->holder_at(i);
    if (!group) continue;
    m_listed.push_back(group);
    m_group_list->add_line(to_wide(group->name() + "  [" + store_tag(*group) + "]"));
  }
}

void PropertyPanel::show_listed(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_listed.size()) return;
  std::shared_ptr<properties::Properties> group = m_listed[static_cast<size_t>(index)];
  // The list may be older than the last removal. A dead group is not shown; the list is marked for
  // the next Update and the current rows stay.
  if (!PropertyWndCallback::is_live(*group)) {
    m_list_stale = true;
    return;
  }
  m_selected = group_with_twin(group);
  build_rows();
}

// Every row pushed gets one entry in m_sources, in the same order. The first row of each group is
// its heading and has an empty property reference, which is how commit refuses it.
void PropertyPanel::build_rows() {
  std::vector<EditRowList::Row> rows;
  m_sources.clear();
  for (const auto& group : selected_groups()) {
    const std::u16string tag = to_wide(store_tag(*group));
    rows.push_back({to_wide(group->name()), {}, tag, true, false, {}});
    m_sources.push_back({group, {}});
    for (const auto& property : group->properties()) {
      EditRowList::Row row{to_wide(property->name()), to_wide(property->value()), tag, false, false, {}};
      // The cast gives null both for a missing selecter and for one of another kind; the row then
      // gets no choices.
      auto* list = m_callback != nullptr ? dynamic_cast<properties::StringListPropertyValueSelecter*>(
                                               m_callback->value_selecter(group->name(), property->name()))
                                         : nullptr;
      for (int i = 0; list != nullptr && i < list->count(); ++i) row.choices.push_back(to_wide(list->string_at(i)));
      rows.push_back(std::move(row));
      m_sources.push_back({group, property});
    }
  }
  m_rows->set_rows(std::move(rows));
  MarkDirty();
}

// The tag is compared too, so that groups of the same name in the two stores are told apart. Rows
// whose group or property is gone are passed over.
int PropertyPanel::row_of(const std::string& group, const std::string& tag, const std::string& property) const {
  for (size_t row = 0; row < m_sources.size(); ++row) {
    auto g = m_sources[row].group.lock();
    auto p = m_sources[row].property.lock();
    if (g && p && g->name() == group && store_tag(*g) == tag && p->name() == property) return static_cast<int>(row);
  }
  return -1;
}

// Returns false for a row that no longer stands for a property, and otherwise whatever the
// callback answers to the new value. The ownership check also refuses a property that is alive but
// no longer belongs to the listed group.
bool PropertyPanel::commit(int row, const std::u16string& text) {
  if (row < 0 || static_cast<size_t>(row) >= m_sources.size() || m_callback == nullptr) return false;
  auto group = m_sources[static_cast<size_t>(row)].group.lock();
  auto property = m_sources[static_cast<size_t>(row)].property.lock();
  // A group removed while listed is never handed back.
  if (!group || !property || !PropertyWndCallback::is_live(*group) || property->owner() != group.get()) return false;
  return m_callback->set_value(*property, to_narrow(text));
}

bool PropertyPanelLibrary::load(const std::string& name) { return name == "property_wnd"; }

// An unknown name gives an empty function. The returned one captures this library, so it must not
// be called after the library is destroyed.
PropertyWindowLibrary::Entry PropertyPanelLibrary::entry(const std::string& name) {
  if (name != "property_wnd_interface") return {};
  return [this]() -> prop_wnd::PropertyWndInterface* {
    // Later calls return the same panel. After a failure the pointer is still null, so the caller
    // gets null and the next call tries again.
    if (m_panel) return m_panel.get();
    try {
      m_panel = std::make_unique<PropertyPanel>();
    } catch (const std::exception& e) {
      // Data without the panel's skin or pictures: the window does not open, as without its
      // library, and the developer reads why.
      LogLine line = panel_errors().begin_line();
      if (line.active()) {
        line << "The property panel cannot be made: " << e.what();
        line.end();
      }
    }
    return m_panel.get();
  };
}

}  // namespace varok::gleam

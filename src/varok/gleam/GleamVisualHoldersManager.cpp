/*
 * Frames rectangle holders on screen and turns mouse and key input into changes of their
 * positions, with undo and redo. One move at a time is gathered in `current`: a drag opens it on
 * the press and ends it on the release, while keyboard steps join into one until a key goes up. A
 * finished move that led somewhere goes to `undo` and empties `redo`. The selection is not stored
 * here but asked of the property window each time and matched to holders by group. Holders are
 * kept as plain pointers in several places, so a holder must be removed before it dies.
 */
#include "src/varok/gleam/GleamVisualHoldersManager.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Cursor.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/PropertyWindow.h"
#include "src/varok/gleam/RectanglePropertyHolder.h"

namespace varok::gleam {

namespace {

// Not owned: whoever publishes a manager must set this back to null before destroying it.
GleamVisualHoldersManager* g_manager = nullptr;

using Holder = RectanglePropertyHolderBase;
using Point = math::Point2<int>;

// Windows virtual key codes; kShift also indexes the widget manager's keyDown table.
constexpr int kControl = 17;
constexpr int kShift = 16;
// Ctrl+Z arrives as a character, the control code 26, so undo is handled in KeyChar and not in
// KeyDown.
constexpr char16_t kCtrlZ = 26;
// Above the screens' widgets; the property panel stays above this.
constexpr int kManagerPriority = 1000;

struct FrameStyle {
  Gleam::Color fill;
  Gleam::Color outline;
};
const FrameStyle kHovered{Gleam::Color(255, 255, 255, 25), Gleam::Color(255, 0, 0)};
const FrameStyle kHeld{Gleam::Color(255, 255, 155, 25), Gleam::Color(255, 0, 0)};
const FrameStyle kSelected{Gleam::Color(155, 155, 255, 25), Gleam::Color(0, 0, 255)};

// A set of holders and one point: the press point while a drag runs, the displacement after it
// and during keyboard moves.
struct MoveRecord {
  // A set, so that undoing or redoing a record moves each holder once.
  std::set<Holder*> holders;
  // For a press at (100, 50) and a last drag point of (130, 45) this is first (100, 50) and, once
  // the drag has ended, (30, -5).
  Point point{0, 0};
};

}  // namespace

// The manager owns this widget for its whole life; the widget tree holds it only between show()
// and hide(). Holders and listeners stay registered while it is hidden.
class GleamVisualHoldersManager::Impl : public Gleam::Widget {
 public:
  Impl() {
    zPriority = kManagerPriority;
    // A click on it takes the keys back from a field of the property panel.
    wantsFocus = true;
    // Only its frames cover anything: redrawing it redraws the screens under it.
    seeThrough = true;
  }

  void Draw(Gleam::Graphics* g) override;
  void KeyChar(char16_t character) override;
  void KeyDown(int virtual_key) override;
  void KeyUp(int virtual_key) override;
  void MouseMove(int mouse_x, int mouse_y) override;
  void MouseDown(int mouse_x, int mouse_y, int button, int click_count) override;
  void MouseUp(int mouse_x, int mouse_y, int button, int click_count) override;
  void MouseDrag(int mouse_x, int mouse_y) override;
  void MouseWheel(int delta) override;

  Holder* holder_at(const Point& p) const;
  std::vector<Holder*> selected_holders() const;
  std::vector<std::shared_ptr<GleamVisualHoldersEventListener>> listeners_of(Holder* holder) const;
  // The selection is read anew on each call, so the same call before and after show_group can
  // reach different holders.
  template <class Tell>
  void tell_selected(Tell tell) {
    for (Holder* holder : selected_holders())
      for (const auto& listener : listeners_of(holder)) tell(*listener, *holder);
  }
  // Walks a copy of the list, because a listener that adds or removes a holder would invalidate
  // the iteration. A listener registered for several holders is told once for each.
  template <class Tell>
  void tell_all(Tell tell) {
    const std::vector<Holder*> listed = holders;
    for (Holder* holder : listed)
      for (const auto& listener : listeners_of(holder)) tell(*listener, *holder);
  }
  bool shift_held() const;
  void move_by(Holder* holder, const Point& step);
  void close_move();
  void draw_frame(Gleam::Graphics* g, Holder* holder, const FrameStyle& style);
  void forget(Holder* holder);

  std::vector<Holder*> holders;
  std::map<Holder*, std::vector<std::shared_ptr<GleamVisualHoldersEventListener>>> listeners;
  bool shown = false;
  // Remembered so that a listener added while Ctrl is down starts with the right state.
  bool control_down = false;
  bool saved_custom_cursors = false;
  // Whether the system cursor was visible when show() ran; hide() takes the cursor away again only
  // when this is false.
  bool saved_system_cursor = true;
  int saved_cursor_type = 0;
  // MouseWheel gets no coordinates and works with this point.
  Point last_mouse{0, 0};
  Holder* held = nullptr;
  Holder* hovered = nullptr;
  // The point up to which the held holder has followed the mouse.
  Point last_drag{0, 0};
  std::vector<MoveRecord> undo;
  std::vector<MoveRecord> redo;
  // The move in progress, null when there is none. With `held` set it is a drag and its point is
  // the press point; otherwise it is a keyboard move and its point is the sum of the steps so far.
  std::unique_ptr<MoveRecord> current;
};

// The list order is the stacking order, so the first hit is the topmost holder. Right and bottom
// edges are outside: at x 10 with width 100 the columns 10 to 109 count.
Holder* GleamVisualHoldersManager::Impl::holder_at(const Point& p) const {
  for (Holder* holder : holders) {
    if (!holder->is_editable_now()) continue;
    const Point at = holder->absolute_position();
    const math::Dimensions2 size = holder->dimensions();
    if (p.x >= at.x && p.x < at.x + size.width && p.y >= at.y && p.y < at.y + size.height) return holder;
  }
  return nullptr;
}

// Several holders may share a group, and then all of them are selected. The result is ordered by
// group first and by stacking within a group.
std::vector<Holder*> GleamVisualHoldersManager::Impl::selected_holders() const {
  prop_wnd::GroupList groups;
  std::vector<Holder*> found;
  if (!property_window().selected_groups(groups)) return found;
  for (const auto& group : groups)
    for (Holder* holder : holders)
      if (holder->group() == group) found.push_back(holder);
  return found;
}

std::vector<std::shared_ptr<GleamVisualHoldersEventListener>> GleamVisualHoldersManager::Impl::listeners_of(
    Holder* holder) const {
  // A copy: a listener may add or remove listeners while it is told.
  auto it = listeners.find(holder);
  return it != listeners.end() ? it->second : std::vector<std::shared_ptr<GleamVisualHoldersEventListener>>{};
}

// The widget has no manager of its own while it is not in the widget tree, so the application's is
// asked then; with neither, Shift counts as up.
bool GleamVisualHoldersManager::Impl::shift_held() const {
  Gleam::WidgetManager* widgets = manager;
  if (widgets == nullptr) {
    AppAccess* app = find_app_access();
    widgets = app != nullptr ? app->widget_manager() : nullptr;
  }
  return widgets != nullptr && widgets->keyDown[kShift];
}

void GleamVisualHoldersManager::Impl::move_by(Holder* holder, const Point& step) {
  holder->set_position(holder->position() + step);
}

void GleamVisualHoldersManager::Impl::draw_frame(Gleam::Graphics* g, Holder* holder, const FrameStyle& style) {
  const Point at = holder->absolute_position();
  const math::Dimensions2 size = holder->dimensions();
  const Gleam::Color before = g->GetColor();
  g->SetColor(style.fill);
  // The far corner lies at size minus one, the last point that holder_at counts as inside. The
  // fill comes before the outline so that it does not tint the line.
  g->FillRect(at.x, at.y, size.width - 1, size.height - 1);
  g->SetColor(style.outline);
  g->DrawRect(at.x, at.y, size.width - 1, size.height - 1);
  // The graphics object belongs to the caller, so its colour is put back.
  g->SetColor(before);
}

void GleamVisualHoldersManager::Impl::Draw(Gleam::Graphics* g) {
  // Selected frames come first, so the held or hovered frame is drawn over them when a holder is
  // both.
  for (Holder* holder : selected_holders()) draw_frame(g, holder, kSelected);
  if (held != nullptr)
    draw_frame(g, held, kHeld);
  else if (hovered != nullptr)
    draw_frame(g, hovered, kHovered);
}

void GleamVisualHoldersManager::Impl::MouseMove(int mouse_x, int mouse_y) {
  last_mouse = {mouse_x, mouse_y};
  Holder* now = holder_at(last_mouse);
  // Compared before `hovered` is overwritten; a redraw is asked for only when the hovered holder
  // changes.
  if (now != hovered) MarkDirty();
  hovered = now;
}

void GleamVisualHoldersManager::Impl::MouseDown(int mouse_x, int mouse_y, int button, int /*click_count*/) {
  const Point p{mouse_x, mouse_y};
  if (button == 0) {
    // A keyboard move still open keeps its record: a press now starts no drag, since the two kinds
    // of move use the record's point differently.
    if (current) return;
    held = holder_at(p);
    last_drag = p;
    if (held != nullptr) {
      current = std::make_unique<MoveRecord>();
      current->holders.insert(held);
      current->point = p;
    }
    MarkDirty();
    return;
  }
  if (button != 1) return;
  // A keyboard move still open belongs to the holders selected before.
  close_move();
  // Must come before show_group, which changes the selection; afterwards the old holders could no
  // longer be found.
  tell_selected([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_deselected(h); });
  if (Holder* holder = holder_at(p)) {
    // The property window is placed in screen coordinates: with the client area at (200, 100),
    // this widget at (0, 0) and a click at (40, 30), it is asked to appear at (240, 130).
    const Point origin = find_app_access() != nullptr ? find_app_access()->client_origin_on_screen() : Point{0, 0};
    const Gleam::Point own = GetManagerPosition();
    property_window().show_group(holder->group(), origin.x + own.x + p.x, origin.y + own.y + p.y);
  }
  tell_selected([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_selected(h); });
  MarkDirty();
}

void GleamVisualHoldersManager::Impl::MouseDrag(int mouse_x, int mouse_y) {
  last_mouse = {mouse_x, mouse_y};
  if (held == nullptr) return;
  // Moves by the way since the last event, so the holder keeps its offset from the mouse. From a
  // press at (100, 50), drags to (110, 50) and (130, 45) give steps of (10, 0) and (20, -5), which
  // add up to the displacement MouseUp records.
  move_by(held, last_mouse - last_drag);
  last_drag = last_mouse;
  MarkDirty();
}

void GleamVisualHoldersManager::Impl::MouseUp(int /*mouse_x*/, int /*mouse_y*/, int button, int /*click_count*/) {
  if (button != 0) return;
  // Without a held holder an open record is a keyboard move, which is left for close_move.
  if (current && held != nullptr) {
    // The way the holder went, not the release point: a release away from the last drag point
    // did not move it there.
    current->point = last_drag - current->point;
    // A plain click, or a drag that came back to its start, leaves no record and keeps the redo
    // list.
    if (current->point != Point{0, 0}) {
      undo.push_back(*current);
      // Redo records are displacements, not positions; after a new move they would lead somewhere
      // else.
      redo.clear();
    }
    current.reset();
  }
  held = nullptr;
  MarkDirty();
}

// Ends a keyboard move only: during a drag the point is still the press point, and MouseUp has to
// turn it into a displacement first. Three steps right become one record of (3, 0); one right and
// one left cancel out and leave none.
void GleamVisualHoldersManager::Impl::close_move() {
  if (held != nullptr || !current) return;
  if (current->point != Point{0, 0}) {
    undo.push_back(*current);
    redo.clear();
  }
  current.reset();
}

void GleamVisualHoldersManager::Impl::KeyDown(int virtual_key) {
  if (virtual_key == kControl) {
    control_down = true;
    tell_all([](GleamVisualHoldersEventListener& l, Holder&) { l.set_control_down(true); });
  }
  const bool shift = shift_held();
  tell_all([shift](GleamVisualHoldersEventListener& l, Holder&) { l.set_shift_down(shift); });
  Point step{0, 0};
  if (shift) {
    switch (virtual_key) {
      case 38: step = {0, -1}; break;
      case 40: step = {0, 1}; break;
      case 37: step = {-1, 0}; break;
      case 39: step = {1, 0}; break;
      default: break;
    }
  }
  const std::vector<Holder*> selected = selected_holders();
  // No keyboard steps during a drag, since adding one to the press point would falsify the
  // displacement worked out on release.
  if (step != Point{0, 0} && held == nullptr && !selected.empty()) {
    const bool fresh = !current;
    if (fresh) current = std::make_unique<MoveRecord>();
    for (Holder* holder : selected) {
      move_by(holder, step);
      // The holders are noted at the first step; later steps, such as those of a key that repeats
      // while held down, only add to the common displacement.
      if (fresh) current->holders.insert(holder);
    }
    current->point = current->point + step;
    MarkDirty();
  }
  // Told after the move, so a listener that reads the holder sees its new position.
  for (Holder* holder : selected)
    for (const auto& listener : listeners_of(holder)) listener->on_key_down(*holder, virtual_key);
}

void GleamVisualHoldersManager::Impl::KeyUp(int virtual_key) {
  // The release of whichever key ends the move, so everything stepped between two releases is
  // undone together.
  close_move();
  if (virtual_key == kControl) {
    control_down = false;
    tell_all([](GleamVisualHoldersEventListener& l, Holder&) { l.set_control_down(false); });
  }
}

void GleamVisualHoldersManager::Impl::KeyChar(char16_t character) {
  if (character == kCtrlZ) {
    const bool forward = shift_held();
    std::vector<MoveRecord>& from = forward ? redo : undo;
    std::vector<MoveRecord>& to = forward ? undo : redo;
    if (!from.empty()) {
      // Taken out before pop_back destroys the element.
      MoveRecord record = std::move(from.back());
      from.pop_back();
      // Undo applies the opposite displacement: a record of (30, -5) moves its holders by (-30,
      // 5), and redo moves them by (30, -5) again.
      const Point by = forward ? record.point : Point{0, 0} - record.point;
      for (Holder* holder : record.holders)
        if (std::find(holders.begin(), holders.end(), holder) != holders.end()) move_by(holder, by);
      // The record goes over unchanged, so it can pass between the two lists any number of times.
      to.push_back(std::move(record));
      MarkDirty();
    }
  }
  // Listeners get every character, the one that undoes or redoes included.
  for (Holder* holder : selected_holders())
    for (const auto& listener : listeners_of(holder)) listener->on_char(*holder, character);
}

void GleamVisualHoldersManager::Impl::MouseWheel(int delta) {
  auto editable_here = [this](Holder* holder) {
    if (!holder->is_editable_now()) return false;
    const Point at = holder->absolute_position();
    const math::Dimensions2 size = holder->dimensions();
    return last_mouse.x >= at.x && last_mouse.x < at.x + size.width && last_mouse.y >= at.y &&
           last_mouse.y < at.y + size.height;
  };
  // Only holders under the mouse are considered. With A, B, C all there, top first, wheel up
  // brings the lowest to the top (C, A, B) and wheel down sends the topmost to the bottom (B, C,
  // A).
  if (delta > 0) {
    auto it = std::find_if(holders.rbegin(), holders.rend(), editable_here);
    if (it != holders.rend()) {
      Holder* holder = *it;
      // base() of a reverse iterator points one past its element, so the iterator is advanced
      // first to erase the element itself. The pointer was copied before, as erasing invalidates
      // the iterator.
      holders.erase(std::next(it).base());
      holders.insert(holders.begin(), holder);
    }
  } else if (delta < 0) {
    auto it = std::find_if(holders.begin(), holders.end(), editable_here);
    if (it != holders.end()) {
      Holder* holder = *it;
      holders.erase(it);
      holders.push_back(holder);
    }
  }
  // The order changed under a mouse that did not move, so no MouseMove would correct this.
  hovered = holder_at(last_mouse);
  MarkDirty();
}

// The pointer is only compared and looked up here, not followed, so a null or unlisted holder
// changes nothing. Each new member that keeps holder pointers must be cleared here too.
void GleamVisualHoldersManager::Impl::forget(Holder* holder) {
  if (hovered == holder) hovered = nullptr;
  if (held == holder) held = nullptr;
  for (std::vector<MoveRecord>* list : {&undo, &redo}) {
    for (MoveRecord& record : *list) record.holders.erase(holder);
    std::erase_if(*list, [](const MoveRecord& record) { return record.holders.empty(); });
  }
  if (current) {
    current->holders.erase(holder);
    if (current->holders.empty()) current.reset();
  }
  listeners.erase(holder);
  std::erase(holders, holder);
}

// ---------------------------------------------------------------------------------------------

GleamVisualHoldersManager::GleamVisualHoldersManager() : m_impl(std::make_unique<Impl>()) {}

GleamVisualHoldersManager::~GleamVisualHoldersManager() {
  // The parent holds a plain pointer to the widget, which must leave the tree before it is
  // deleted.
  if (m_impl && m_impl->parent != nullptr) m_impl->parent->RemoveWidget(m_impl.get());
}

void GleamVisualHoldersManager::add_holder(RectanglePropertyHolderBase* holder) {
  if (!m_impl || holder == nullptr) return;
  // Keeps each holder in the list once; a second entry would have its listeners told twice.
  std::erase(m_impl->holders, holder);
  m_impl->holders.push_back(holder);
}

void GleamVisualHoldersManager::remove_holder(RectanglePropertyHolderBase* holder) {
  if (m_impl) m_impl->forget(holder);
}

const std::vector<RectanglePropertyHolderBase*>& GleamVisualHoldersManager::holders() const {
  // The result is a reference, so a lasting empty list has to stand in once the implementation is
  // gone.
  return m_impl ? m_impl->holders : m_released_holders;
}

void GleamVisualHoldersManager::add_listener(RectanglePropertyHolderBase* holder,
                                             std::shared_ptr<GleamVisualHoldersEventListener> listener) {
  if (!m_impl || holder == nullptr || !listener) return;
  // Ctrl is announced only when its key goes down or up, so a newcomer needs the present state
  // now.
  listener->set_control_down(m_impl->control_down);
  m_impl->listeners[holder].push_back(std::move(listener));
}

// Without an application or widget manager it still counts as shown, but with no size or no place
// in the widget tree.
void GleamVisualHoldersManager::show() {
  if (!m_impl || m_impl->shown) return;
  Impl& impl = *m_impl;
  AppAccess* app = find_app_access();
  Gleam::WidgetManager* widgets = app != nullptr ? app->widget_manager() : nullptr;
  const math::Dimensions2 size = app != nullptr ? app->size() : math::Dimensions2{0, 0};
  impl.Resize(0, 0, size.width, size.height);
  if (widgets != nullptr) widgets->AddWidget(&impl);
  impl.shown = true;
  if (widgets != nullptr) widgets->SetFocus(&impl);
  impl.tell_selected([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_selected(h); });
  // The cursor state is read before the lines below change it; hide() restores from these values.
  // Windows shows the cursor while its display count is zero or more.
  impl.saved_system_cursor = platform::cursor_display_count() >= 0;
  impl.saved_custom_cursors = app != nullptr && app->custom_cursors_enabled();
  impl.saved_cursor_type = app != nullptr ? app->cursor_type() : 0;
  if (app != nullptr) {
    app->set_cursor_type(0);
    app->enable_custom_cursors(false);
  }
  if (!impl.saved_system_cursor) platform::show_cursor(true);
}

void GleamVisualHoldersManager::hide() {
  if (!m_impl || !m_impl->shown) return;
  Impl& impl = *m_impl;
  if (impl.parent != nullptr) impl.parent->RemoveWidget(&impl);
  impl.shown = false;
  AppAccess* app = find_app_access();
  if (app != nullptr) {
    app->set_cursor_type(impl.saved_cursor_type);
    app->enable_custom_cursors(impl.saved_custom_cursors);
  }
  // Undoes the show_cursor(true) of show(), unless something has already hidden the cursor
  // meanwhile.
  if (!impl.saved_system_cursor && platform::cursor_display_count() >= 0) platform::show_cursor(false);
  // Every listed holder's listeners hear it, once for each selected group. A bridge already let
  // go of (the program ending) is not made again for this.
  prop_wnd::GroupList groups;
  if (PropertyWindow* bridge = find_property_window()) bridge->selected_groups(groups);
  for (size_t i = 0; i < groups.size(); ++i)
    impl.tell_all([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_deselected(h); });
  // Moves cannot be undone across a hide; the holders, their order and their listeners remain.
  impl.undo.clear();
  impl.redo.clear();
  impl.current.reset();
  impl.held = nullptr;
  impl.hovered = nullptr;
}

bool GleamVisualHoldersManager::is_shown() const { return m_impl && m_impl->shown; }

void GleamVisualHoldersManager::release_impl() {
  // While shown, the widget may still be in the widget tree, which would be left with a dangling
  // pointer; hide() has to come first.
  if (!m_impl || m_impl->shown) return;
  m_impl.reset();
}

Gleam::Widget* GleamVisualHoldersManager::widget() const { return m_impl.get(); }

void GleamVisualHoldersManager::select(RectanglePropertyHolderBase* holder) {
  if (!m_impl) return;
  Impl& impl = *m_impl;
  // The open keyboard move is closed while its holders are still the selected ones; then the old
  // selection is told, the group changed and the new selection told, in that order.
  impl.close_move();
  impl.tell_selected([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_deselected(h); });
  property_window().show_group(holder != nullptr ? holder->group() : nullptr, 0, 0);
  impl.tell_selected([](GleamVisualHoldersEventListener& l, Holder& h) { l.on_selected(h); });
  impl.MarkDirty();
}

size_t GleamVisualHoldersManager::undo_count() const { return m_impl ? m_impl->undo.size() : 0; }
size_t GleamVisualHoldersManager::redo_count() const { return m_impl ? m_impl->redo.size() : 0; }

void visual_holders_manager_set(GleamVisualHoldersManager* manager) { g_manager = manager; }

GleamVisualHoldersManager* visual_holders_manager() { return g_manager; }

bool visual_holders_shown() { return g_manager && g_manager->is_shown(); }

}  // namespace varok::gleam

/*
 * Keeps the ordered child list of each node in the widget tree and runs updates, drawing, hit
 * tests and redraw marks through it. The list runs from back to front by rising z priority:
 * updates and drawing follow it forwards, and hit tests follow it backwards so that the topmost
 * widget wins. Adding and removing also passes the manager pointer down the subtree and runs the
 * hooks. Flag masks travel with each walk, changed by each container and restored behind it. Marks
 * climb to the root, which alone compares overlapping siblings.
 */
#include "framework/widgets/WidgetContainer.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Gleam {

namespace {

bool Overlaps(const Rect& a, const Rect& b) {
  // Edges that merely touch do not overlap: a box from 0 with width 10 and one starting at 10 stay
  // apart.
  return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
}

// Both flag words take the container's modifier for the time of its walk, even when a widget
// throws out of it.
class ModifierScope {
 public:
  ModifierScope(WidgetFlagMasks& masks, const WidgetFlagModifier& modifier)
      : masks_(masks), normal_(masks.normalFlags), below_(masks.belowModalFlags) {
    masks.normalFlags = modifier.Apply(masks.normalFlags);
    masks.belowModalFlags = modifier.Apply(masks.belowModalFlags);
  }
  ModifierScope(const ModifierScope&) = delete;
  ModifierScope& operator=(const ModifierScope&) = delete;
  ~ModifierScope() {
    // The mark that the base modal widget was passed is left alone on purpose, since it has to
    // hold for the rest of the tree walk.
    masks_.normalFlags = normal_;
    masks_.belowModalFlags = below_;
  }

 private:
  WidgetFlagMasks& masks_;
  int normal_;
  int below_;
};

enum ReorderStart { kFromEnd, kFromFront, kAtReference, kAfterReference };

}  // namespace

WidgetContainer::WidgetContainer() = default;

WidgetContainer::~WidgetContainer() {
  // Children are not owned. Clearing their parent keeps a child that is deleted later from calling
  // RemoveWidget on a dead container.
  for (Widget* child : children)
    if (child->parent == this) child->parent = nullptr;
}

Rect WidgetContainer::GetRect() const { return Rect(x, y, width, height); }

bool WidgetContainer::Intersects(const WidgetContainer* other) const { return Overlaps(GetRect(), other->GetRect()); }

WidgetContainer::ChildIterator WidgetContainer::Find(const WidgetContainer* widget) {
  return std::find(children.begin(), children.end(), widget);
}

bool WidgetContainer::HasWidget(const Widget* widget) const {
  return std::find(children.begin(), children.end(), widget) != children.end();
}

// Keeps the list sorted by priority whatever start asks for; start merely chooses the place among
// equals. With priorities 0, 0, 5, a new 0 started at the end goes back past the 5 and lands
// third, while started at the front it lands first.
void WidgetContainer::InsertByPriority(ChildIterator start, Widget* widget) {
  const int priority = widget->zPriority;
  ChildIterator it = start;
  while (it != children.end() && (*it)->zPriority < priority) ++it;
  if (it != children.end() && (it == children.begin() || (*std::prev(it))->zPriority <= priority)) {
    children.insert(it, widget);
    return;
  }
  // Reached when start lies too far forward, past children of higher priority.
  while (it != children.begin()) {
    ChildIterator previous = std::prev(it);
    if ((*previous)->zPriority <= priority) break;
    it = previous;
  }
  children.insert(it, widget);
}

void WidgetContainer::EraseChild(ChildIterator position) {
  // Several walks of this container can be running inside one another, and each cursor on the
  // leaving child has to step off before the erase makes it invalid. The other cursors stay in
  // use, so the list type must keep iterators valid across inserts and erases.
  for (UpdateWalk* walk = activeWalk; walk != nullptr; walk = walk->outer) {
    if (walk->cursor == position) {
      ++walk->cursor;
      walk->advanced = true;
    }
  }
  children.erase(position);
}

void WidgetContainer::AddWidget(Widget* widget) {
  if (HasWidget(widget)) return;
  // A widget in two lists would outlive its removal from one of them.
  if (widget->parent != nullptr) widget->parent->RemoveWidget(widget);
  // Goes above siblings of equal or lower priority. A widget that was already a child returned
  // earlier and keeps its place.
  InsertByPriority(children.end(), widget);
  widget->manager = manager;
  widget->parent = this;
  // Manager and parent are set by now, so the attach hook can use both. Without a manager the hook
  // waits until this container is itself attached.
  if (manager != nullptr) {
    widget->OnAttachedToManager(manager);
    widget->MarkWholeDirty();
    manager->RetestMouseOver();
  }
  MarkDirty();
}

void WidgetContainer::ReleaseFromManager(Widget* widget) {
  WidgetManager* from = widget->manager;
  if (from == nullptr) return;
  // A snapshot: a child's detach hook may take its own helpers out of the list.
  const std::vector<Widget*> descendants(widget->children.begin(), widget->children.end());
  // Depth first, so descendants have left the manager before the widget's own hook runs. Those
  // that an earlier hook moved elsewhere are passed over.
  for (Widget* child : descendants)
    if (child->parent == widget) ReleaseFromManager(child);
  from->ForgetWidget(widget);
  // Modal layers remember widgets to go back to; a widget that leaves must not stay among them.
  for (WidgetManager::ModalLayer& layer : from->modalLayers) {
    if (layer.previousBaseModal == widget) layer.previousBaseModal = nullptr;
    if (layer.previousFocus == widget) layer.previousFocus = nullptr;
  }
  widget->OnDetachedFromManager(from);
  // The parent is still set: this marks the area the widget covered.
  widget->MarkChildWholeDirty(widget);
  widget->manager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* widget) {
  if (!HasWidget(widget)) return;
  ReleaseFromManager(widget);
  // The widget is not deleted; it goes back to having no parent and can be added elsewhere.
  widget->parent = nullptr;
  // Found again: the detach hooks may have reordered the list.
  ChildIterator position = Find(widget);
  if (position != children.end()) EraseChild(position);
}

void WidgetContainer::ForgetWidget(Widget* /*widget*/) {}

void WidgetContainer::RemoveAllWidgets(bool deleteWidgets, bool recursive) {
  while (!children.empty()) {
    Widget* widget = children.front();
    RemoveWidget(widget);
    // A widget that refuses to leave would hold the loop forever.
    if (!children.empty() && children.front() == widget) EraseChild(children.begin());
    // The subtree is emptied before the widget is deleted. If widgets are deleted without
    // recursion, the grandchildren live on with their parent cleared, and someone else has to
    // delete them.
    if (recursive) widget->RemoveAllWidgets(deleteWidgets, true);
    if (deleteWidgets) delete widget;
  }
}

void WidgetContainer::SetFocus(Widget* /*widget*/) {}

namespace {

// 0 neither met, 1 a met first, 2 b met first.
int FirstMet(const WidgetContainer* node, const WidgetContainer* a, const WidgetContainer* b) {
  for (const Widget* child : node->children) {
    // A parent is tested before its children, which is the drawing order, so an ancestor counts as
    // below its descendants.
    if (child == a) return 1;
    if (child == b) return 2;
    if (int met = FirstMet(child, a, b); met != 0) return met;
  }
  return 0;
}

}  // namespace

bool WidgetContainer::IsBelow(const WidgetContainer* a, const WidgetContainer* b) const {
  return FirstMet(this, a, b) == 1;
}

void WidgetContainer::MarkAllDirty() {
  MarkDirty();
  for (Widget* child : children) {
    // With the flag already set, the child's own MarkDirty stops at once in MarkChildDirty instead
    // of comparing siblings for each child.
    child->dirty = true;
    child->MarkAllDirty();
  }
}

void WidgetContainer::Reorder(Widget* widget, int where, Widget* reference) {
  ChildIterator position = Find(widget);
  if (position == children.end()) return;
  EraseChild(position);
  ChildIterator start = children.end();
  if (where == kFromFront) {
    start = children.begin();
  } else if (where == kAtReference || where == kAfterReference) {
    // Looked up after the erase, so a reference equal to the widget, or one that is no child here,
    // is not found and the widget goes to the front of its priority.
    start = Find(reference);
    if (start != children.end() && where == kAfterReference) ++start;
  }
  InsertByPriority(start, widget);
  // The widgets now above it must be drawn again after it. As in a resize, a widget that was
  // already dirty would not mark them: its flag goes first.
  if (widget->visible) {
    widget->dirty = false;
    widget->MarkDirty();
  }
  widget->ZOrderChanged();
}

void WidgetContainer::BringToFront(Widget* widget) { Reorder(widget, kFromEnd, nullptr); }

void WidgetContainer::BringToBack(Widget* widget) { Reorder(widget, kFromFront, nullptr); }

void WidgetContainer::PutBehind(Widget* widget, Widget* reference) { Reorder(widget, kAtReference, reference); }

void WidgetContainer::PutInFront(Widget* widget, Widget* reference) { Reorder(widget, kAfterReference, reference); }

// Adds up the offsets to the root, the root's own included.
Point WidgetContainer::GetManagerPosition() const {
  if (parent == nullptr) return Point(x, y);
  Point above = parent->GetManagerPosition();
  return Point(x + above.x, y + above.y);
}

// Only the root keeps overlapping siblings consistent; a nested container passes the marking up,
// and its whole top-level ancestor is redrawn with every child.
void WidgetContainer::MarkChildDirty(Widget* child) {
  // A dirty child has already passed its mark on, so the work ends here. This is also why code
  // that moves a widget clears the flag first.
  if (child->dirty) return;
  MarkDirty();
  // Set before the siblings are looked at: two overlapping see-through widgets would otherwise
  // mark each other without end.
  child->dirty = true;
  if (parent != nullptr) return;
  // What lies under a see-through widget has to be drawn again before it.
  if (child->seeThrough) {
    MarkChildWholeDirty(child);
    return;
  }
  ChildIterator it = Find(child);
  if (it == children.end()) return;
  for (++it; it != children.end(); ++it) {
    Widget* above = *it;
    if (above->visible && above->Intersects(child)) MarkChildDirty(above);
  }
}

void WidgetContainer::MarkDirty() {
  if (parent != nullptr)
    parent->MarkChildDirty(static_cast<Widget*>(this));
  else
    dirty = true;
}

void WidgetContainer::MarkChildWholeDirty(Widget* child) {
  MarkWholeDirty();
  child->dirty = true;
  if (parent != nullptr) return;
  ChildIterator position = Find(child);
  if (position == children.end()) return;

  // Cut to the container, so that a child sticking out can still count as covered. In a container
  // 800 wide, a child at 790 with width 20 leaves columns 790 to 799, which a full-size background
  // contains.
  Rect area = child->GetRect().Intersection(Rect(0, 0, width, height));
  // The last pixel inside, since Contains leaves out the right and bottom edges.
  const int right = area.x + area.width - 1;
  const int bottom = area.y + area.height - 1;
  // Goes down from the child and stops at the first visible, opaque sibling that holds both
  // corners of the area. The child's own visibility is not asked, because a widget just hidden is
  // marked this way.
  for (auto it = std::make_reverse_iterator(position); it != children.rend(); ++it) {
    Widget* below = *it;
    if (!below->visible) continue;
    if (!below->notOccluder && !below->seeThrough && below->Contains(area.x, area.y) &&
        below->Contains(right, bottom)) {
      // Everything under an opaque cover stays as it is.
      below->MarkDirty();
      break;
    }
    if (below->Intersects(child)) MarkChildDirty(below);
  }
  for (auto it = std::next(position); it != children.end(); ++it) {
    Widget* above = *it;
    if (above->visible && above->Intersects(child)) MarkChildDirty(above);
  }
}

void WidgetContainer::MarkWholeDirty() {
  if (parent != nullptr)
    parent->MarkChildWholeDirty(static_cast<Widget*>(this));
  else
    dirty = true;
}

void WidgetContainer::OnAttachedToManager(WidgetManager* widgetManager) {
  // Snapshots: the hooks of dialogs and lists add and remove helper widgets of their own.
  const std::vector<Widget*> attached(children.begin(), children.end());
  for (Widget* child : attached) {
    // Set before the hook so that the child can use its manager there. The hook carries the
    // attachment further down, so an override must call this version or its children stay without
    // a manager.
    child->manager = widgetManager;
    child->OnAttachedToManager(widgetManager);
    MarkDirty();
  }
}

void WidgetContainer::OnDetachedFromManager(WidgetManager* widgetManager) {
  const std::vector<Widget*> detached(children.begin(), children.end());
  for (Widget* child : detached) {
    widgetManager->ForgetWidget(child);
    child->OnDetachedFromManager(widgetManager);
    // Cleared after the hook, which may still need it.
    child->manager = nullptr;
  }
  if (widgetManager->transientPopup == this) widgetManager->transientPopup = nullptr;
}

void WidgetContainer::Update() { ++updateCount; }

template <typename Visit>
void WidgetContainer::WalkChildren(WidgetFlagMasks& masks, Visit visit) {
  // Children may leave or be reordered while they update; EraseChild moves the cursor past a
  // child that leaves, so that nothing is skipped or visited twice.
  UpdateWalk walk;
  walk.cursor = children.begin();
  walk.outer = activeWalk;
  // The walk record lives on the stack and is linked in so that EraseChild can find it; Unlink
  // takes it out again, also on an exception. The container must therefore outlive the walk, and
  // no child may delete it from its update.
  activeWalk = &walk;
  struct Unlink {
    WidgetContainer* self;
    UpdateWalk* walk;
    ~Unlink() { self->activeWalk = walk->outer; }
  } unlink{this, &walk};

  const Widget* baseModal = manager != nullptr ? manager->baseModalWidget : nullptr;
  while (walk.cursor != children.end()) {
    walk.advanced = false;
    Widget* child = *walk.cursor;
    // Set before the visit, so the base modal widget itself and what follows it count as past it,
    // and what came earlier does not.
    if (child == baseModal) masks.pastBaseModal = true;
    visit(child);
    if (!walk.advanced) ++walk.cursor;
  }
}

void WidgetContainer::UpdateAll(WidgetFlagMasks& masks) {
  ModifierScope scope(masks, flagModifier);
  const int flags = masks.Current();
  if (flags & WidgetFlagMarkDirty) MarkDirty();
  if (manager == nullptr) return;
  // A child brought to the front while updating can be met again later in the same walk; the count
  // stops a second Update in that round. Visibility is not checked, so hidden widgets update too.
  if ((flags & WidgetFlagUpdate) && lastUpdateCount != manager->updateCount) {
    lastUpdateCount = manager->updateCount;
    Update();
  }
  // Walked even when this container's own update is masked off, because a child's modifier may
  // turn the flag on again.
  WalkChildren(masks, [&masks](Widget* child) { child->UpdateAll(masks); });
}

void WidgetContainer::UpdateFraction(float /*fraction*/) {}

void WidgetContainer::UpdateFractionAll(WidgetFlagMasks& masks, float fraction) {
  ModifierScope scope(masks, flagModifier);
  if (manager == nullptr) return;
  if (masks.Current() & WidgetFlagUpdate) UpdateFraction(fraction);
  WalkChildren(masks, [&masks, fraction](Widget* child) { child->UpdateFractionAll(masks, fraction); });
}

void WidgetContainer::Draw(Graphics* /*g*/) {}

void WidgetContainer::DrawAll(WidgetFlagMasks& masks, Graphics* g) {
  ModifierScope scope(masks, flagModifier);
  const int flags = masks.Current();
  if (clippingEnabled && (flags & WidgetFlagClip)) g->ClipRect(0, 0, width, height);
  if (children.empty()) {
    if (flags & WidgetFlagDraw) Draw(g);
    return;
  }
  if (flags & WidgetFlagDraw) {
    // Keeps colour, font and other state set by the container's Draw from reaching the children. A
    // container without children needs no such care.
    g->PushState();
    Draw(g);
    g->PopState();
  }
  const Widget* baseModal = manager != nullptr ? manager->baseModalWidget : nullptr;
  // A plain loop without a walk record: unlike updates, drawing must not add, remove or reorder
  // children.
  for (Widget* child : children) {
    if (child == baseModal) masks.pastBaseModal = true;
    if (child->visible) {
      // Each child gets its own copy, so its offset and clip end with it. It draws with its corner
      // at 0, 0.
      Graphics childContext(*g);
      childContext.Translate(child->x, child->y);
      child->DrawAll(masks, &childContext);
    }
    // Hidden children too: a flag left set would swallow their next marking.
    child->dirty = false;
  }
}

void WidgetContainer::NotifyColourSchemeChangedAll() {
  NotifyColourSchemeChanged();
  for (Widget* child : children) child->NotifyColourSchemeChangedAll();
}

void WidgetContainer::NotifyColourSchemeChanged() {}

Widget* WidgetContainer::FindWidgetAt(int px, int py, int flags, int* localX, int* localY) {
  flags = flagModifier.Apply(flags);
  const Widget* baseModal = manager != nullptr ? manager->baseModalWidget : nullptr;
  bool belowModal = false;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Widget* child = *it;
    int childFlags = child->flagModifier.Apply(flags);
    // The manager cannot be null here, since belowModal is set by meeting its base modal widget.
    if (belowModal) childFlags = manager->belowModalModifier.Apply(childFlags);
    if ((childFlags & WidgetFlagMouse) && child->visible) {
      const int childX = px - child->x;
      const int childY = py - child->y;
      // Descendants come before the child itself and are asked even when the point is outside the
      // child, so a nested widget that sticks out can be hit. For a point at 130 and a child at
      // 100, the search goes on with 30.
      if (Widget* found = child->FindWidgetAt(childX, childY, childFlags, localX, localY)) return found;
      Rect inset = child->GetInsetRect();
      if (child->hitTestable && px >= inset.x && px < inset.x + inset.width && py >= inset.y &&
          py < inset.y + inset.height && child->IsPointVisible(childX, childY)) {
        if (localX != nullptr) *localX = childX;
        if (localY != nullptr) *localY = childY;
        return child;
      }
    }
    // Set after the test, so the modal widget keeps its normal flags and the siblings under it get
    // the modifier.
    if (child == baseModal) belowModal = true;
  }
  // No child was hit; the local coordinates are left as the caller set them.
  return nullptr;
}

}  // namespace Gleam

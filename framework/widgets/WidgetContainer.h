#pragma once
// A node of the widget tree: an ordered list of child widgets with a position and size, dirty
// marking, and the recursive update, draw and hit-test walks. The widget manager is the root;
// every other node is a widget. Children are not owned.
#include <list>

#include "framework/graphics/Point.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

class Graphics;
class Widget;
class WidgetManager;

// What a widget takes part in; the bits of an effective flags word.
enum WidgetFlags : int {
  WidgetFlagUpdate = 0x01,
  WidgetFlagMarkDirty = 0x02,  // marked dirty on every update
  WidgetFlagDraw = 0x04,
  WidgetFlagClip = 0x08,
  WidgetFlagMouse = 0x10,
  WidgetFlagFocus = 0x20,
  WidgetFlagsDefault = 0x3D,
};

// Bits added to and taken from the flags of a container and everything under it.
struct WidgetFlagModifier {
  constexpr int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }

  int addFlags = 0;
  int removeFlags = 0;
};

// What the update and draw walks carry down: one flags word for widgets at or above the base
// modal widget and one for those below it. Once a walk has passed the base modal widget the
// normal word stays in force for the rest of it.
struct WidgetFlagMasks {
  int Current() const { return pastBaseModal ? normalFlags : belowModalFlags; }

  int normalFlags = WidgetFlagsDefault;
  int belowModalFlags = WidgetFlagsDefault;
  bool pastBaseModal = true;
};

class WidgetContainer {
 public:
  WidgetContainer();
  WidgetContainer(const WidgetContainer&) = delete;
  WidgetContainer& operator=(const WidgetContainer&) = delete;
  // Leaves the children alone, only unlinking them from this node.
  virtual ~WidgetContainer();

  virtual Rect GetRect() const;
  // Touching edges do not overlap.
  virtual bool Intersects(const WidgetContainer* other) const;
  // Appends above every child of the same or lower priority; attaches the widget's subtree when
  // this node is attached. A widget still held by another container leaves it first.
  virtual void AddWidget(Widget* widget);
  // Detaches the widget's subtree; never deletes.
  virtual void RemoveWidget(Widget* widget);
  virtual bool HasWidget(const Widget* widget) const;
  virtual void ForgetWidget(Widget* widget);
  virtual void RemoveAllWidgets(bool deleteWidgets = false, bool recursive = false);
  virtual void SetFocus(Widget* widget);
  // Whether a comes before b in drawing order over this subtree (pre-order, bottom to top).
  virtual bool IsBelow(const WidgetContainer* a, const WidgetContainer* b) const;
  virtual void MarkAllDirty();
  virtual void BringToFront(Widget* widget);
  virtual void BringToBack(Widget* widget);
  // With a reference that is not a child these act as BringToFront.
  virtual void PutBehind(Widget* widget, Widget* reference);
  virtual void PutInFront(Widget* widget, Widget* reference);
  virtual Point GetManagerPosition() const;
  virtual void MarkChildDirty(Widget* child);
  virtual void MarkDirty();
  // Also redraws what the child covers, for a child that moves, hides, leaves or shows through.
  virtual void MarkChildWholeDirty(Widget* child);
  virtual void MarkWholeDirty();
  virtual void OnAttachedToManager(WidgetManager* widgetManager);
  virtual void OnDetachedFromManager(WidgetManager* widgetManager);
  virtual void Update();
  virtual void UpdateAll(WidgetFlagMasks& masks);
  virtual void UpdateFraction(float fraction);
  virtual void UpdateFractionAll(WidgetFlagMasks& masks, float fraction);
  virtual void Draw(Graphics* g);
  virtual void DrawAll(WidgetFlagMasks& masks, Graphics* g);
  virtual void NotifyColourSchemeChangedAll();
  virtual void NotifyColourSchemeChanged();

  // The topmost widget under (x, y) (this node's coordinates) that takes the mouse under the
  // given flags, with the point in its own coordinates; null when there is none.
  Widget* FindWidgetAt(int px, int py, int flags, int* localX, int* localY);

  // Front is the bottom of the drawing order.
  std::list<Widget*> children;
  // The manager this node is attached to; the manager's own is itself.
  WidgetManager* manager = nullptr;
  WidgetContainer* parent = nullptr;
  // The manager's update count when Update last ran, and how often it ran.
  int lastUpdateCount = 0;
  int updateCount = 0;
  bool dirty = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Has transparent parts: redrawing it redraws what lies under it.
  bool seeThrough = false;
  bool clippingEnabled = true;
  WidgetFlagModifier flagModifier;
  // Higher stays above lower among siblings.
  int zPriority = 0;

 private:
  using ChildIterator = std::list<Widget*>::iterator;
  // One running walk over the children; walks nest when an update runs a modal loop.
  struct UpdateWalk {
    ChildIterator cursor;
    bool advanced = false;
    UpdateWalk* outer = nullptr;
  };
  template <typename Visit>
  void WalkChildren(WidgetFlagMasks& masks, Visit visit);

  ChildIterator Find(const WidgetContainer* widget);
  void InsertByPriority(ChildIterator start, Widget* widget);
  // Every child leaves the list through here, so that running walks step past it.
  void EraseChild(ChildIterator position);
  void Reorder(Widget* widget, int where, Widget* reference);
  static void ReleaseFromManager(Widget* widget);

  UpdateWalk* activeWalk = nullptr;
};

}  // namespace Gleam

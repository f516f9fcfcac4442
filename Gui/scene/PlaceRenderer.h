#pragma once
// What a markup place of the level would show, drawn for the level editor with its shadow and
// light source, the editor's selected place with a contour. A place that a dynamic object's state
// stands on is that object's to draw.
#include <memory>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/PresentationDrawer.h"

namespace varok::game::logic {
class Place;
}

namespace varok::game::gui {

class ObjDrawer;
class PlaceEditorView;

// A place shows its object as newly made: every compound part still to be set.
PartsState place_parts_state(const logic::PresentationData& data);

// Whether a place renderer draws its place.
struct PlaceDrawing {
  bool used_by_dyn_obj = false;
  bool option_flag = false;
  bool present = false;
  bool data_exists = false;
};
bool place_drawn(const PlaceDrawing& place);
// The editor's selected place gets its contour unless the debug switch takes contours away.
bool place_contour(bool contours_disabled, const logic::Place* selected, const logic::Place* place);

class PlaceRenderer : public BasicGameRenderer {
 public:
  PlaceRenderer(SceneHost* desktop, logic::Place* place, const PlaceEditorView* editor);
  ~PlaceRenderer() override;

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& g) override;
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  // The editor deleted the place: the renderer ends at the next frame.
  void reset_place();
  // What the editor measures its drags against.
  const ObjDrawer& drawer() const;
  ObjDrawer& drawer();

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui

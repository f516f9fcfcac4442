#pragma once
// One presentation of an object played at the object's place, as a renderer of its own: an
// animated object's step. It ends when the animation stops; one that loops without pause plays
// on until the level ends.
#include <memory>
#include <string>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/ObjDrawer.h"
#include "logic/ObjDrawingParams.h"

namespace varok::game::gui {

class AnimationRenderer : public BasicGameRenderer {
 public:
  // The presentation plays over the play time; the level's own presentation keeps its time.
  AnimationRenderer(SceneHost* desktop, const std::string& presentation_name, const logic::Position& drawing_params,
                    float play_time);

  bool is_finished() const override;
  void draw(Gleam::Graphics& g) override;
  void draw_shadow(Gleam::Graphics& /*g*/) override {}
  void update(float dt) override;
  bool draw_when_paused() const override { return true; }

  const ObjDrawer& drawer() const { return m_drawer; }

 private:
  ObjDrawer m_drawer;
  logic::Position m_drawing_params;
  StrDup m_id;
  logic::PresentationDataPtr m_presentation_data;
};

}  // namespace varok::game::gui

#include "Gui/scene/AnimationRenderer.h"

#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/PlaceRenderer.h"
#include "logic/Game.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

AnimationRenderer::AnimationRenderer(SceneHost* desktop, const std::string& presentation_name,
                                     const logic::Position& drawing_params, float play_time)
    : BasicGameRenderer(desktop, drawing_params.level),
      m_drawer(obj_drawer_host(desktop)),
      m_drawing_params(drawing_params),
      m_id(presentation_name) {
  m_plane_index = drawing_params.plane_index;
  if (desktop) m_presentation_data = desktop->game().objs_data_manager().presentation(m_id);
  if (!m_presentation_data) {
    expect_failed("m_presentation_data");
    return;
  }
  // The strip reads its play time from its data as it plays: a copy of its own plays at the
  // asked speed and leaves the level's presentation as it was.
  auto data = std::make_shared<logic::PresentationData>(*m_presentation_data);
  data->play_time = play_time;
  auto presentation = std::make_shared<PresentationDrawer>();
  presentation->presentation_data = data;
  m_drawer.add_presentation_drawer(m_id, std::move(presentation));
}

bool AnimationRenderer::is_finished() const {
  const std::shared_ptr<PresentationDrawer> presentation = m_drawer.presentation_drawer(m_id);
  return !presentation || (presentation->build_count >= 0 && !presentation->strip_playing);
}

void AnimationRenderer::draw(Gleam::Graphics& g) { m_drawer.draw(g); }

void AnimationRenderer::update(float dt) {
  SceneHost* host = scene_host();
  if (!host || !m_drawer.presentation_drawer(m_id)) return;
  // A compound starts from none of its parts shown, as no object's state has set any.
  m_drawer.update(m_id, obj_plane_position(host->game(), m_drawing_params), m_drawing_params.image,
                  place_parts_state(*m_presentation_data), dt);
}

}  // namespace varok::game::gui

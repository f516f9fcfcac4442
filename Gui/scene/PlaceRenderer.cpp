/*
 * Draws what a markup place holds while the level is being edited. Each update takes the place's
 * position in use, fits its quad to the object's picture and feeds the object drawer, the shadow
 * and the light source; drawing then only decides whether the place is visible and puts the layers
 * in order. The place is not owned, so reset_place() has to be called when it is deleted; after
 * that the renderer does nothing and reports itself finished.
 */
#include "Gui/scene/PlaceRenderer.h"

#include "Core/ObjInterface.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/scene/PlaceEditorView.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjLightSourceDrawer.h"
#include "Gui/scene/ObjRenderer.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/ObjsDataManager.h"
#include "logic/Place.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::gui {

bool place_drawn(const PlaceDrawing& place) {
  // For example, a place whose present flag is clear but whose data exists is drawn only with the
  // option flag set, and not at all if a dynamic object uses it.
  return !place.used_by_dyn_obj && (place.option_flag || place.present) && place.data_exists;
}

bool place_contour(bool contours_disabled, const logic::Place* selected, const logic::Place* place) {
  // The null test matters because without a selection a renderer whose place is null would match.
  return !contours_disabled && selected != nullptr && selected == place;
}

PartsState place_parts_state(const logic::PresentationData& data) {
  const auto count = static_cast<unsigned>(data.compound_out_data.parts.size());
  // The count has to equal the number of part records, or the drawer draws no parts at all. Three
  // records give a count of 3 and three false flags, so all three stay hidden.
  return {count, std::vector<bool>(count, false)};
}

namespace {

// The place's own copy of the position in use, so that fitting its quad lasts; null for the
// stand-in of a place without positions.
logic::Position* own_position(logic::Place& place, const logic::Position& in_use) {
  // Compared by address, not by value: two positions may hold equal numbers, and only the one in
  // use may be changed.
  for (logic::Position& p : place.obj_creation_data().positions)
    if (&p == &in_use) return &p;
  return nullptr;
}

}  // namespace

struct PlaceRenderer::Impl {
  Impl(SceneHost* host, logic::Place* p, const PlaceEditorView* e)
      : place(p),
        editor(e),
        object_interface(p, host->game()),
        drawer(obj_drawer_host(host)),
        light(LightResources{&host->resources(), host->objects_images_folder(), &host->game()}),
        images(&host->resources()),
        objects_folder(host->objects_images_folder()) {
    // Ties the object interface to this drawer, so that what asks the interface about the shape
    // gets it from the picture drawn here.
    object_interface.set_shape(drawer.make_shape());
  }

  // Not owned; null once reset_place() was called.
  logic::Place* place;
  const PlaceEditorView* editor;
  ObjInterfaceByPlace object_interface;
  ObjDrawer drawer;
  ObjLightSourceDrawer light;
  lib::ImagesCache* images;
  std::string objects_folder;
  // Made again only when the place shows another presentation.
  StrDup parts_of;
  PartsState parts;
  // The editor's switch, asked with every frame; read once per place.
  const bool selected_contour_disabled =
      gleam::app_config().get<bool>("debug/@disable_draw_selected_obj_contour_in_editor", false);
};

PlaceRenderer::PlaceRenderer(SceneHost* desktop, logic::Place* place, const PlaceEditorView* editor)
    : BasicGameRenderer(desktop, 0), m(std::make_unique<Impl>(desktop, place, editor)) {
  // Set here so that the level is right even before the first update, which refreshes it with the
  // plane.
  if (place) m_level = place->position_with_parent_check(desktop->game()).level;
}

PlaceRenderer::~PlaceRenderer() = default;

bool PlaceRenderer::is_finished() const { return scene_host()->game().edit_mode() == 0 || m->place == nullptr; }

void PlaceRenderer::reset_place() {
  m->place = nullptr;
  // The interface keeps its own link to the place, so it has to be cleared along with ours.
  m->object_interface.set_place(nullptr);
  m->drawer.reset_presentations();
}

const ObjDrawer& PlaceRenderer::drawer() const { return m->drawer; }
ObjDrawer& PlaceRenderer::drawer() { return m->drawer; }

void PlaceRenderer::update(float dt) {
  if (!m->place) return;
  logic::Game& game = scene_host()->game();
  const logic::Position& d = m->place->position_with_parent_check(game);
  m_plane_index = d.plane_index;
  m_level = d.level;
  const logic::ObjsDataManager& manager = game.objs_data_manager();
  const StrDup name = m->place->obj_name();
  if (manager.exist(name)) {
    const StrDup presentation_name = logic::first_presentation_name(manager, name);
    const logic::PresentationDataPtr data =
        presentation_name.empty() ? nullptr : manager.presentation(presentation_name);
    std::array<float, 4> rect{};
    logic::Position* own = own_position(*m->place, d);
    if (data && own &&
        load_obj_image(*data, presentation_picture(*m->images, m->objects_folder, *data), rect)) {
      // The first pair is the size, the second the anchor. When `own` is found it is the very
      // object that `d` refers to, so the drawer gets the fitted quad through d.image below in the
      // same update.
      own->image.set_image_params({{rect[0], rect[1]}, {rect[2], rect[3]}});
    }
    if (data && m->parts_of != presentation_name) {
      m->parts = place_parts_state(*data);
      m->parts_of = presentation_name;
    }
    m->drawer.update(presentation_name, obj_plane_position(game, d), d.image, m->parts, dt);
  }
  // The shadow and the light are updated even when the object's data is missing, since they do not
  // depend on it here.
  m->drawer.update_shadow(m->place->obj_creation_data().shadow_id.str(), d.shadow, dt);
  m->light.update(m->object_interface, dt);
}

void PlaceRenderer::draw(Gleam::Graphics& g) {
  if (!m->place) return;
  logic::Game& game = scene_host()->game();
  PlaceDrawing drawing;
  drawing.used_by_dyn_obj = game.marking().place_in_dyn_obj(m->place->id());
  drawing.option_flag = m->editor && m->editor->option_flag();
  // The editor may be null; then the option flag stays off and nothing is selected.
  drawing.present = m->place->position_with_parent_check(game).placed != 0;
  drawing.data_exists = game.objs_data_manager().exist(m->place->obj_name());
  if (!place_drawn(drawing)) return;
  const bool contour =
      place_contour(m->selected_contour_disabled, m->editor ? m->editor->selected_place() : nullptr, m->place);
  // The order is the layering: one part of the light goes under the object, the other over it.
  m->light.draw_below(g, m->object_interface);
  m->drawer.draw_with_light(g, contour);
  m->light.draw_above(g, m->object_interface);
}

void PlaceRenderer::draw_shadow(Gleam::Graphics& g) {
  if (!m->place) return;
  logic::Game& game = scene_host()->game();
  const logic::ObjCreationData& data = m->place->obj_creation_data();
  // A place without a known shadow is normal and passes silently; a known shadow whose image is
  // not there is reported.
  if (!game.objs_data_manager().shadow_exists(data.shadow_id)) return;
  const std::shared_ptr<Gleam::MemoryImage>& image = m->drawer.shadow_image();
  if (!image) {
    expect_failed("m_drawer.shadow_image()");
    return;
  }
  m->drawer.draw_shadow(g, obj_image_position(game, m->place->position_with_parent_check(game), *image,
                                              data.shadow_id.str(), data.shadow_shift));
}

}  // namespace varok::game::gui

/*
 * Carries one material object from the running level to the screen. Each update locks the weakly
 * held object once and hands its presentation, position, parts, shadow and light to the ObjDrawer;
 * draw and draw_shadow then paint what that update left behind. All three return at once until the
 * images cache is marked ready, because create_images_cache fills the same drawer from the loading
 * worker. Tips run over several updates: give_tip only picks the kind and sets the counters or
 * adds a loupe, and later updates release the star bursts one by one.
 */
#include "Gui/scene/ObjRenderer.h"

#include <limits>

#include "Core/ImagesCache.h"
#include "Core/ObjInterface.h"
#include "Core/TextConversions.h"
#include "Core/TipData.h"
#include "Gui/scene/EffectFactories.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjLightSourceDrawer.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/scene/RainDrawer.h"
#include "Gui/scene/TipLoupeRenderer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/ObjData.h"
#include "logic/ObjsMap.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

namespace {

// A tip shows at least one light (a bought tip that lights nothing is lost), a second or so apart.
gleam::ConfigValueReadOnly<unsigned> tips_lights_num("game-tips_lights/@tips_lights_num", 3u, Range<unsigned>{1u, 20u});
gleam::ConfigValueReadOnly<float> tips_lights_dtime("game-tips_lights/@tips_lights_dtime", 1.0f, Range<float>{0.1f, 10.0f});

gleam::ConfigValueReadOnly<bool> debug_draw_contours("debug/@draw_contours", false);
gleam::ConfigValueReadOnly<bool> debug_draw_titles_keys("debug/@draw_titles_keys", false);
gleam::ConfigValueReadOnly<bool> debug_draw_objs_map_bounds("debug/@draw_objs_map_bounds", false);

void log_error(const char* text) {
  LogLine line = log_unnamed_error().begin_line_with_text(text);
  line.end();
}

// The object's picture as the drawer takes it: the store's image and its frames, from the
// skin's frame data or, without any, cut into the presentation's rows.
PresentationPicture load_picture(lib::ImagesCache& images, const logic::PresentationData& data) {
  // The cast gives null both for no image and for an image of another kind; either way the caller
  // gets an empty picture and nothing is reported here.
  auto image = std::dynamic_pointer_cast<Gleam::MemoryImage>(images.obj_image(data.file_name));
  if (!image) return {};
  // A count of 0 or 1 leaves the image's own rows as they are; the fallback below reads 0 as one
  // row.
  if (data.num_rows > 1) image->rows = static_cast<int>(data.num_rows);
  std::shared_ptr<gleam::AnimationData> frames = gleam::skin_access().animation_data(*image);
  if (!frames) {
    const auto rows = static_cast<int>(data.num_rows == 0 ? 1 : data.num_rows);
    // The size passed is that of the whole sheet, not of one frame: a 100 x 400 picture with
    // num_rows 4 goes in as {100, 400}, 1, 4.
    frames = std::make_shared<gleam::AnimationRegularData>(
        gleam::AnimationFrameSize{static_cast<int32_t>(image->Width()), static_cast<int32_t>(image->Height())}, 1, rows);
  }
  return {image, frames};
}

}  // namespace

// The callbacks capture the bare host pointer, so the host must outlive every drawer that holds
// them. A null host gives a Host whose callbacks were not set.
ObjDrawer::Host obj_drawer_host(SceneHost* host) {
  ObjDrawer::Host h;
  if (!host) return h;
  h.presentation = [host](StrDup id) { return host->game().objs_data_manager().presentation(id); };
  h.picture = [host](const logic::PresentationData& data) { return load_picture(host->resources(), data); };
  h.game_time = [host] { return host->game().play_time(); };
  h.animation = [host](const logic::PresentationData& data) {
    return presentation_animation(host->resources(), host->objects_images_folder(), data);
  };
  // Two lookups: the object's shadow name finds the shadow's data, and the name inside that data
  // finds the image. A miss in either gives null.
  h.shadow = [host](const std::string& name) -> std::shared_ptr<Gleam::MemoryImage> {
    const std::shared_ptr<logic::ShadowData> shadow = host->game().objs_data_manager().shadow(StrDup(name));
    if (!shadow) return nullptr;
    return std::dynamic_pointer_cast<Gleam::MemoryImage>(host->resources().shadow_image(shadow->name));
  };
  return h;
}

// The plane and level are taken here already, so they match the object before its first update. A
// null object leaves what the base constructor set.
BasicObjRenderer::BasicObjRenderer(SceneHost* desktop, const std::shared_ptr<logic::MaterialObj>& obj)
    : BasicGameRenderer(desktop, 0), m_obj(obj) {
  if (obj) take_plane_and_level(obj->drawing_params().plane_index, obj->drawing_params().level);
}

// Finished means destroyed, not merely out of the level: an object whose game() is null is still
// updated and drawn while somebody holds it.
bool BasicObjRenderer::is_finished() const { return m_obj.expired(); }

std::weak_ptr<logic::Obj> BasicObjRenderer::obj() const { return m_obj.lock(); }

void BasicObjRenderer::take_plane_and_level(int32_t plane, int32_t level) {
  m_plane_index = plane;
  m_level = level;
}

// A level above obj_max is reported but kept as it is, not clamped.
void BasicObjRenderer::update(float /*dt*/) {
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  if (!obj) return;
  take_plane_and_level(obj->drawing_params().plane_index, obj->drawing_params().level);
  if (level() > levels_drawing::obj_max) expect_failed("level() <= levels_drawing::obj_max");
}

// The state kept from one update to the next. The renderer may be made without a host: the drawer
// then gets unset callbacks and the light gets null resources.
struct ObjRenderer::Impl {
  Impl(SceneHost* host, const std::shared_ptr<logic::MaterialObj>& obj)
      : object_interface(obj),
        drawer(obj_drawer_host(host)),
        light(LightResources{host ? &host->resources() : nullptr, host ? host->objects_images_folder() : "",
                             host ? &host->game() : nullptr}) {}


  ObjInterfaceByObj object_interface;
  ObjDrawer drawer;
  ObjLightSourceDrawer light;
  StrDup presentation_name;
  unsigned tip_lights_left = 0;
  // Infinite until a tip of lights is given, so no burst can come due before give_tip sets the
  // time.
  float next_tip_light_time = std::numeric_limits<float>::infinity();
  // Set by the first tip that finds its data; from then on give_tip prefers the second set of tip
  // data.
  bool tip_given = false;
  // The rain of the current presentation when it is a rain one; made anew, with a new darkening
  // for the lighting, whenever such a presentation becomes current.
  std::shared_ptr<RainDrawer> rain;
  // The presentation the rain was made for. Holding a share of it keeps its address from being
  // reused, so comparing pointers reliably tells a new presentation from the old one.
  std::shared_ptr<PresentationDrawer> rain_presentation;

  // Reads the drawer's current presentation, so it has to follow the drawer's own update. Without
  // a rain presentation, or before its picture cache exists, the darkening is dropped and the rain
  // let go; otherwise the rain is made when the presentation changes and moved on by dt.
  void update_rain(SceneHost& host, float dt) {
    const std::shared_ptr<PresentationDrawer>& current = drawer.m_presentation_last;
    if (!current || current->out_type() != logic::presentation_data::out_rain || !current->image_cache) {
      if (rain) rain->drop_darkening();
      rain.reset();
      rain_presentation.reset();
      return;
    }
    if (current != rain_presentation) {
      rain = std::make_shared<RainDrawer>(current->image_cache, drawer.draw_position(), current->presentation_data,
                                          host.objects_images_folder());
      // The darkening has to be created before the lighting can be given it; when there is none,
      // the rain goes on without.
      rain->create_darkening();
      if (rain->darkening()) host.lighting().add_darkening(rain->darkening());
      rain_presentation = current;
    }
    rain->update(dt);
  }
};

ObjRenderer::ObjRenderer(SceneHost* desktop, const std::shared_ptr<logic::MaterialObj>& obj)
    : BasicObjRenderer(desktop, obj), m(std::make_unique<Impl>(desktop, obj)) {}

// Defined here because the unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
ObjRenderer::~ObjRenderer() = default;

ObjDrawer& ObjRenderer::drawer() { return m->drawer; }
const ObjLightSourceDrawer& ObjRenderer::light_source() const { return m->light; }
const RainDrawer* ObjRenderer::rain() const { return m->rain.get(); }

std::shared_ptr<logic::Shape> ObjRenderer::obj_shape() { return m->drawer.make_shape(); }

// The order matters: the drawer goes first, since the rain and the test for a stopped animation
// read the presentation it holds. The local share keeps the object alive to the end, so the
// references into its parameters and parts stay valid.
void ObjRenderer::update(float dt) {
  if (!images_cache_ready()) return;
  // What BasicObjRenderer::update does, on the one share of the object that the rest takes too.
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  if (!obj) return;
  const logic::Position& params = obj->drawing_params();
  take_plane_and_level(params.plane_index, params.level);
  if (level() > levels_drawing::obj_max) expect_failed("level() <= levels_drawing::obj_max");
  SceneHost* host = scene_host();
  if (!host) return;
  const logic::Vector2F pos = obj_plane_position(host->game(), params);
  m->presentation_name = obj->presentation_curr_name();
  // A compound shows the parts set into it so far.
  const std::vector<bool>& set_parts = obj->presentation_curr_stats().compound_parts_stats;
  // The count and the flags come from the same vector, so they cannot disagree.
  m->drawer.update(m->presentation_name, pos, params.image, PartsState{static_cast<unsigned>(set_parts.size()), set_parts},
                   dt);
  m->drawer.update_shadow(obj->shadow_id().view(), params.shadow);
  // A taken object still drawn on its way out of the level has left the level's data, and its
  // light with it.
  const bool in_level = obj->game() != nullptr;
  if (in_level) m->light.update(m->object_interface, dt);
  m->update_rain(*host, dt);
  // A stopped strip or a placed animation past its end: the object may react, at every update
  // while it stands.
  const std::shared_ptr<PresentationDrawer>& current = m->drawer.m_presentation_last;
  // A strip counts as stopped only once its picture cache exists, so one that has nothing to show
  // yet is not announced as played.
  const bool strip_stopped = current && current->has_frame_animation() && current->image_cache && !current->strip_playing;
  const bool placed_finished = current && current->animation_3d && current->animation_3d->finished();
  if ((strip_stopped || placed_finished) && host->game_packet_sender() != nullptr) {
    // The action carries a weak pointer, so an action still waiting to be handled does not keep
    // the object alive.
    logic::GameAction action(logic::game_action_obj_animation_played,
                             std::make_shared<logic::GameActionData_Value<std::weak_ptr<logic::MaterialObj>>>(obj));
    host->game_packet_sender()->send(action);
  }
  update_tip_lights(*host);
}

// Looks a single step up: an unplaced object gives its direct parent's renderer, whether or not
// that parent is placed. It is asked anew for each burst, so a tip begun while the object lay
// inside its parent moves to the object's own renderer once it is placed.
std::shared_ptr<ObjRenderer> ObjRenderer::tip_target() const {
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  SceneHost* host = scene_host();
  if (!obj || !host) return nullptr;
  if (obj->drawing_params().placed) return host->renderer_of(*obj);
  // A part kept inside a compound object is shown by its parent.
  const std::shared_ptr<logic::DynamicObj> parent = obj->parent().lock();
  if (!parent) {
    expect_failed("!obj->parent().expired()");
    return nullptr;
  }
  return host->renderer_of(*parent);
}

void ObjRenderer::give_tip() {
  SceneHost* host = scene_host();
  if (!host) return;
  gleam::SkinAccess& skin = gleam::common_skin_access();
  std::shared_ptr<core::TipData> data;
  // The first call takes tip_data_0. Later calls take tip_data_1 if the skin gives it a type, and
  // otherwise fall back to tip_data_0 again.
  if (m->tip_given && skin.value_exist("menu/game/tip/tip_data_1", "type"))
    data = core::tip_data_1();
  else if (skin.value_exist("menu/game/tip/tip_data_0", "type"))
    data = core::tip_data_0();
  if (!data) {
    expect_failed("tip_data");
    return;
  }
  // Marked before the tip is carried out, so a loupe that could not be made still counts as given,
  // while missing tip data does not.
  m->tip_given = true;
  switch (data->type) {
    case 0:
      // The count is set, not added to: a second tip of lights with 1 burst left and the default
      // of 3 leaves 3, not 4. With the time set to now, the next update may release the first
      // burst.
      m->tip_lights_left = tips_lights_num.value();
      m->next_tip_light_time = host->current_time();
      break;
    case 1:
      if (auto loupe = make_tip_loupe_renderer(*host, tip_target())) {
        host->add_renderer(loupe);
      } else {
        expect_failed("effect");
      }
      break;
    case core::tip_types_count:
      expect_failed("tip_types_num");
      break;
    default:
      break;
  }
}

bool ObjRenderer::tip_given() const { return m->tip_given; }
unsigned ObjRenderer::tip_lights_left() const { return m->tip_lights_left; }

void ObjRenderer::update_tip_lights(SceneHost& host) {
  if (m->tip_lights_left == 0 || host.current_time() < m->next_tip_light_time) return;
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  if (!obj) {
    expect_failed("obj");
    return;
  }
  // The alpha is this object's own, even when the stars go to its parent's renderer.
  std::shared_ptr<TipStarsByContourRenderer> stars = effect_tip_stars(host, tip_target(), filter_alpha(obj->drawing_params().image));
  if (!stars) {
    // Not counted: the next update tries again.
    expect_failed("effect");
    return;
  }
  host.add_renderer(stars);
  m->tip_lights_left -= 1;
  // Counted from the moment of this burst, not from when it was due, so a long frame delays the
  // rest instead of releasing several at once. With the default of 1.0, a burst due at 10.0 but
  // released at 10.3 puts the next at 11.3.
  m->next_tip_light_time = host.current_time() + tips_lights_dtime.value();
}

// Paints from back to front: the lower part of the light, the picture, the rain, then the upper
// part of the light. An object that is not placed draws nothing itself.
void ObjRenderer::draw(Gleam::Graphics& g) {
  if (!images_cache_ready()) return;
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  if (!obj || !obj->drawing_params().placed || obj->presentation_curr_name().empty()) return;
  const bool in_level = obj->game() != nullptr;
  if (in_level) m->light.draw_below(g, m->object_interface);
  m->drawer.draw_with_light(g, contour_shown());
  if (m->rain) m->rain->draw(g);
  if (in_level) m->light.draw_above(g, m->object_interface);
  SceneHost* host = scene_host();
  if (!host) return;
  if (debug_draw_titles_keys.value()) {
    const logic::ObjsDataManager& manager = host->game().objs_data_manager();
    const StrDup name = obj->presentation_curr_name();
    // A skin without the debug font writes nothing rather than ending the game over a debug key.
    Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
    // The presentation is dereferenced below without a null test, so its existence has to be asked
    // first.
    if (font && manager.presentation_exists(name)) {
      const std::string key = manager.presentation(name)->title_key.str();
      const logic::Vector2F at = m->drawer.draw_position();
      g.SetFont(font);
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawString(std::u16string(key.begin(), key.end()), static_cast<int>(at.x), static_cast<int>(at.y));
    }
  }
  if (debug_draw_objs_map_bounds.value()) {
    const logic::Position& where = obj->drawing_params();
    const logic::RectF box = host->game().objs_map().obj_rect(*obj);
    // Only the corner is converted to plane coordinates; the width and height are drawn as the map
    // gives them.
    const logic::Vector2F corner =
        obj_plane_position_by_index(host->game(), where.window_index, where.plane_index, {box.left, box.top});
    g.SetColor(Gleam::Color(0, 0, 255));
    g.DrawRect(static_cast<int>(corner.x), static_cast<int>(corner.y), static_cast<int>(box.right - box.left),
               static_cast<int>(box.bottom - box.top));
  }
}

bool ObjRenderer::contour_shown() const {
  if (debug_draw_contours.value()) return true;
  SceneHost* host = scene_host();
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  if (!host || !obj || host->game().play_mode() != logic::search_pairs) return false;
  // Compares identity. With no first pick the lock gives null, which cannot equal the object
  // already found non-null above.
  return host->game().pairs_first().lock() == obj;
}

void ObjRenderer::draw_shadow(Gleam::Graphics& g) {
  if (!images_cache_ready()) return;
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  SceneHost* host = scene_host();
  if (!obj || !host || !obj->drawing_params().placed || obj->presentation_curr_name().empty()) return;
  // An object without a known shadow is left quietly; past this point a missing picture is an
  // error and is reported.
  if (!host->game().objs_data_manager().shadow_exists(obj->shadow_id())) return;
  const std::shared_ptr<Gleam::MemoryImage>& image = m->drawer.shadow_image();
  if (!image) {
    expect_failed("m.drawer.shadow_image()");
    return;
  }
  m->drawer.draw_shadow(g, shadow_draw_position());
}

// Worked out at each call from the object's present parameters, so it follows a move made since
// the last update.
logic::Vector2F ObjRenderer::shadow_draw_position() const {
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  SceneHost* host = scene_host();
  const std::shared_ptr<Gleam::MemoryImage>& image = m->drawer.shadow_image();
  if (!obj || !host || !image) return {};
  return obj_image_position(host->game(), obj->drawing_params(), *image, obj->shadow_id().str(), obj->shadow_shift());
}

void ObjRenderer::create_images_cache() {
  if (is_finished()) {
    log_error("ObjRenderer::create_images_cache(): expired()");
    log_error("ObjRenderer::create_images_cache(): m_obj.expired()");
    return;
  }
  // This share is held to the end of the function, so the object cannot be destroyed while its
  // pictures are built.
  const std::shared_ptr<logic::MaterialObj> obj = m_obj.lock();
  SceneHost* host = scene_host();
  if (!host) return;
  const logic::ObjsDataManager& manager = host->game().objs_data_manager();
  // Builds one drawer for a presentation under the given drawing parameters. An unknown
  // presentation is reported and skipped, and the others are still built.
  auto prepare = [&](StrDup name, const logic::ObjDrawingParams& params) {
    const logic::PresentationDataPtr data = manager.presentation(name);
    if (!data) {
      expect_failed("presentation");
      return;
    }
    auto drawer = std::make_shared<PresentationDrawer>();
    drawer->presentation_data = data;
    const PresentationPicture picture = load_picture(host->resources(), *data);
    drawer->build_caches(params, picture.image, picture.frames);
    m->drawer.add_presentation_drawer(name, std::move(drawer));
  };
  // A dynamic object pairs each state with its own presentation and parameters, so one drawer per
  // state is enough.
  if (auto dynamic = std::dynamic_pointer_cast<logic::DynamicObj>(obj)) {
    for (const logic::DynObjState& state : dynamic->states()) prepare(state.presentation, state.drawing_params.image);
    return;
  }
  const logic::ObjDataPtr data = obj->obj_data();
  if (!data) return;
  const std::vector<logic::Position> positions = obj->positions();
  for (StrDup name : data->presentations_names()) {
    for (const logic::Position& position : positions) {
      // Other objects need each presentation at each placed position: 2 presentations and 3
      // positions, one of them unplaced, make 4 calls. Unplaced positions are passed over because
      // draw shows nothing there.
      if (position.placed) prepare(name, position.image);
    }
  }
}

int obj_renderer_light_state(ObjRenderer& renderer) { return renderer.light_source().state_index(); }
float obj_renderer_light_intensity(ObjRenderer& renderer) { return renderer.light_source().intensity(); }

}  // namespace varok::game::gui

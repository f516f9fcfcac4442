/*
 * Flies the picture of a part in a straight line to its place in a compound object, hiding the
 * compound's own part meanwhile. The constructor fixes picture, start and target and hides the
 * part; update moves the picture and, if the action asks for it, lets the compound's part appear
 * and then fades the picture out. The destructor shows the part again, so hiding and showing stay
 * paired even when the effect is cut short. The parts are reached through an interface whose
 * provider can be replaced.
 */
#include "Gui/scene/SetCompoundPartRenderer.h"

#include <algorithm>
#include <cmath>

#include "Gui/scene/SkinNumbers.h"
#include "Gui/scene/CompoundOutPartDrawer.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/scene/SceneHost.h"
#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/ObjImageUtils.h"
#include "Gui/scene/ObjPresentationImage.h"
#include "Gui/scene/ObjRenderer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/MaterialObj.h"
#include "logic/ObjAction.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

// An empty provider means that the constructor falls back to PresentationParts.
CompoundPartsProvider& parts_provider() {
  static CompoundPartsProvider provider;
  return provider;
}

// The part drawers of the compound's current presentation. They are made again whenever its
// caches are built, so every call looks them up anew and checks the index.
class PresentationParts : public CompoundPartsAccess {
 public:
  // Only weak references are taken to the object and its presentation: once the presentation is
  // gone, the count is 0 and hide, show and appear do nothing.
  explicit PresentationParts(ObjRenderer& compound)
      : m_desktop(compound.scene_host()), m_obj(compound.obj()), m_presentation(compound.drawer().m_presentation_last) {}

  size_t parts_count() const override {
    const std::shared_ptr<PresentationDrawer> p = m_presentation.lock();
    return p ? p->parts.size() : 0;
  }
  bool part_has_image(size_t index) const override {
    const CompoundOutPartDrawer* part = at(index);
    return part && part->image();
  }
  math::Vector2<float> part_image_position(size_t index, math::Vector2<float> obj_pos) const override {
    const CompoundOutPartDrawer* part = at(index);
    if (!part) return obj_pos;
    const logic::Vector2F p = part->image_position({obj_pos.x, obj_pos.y});
    return {p.x, p.y};
  }
  void hide(size_t index) override {
    if (CompoundOutPartDrawer* part = at(index)) part->hide();
  }
  void show(size_t index) override {
    if (CompoundOutPartDrawer* part = at(index)) part->show();
  }
  void appear(size_t index) override {
    CompoundOutPartDrawer* part = at(index);
    const auto obj = std::dynamic_pointer_cast<logic::MaterialObj>(m_obj.lock());
    if (part && obj && m_desktop) part->appear(*m_desktop, obj->drawing_params());
  }
  // An animated part is ready when it is back to normal, any other when its alpha is strictly
  // above the threshold: with 150, an alpha of 150 still waits and 151 is enough.
  bool ready(size_t index, int alpha) const override {
    const CompoundOutPartDrawer* part = at(index);
    if (!part) return false;
    if (part->has_animation()) return part->is_normal();
    return part->appearance_alpha() > static_cast<float>(alpha);
  }

 private:
  // The pointer is for use within the one call and must not be kept: the lock ends on return, and
  // the part lives only as long as its presentation.
  CompoundOutPartDrawer* at(size_t index) const {
    const std::shared_ptr<PresentationDrawer> p = m_presentation.lock();
    return p && index < p->parts.size() ? &p->parts[index] : nullptr;
  }

  SceneHost* m_desktop;
  std::weak_ptr<logic::Obj> m_obj;
  std::weak_ptr<PresentationDrawer> m_presentation;
};

}  // namespace

void set_compound_parts_provider(CompoundPartsProvider provider) { parts_provider() = std::move(provider); }

// The result is radians per unit of path, chosen so that the whole path makes a whole number of
// turns and the picture arrives upright. A length of 600 at speed 300 and rotation 10 gives 20
// radians, or 3.18 turns, cut to 3, so the rate is about 0.0314. Less than one full turn gives no
// spin; a negative rotation speed turns the other way.
float set_part_turn_rate(float length, float speed_max_abs, float rotation_speed) {
  // No top speed would make the turns infinite; the part then flies without spinning.
  if (length <= 0 || speed_max_abs <= 0) return 0;
  const auto turns = static_cast<int64_t>(length / speed_max_abs * rotation_speed / 6.2831855f);
  return 2.0f * static_cast<float>(turns) * 3.1415927f / length;
}

struct SetCompoundPartRenderer::Impl {
  logic::GamePacketClient client;
  // Null when the compound had no renderer or no presentation at the start.
  std::unique_ptr<CompoundPartsAccess> parts;
  // Null until the fade begins; draw and is_finished tell the phases apart by it.
  std::unique_ptr<DisappearanceByAlpha> fade;
};

SetCompoundPartRenderer::SetCompoundPartRenderer(SceneHost* desktop, const logic::GameActionData_SetCompoundPart& data)
    : BasicGameRenderer(desktop, levels_drawing::effects), m_impl(std::make_unique<Impl>()), m_data(data.action_data) {
  m_impl->client.set_sender(desktop->game_packet_sender());
  // The rest of the class reads m_data without checking, so an action without data gets the
  // defaults.
  if (!m_data) m_data = std::make_shared<logic::ObjActionDataCompoundSetPart>();

  std::shared_ptr<logic::MaterialObj> part = data.obj_part.lock();
  std::shared_ptr<ObjRenderer> part_renderer = part ? desktop->renderer_of(*part) : nullptr;
  if (part_renderer) {
    // The picture and its start are taken once, so the flight no longer depends on the part's
    // renderer.
    m_image = obj_image(part_renderer->drawer());
    if (m_image) m_framed = framed_for_turning(*m_image);
    m_start = obj_draw_position(part_renderer->drawer());
  } else {
    expect_failed("obj_renderer");
  }

  std::shared_ptr<logic::MaterialObj> compound = data.obj_compound.lock();
  std::shared_ptr<ObjRenderer> compound_renderer = compound ? desktop->renderer_of(*compound) : nullptr;
  m_compound_obj_renderer = compound_renderer;
  if (!compound_renderer || !compound_renderer->drawer().m_presentation_last) {
    expect_failed(
        "m_compound_obj_renderer.lock() && m_compound_obj_renderer.lock()->drawer().presentation_curr_data()");
  } else {
    m_impl->parts = parts_provider() ? parts_provider()(*compound_renderer)
                                     : std::make_unique<PresentationParts>(*compound_renderer);
    const math::Vector2<float> o = obj_plane_position(desktop->game(), compound->drawing_params());
    // A shift given by the action decides the target alone; otherwise the part's image position
    // does, and the compound's own position stands in when the part or its image is missing.
    if (m_data->pos_shift_dst) {
      m_target = o + *m_data->pos_shift_dst;
    } else {
      m_target = o;
      CompoundPartsAccess* parts = parts_at_index();
      if (!parts) {
        expect_failed(
            "m_compound_obj_renderer.lock()->drawer().presentation_curr_data() && m_data->part_index < "
            "m_compound_obj_renderer.lock()->drawer().presentation_curr_data()->compound_out__parts.size()");
      } else if (!parts->part_has_image(static_cast<size_t>(m_data->part_index))) {
        expect_failed("part_drawer.image()");
      } else {
        m_target = parts->part_image_position(static_cast<size_t>(m_data->part_index), o);
      }
    }
    // The index comes from level data: a part the compound does not have is neither hidden nor
    // shown, whichever way the target was found.
    if (CompoundPartsAccess* parts = parts_at_index())
      parts->hide(static_cast<size_t>(m_data->part_index));
    else if (m_data->pos_shift_dst)
      expect_failed("m_data->part_index < compound_out__parts.size()");
  }

  const std::string moving = std::string(set_compound_part_skin_path) + "/moving_params";
  const lib::Mover1DParams params = lib::Mover1D::read_params_skin(gleam::common_skin_access(), moving);
  const float length = (m_target - m_start).length();
  // The mover runs from 0 to the length of the path in one dimension; position() lays its value
  // onto the line.
  m_mover.start(0, length, params);
  const float rotation_speed =
      gleam::common_skin_access().float_value_in(set_compound_part_skin_path, "rotation_speed", 10.0f,
                                                 Range<float>{-1000.0f, 1000.0f});
  m_turn_rate = set_part_turn_rate(length, params.speed_max_abs, rotation_speed);

  // While this effect lives, it answers the question whether the effects have finished with false.
  // The handler captures nothing and so does not depend on this object.
  m_impl->client.subscribe(logic::game_action_effects_finished, [](logic::GameAction& action) {
    if (auto answer = action.data<logic::GameActionData_Bool>()) answer->value = false;
  });
}

SetCompoundPartRenderer::~SetCompoundPartRenderer() {
  if (m_compound_obj_renderer.expired())
    expect_failed("m_compound_obj_renderer.lock()");
  else if (CompoundPartsAccess* parts = parts_at_index())
    parts->show(static_cast<size_t>(m_data->part_index));
  m_impl->client.disconnect_all();
}

CompoundPartsAccess* SetCompoundPartRenderer::parts_at_index() const {
  CompoundPartsAccess* parts = m_impl->parts.get();
  // A negative index is ruled out before the cast, which would otherwise turn it into a huge
  // number. Null stands both for no parts and for an index out of range.
  if (!parts || m_data->part_index < 0 || static_cast<size_t>(m_data->part_index) >= parts->parts_count())
    return nullptr;
  return parts;
}

bool SetCompoundPartRenderer::fading() const { return m_impl->fade != nullptr; }

void SetCompoundPartRenderer::update(float dt) {
  m_mover.update(dt);
  const bool appear = m_data->need_appear_compound_part_and_disappear_obj;
  CompoundPartsAccess* parts = parts_at_index();
  // The flag lets the arrival happen once, so the part is told to appear a single time while later
  // updates wait for it to get ready.
  if (!m_arrived && m_mover.finished()) {
    m_arrived = true;
    if (appear && parts) parts->appear(static_cast<size_t>(m_data->part_index));
  }
  if (m_arrived && appear && !m_impl->fade) {
    const std::string path = std::string(set_compound_part_skin_path) + "/part_image_disappearance_params";
    const int threshold = static_cast<int>(gleam::common_skin_access().float_value_in(
        path, "compound_obj_part_alpha_for_start_disappearance", 150.0f, skin_range::alpha));
    // A part the compound does not have never gets ready; the picture fades at once instead.
    if (!parts || parts->ready(static_cast<size_t>(m_data->part_index), threshold)) {
      AlphaFadeParams params;
      if (!DisappearanceByAlpha::read_params(gleam::common_skin_access(), path, params)) expect_failed("ok");
      // The fade is made once and advances in this same update already, by the same dt.
      m_impl->fade = std::make_unique<DisappearanceByAlpha>(m_image, 255.0f, params);
    }
  }
  if (m_impl->fade) m_impl->fade->update(dt);
}

math::Vector2<float> SetCompoundPartRenderer::position() const {
  const math::Vector2<float> d = m_target - m_start;
  const float length = d.length();
  // Start and target coincide, so there is no direction to divide out. Otherwise, from (0, 0) to
  // (300, 400) a mover value of 250 is half of 500 and gives (150, 200).
  if (length <= 0) return m_start;
  return m_start + d * (m_mover.value() / length);
}

void SetCompoundPartRenderer::draw(Gleam::Graphics& g) {
  if (!m_image) {
    expect_failed("m_image");
    return;
  }
  if (m_impl->fade) {
    // From here on the picture stands at the target, on whole pixels and without rotation; the
    // whole number of turns in flight makes that change of drawing invisible.
    m_impl->fade->draw(g, math::Point2<int>{static_cast<int>(m_target.x), static_cast<int>(m_target.y)});
    return;
  }
  const math::Vector2<float> at = position();
  // The framed copy has a border on every side, so it is drawn that much further up and left and
  // its pivot moves in by as much: with a border of 2, a picture 40 wide turns about 22.
  const auto f = static_cast<float>(turning_frame);
  g.DrawImageRotatedSubpixel(m_framed.get(), at.x - f, at.y - f, angle(), static_cast<float>(m_image->Width()) / 2 + f,
                             static_cast<float>(m_image->Height()) / 2 + f);
}

// Without the compound the effect ends at once. With a fade asked for, landing is not enough: the
// effect lasts while it waits for the part to get ready and until the fade is over.
bool SetCompoundPartRenderer::is_finished() const {
  if (m_compound_obj_renderer.expired()) {
    expect_failed("!m_compound_obj_renderer.expired()");
    return true;
  }
  if (!m_mover.finished()) return false;
  if (m_data->need_appear_compound_part_and_disappear_obj) return m_impl->fade && m_impl->fade->is_finished();
  return true;
}

// Taking the host by reference guarantees the constructor a host, which it uses without a null
// check.
std::shared_ptr<SetCompoundPartRenderer> make_set_compound_part_renderer(
    SceneHost& desktop, const logic::GameActionData_SetCompoundPart& data) {
  return std::make_shared<SetCompoundPartRenderer>(&desktop, data);
}

}  // namespace varok::game::gui

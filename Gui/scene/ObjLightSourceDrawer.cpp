/*
 * Keeps a light source's flame burning: it steps through the object's animation states, turns the
 * playing one's time into a light intensity, and draws the flame under or over the object. An
 * update first makes sure a valid state is chosen, then has the fire drawer load, place and
 * advance that state's animation, then chooses again, since the step may have finished the state's
 * last cycle, and takes the intensity last. The fire drawer's running count of completed cycles
 * links the two classes: the light drawer compares it with a randomly drawn target. Drawing
 * changes nothing and uses the placement left by the latest update, so update must come first.
 */
#include "Gui/scene/ObjLightSourceDrawer.h"

#include <cmath>

#include "Core/ImagesCache.h"
#include "Core/ObjInterface.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::gui {

namespace {

// This switch only stops the drawing: updates go on, so states still change and the intensity
// still follows its curve.
gleam::ConfigValueReadOnly<bool> disable_fire_draw("debug/@obj_fire_drawer_disable_fire_draw", false);
gleam::ConfigValueReadOnly<bool> fire_debug_out("debug/@obj_fire_drawer_debug_out", false);
gleam::ConfigValueReadOnly<bool> debug_out("debug/@debug_out", false);

// Widens byte by byte, which is right for ASCII only; the debug lines built here are plain ASCII.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The spot's frame as it lands: its box in black, and each pixel the flame covers as a white
// point of the flame's own alpha, so that a flame's shape shows against any background.
void draw_outline(Gleam::Graphics& g, const gleam::AnimationSpot& spot) {
  const Gleam::MemoryImage* image = spot.image();
  if (image == nullptr) return;
  const math::Rect2<float> box = spot.frame_bounds();
  // The frame is a rectangle inside the whole picture, while the box is where it lands on the
  // target; an empty frame must leave here, as its sides are divisors below.
  const Gleam::Rect frame = spot.frame_rect();
  if (frame.width <= 0 || frame.height <= 0) return;
  // Target pixels per frame pixel: a frame 32 wide landing in a box 16 wide gives 0.5.
  const float kx = (box.right - box.left) / static_cast<float>(frame.width);
  const float ky = (box.bottom - box.top) / static_cast<float>(frame.height);
  const uint32_t* bits = const_cast<Gleam::MemoryImage*>(image)->GetBits();
  const auto stride = static_cast<ptrdiff_t>(image->Width());
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      // The stride is the whole picture's width, not the frame's, so the frame's own offset has to
      // be added to both row and column. The top byte of a pixel is its alpha.
      const uint32_t alpha = bits[(frame.y + y) * stride + frame.x + x] >> 24;
      if (alpha == 0) continue;
      // A mirrored spot shows its columns reversed: in a frame 10 wide, column 0 lands at 9. The
      // half added below takes the pixel's centre before scaling.
      const int column = spot.mirror() ? frame.width - 1 - x : x;
      g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(alpha)));
      g.FillRect(static_cast<int>(box.left + (static_cast<float>(column) + 0.5f) * kx),
                 static_cast<int>(box.top + (static_cast<float>(y) + 0.5f) * ky), 1, 1);
    }
  }
  g.SetColor(Gleam::Color(0, 0, 0));
  g.DrawRect(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right - box.left),
             static_cast<int>(box.bottom - box.top));
}

// The pointer leads into the data's own list, not to a copy, so it holds only as long as that list
// lives unchanged. An index of -1, meaning no state chosen, gives null like one past the end.
const logic::LightSourceAnimation* animation_record(const ObjInterface& obj, int state) {
  const std::shared_ptr<logic::LightSourcePresentationData> data = obj.light_source_data();
  if (!data || state < 0 || state >= static_cast<int>(data->light_source_animations.size())) return nullptr;
  return &data->light_source_animations[static_cast<size_t>(state)];
}

// Whether an update that took an a3d animation of cycle length c from t0 to t1 ended a cycle:
// its whole number of cycles changed, or its time went back. An animation of no length has no
// cycles to count.
bool a3d_cycle_completed(float t0, float t1, float c) {
  // A clock that went back has wrapped round, whatever the length. Otherwise, with a cycle of 2,
  // going from 1.9 to 2.1 changes the whole count from 0 to 1 and reports an end; a step across
  // several cycles still reports just one.
  if (t1 < t0) return true;
  if (!(c > 0)) return false;
  return std::trunc(t0 / c) != std::trunc(t1 / c);
}

// The placed animation's box as it lands, in black, and each pixel it covers as a white point of
// its own alpha.
void draw_outline(Gleam::Graphics& g, const gleam::a3d::AnimationRender& animation) {
  const math::Rect2<float> box = animation.out_box();
  if (!(box.right > box.left) || !(box.bottom > box.top)) return;
  const math::Vector2<float> at = animation.position();
  // The scale is a divisor below, so 0 is read as full size.
  const float scale = animation.scale() != 0 ? animation.scale() : 1.f;
  for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
    for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
      // Undoes the placement to ask the animation about a point in its own coordinates: placed at
      // 100 with scale 0.5, target column 110 is its column 20.
      const math::Point2<int> p{static_cast<int>((static_cast<float>(x) - at.x) / scale),
                                static_cast<int>((static_cast<float>(y) - at.y) / scale)};
      const uint32_t alpha = animation.hit(p) >> 24;
      if (alpha == 0) continue;
      g.SetColor(Gleam::Color(255, 255, 255, static_cast<int>(alpha)));
      g.FillRect(x, y, 1, 1);
    }
  }
  g.SetColor(Gleam::Color(0, 0, 0));
  g.DrawRect(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right - box.left),
             static_cast<int>(box.bottom - box.top));
}

}  // namespace

float curve_value(const IntensityCurve& curve, float x) {
  if (curve.empty()) return 0;
  // Finds the first key strictly after x, so an x exactly on a key has that key as the one before
  // and gets its exact value. Map keys are distinct and sorted, so the divisor is above zero. With
  // keys 0 to 0.2 and 2 to 1.0, x = 0.5 gives 0.2 + 0.5 * 0.8 / 2 = 0.4.
  const auto after = curve.upper_bound(x);
  if (after == curve.begin()) return after->second;
  if (after == curve.end()) return std::prev(after)->second;
  const auto before = std::prev(after);
  return before->second + (x - before->first) * (after->second - before->second) / (after->first - before->first);
}

ObjFireDrawer::ObjFireDrawer() = default;
ObjFireDrawer::~ObjFireDrawer() = default;

// The spot goes before the picture it points at. The count of completed cycles is kept on purpose
// of the caller's target, which is an absolute value of that same count.
void ObjFireDrawer::drop() {
  spot.reset();
  m_image.reset();
  m_animation_a3d_drawer.reset();
  file_name.clear();
}

float ObjFireDrawer::animation_time() const {
  if (spot) return spot->time();
  if (!m_animation_a3d_drawer) return 0.f;
  const std::shared_ptr<gleam::a3d::Animation>& animation = m_animation_a3d_drawer->animation();
  if (!animation || !(animation->duration() > 0)) {
    expect_failed("m_animation_a3d_drawer->animation() && m_animation_a3d_drawer->animation()->play_time() > 0");
    return 0.f;
  }
  // The a3d clock may run past the end, so it is folded into one cycle for the intensity curve: a
  // time of 5 with a duration of 2 reads as 1.
  return std::fmod(m_animation_a3d_drawer->time(), animation->duration());
}

// Loads the state's animation when there is none, then places and advances it. It runs with a step
// of 0 too, which loads and places a new state without moving its clock.
void ObjFireDrawer::update(const LightResources& resources, const ObjInterface& obj, int a, float dt) {
  const logic::PresentationDataPtr presentation_data = obj.presentation_data();
  const bool obj_shape = obj.shape() != nullptr;
  VAROK_EXPECT(!obj.obj_data() || (presentation_data && obj_shape));
  if (!obj.obj_data() || !presentation_data || !presentation_data->light_source) return;
  // A light that is out keeps no animation, so lighting it again builds a new one.
  if (!obj.light_on()) {
    drop();
    return;
  }
  const logic::LightSourceAnimation* light_source_animation = animation_record(obj, a);
  const logic::LightSourceAnimation* record = light_source_animation;
  // The index is compared as well as the name, because two states may share a file yet differ in
  // rows, play time, blending or junction point.
  if (record != nullptr && (record->file_name != file_name || a != state_index)) {
    drop();
    state_index = a;
    file_name = record->file_name;
  }
  // A load that yields nothing leaves both pointers empty, so the next update tries again.
  if (!spot && !m_animation_a3d_drawer) {
    if (!VAROK_EXPECT(light_source_animation) || resources.images == nullptr) return;
    const std::string& name = record->file_name;
    const std::string path = resources.objects_images_folder + "/" + name;
    // Flame pictures lie beside the objects' own, as their a3d animations do. The picture is
    // asked for first: the a3d reader would take a picture file for a damaged animation.
    m_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(resources.images->image(path));
    std::shared_ptr<gleam::a3d::Animation> model = m_image ? nullptr : resources.images->animation(path);
    if (model) {
      m_animation_a3d_drawer = std::make_shared<gleam::a3d::AnimationRender>(std::move(model));
    } else if (m_image) {
      // The flame's frames lie one under another.
      if (record->num_rows > 1) m_image->rows = record->num_rows;
      spot = std::make_shared<gleam::AnimationSpot>();
      spot->set_image(m_image.get());
      spot->set_play_time(record->play_time);
      spot->set_additive(record->additive);
      // Looping matters to the count: place_spot knows a finished cycle by the time jumping back.
      spot->set_loop(true);
      spot->play();
    } else {
      expect_failed(("Не загрузилась ни картинка ни a3d по пути: " + name).c_str());
    }
  }
  // Both placing methods use the shape to find the fire point and the record for the junction
  // point, so without either the flame stays where it was.
  if (record == nullptr || !obj.shape()) return;
  if (m_animation_a3d_drawer) {
    place_a3d(obj, record->junction_point, dt);
  } else if (spot) {
    place_spot(obj, record->junction_point, dt);
  }
}

void ObjFireDrawer::place_a3d(const ObjInterface& obj, math::Vector2<float> j, float dt) {
  gleam::a3d::AnimationRender& animation = *m_animation_a3d_drawer;
  // Taken before the step, to be compared with the time after it.
  const float t0 = animation.time();
  const float cycle_time = animation.animation() ? animation.animation()->duration() : 0.f;
  VAROK_EXPECT(cycle_time > 0);
  const logic::ObjDrawingParams& light = obj.position().light;
  // The animation mirrors about its own origin, which the junction point is measured from.
  if (light.mirror_x) j.x = -j.x;
  if (light.mirror_y) expect_failed("!light_source_drawing_params.reflection_ver");
  animation.set_mirror(light.mirror_x);
  const float s = light.scale;
  animation.set_scale(s);
  const logic::PresentationDataPtr presentation_data = obj.presentation_data();
  const logic::Vector2F fire = obj.shape()->texture_point_to_screen(presentation_data->light_source->fire_point);
  // Puts the scaled junction point exactly on the fire point. With the fire at x = 200, a junction
  // of 10 and scale 0.5 the origin goes to 195; mirrored, the junction is -10 and the origin goes
  // to 205.
  animation.set_position(fire.x - j.x * s, fire.y - j.y * s);
  animation.add_time(dt);
  if (a3d_cycle_completed(t0, animation.time(), cycle_time)) ++completed_cycles;
}

void ObjFireDrawer::place_spot(const ObjInterface& obj, math::Vector2<float> j, float dt) {
  const logic::ObjDrawingParams& light = obj.position().light;
  const math::Point2<int> size = spot->frame_size();
  const float w = static_cast<float>(size.x);
  const float h = static_cast<float>(size.y);
  // A strip's junction point is measured from the frame's left edge, so mirroring reflects it
  // within the width: 10 in a frame 40 wide becomes 30.
  if (light.mirror_x) j.x = w - j.x;
  if (light.mirror_y) expect_failed("!light_source_drawing_params.reflection_ver");
  spot->set_mirror(light.mirror_x);
  const float s = light.scale;
  spot->set_scale(s);
  const logic::PresentationDataPtr presentation_data = obj.presentation_data();
  const logic::Vector2F fire = obj.shape()->texture_point_to_screen(presentation_data->light_source->fire_point);
  // The spot scales about its centre.
  spot->set_float_position({fire.x - j.x * s - w * (1 - s) / 2, fire.y - j.y * s - h * (1 - s) / 2});
  // The looped time is smaller after the step than before only when it wrapped, which counts as
  // one cycle.
  const float t0 = spot->time();
  spot->update(dt);
  if (spot->time() < t0) ++completed_cycles;
}

// The debug outline is drawn after the flame so that it lies over it.
void ObjFireDrawer::draw(Gleam::Graphics& g) const {
  if (disable_fire_draw.value()) return;
  if (spot) {
    spot->draw(g);
    if (fire_debug_out.value()) draw_outline(g, *spot);
  } else if (m_animation_a3d_drawer) {
    m_animation_a3d_drawer->render(g);
    if (fire_debug_out.value()) draw_outline(g, *m_animation_a3d_drawer);
  }
}

void ObjLightSourceDrawer::update(const ObjInterface& obj, float dt) {
  const std::shared_ptr<logic::LightSourcePresentationData> data = obj.light_source_data();
  if (!data || data->light_source_animations.empty()) return;
  // The fire drawer needs a valid index: there is none before the first update, after the light
  // was out, or when the list has become shorter.
  if (animation_record(obj, m_state_index) == nullptr) choose_state(obj);
  m_fire.update(m_resources, obj, m_state_index, dt);
  // Checked again once the clock has moved, so a state that has just ended gives way in this same
  // update and the intensity below reads the new state's curve at the new state's time. With the
  // light out this resets the index to -1.
  choose_state(obj);
  if (!obj.light_on()) {
    m_intensity = 0;
  } else {
    m_intensity = m_curve.empty() ? 1.0f : curve_value(m_curve, m_fire.animation_time());
  }
}

void ObjLightSourceDrawer::choose_state(const ObjInterface& obj) {
  const std::shared_ptr<logic::LightSourcePresentationData> data = obj.light_source_data();
  if (!obj.light_on() || !data || data->light_source_animations.empty()) {
    m_state_index = -1;
    return;
  }
  const int count = static_cast<int>(data->light_source_animations.size());
  if (m_state_index < 0 || m_state_index >= count) {
    set_state(obj, 0);
    compute_target(obj);
  } else if (m_fire.completed_cycles >= m_target_cycles) {
    // Goes round to the first state after the last. With a single state the index stays the same,
    // set_state returns at once and the animation plays on; only the target is drawn anew.
    set_state(obj, (m_state_index + 1) % count);
    compute_target(obj);
  }
}

void ObjLightSourceDrawer::compute_target(const ObjInterface& obj) {
  const std::shared_ptr<logic::LightSourcePresentationData> data = obj.light_source_data();
  const size_t changing = data ? data->animations_changing.size() : 0;
  if (!data || m_state_index < 0 || static_cast<size_t>(m_state_index) >= changing ||
      changing != data->light_source_animations.size()) {
    // A target of 0 counts as reached at once; a light with one state simply stays on it.
    m_target_cycles = 0;
    return;
  }
  // The target is an absolute count, not a number of cycles left. With 7 cycles done and a range
  // of 2 to 4, the remainder by 3 adds at most 2, so the target is at most 7 + 4 = 11.
  const logic::LightSourceAnimationChanging& range = data->animations_changing[static_cast<size_t>(m_state_index)];
  const int min = range.times_min;
  const int max = range.times_max;
  int cycles = min;
  // A range given the wrong way round would divide by zero or go negative: its minimum serves.
  if (VAROK_EXPECT(min <= max)) cycles += platform::rand() % (max - min + 1);
  m_target_cycles = m_fire.completed_cycles + cycles;
}

void ObjLightSourceDrawer::set_state(const ObjInterface& obj, int state) {
  if (state == m_state_index) return;
  m_state_index = state;
  m_curve.clear();
  if (const logic::LightSourceAnimation* record = animation_record(obj, state)) {
    // Keys sharing a time overwrite each other, so the last one listed holds.
    for (const g::ValueKey& key : record->lighting_animation) m_curve[key.time] = key.value;
  }
  // Dropping first restarts the flame even if the new state uses the same file. The update with no
  // time step then loads and places it, so it can be drawn and its time read right away without
  // counting a cycle.
  m_fire.drop();
  m_fire.update(m_resources, obj, state, 0);
}

void ObjLightSourceDrawer::draw_in_order(Gleam::Graphics& g, const ObjInterface& obj, int order) const {
  if (!obj.light_on()) return;
  const logic::PresentationDataPtr presentation_data = obj.presentation_data();
  if (!VAROK_EXPECT(presentation_data && presentation_data->light_source)) return;
  // The presentation names a single order, so of the calls below and above the object only the
  // matching one draws the flame.
  if (presentation_data->light_source->draw_order == order) m_fire.draw(g);
}

void ObjLightSourceDrawer::draw_below(Gleam::Graphics& g, const ObjInterface& obj) const {
  draw_in_order(g, obj, logic::presentation_data::below_obj);
}

void ObjLightSourceDrawer::draw_above(Gleam::Graphics& g, const ObjInterface& obj) const {
  draw_in_order(g, obj, logic::presentation_data::above_obj);
  if (!debug_out.value() || !obj.light_on()) return;
  // A skin without the debug font writes nothing rather than ending the game over a debug key.
  Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
  if (font == nullptr) return;
  // With a level given, the offsets of the object's plane and window are added; otherwise the text
  // goes to the raw position.
  const logic::Vector2F at =
      m_resources.game != nullptr ? obj_plane_position(*m_resources.game, obj.position()) : obj.position().pos;
  const int x = static_cast<int>(at.x);
  const int y = static_cast<int>(at.y);
  g.SetFont(font);
  g.SetColor(Gleam::Color(255, 255, 255));
  g.DrawString(wide("state_index = " + std::to_string(m_state_index)), x, y);
  g.DrawString(wide("intensity = " + std::to_string(m_intensity)), x, y + 30);
  g.DrawString(wide("time = " + std::to_string(animation_time())), x, y + 60);
}

}  // namespace varok::game::gui

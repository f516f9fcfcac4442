/*
 * Holds a picture by name and passes drawing and timing on to the form it took. load() looks for
 * an image first and asks for an a3d animation only when there is none. set_animation_params() can
 * then wrap the image in an AnimationSpot, so it has to follow load(). Timing queries ask the
 * frame animation first and the a3d animation second. The position is kept here as well, so one
 * set before loading still reaches what is created later.
 */
#include "Core/UniversalDrawer.h"

#include <cmath>

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/Animation.h"
#include "src/varok/gleam/a3d/AnimationRender.h"

namespace varok::game::lib {

namespace {

class PlacedA3d final : public PlacedAnimation {
 public:
  explicit PlacedA3d(std::shared_ptr<gleam::a3d::Animation> animation) : m_render(std::move(animation)) {}
  void set_position(math::Vector2<float> position) override { m_render.set_position_point(position); }
  void advance(float seconds) override { m_render.add_time(seconds); }
  float time() const override { return m_render.time(); }
  void set_time(float seconds) override { m_render.set_time(seconds); }
  // The check keeps a null animation() from being dereferenced when the render holds none.
  float duration() const override { return m_render.has_animation() ? m_render.animation()->duration() : 0; }
  void render(Gleam::Graphics& g) override { m_render.render(g); }

 private:
  gleam::a3d::AnimationRender m_render;
};

std::unique_ptr<PlacedAnimation> make_placed_a3d(std::shared_ptr<gleam::a3d::Animation> animation) {
  return std::make_unique<PlacedA3d>(std::move(animation));
}

// Never null: it starts at the default and the setter swaps null for it, so load() calls it
// unchecked. All drawers share it, and animations already placed are not affected by a change.
UniversalDrawer::PlacedAnimationMaker g_placed_animation_maker = &make_placed_a3d;

bool whole(float v) { return std::floor(v) == v; }

}  // namespace

void UniversalDrawer::set_placed_animation_maker(PlacedAnimationMaker maker) {
  g_placed_animation_maker = maker != nullptr ? maker : &make_placed_a3d;
}

UniversalDrawer::UniversalDrawer() = default;
UniversalDrawer::~UniversalDrawer() = default;

bool UniversalDrawer::load(const std::string& name, ImagesCache* cache) {
  m_image = cache != nullptr ? cache->image(name) : gleam::skin_access().get_image_ptr(name, false);
  if (!m_image) {
    // Without a cache of its own the file is read through a passing one.
    std::shared_ptr<gleam::a3d::Animation> animation =
        cache != nullptr ? cache->animation(name) : ImagesCache().animation(name);
    if (animation) {
      // A maker may return null; m_animation then keeps what it held.
      if (std::unique_ptr<PlacedAnimation> placed = g_placed_animation_maker(animation)) {
        placed->set_position(m_position);
        m_animation = std::move(placed);
      }
    }
  }
  // An image found now beside an a3d animation left from an earlier load makes both sides true, so
  // the result is false, as it is when neither is held.
  return static_cast<bool>(m_image) != static_cast<bool>(m_animation);
}

void UniversalDrawer::preload(ImagesCache& cache, const std::string& name) {
  cache.image(name);
  cache.animation(name);
}

void UniversalDrawer::set_animation_params(const AnimationParams& params) {
  if (m_animation) {
    expect_failed("TODO: UniversalDrawer::set_animation_params for a3d ");
    return;
  }
  // The spot needs a MemoryImage; the cast also gives null when no image is loaded, so both cases
  // end in the same report.
  auto* image = dynamic_cast<Gleam::MemoryImage*>(m_image.get());
  if (image == nullptr) {
    expect_failed("m_image");
    return;
  }
  auto frames = std::make_shared<gleam::AnimationSpot>();
  frames->set_image(image);
  if (params.rows != 0) expect_failed("TODO anim_data->set_num_rows");
  if (params.play_time > 0) frames->set_play_time(params.play_time);
  frames->set_loop(params.loop);
  // set_position() reaches only a spot that already exists, so a new one has to be given the
  // current position here.
  frames->set_float_position(m_position);
  m_frames = std::move(frames);
  m_frames_image = m_image;
}

void UniversalDrawer::set_position(math::Vector2<float> position) {
  m_position = position;
  if (m_animation) m_animation->set_position(position);
  if (m_frames) m_frames->set_float_position(position);
}

void UniversalDrawer::update(float seconds) {
  if (!m_shown) return;
  if (m_animation) m_animation->advance(seconds);
  if (m_frames) m_frames->update(seconds);
}

void UniversalDrawer::draw(Gleam::Graphics& g) {
  if (!m_shown) return;
  if (m_image) {
    if (m_frames)
      m_frames->draw(g);
    else if (whole(m_position.x) && whole(m_position.y))
      g.DrawImage(m_image.get(), static_cast<int>(m_position.x), static_cast<int>(m_position.y));
    else
      g.DrawImageSubpixel(m_image.get(), m_position.x, m_position.y);
  }
  if (m_animation) m_animation->render(g);
}

void UniversalDrawer::restart() {
  m_shown = true;
  if (m_frames) {
    m_frames->set_time(0);
    m_frames->play();
  }
}

void UniversalDrawer::stop() {
  m_shown = false;
  if (m_frames) m_frames->stop();
  // The a3d animation is rewound here because restart() sets only the frame animation back to 0.
  if (m_animation) m_animation->set_time(0);
}

bool UniversalDrawer::is_playing() const {
  if (m_frames) return m_frames->is_playing() && !m_frames->is_paused();
  // The end itself still counts: with a duration of 2 s, a time of 2.0 is playing and 2.1 is not.
  // A still image, below, plays for as long as it is shown.
  if (m_animation) return m_shown && m_animation->time() <= m_animation->duration();
  return m_shown;
}

float UniversalDrawer::time() const {
  if (m_frames) return m_frames->time();
  if (m_animation) return m_animation->time();
  return 0;
}

void UniversalDrawer::set_time(float seconds) {
  if (m_frames) m_frames->set_time(seconds);
  if (m_animation) m_animation->set_time(seconds);
}

float UniversalDrawer::play_time_total() const {
  if (m_frames) return m_frames->play_time();
  if (m_animation) return m_animation->duration();
  return 0;
}

std::shared_ptr<gleam::AnimationData> UniversalDrawer::animation_data() const {
  return m_frames ? m_frames->animation_data() : nullptr;
}

}  // namespace varok::game::lib

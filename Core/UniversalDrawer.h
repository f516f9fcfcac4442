#pragma once
// A picture that a mini-game names without saying what it is: a still image (which it can turn
// into a frame animation) or, when no image of that name exists, an a3d animation. Whichever it
// holds is updated, drawn, restarted and stopped behind one interface.
#include <memory>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {
class AnimationData;
class AnimationSpot;
namespace a3d {
class Animation;
}
}  // namespace varok::gleam

namespace varok::game::lib {

class ImagesCache;

// What the drawer asks of an a3d animation placed on the screen: the a3d library's placed
// animation unless a test installs a maker of its own.
class PlacedAnimation {
 public:
  virtual ~PlacedAnimation() = default;
  virtual void set_position(math::Vector2<float> position) = 0;
  virtual void advance(float seconds) = 0;
  virtual float time() const = 0;
  virtual void set_time(float seconds) = 0;
  // 0 without an animation.
  virtual float duration() const = 0;
  virtual void render(Gleam::Graphics& g) = 0;
};

class UniversalDrawer {
 public:
  using PlacedAnimationMaker = std::unique_ptr<PlacedAnimation> (*)(std::shared_ptr<gleam::a3d::Animation> animation);
  // Null restores the a3d library's placed animation.
  static void set_placed_animation_maker(PlacedAnimationMaker maker);

  struct AnimationParams {
    // Seconds; 0 keeps the frame data's own.
    float play_time = 0;
    int rows = 0;
    bool loop = false;
  };

  UniversalDrawer();
  ~UniversalDrawer();
  UniversalDrawer(const UniversalDrawer&) = delete;
  UniversalDrawer& operator=(const UniversalDrawer&) = delete;

  // The image of the name (from the cache, else the language skin), else its a3d animation. True
  // when exactly one of the two is held afterwards: an a3d animation of an earlier load stays
  // unless the new name is one too.
  bool load(const std::string& name, ImagesCache* cache);
  // Loads both kinds into the cache, for a later load through it.
  static void preload(ImagesCache& cache, const std::string& name);
  // Turns the image into a frame animation; a3d animations take no parameters.
  void set_animation_params(const AnimationParams& params);
  void set_position(math::Vector2<float> position);
  math::Vector2<float> position() const { return m_position; }

  // Both do nothing while hidden.
  void update(float seconds);
  // The image first, the a3d animation over it.
  void draw(Gleam::Graphics& g);
  // Shows, and plays the frame animation from its start.
  void restart();
  // Hides and rewinds.
  void stop();

  bool is_shown() const { return m_shown; }
  bool is_playing() const;
  float time() const;
  void set_time(float seconds);
  // One pass of the frame animation, else the a3d animation's duration.
  float play_time_total() const;
  std::shared_ptr<gleam::AnimationData> animation_data() const;

  const std::shared_ptr<Gleam::Image>& image() const { return m_image; }
  gleam::AnimationSpot* frame_animation() const { return m_frames.get(); }
  PlacedAnimation* placed_animation() const { return m_animation.get(); }

 private:
  bool m_shown = true;
  math::Vector2<float> m_position;
  std::shared_ptr<Gleam::Image> m_image;
  std::shared_ptr<gleam::AnimationSpot> m_frames;
  // The spot only points at its picture: a later load replaces m_image, and the spot must not be
  // left on a freed one.
  std::shared_ptr<Gleam::Image> m_frames_image;
  std::shared_ptr<PlacedAnimation> m_animation;
};

}  // namespace varok::game::lib

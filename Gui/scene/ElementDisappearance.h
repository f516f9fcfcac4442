#pragma once
// The small effects of task-element pictures: a fade in, a fade out, a wipe along a recorded
// brush stroke and a cross-out of the text lines with a pen following the stroke. Their owners
// (the task-list panel and its elements, the hint image, the bonus-task panel) update them once
// per frame, draw them and drop them when they report that they are finished. The two alpha
// fades also fade tooltips in and out, the glowing contour of a brush take and a compound
// object's appearing part in.
//
// Parameters that would keep an effect running for ever (a fade target beyond 0..255, a fade
// without speed, a stroke or a striking of no time) make it finish at once: a panel waits for
// its elements' effects before it takes the next task list, so an endless effect would hold the
// level.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class SkinAccess;
}

namespace varok::game::gui {

class BrushEffect;

class ElementDisappearance {
 public:
  ElementDisappearance() = default;
  ElementDisappearance(const ElementDisappearance&) = delete;
  ElementDisappearance& operator=(const ElementDisappearance&) = delete;
  virtual ~ElementDisappearance() = default;
  virtual void update(float dt) = 0;
  virtual void draw(Gleam::Graphics& g, math::Point2<int> point) = 0;
  virtual void draw(Gleam::Graphics& g, math::Vector2<float> point) = 0;
  // What lies over the effect (the brush, the pen).
  virtual void draw_overlay(Gleam::Graphics& /*g*/, math::Vector2<float> /*point*/, bool /*whole_pixels*/) {}
  virtual bool is_finished() const = 0;
};

struct AlphaFadeParams {
  float alpha_dst = 0;
  float alpha_speed = 255;
};

using ImagePtr = std::shared_ptr<Gleam::MemoryImage>;

// The picture and its alpha, moving towards `alpha_dst` at `alpha_speed` per second.
class AlphaFade : public ElementDisappearance {
 public:
  float alpha() const { return m_alpha; }
  const ImagePtr& image() const { return m_image; }
  float alpha_dst() const { return m_alpha_dst; }
  // The target as kept (within 0..255) and the speed.
  AlphaFadeParams params() const { return {m_alpha_dst, m_alpha_speed}; }

 protected:
  AlphaFade(ImagePtr picture, float alpha, const AlphaFadeParams& params);
  // Also when there is no speed: such a fade would never get there.
  bool reached(bool beyond) const { return beyond || m_alpha_speed <= 0; }

  ImagePtr m_image;
  float m_alpha;
  float m_alpha_dst;
  float m_alpha_speed;
};

class AppearanceByAlpha : public AlphaFade {
 public:
  // False, with nothing read, unless both "alpha_dst" and "alpha_speed" exist; an unreadable
  // value gives 255.
  static bool read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params);

  AppearanceByAlpha(ImagePtr picture, float alpha, const AlphaFadeParams& params)
      : AlphaFade(std::move(picture), alpha, params) {}
  void update(float dt) override;
  void draw(Gleam::Graphics& g, math::Point2<int> point) override;
  void draw(Gleam::Graphics& g, math::Vector2<float> point) override;
  bool is_finished() const override { return reached(m_alpha_dst <= m_alpha); }
};

// Drawn straight onto the destination picture: the context's translation and clip do not apply.
class DisappearanceByAlpha : public AlphaFade {
 public:
  // As the appearance's, but an unreadable "alpha_dst" gives 0.
  static bool read_params(gleam::SkinAccess& skin, const std::string& node, AlphaFadeParams& params);

  DisappearanceByAlpha(ImagePtr picture, float alpha, const AlphaFadeParams& params)
      : AlphaFade(std::move(picture), alpha, params) {}
  void update(float dt) override;
  void draw(Gleam::Graphics& g, math::Point2<int> point) override;
  void draw(Gleam::Graphics& g, math::Vector2<float> point) override;
  bool is_finished() const override { return reached(m_alpha <= m_alpha_dst); }
};

struct DisappearanceByBrushParams {
  std::string brush_path_fname;
  float playing_time = 1;
  float image1_appear_time = 0;
  math::Point2<int> brush_shift;
};

class DisappearanceByBrush : public ElementDisappearance {
 public:
  // From the common skin: false unless "brush_path_fname", "playing_time" and
  // "image1_appear_time" all exist.
  static bool read_params(const std::string& node, DisappearanceByBrushParams& params);
  static std::string stroke_file(const std::string& folder, bool with_appear_image);

  DisappearanceByBrush(ImagePtr picture, ImagePtr appear_picture, const DisappearanceByBrushParams& params);
  ~DisappearanceByBrush() override;
  void update(float dt) override;
  void draw(Gleam::Graphics& g, math::Point2<int> point) override;
  void draw(Gleam::Graphics& g, math::Vector2<float> point) override;
  void draw_overlay(Gleam::Graphics& g, math::Vector2<float> point, bool whole_pixels) override;
  bool is_finished() const override;
  void start_brush();
  int state() const { return m_state; }
  float appear_alpha() const { return m_appear_alpha; }
  const BrushEffect& brush() const { return *m_brush; }
  // The stroke file that was (or would be) loaded.
  std::string stroke_file() const { return stroke_file(m_params.brush_path_fname, m_image_appear != nullptr); }

 private:
  void draw_at(Gleam::Graphics& g, math::Vector2<float> point, bool whole);

  int m_state = 1;
  ImagePtr m_image;
  ImagePtr m_image_appear;
  ImagePtr m_brush_image;
  float m_appear_alpha = 0;
  DisappearanceByBrushParams m_params;
  std::unique_ptr<BrushEffect> m_brush;
  // Set when the stroke cannot play (no file, no time): the wipe ends at once.
  bool m_done_at_once = false;
};

struct DisappearanceByCrossParams {
  float cross_time = 1;
  float alpha_dst = 0;
  float alpha_speed = 255;
  float instrument_alpha_dst = 0;
  float instrument_alpha_speed = 255;
  math::Point2<int> instrument_shift;
};

class DisappearanceByCross : public ElementDisappearance {
 public:
  static bool read_params(gleam::SkinAccess& skin, const std::string& node, DisappearanceByCrossParams& params);

  DisappearanceByCross(math::Point2<int> box_size, std::vector<ImagePtr> lines, ImagePtr cross, ImagePtr pen,
                       const DisappearanceByCrossParams& params);
  void update(float dt) override;
  void draw(Gleam::Graphics& g, math::Point2<int> point) override;
  void draw(Gleam::Graphics& g, math::Vector2<float> point) override;
  void draw_overlay(Gleam::Graphics& g, math::Vector2<float> point, bool whole_pixels) override;
  bool is_finished() const override;
  int state() const { return m_state; }
  float progress() const { return m_progress; }
  float alpha() const { return m_alpha; }
  float pen_alpha() const { return m_pen_alpha; }
  math::Vector2<float> pen_position() const { return m_pen_position; }

 private:
  int m_state = 0;
  math::Point2<int> m_box;
  std::vector<ImagePtr> m_lines;
  ImagePtr m_cross;
  ImagePtr m_pen;
  float m_progress = 0;
  float m_alpha = 255;
  float m_pen_alpha = 255;
  DisappearanceByCrossParams m_params;
  math::Vector2<float> m_pen_position;
  bool m_pen_placed = false;
};

// A fade target brought into the alpha scale.
float clamp_alpha(float alpha);

}  // namespace varok::game::gui

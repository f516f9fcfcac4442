#pragma once
// A soft round brush that paints a private working copy of a picture in or out: along a stroke
// recorded earlier and kept in a "brush_data.dat" file (playing), or under the pointer while a
// stroke is recorded (painting by hand). It does not draw; its owner draws the working copy, the
// tiles or the mesh every frame.
//
// The stroke file is an object stream: u8 version 0, the source picture's cell width and height
// (u32), the brush (u8 field count, size, alpha_max, smooth_len), then the position, angle and
// alpha key lists. Only the positions paint; the angles and alphas are kept, saved and played.
#include <memory>
#include <string>
#include <string_view>

#include "logic/BrushParams.h"
#include "logic/GridMesh.h"
#include "logic/ImageTiles.h"
#include "src/varok/g/CurveKeys.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

// "simple", "from_parts", "regular_triangles"; another name is reported and gives 3.
int brush_image_type_from_str(std::string_view name);

class BrushEffect {
 public:
  enum ImageType { image_type_simple = 0, image_type_from_parts = 1, image_type_with_regular_triangles = 2 };
  enum PaintMode { paint_mode_appear = 0, paint_mode_disappear = 1 };
  enum State { state_idle = 0, state_painting = 1, state_playing = 2 };

  BrushEffect();
  ~BrushEffect();
  BrushEffect(const BrushEffect&) = delete;
  BrushEffect& operator=(const BrushEffect&) = delete;

  // The picture and how it is painted: a copy of it, its tiles (10 x 10) or a mesh with a point
  // every `grid_step` pixels. A null picture is reported and changes nothing.
  void set_image(const std::shared_ptr<Gleam::Image>& image, int image_type, int grid_step);
  // Drops the pictures and the brush mask; the state and the stroke stay.
  void clear();

  // Reads a stroke file, scaling it to the picture when it was recorded on another size. A file
  // that cannot be opened, is damaged or names a source picture without pixels raises
  // io::Failure and leaves the stroke and brush as they were.
  void load(const std::string& path);
  // Writes the stroke and the brush through a temporary file renamed over the old one; raises
  // io::Failure, the old file kept, when it cannot be written.
  void save(const std::string& path) const;

  // Starts playing the stroke over `play_time` seconds, from a picture reset for the mode.
  void play(int mode, float play_time);
  // Advances the stroke by dt x its duration / play time and paints the part passed. A stroke
  // without duration, or played in no time, is painted whole at once and finishes.
  void update_playing(float dt);

  // Starts a stroke by hand at the position; nothing is painted yet.
  void begin_stroke(math::Vector2<float> position, const lib::BrushParams& brush, int mode);
  // Records the position dt seconds after the last and paints the segment from it.
  void move_brush(float dt, math::Vector2<float> position);
  void stop();

  int state() const;
  bool is_finished() const;
  math::Vector2<float> brush_position() const;
  float stroke_duration() const;
  float played_time() const;
  float play_time() const;
  int image_type() const;
  bool has_picture() const;
  const std::shared_ptr<Gleam::MemoryImage>& parts_image() const;
  lib::ImageTiles& tiles();
  lib::GridMesh& mesh();
  const g::CurveKeys& stroke_keys() const;
  const lib::BrushParams& brush() const;
  // The brush as offsets with opacities, for the stroke editor's cursor.
  const std::shared_ptr<const lib::BrushMask>& brush_mask() const;

  void set_brush(const lib::BrushParams& brush);
  void reset_alpha(int mode);
  void paint_segment(math::Point2<int> from, math::Point2<int> to);
  static void draw_brush_mask(Gleam::Graphics& g, math::Point2<int> position, const lib::BrushMask& mask);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui

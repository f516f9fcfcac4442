#pragma once
// What one presentation of one object was prepared into: the picture as drawn (the image cache),
// where it sits against the object's position, its frame data and the lazily found visible boxes
// of its frames. The hit shape answers from exactly these, so that clicks follow the drawing.
#include <limits>
#include <memory>
#include <vector>

#include "Gui/scene/CompoundOutPartDrawer.h"
#include "logic/ObjDrawingParams.h"
#include "logic/ObjsDataManager.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Color;
class Graphics;
class MemoryImage;
}

namespace varok::gleam::a3d {
class Animation;
class AnimationRender;
}

namespace varok::game::gui {

using RectF = math::Rect2<float>;
using RectI = math::Rect2<int>;

// How much stronger the colour filter made the picture's alphas: the fifth of its values after
// brightness, contrast, saturation and hue. Hit tests take pixel alphas as divided by (this + 1).
inline float filter_alpha(const logic::ObjDrawingParams& params) { return params.values[4]; }

// The factor that shrinks a W x H frame to the box of the quad's corners, and whether it is worth
// a smaller texture (below 0.95).
float down_scale_factor(const logic::ObjDrawingParams& params, float w, float h);

// Whether the params recolour the picture (or, for a single frame, mirror it), so that it needs a
// prepared copy rather than the loaded picture itself.
bool changes_pixels(const logic::ObjDrawingParams& params, bool single);

// debug/@draw_image_visible_box: outlines of what objects cover, for laying out levels.
bool draw_image_visible_box();
// Sets it, for tests and the developer's tools.
void set_draw_image_visible_box(bool on);

// The outline of the box on its own outermost pixels.
void draw_outline(Gleam::Graphics& g, const RectF& box, const Gleam::Color& colour);

// The whole screen, which rain and placed animations cover.
RectF screen_box();

// An object's compound parts as its state shows them: how many, and which are shown.
struct PartsState {
  unsigned count = 0;
  std::vector<bool> shown;

  // Every one of the presentation's parts shown: for pictures of the presentation itself, out of
  // any object's state.
  static PartsState all_shown(const logic::PresentationData& data);
  friend bool operator==(const PartsState&, const PartsState&) = default;
};

class PresentationDrawer {
 public:
  logic::PresentationDataPtr presentation_data;
  logic::ObjDrawingParams params;
  std::shared_ptr<gleam::AnimationData> animation_orig_data;
  std::shared_ptr<Gleam::MemoryImage> texture_prepared;
  std::shared_ptr<Gleam::MemoryImage> image_cache;
  logic::Vector2F image_cache_shift;
  bool image_cache_shift_inited = false;
  // Frame strips play from the cache itself; a still cache always shows frame 0.
  int frame_index = 0;
  std::vector<RectI> frames_visible_boxes;
  // The placed animation of a placed-animation presentation: its model is loaded once, later
  // params only mirror and scale it.
  std::shared_ptr<gleam::a3d::AnimationRender> animation_3d;
  // 0..1: how far a cyclic picture has scrolled across its output width.
  float scroll_phase = 0.f;
  // Frame strip playback: seconds into the strip and whether it runs.
  float strip_time = 0.f;
  bool strip_playing = false;
  // When a stopped looped strip plays again; +infinity while none is due.
  float next_start_time = std::numeric_limits<float>::infinity();

  // The presentation becomes the one drawn: a strip plays from its start.
  void start();
  void stop();
  // Moves a playing strip on; a strip that loops without pauses wraps, any other stops at its end.
  void advance_strip(float dt);
  bool strip_loops() const;
  // The strip's play time as its player keeps it, in whole milliseconds; 0 without a strip.
  float strip_play_time() const;
  // The strip's frame at that many seconds into it; 0 without a strip.
  int frame_at(float time) const;

  // Prepares the picture for the params from the loaded source and its frames; nothing is redone
  // when the params are those of the last build. Without a usable source the presentation stays
  // undrawn.
  void build_caches(const logic::ObjDrawingParams& params, const std::shared_ptr<Gleam::MemoryImage>& source,
                    const std::shared_ptr<gleam::AnimationData>& frames);
  // The same, first taking the object's parts state, which every call copies, built or not.
  void build_caches(const logic::ObjDrawingParams& params, const PartsState& parts,
                    const std::shared_ptr<Gleam::MemoryImage>& source,
                    const std::shared_ptr<gleam::AnimationData>& frames);
  PartsState parts_state;
  // Whether the parts state and the part drawers both fit the presentation's part records: only
  // then are the parts drawn, hit and counted in the box.
  bool parts_agree() const;
  // Whether the object's state shows the part.
  bool part_shown(size_t index) const;
  // Whether build_caches would do anything for these params: they changed, or part of the source
  // picture waits to be filtered again.
  bool needs_build(const logic::ObjDrawingParams& params_in) const;
  // Grows by one with every build from a source picture; -1 before the first.
  int build_count = -1;
  float texture_scaling = 1.f;

  // A compound presentation's parts, kept through builds with their states; drawn as the parts
  // state shows them.
  std::vector<CompoundOutPartDrawer> parts;
  // The glow outline of every frame, made at the first contour drawn after a build.
  mutable std::vector<std::shared_ptr<Gleam::MemoryImage>> contours_frames;
  mutable int contours_build = -1;
  // The outline width they were made with: they stand that far out of the frame.
  mutable uint32_t contours_width = 0;
  void create_contours() const;
  // The current frame's outline, added to what lies under it.
  void draw_contour(Gleam::Graphics& g, const logic::Vector2F& position) const;

  // Draws the prepared picture for an object at the position, at whole pixels. Rain and placed
  // animations draw nothing yet, nor do a compound presentation's parts.
  void draw(Gleam::Graphics& g, const logic::Vector2F& position) const;

  int out_type() const;
  bool has_frame_animation() const;
  int current_frame() const { return has_frame_animation() ? frame_index : 0; }
  // Frame 0 of the whole cache when there is no frame data.
  gleam::AnimationFrame frame_record(unsigned index) const;
  // A strip is mirrored as it plays: each frame flips inside the strip's logical frame box, as a
  // mirrored spot flips it, so its horizontal offset in that box changes with the mirroring.
  bool frames_mirrored() const { return has_frame_animation() && params.mirror_x; }
  int frame_offset_x(const gleam::AnimationFrame& f) const;
  gleam::AnimationFrame current_frame_record() const { return frame_record(static_cast<unsigned>(current_frame())); }
  logic::Vector2F draw_position(const logic::Vector2F& position) const;
  // The layout box: a still's cache, a strip's whole frame box, a compound's base widened by its
  // shown parts.
  RectF box(const logic::Vector2F& position) const;
  // What drawing at the position covers: a strip's current frame, a placed animation's own
  // bounds; else the layout box.
  RectF drawn_box(const logic::Vector2F& position) const;

 private:
  void rebuild_parts();

  // The params as asked for: the built ones may have been fitted to the picture since.
  logic::ObjDrawingParams m_built_params;
  bool m_built = false;
  // The source recoloured (and a single frame mirrored) at its own size, before any down-scaling;
  // empty while the source is drawn as it is.
  std::shared_ptr<Gleam::MemoryImage> m_texture_filtered;
};

}  // namespace varok::game::gui

#pragma once
// The blots penalty: each blot foul covers the play area with a layer of ink blots, more and larger
// ones as the level's blot fouls add up, and the player rubs them off with the mouse before the
// level takes clicks again. The layer is counted in visible pixels once when it is made and then
// only near each move of the brush. The autosave keeps the count and the layer as rubbed so far,
// the picture in a file beside the save that the save writes with it.
#include <memory>
#include <string>

#include "Core/LevelStateIo.h"
#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class MemoryImage;
}  // namespace Gleam

namespace varok::game::gui {

class GameDesktop;

// How many blots a layer gets, and how large, after `count` blot fouls of the level: the start
// values first, then the number grows by steps up to a limit and the scale grows up to 1.
struct BlotGrowth {
  int num_start = 1;
  unsigned num_inc_start = 1;
  unsigned num_inc_finish = 3;
  int num_inc = 1;
  float scale_start = 0.25f;
  unsigned scale_inc_start = 3;
  float scale_inc = 0.25f;

  int blots_number(unsigned count) const;
  float blot_scale(unsigned count) const;
  // "blots_num" and "blot_scale" below the path of the common skin, with the defaults above.
  static BlotGrowth from_skin(const std::string& path);
};

// Pixels of the image whose alpha is at least `alpha_min` and whose distance to the segment a-b is
// at most r: the rows of the segment and r further, and in each the band the brush sweeps.
int count_visible_near_segment(Gleam::MemoryImage& image, math::Point2<int> a, math::Point2<int> b, float r,
                               int alpha_min);
// Every pixel with an alpha of at least `alpha_min`.
int count_visible(Gleam::MemoryImage& image, int alpha_min);

// The blot record: u8 0, u32 count, i32 origin x and y, u32 visible pixels left and at the start.
struct BlotRecord {
  uint32_t count = 0;
  int32_t origin_x = 0;
  int32_t origin_y = 0;
  uint32_t visible_left = 0;
  uint32_t visible_total = 0;
};

class FoulBlots : public core::SavedBlots {
 public:
  // The blots' cursor over the play area.
  static constexpr int kCursorType = 13;

  FoulBlots();
  ~FoulBlots() override;
  FoulBlots(const FoulBlots&) = delete;
  FoulBlots& operator=(const FoulBlots&) = delete;

  // The play field and the common skin's path of the settings, read now when blots are the fouls.
  void init(GameDesktop& desktop, const std::string& skin_path, bool blot_fouls);
  // One more blot foul: a new layer replaces any still on the field, and rubbing begins.
  void add();
  void update(float dt);
  void draw(Gleam::Graphics& g);
  // Puts back the cursor that the blots' cursor replaced.
  void restore_cursor();

  void reset_count() override;
  void save(io::OStream& out) override;
  // The layer as rubbed so far as a PNG file; empty without a layer, or (reported) when it
  // cannot be encoded.
  std::string picture_file() override;
  // The record, and the picture beside the save as the layer. The pixels still visible are
  // counted on the picture itself: a picture of another save, or none, must not keep the field
  // blocked by the record's counts.
  void restore(io::IStream& in, const std::string& save_path) override;

  unsigned count() const;
  bool has_layer() const;
  // The brush rubs the layer under the pointer.
  bool rubbing() const;
  BlotRecord record() const;
  // The layer as rubbed so far (the brush's working picture); null while the brush has none.
  std::shared_ptr<Gleam::MemoryImage> picture() const;
  float erased_part_need() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui

/*
 * Covers the play area with a layer of random blots at each foul and lets the player rub it away
 * with the pointer. Adding a foul raises the count, builds a layer sized by that count and hands
 * it to the brush; each update then moves the brush and corrects the number of visible pixels
 * left. Once enough are gone, the layer is dropped and clicks and cursor are given back. A layer
 * can also come from a save, in which case it waits, undrawn, until the next update starts the
 * stroke.
 */
#include "Gui/play/FoulBlots.h"

#include <algorithm>
#include <cstring>

#include "Core/ImagesCache.h"
#include "Gui/scene/BrushEffect.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/BrushPainters.h"
#include "logic/CursorManager.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"
#include "src/varok/Bounded.h"
#include "src/varok/Error.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

constexpr const char* kBlotPicture = "data/Gui/Game/Fouls/FoulBlot/blot_";
constexpr int kNoCursor = -2;

}  // namespace

// Growth is linear between two foul counts and flat outside them. With a start of 3, growth from
// foul 2 to foul 5 and 2 blots a step, foul 1 gives 3, foul 4 gives (4 - 2) * 2 + 3 = 7, and foul
// 9 gives the same 9 as foul 5.
int BlotGrowth::blots_number(unsigned count) const {
  if (count < num_inc_start) return num_start;
  return static_cast<int>(std::min(count, num_inc_finish) - num_inc_start) * num_inc + num_start;
}

float BlotGrowth::blot_scale(unsigned count) const {
  if (count < scale_inc_start) return scale_start;
  // The grown scale stops at the picture's own size: from 0.5 with 0.25 a foul starting at foul 2,
  // foul 3 gives 0.75 and foul 6 would give 1.5 but gets 1.
  return std::min(1.0f, scale_start + scale_inc * static_cast<float>(count - scale_inc_start));
}

BlotGrowth BlotGrowth::from_skin(const std::string& path) {
  gleam::SkinAccess& skin = gleam::common_skin_access();
  BlotGrowth g;
  const std::string num = path + "/blots_num";
  // Blots a foul lays (each is a picture on the layer), the fouls from and up to which they grow,
  // and their scale and its growth per foul.
  constexpr Range<int> blots{0, 64};
  // Starting at 0 keeps the casts to unsigned below from wrapping, and the upper ends keep the
  // blot count within an int: 10000 * 64 + 64 is 640064.
  constexpr Range<int> fouls{0, 10000};
  constexpr Range<float> scale_range{0.0f, 16.0f};
  constexpr Range<float> scale_growth{-16.0f, 16.0f};
  g.num_start = skin.int_value_in(num, "start_value", g.num_start, blots);
  g.num_inc_start =
      static_cast<unsigned>(skin.int_value_in(num, "inc_start_time", static_cast<int>(g.num_inc_start), fouls));
  g.num_inc_finish =
      static_cast<unsigned>(skin.int_value_in(num, "inc_finish_time", static_cast<int>(g.num_inc_finish), fouls));
  g.num_inc = skin.int_value_in(num, "inc_value", g.num_inc, blots);
  const std::string scale = path + "/blot_scale";
  g.scale_start = skin.float_value_in(scale, "start_value", g.scale_start, scale_range);
  g.scale_inc_start =
      static_cast<unsigned>(skin.int_value_in(scale, "inc_start_time", static_cast<int>(g.scale_inc_start), fouls));
  g.scale_inc = skin.float_value_in(scale, "inc_value", g.scale_inc, scale_growth);
  return g;
}

// The painter's own scan: every pixel the brush can change on this move is counted, so that a
// layer rubbed clean is also counted clean.
int count_visible_near_segment(Gleam::MemoryImage& image, math::Point2<int> a, math::Point2<int> b, float r,
                               int alpha_min) {
  const uint32_t* bits = image.GetBits();
  if (bits == nullptr) return 0;
  const auto width = static_cast<size_t>(image.Width());
  int count = 0;
  lib::scan_segment(a, b, r, {0, 0, image.Width(), image.Height()}, [&](int x, int y, auto&& distance) {
    // Alpha is the top byte of each 32-bit pixel.
    const auto alpha = static_cast<int>(bits[static_cast<size_t>(x) + static_cast<size_t>(y) * width] >> 24);
    // The distance is a callable, worked out only for pixels that already pass the alpha test.
    if (alpha >= alpha_min && distance() <= r) ++count;
  });
  return count;
}

int count_visible(Gleam::MemoryImage& image, int alpha_min) {
  const uint32_t* bits = image.GetBits();
  if (bits == nullptr) return 0;
  const size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  int count = 0;
  for (size_t i = 0; i < n; ++i) count += static_cast<int>(bits[i] >> 24) >= alpha_min;
  return count;
}

// Everything behind the public methods. Points handed to the brush and the pixel counts refer to
// the layer, whose top left corner lies at the origin on the play field; the cursor and the play
// area are in field coordinates.
struct FoulBlots::Impl {
  GameDesktop* desktop = nullptr;
  std::string skin_path;
  int visible_pixel_alpha = 100;
  float erased_part_need = 1.0f;
  lib::BrushParams brush_params;
  math::Point2<int> last_point;
  // The cursor to put back when the pointer leaves the area or the layer is done; kNoCursor means
  // nothing is kept.
  int saved_cursor = kNoCursor;
  // Fouls since the last reset. It sets the number and scale of the blots and outlives each layer.
  unsigned count = 0;
  std::shared_ptr<Gleam::MemoryImage> layer;
  int origin_x = 0;
  int origin_y = 0;
  BrushEffect brush;
  int visible_left = 0;
  int visible_total = 0;
  // The blots hold one of the play field's click blockers while the player rubs.
  bool holding_clicks = false;
  // The developer's outline of the play area, drawn with the blots every frame; read once.
  const bool debug_out = gleam::app_config().get<bool>("debug/@debug_out", false);

  GameDesktop& field() {
    if (!desktop) expect_failed("m_game_desktop");
    return *desktop;
  }

  // A layer without visible pixels (none drawn, or a record that says so) is done at once: a
  // ratio of 0 / 0 would keep the field blocked for good.
  bool rubbed_enough() const {
    if (visible_total <= 0) return true;
    // With a needed part of 0.75 and 2000 pixels at the start, the layer is done at 500 left. A
    // needed part of 1 asks for every visible pixel to go.
    return static_cast<double>(visible_left) / static_cast<double>(visible_total) <=
           1.0 - static_cast<double>(erased_part_need);
  }

  math::Point2<int> pointer() {
    const math::Point2<int> p = field().cursor_pos();
    return {p.x - origin_x, p.y - origin_y};
  }

  void put_back_cursor() {
    if (saved_cursor != kNoCursor && desktop && desktop->cursor_manager()) desktop->cursor_manager()->set_cursor(saved_cursor);
    saved_cursor = kNoCursor;
  }

  void begin_stroke() {
    // A new foul can come while the last layer is still being rubbed. The flag keeps this from
    // taking a second click blocker, as finish gives back just one.
    if (!holding_clicks) {
      field().set_game_clicks_enabled(false);
      holding_clicks = true;
    }
    brush.set_image(layer, BrushEffect::image_type_simple, 10);
    const math::Point2<int> p = pointer();
    brush.begin_stroke({static_cast<float>(p.x), static_cast<float>(p.y)}, brush_params,
                       BrushEffect::paint_mode_disappear);
    // The first move is measured from here, so its segment starts at the pointer and not where an
    // earlier stroke ended.
    last_point = p;
    // A cursor kept from the layer before goes back first, or the blots' own would be kept.
    put_back_cursor();
  }

  // Also used on a restore, when there may be nothing to end; the flag and the kept cursor make it
  // harmless to call twice. Dropping the layer is what stops update from starting another stroke.
  // The foul count is kept.
  void finish() {
    if (holding_clicks) {
      field().set_game_clicks_enabled(true);
      holding_clicks = false;
    }
    brush.stop();
    brush.clear();
    layer.reset();
    put_back_cursor();
  }

  void make_layer() {
    const BlotGrowth growth = BlotGrowth::from_skin(skin_path);
    const int n = growth.blots_number(count);
    const float s = growth.blot_scale(count);
    lib::ImagesCache& images = field().resources();
    // Pictures are numbered from 0 without gaps: with 0, 1 and 3 present the count stops at 2, and
    // number 3 is not used.
    int pictures = 0;
    while (images.image(kBlotPicture + std::to_string(pictures))) ++pictures;
    // Reported only. With no blots or no pictures the layer stays blank, its visible total is 0,
    // and the next update ends it.
    if (!(n > 0 && s > 0 && pictures > 0)) expect_failed("num > 0 && scale > 0 && images_num > 0");

    const math::Rect2<int> area = field().play_area_rect();
    layer = std::make_shared<Gleam::MemoryImage>();
    layer->CreateBlank(std::max(1, area.right - area.left), std::max(1, area.bottom - area.top));
    layer->ClearAll();
    origin_x = area.left;
    origin_y = area.top;
    Gleam::Graphics g(layer.get());
    // The test on pictures guards the remainder below against a division by zero.
    for (int i = 0; i < n && pictures > 0; ++i) {
      const unsigned index = static_cast<unsigned>(platform::rand()) % static_cast<unsigned>(pictures);
      const std::shared_ptr<Gleam::Image> blot = images.image(kBlotPicture + std::to_string(index));
      if (!blot) {
        expect_failed("blot");
        continue;
      }
      const int w = static_cast<int>(static_cast<float>(blot->Width()) * s);
      const int h = static_cast<int>(static_cast<float>(blot->Height()) * s);
      const int room_x = layer->Width() - w;
      const int room_y = layer->Height() - h;
      // No place for a blot that fills the layer: it would divide by an empty room.
      if (room_x <= 0 || room_y <= 0) {
        expect_failed("blot_width < layer_width && blot_height < layer_height");
        continue;
      }
      // The remainder keeps the whole blot on the layer: 100 pixels wide on a layer of 800, it has
      // a room of 700, starts at 699 at most and ends by 799.
      const int y = platform::rand() % room_y;
      const int x = platform::rand() % room_x;
      g.DrawImageSized(blot.get(), x, y, w, h);
    }
    layer->MarkBitsChanged();
    // Counted on the finished layer, not summed over the blots, because blots may overlap and hide
    // one another's pixels.
    visible_total = count_visible(*layer, visible_pixel_alpha);
    visible_left = visible_total;
  }

  void update_cursor() {
    CursorManager* cursors = desktop ? desktop->cursor_manager() : nullptr;
    if (!cursors) return;
    const math::Point2<int> p = desktop->cursor_pos();
    const math::Rect2<int> area = desktop->play_area_rect();
    if (area.left <= p.x && p.x < area.right && area.top <= p.y && p.y < area.bottom) {
      // Kept only on the first step into the area; on later updates the current cursor is already
      // the blots' own.
      if (saved_cursor == kNoCursor) saved_cursor = cursors->cursor_type();
      cursors->set_cursor(kCursorType);
    } else {
      put_back_cursor();
    }
  }
};

FoulBlots::FoulBlots() : m(std::make_unique<Impl>()) {}
FoulBlots::~FoulBlots() = default;

void FoulBlots::init(GameDesktop& desktop, const std::string& skin_path, bool blot_fouls) {
  m->desktop = &desktop;
  m->skin_path = skin_path;
  // Without blot fouls the skin is not read and the defaults stay, but the desktop and path are
  // set.
  if (!blot_fouls) return;
  gleam::SkinAccess& skin = gleam::common_skin_access();
  if (!m->brush_params.read_skin(skin, skin_path + "/BrushParams")) expect_failed("loaded");
  // 256: no pixel counts as visible.
  m->visible_pixel_alpha = skin.int_value_in(skin_path, "visible_pixel_alpha", 100, Range<int>{0, 256});
  m->erased_part_need = skin.float_value_in(skin_path, "erased_part_need", 1.0f, bounds::unit);
}

void FoulBlots::add() {
  // Raised before the layer is made, so the first foul is laid with a count of 1. A layer still
  // being rubbed is replaced by the new one.
  ++m->count;
  m->make_layer();
  m->begin_stroke();
}

void FoulBlots::update(float dt) {
  // An idle brush with a layer means a restored one. It may already be rubbed enough, and is then
  // ended without taking the clicks.
  if (m->brush.state() == BrushEffect::state_idle && m->layer) {
    if (m->rubbed_enough()) {
      m->finish();
      return;
    }
    m->begin_stroke();
  }
  if (m->brush.state() == BrushEffect::state_idle) return;
  const math::Point2<int> p = m->pointer();
  const float r = m->brush.brush().size / 2;
  const std::shared_ptr<Gleam::MemoryImage> working = m->brush.has_picture() ? m->brush.parts_image() : nullptr;
  // Only the pixels near this move are counted, before and after it, instead of the whole layer:
  // 300 before and 180 after lower the number left by 120. Both scans need the same segment and
  // radius, so the last point moves on only after the second.
  const int before = working ? count_visible_near_segment(*working, m->last_point, p, r, m->visible_pixel_alpha) : 0;
  m->brush.move_brush(dt, {static_cast<float>(p.x), static_cast<float>(p.y)});
  const int after = working ? count_visible_near_segment(*working, m->last_point, p, r, m->visible_pixel_alpha) : 0;
  m->visible_left += after - before;
  m->last_point = p;
  // Returning here matters: update_cursor would set the blots' cursor again just after finish has
  // put the old one back.
  if (m->rubbed_enough()) {
    m->finish();
    return;
  }
  m->update_cursor();
}

void FoulBlots::draw(Gleam::Graphics& g) {
  if (m->brush.state() == BrushEffect::state_idle) return;
  const std::shared_ptr<Gleam::MemoryImage> working = m->brush.has_picture() ? m->brush.parts_image() : nullptr;
  if (!working) {
    expect_failed("m->brush_effect.image()");
    return;
  }
  g.DrawImage(working.get(), m->origin_x, m->origin_y);
  if (m->desktop && m->debug_out) {
    const math::Rect2<int> area = m->desktop->play_area_rect();
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawRect(area.left, area.top, area.right - area.left - 1, area.bottom - area.top - 1);
  }
}

// Lasts until the next update with the pointer over the area, which keeps the cursor and sets the
// blots' own again if rubbing goes on.
void FoulBlots::restore_cursor() { m->put_back_cursor(); }

// The next foul grows from the start again; a layer on the field stays.
void FoulBlots::reset_count() { m->count = 0; }

// The order and widths must match restore, which skips the leading byte. The pixels are not in
// this record; picture_file gives them separately.
void FoulBlots::save(io::OStream& out) {
  const BlotRecord r = record();
  out.write_u8(0);
  out.write_u32(r.count);
  out.write_i32(r.origin_x).write_i32(r.origin_y);
  out.write_u32(r.visible_left).write_u32(r.visible_total);
}

// Empty both when there is no picture and when encoding fails, but only the failure is reported.
std::string FoulBlots::picture_file() {
  const std::shared_ptr<Gleam::MemoryImage> working = picture();
  if (!working) return std::string();
  std::unique_ptr<ImageLib::Image> copy(ImageLib::NewImage(working->Width(), working->Height(), false));
  const uint32_t* bits = working->GetBits();
  std::string png;
  bool success = copy && bits != nullptr;
  if (success) {
    std::memcpy(copy->GetBits(), bits, static_cast<size_t>(working->Width()) * static_cast<size_t>(working->Height()) * 4);
    success = ImageLib::EncodePng(copy.get(), png);
  }
  if (!success) {
    expect_failed("success");
    png.clear();
  }
  return png;
}

void FoulBlots::restore(io::IStream& in, const std::string& save_path) {
  in.read_u8();
  BlotRecord r;
  r.count = in.read_u32();
  // The layer is drawn at its origin, a place on the play field: past the place range only damage
  // goes, and drawing there would overflow the clipping's sums.
  r.origin_x = in.read_i32_in(bounds::place, "foul blots origin x");
  r.origin_y = in.read_i32_in(bounds::place, "foul blots origin y");
  r.visible_left = in.read_u32();
  r.visible_total = in.read_u32();
  // All fields are read into a local record first, so a broken stream leaves the present blots as
  // they were.
  if (!in.ok()) return;
  m->count = r.count;
  m->origin_x = r.origin_x;
  m->origin_y = r.origin_y;
  // Ends the layer now on the field, with its click blocker and cursor, and must come before the
  // new layer is set, because it drops the layer.
  m->finish();
  m->visible_left = 0;
  // Capped so that a large stored value does not turn negative in the cast.
  m->visible_total = static_cast<int>(std::min<uint32_t>(r.visible_total, INT32_MAX));
  if (save_path.empty()) return;
  const std::string path = core::foul_blot_picture_path(save_path);
  if (!platform::file_info(path)) return;
  std::unique_ptr<ImageLib::Image> read(ImageLib::ReadPngImage(path));
  if (!read) {
    expect_failed("image_lib");
    return;
  }
  m->layer = std::make_shared<Gleam::MemoryImage>();
  m->layer->SetBits(read->GetBits(), read->GetWidth(), read->GetHeight(), true);
  // The picture, not the stored number, decides what is left, while the stored total keeps the
  // progress: 400 pixels left of 1000 are already enough for a needed part of 0.5.
  m->visible_left = count_visible(*m->layer, m->visible_pixel_alpha);
  // Keeps the share left at 1 or below: a stored total of 500 with 800 pixels counted becomes 800.
  m->visible_total = std::max(m->visible_total, m->visible_left);
}

unsigned FoulBlots::count() const { return m->count; }
bool FoulBlots::has_layer() const { return m->layer != nullptr; }
// False for a restored layer until the next update, though has_layer is already true.
bool FoulBlots::rubbing() const { return m->brush.state() != BrushEffect::state_idle; }
float FoulBlots::erased_part_need() const { return m->erased_part_need; }

BlotRecord FoulBlots::record() const {
  // A count below 0 would turn into a huge unsigned number, so it is stored as 0.
  return {m->count, m->origin_x, m->origin_y, static_cast<uint32_t>(std::max(0, m->visible_left)),
          static_cast<uint32_t>(std::max(0, m->visible_total))};
}

// A restored layer is the picture until the brush takes it.
std::shared_ptr<Gleam::MemoryImage> FoulBlots::picture() const {
  return m->brush.has_picture() ? m->brush.parts_image() : m->layer;
}

}  // namespace varok::game::gui

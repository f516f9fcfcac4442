/*
 * Works out where an object's picture goes on the scene, makes mirrored, stretched or off-screen
 * pictures, and builds the data path prefix. The off-screen pictures share one pattern: a blank
 * image is sized and cleared, then drawn into through a Graphics of its own. obj_image and
 * obj_draw_position belong together, as both start from the same drawn box. The prefix is the one
 * state kept between calls: set_data_path_prefix has to run before prefix_with_data_dir, which
 * until then gives a path back as it came.
 */
#include "Gui/scene/ObjImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "Gui/scene/ObjDrawer.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/Plane.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::game::gui {

// The plane's conversion comes first and the window's offset is added to its result. An index out
// of range, or an empty plane slot, skips its step, so -1 for both gives pos back.
logic::Vector2F obj_plane_position_by_index(const logic::Game& game, int window, int plane, const logic::Vector2F& pos) {
  logic::Vector2F at = pos;
  const logic::Planes& planes = game.planes();
  if (plane >= 0 && static_cast<size_t>(plane) < planes.size() && planes[static_cast<size_t>(plane)])
    at = planes[static_cast<size_t>(plane)]->pos_draw(pos);
  const std::vector<logic::LevelWindow>& windows = game.windows();
  if (window >= 0 && static_cast<size_t>(window) < windows.size()) at = at + windows[static_cast<size_t>(window)].pos;
  return at;
}

logic::Vector2F obj_plane_position(const logic::Game& game, const logic::Position& position) {
  return obj_plane_position_by_index(game, position.window_index, position.plane_index, position.pos);
}

logic::Vector2F obj_image_position(const logic::Game& game, const logic::Position& position, Gleam::MemoryImage& image,
                                   const std::string& shadow_name, const logic::Vector2F& offset) {
  logic::Vector2F shift;
  if (const std::shared_ptr<logic::ShadowData> shadow = game.objs_data_manager().shadow(StrDup(shadow_name))) shift = shadow->junction_point;
  // A mirrored shadow has its junction point on the other side: 30 in a 100 wide image becomes 70.
  // A shadow name the data lack leaves a shift of 0, which mirroring turns into the full width.
  if (position.shadow.mirror_x) shift.x = static_cast<float>(image.Width()) - shift.x;
  if (position.shadow.mirror_y) shift.y = static_cast<float>(image.Height()) - shift.y;
  const logic::Vector2F at = obj_plane_position(game, position);
  return {at.x + offset.x - shift.x, at.y + offset.y - shift.y};
}

void mirror_image_in_place(Gleam::MemoryImage& image, bool horizontal, bool vertical) {
  if (!horizontal && !vertical) return;
  const int w = image.Width(), h = image.Height();
  uint32_t* bits = image.GetBits();
  if (bits == nullptr || w <= 0 || h <= 0) return;
  // Each pixel pairs with its mirror image; the pair is swapped from its first pixel in
  // reading order, so every pixel moves once and those on the mirror axis stay.
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (size_t i = 0; i < count; ++i) {
    const int x = static_cast<int>(i % static_cast<size_t>(w)), y = static_cast<int>(i / static_cast<size_t>(w));
    const int mx = horizontal ? w - 1 - x : x, my = vertical ? h - 1 - y : y;
    const size_t j = static_cast<size_t>(my) * static_cast<size_t>(w) + static_cast<size_t>(mx);
    // In a row of 3, pixel 0 swaps with 2, 1 meets itself, and 2 finds 0 and is passed over;
    // swapping there too would undo the first swap.
    if (j > i) std::swap(bits[i], bits[j]);
  }
}

std::shared_ptr<Gleam::MemoryImage> mirrored_copy(Gleam::MemoryImage& image, bool horizontal, bool vertical) {
  auto copy = std::make_shared<Gleam::MemoryImage>();
  copy->CreateBlank(image.Width(), image.Height());
  const uint32_t* from = image.GetBits();
  if (from != nullptr)
    std::copy(from, from + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()), copy->GetBits());
  mirror_image_in_place(*copy, horizontal, vertical);
  return copy;
}

SizeI rotated_size(int w, int h, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
  const float rw = std::fabs(fw * c) + std::fabs(fh * s);
  const float rh = std::fabs(fh * c) + std::fabs(fw * s);
  // The cast cuts the fraction, so 1 is added to keep the turned picture inside: 100 x 50 at angle
  // 0 gives 101 x 51.
  return {static_cast<int>(rw) + 1, static_cast<int>(rh) + 1};
}

std::optional<SizeI> fitted_size(int w, int h, const SizeI& max_size, int border) {
  if (w <= 0 || h <= 0) return std::nullopt;
  const int64_t room_w = std::max<int64_t>(0, int64_t{max_size.x} - 2 * int64_t{border});
  const int64_t room_h = std::max<int64_t>(0, int64_t{max_size.y} - 2 * int64_t{border});
  int64_t fw = std::min<int64_t>(room_w, w);
  int64_t fh = std::min<int64_t>(room_h, h);
  int64_t e = int64_t{w} * fh / h;
  // A picture of 200 x 100 going into 120 x 120 with a border of 10 has room for 100 x 100. At
  // height 100 its width would be 200, so the height drops to 50 and the width to 100. The room is
  // also capped by the picture's own size, so nothing is enlarged.
  if (e > fw) {
    fh = fh * fw / e;
    e = fw;
  }
  // A very thin picture can round away: 1000 x 1 into 100 x 100 without a border gets a height of
  // 1 * 100 / 1000 = 0, and so no size.
  if (e <= 0 || fh <= 0) return std::nullopt;
  return SizeI{static_cast<int>(e), static_cast<int>(fh)};
}

std::shared_ptr<Gleam::MemoryImage> fit_image(const std::shared_ptr<Gleam::MemoryImage>& image,
                                              const SizeI& max_size, int border) {
  if (!image) return nullptr;
  const std::optional<SizeI> size = fitted_size(image->Width(), image->Height(), max_size, border);
  if (!size) return nullptr;
  // A picture that already fits comes back itself, not as a copy, so writing to the result would
  // change the source.
  if (size->x == image->Width() && size->y == image->Height()) return image;
  return stretched_copy(*image, size->x, size->y);
}

std::shared_ptr<Gleam::MemoryImage> stretched_copy(Gleam::MemoryImage& image, int w, int h) {
  auto result = std::make_shared<Gleam::MemoryImage>();
  result->CreateBlank(w, h);
  result->ClearAll();
  Gleam::Graphics g(result.get());
  g.DrawImageStretched(&image, Gleam::Rect(0, 0, w, h), Gleam::Rect(0, 0, image.Width(), image.Height()));
  return result;
}

std::array<float, 4> obj_image_scale(const gleam::AnimationData& frames, const logic::PresentationData& data) {
  const gleam::AnimationFrameSize& size = frames.frame_size();
  // The junction point becomes a share of the frame: (50, 80) in a 200 x 100 frame gives 0.25 and
  // 0.8. An empty frame gives four zeros instead of dividing by zero.
  if (size.width <= 0 || size.height <= 0) return {};
  const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  return {w, h, data.junction_point.x / w, data.junction_point.y / h};
}

logic::Vector2F random_point_in_half_box(const logic::Vector2F& size) {
  const float hx = size.x / 2, hy = size.y / 2;
  // The corners lie half the size outside the 1024 x 768 area, so a box of that size centred on
  // the point just touches it from outside. With three edges to pick from, i + 1 is at most 3 and
  // stays in the array.
  const logic::Vector2F corners[4] = {{-hx, -hy}, {1024 + hx, -hy}, {1024 + hx, 768 + hy}, {-hx, 768 + hy}};
  // The left edge is never taken: the flights this serves come in from the other three.
  const int i = platform::rand() % 3;
  const float t = static_cast<float>(platform::rand()) / 32767.0f;
  const logic::Vector2F from = corners[i], to = corners[i + 1];
  const logic::Vector2F d{to.x - from.x, to.y - from.y};
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length <= 0) return from;
  return {from.x + d.x / length * (length * t), from.y + d.y / length * (length * t)};
}

namespace {

std::string& prefix_storage() {
  static std::string prefix;
  return prefix;
}

bool is_dot_dot(const std::string& path, size_t begin, size_t end) {
  return end - begin == 2 && path.compare(begin, 2, "..") == 0;
}

}  // namespace

std::string normalized_data_path(const std::string& path_in, const std::string& current_dir) {
  if (path_in.empty()) return path_in;
  std::string path = path_in[0] == '.' ? current_dir + "/" + path_in : path_in;
  std::replace(path.begin(), path.end(), '\\', '/');
  // prefix_with_data_dir joins without a separator, so the slash is added here. It also closes a
  // final "/..", which the loop then handles like one in the middle.
  if (path.back() != '/') path += '/';
  const size_t root = path.size() > 2 && path[0] != '/' && path[1] == ':' ? 2 : 0;
  // Each "/.." that ends a component takes the component before it and one slash with it.
  size_t search = root;
  for (;;) {
    const size_t at = path.find("/..", search);
    if (at == std::string::npos) break;
    const size_t after = at + 3;
    if (after < path.size() && path[after] != '/') {
      search = at + 1;
      continue;
    }
    if (at <= root) {
      search = at + 1;
      continue;
    }
    const size_t slash = path.rfind('/', at - 1);
    const size_t begin = slash == std::string::npos || slash < root ? root : slash + 1;
    const bool leading_dot = begin == 0 && at - begin == 1 && path[0] == '.';
    // These stay as they are, for there is no named component to take: "../../x", "./../x" at the
    // very start, and "a//../x" with nothing between the slashes.
    if (is_dot_dot(path, begin, at) || leading_dot || begin == at) {
      search = at + 1;
      continue;
    }
    path.erase(begin, after - begin + (after < path.size() ? 1 : 0));
    // Steps back onto the slash before the removed part, so a following "/.." is found:
    // "a/b/../../c/" becomes "a/../c/", and the search from index 1 then leaves "c/".
    search = begin > root ? begin - 1 : root;
  }
  return path.empty() ? std::string(".") : path;
}

void set_data_path_prefix(const std::string& path) {
  std::error_code error;
  const std::string current = std::filesystem::current_path(error).string();
  prefix_storage() = normalized_data_path(path, current);
}

const std::string& data_path_prefix() { return prefix_storage(); }

std::string prefix_with_data_dir(const std::string& path) { return prefix_storage() + path; }

void draw_image_corners(Gleam::Graphics& g, Gleam::MemoryImage& image, const math::Rect2<int>& rect) {
  const int cw = image.Width(), ch = image.Height();
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  if (cw < rw || ch < rh || rw <= 0 || rh <= 0) return;
  // Odd sizes give the extra pixel to the right and bottom: a 101 x 51 rect splits into 50 + 51
  // and 25 + 26. The four parts meet without a gap, unscaled, and the middle of a larger image is
  // left out.
  const int left_w = rw / 2, top_h = rh / 2, right_w = (rw + 1) / 2, bottom_h = (rh + 1) / 2;
  g.DrawImage(&image, rect.left, rect.top, Gleam::Rect(0, 0, left_w, top_h));
  g.DrawImage(&image, rect.left, rect.top + top_h, Gleam::Rect(0, ch - bottom_h, left_w, bottom_h));
  g.DrawImage(&image, rect.left + left_w, rect.top, Gleam::Rect(cw - right_w, 0, right_w, top_h));
  g.DrawImage(&image, rect.left + left_w, rect.top + top_h, Gleam::Rect(cw - right_w, ch - bottom_h, right_w, bottom_h));
}

std::shared_ptr<Gleam::MemoryImage> render_presentation_image(const PresentationDrawer& drawer) {
  const math::Rect2<float> box = drawer.drawn_box({0.f, 0.f});
  auto image = std::make_shared<Gleam::MemoryImage>();
  // Rounded to the nearest pixel: a box from -20 to 44.6 is 64.6 wide and gives 65.
  image->CreateBlank(static_cast<int>(box.right - box.left + 0.5f), static_cast<int>(box.bottom - box.top + 0.5f));
  image->ClearAll();
  Gleam::Graphics g(image.get());
  // Drawn with the box's corner on the picture's top-left.
  drawer.draw(g, {-box.left, -box.top});
  return image;
}

std::shared_ptr<Gleam::MemoryImage> obj_image(const ObjDrawer& drawer) {
  const PresentationDrawer* presentation = drawer.m_presentation_last.get();
  if (!VAROK_EXPECT(presentation)) return nullptr;
  return render_presentation_image(*presentation);
}

logic::Vector2F obj_draw_position(const ObjDrawer& drawer) {
  const PresentationDrawer* presentation = drawer.m_presentation_last.get();
  if (!VAROK_EXPECT(presentation && drawer.position_inited) || !presentation->image_cache_shift_inited) return {};
  const math::Rect2<float> box = presentation->drawn_box({0.f, 0.f});
  // The picture from obj_image has the box's corner at its top-left, so it covers the object when
  // drawn here: position 300 with a box starting at -20 gives 280.
  return {drawer.position.x + box.left, drawer.position.y + box.top};
}

bool load_obj_image(const logic::PresentationData& data, const PresentationPicture& picture, std::array<float, 4>& out) {
  namespace pd = logic::presentation_data;
  if (data.out_type != pd::out_usual && data.out_type != pd::out_compound) return false;
  if (!picture.image || !picture.frames) return false;
  // Written only on success; a caller that gets false keeps its old values.
  out = obj_image_scale(*picture.frames, data);
  return true;
}

namespace {

Gleam::Rect clip_rect(const math::Rect2<int>& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

void draw_image_into(Gleam::Graphics& g, const math::Rect2<int>& clip, Gleam::Image& image, const logic::Vector2F& pos) {
  // The clip goes on a copy of the context, so g keeps its own for what is drawn next.
  Gleam::Graphics clipped(g);
  clipped.ClipRect(clip_rect(clip));
  clipped.DrawImageSubpixel(&image, pos.x, pos.y);
}

void draw_text_clipped(Gleam::Graphics& g, const std::u16string& text, const math::Point2<int>& pos, Gleam::Font* font,
                       const Gleam::Color& colour, const math::Rect2<int>& clip) {
  Gleam::Graphics clipped(g);
  clipped.ClipRect(clip_rect(clip));
  clipped.SetFont(font);
  clipped.SetColor(colour);
  clipped.DrawString(text, pos.x, pos.y);
}

std::shared_ptr<Gleam::MemoryImage> render_text_image(Gleam::Font* font, const std::u16string& text,
                                                      const Gleam::Color& colour) {
  gleam::StringSpot spot;
  spot.set_font(font);
  spot.set_text(text);
  spot.set_color(colour);
  spot.set_position({0, 0});
  return render_spot_image(spot, spot.text_size());
}

std::shared_ptr<Gleam::MemoryImage> render_spot_image(gleam::BasicSpot& spot, math::Dimensions2 size) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  // An empty size still gives a picture of 1 x 1. The spot draws at its own position, which is why
  // render_text_image puts it at (0, 0) first.
  image->CreateBlank(std::max(1, size.width), std::max(1, size.height));
  image->ClearAll();
  Gleam::Graphics g(image.get());
  spot.draw(g);
  return image;
}

math::Rect2<float> rect_from_pos_size_f(const logic::Vector2F& pos, const logic::Vector2F& size) {
  return {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

logic::Vector2F rect_size_f(const math::Rect2<float>& rect) { return {rect.right - rect.left, rect.bottom - rect.top}; }

math::Rect2<int> whole_image_rect(Gleam::MemoryImage& image) { return {0, 0, image.Width(), image.Height()}; }

float cos_float(float angle) { return std::cos(angle); }

}  // namespace varok::game::gui

/*
 * Builds, draws, measures and saves pictures on top of Gleam's 32-bit pixel buffers. The
 * whole-image and snapping draw calls narrow down to the two part draws, which set the alpha
 * through a scoped tint that puts the caller's state back. Text goes from a laid-out spot to one
 * picture per line, with offsets applied by raw pixel copies. The visibility tests draw through a
 * shifted context into a tiny picture and read back its first pixel. Code that writes pixels
 * directly marks them changed afterwards.
 */
#include "Core/ImageUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::lib {
namespace {

// Cleared before use, so copy_image and make_silhouette hand back an empty picture of the right
// size when the source has no pixels to give.
std::shared_ptr<Gleam::MemoryImage> blank_like(const Gleam::Image& image) {
  auto made = std::make_shared<Gleam::MemoryImage>();
  made->CreateBlank(image.Width(), image.Height());
  made->ClearAll();
  return made;
}

Gleam::Rect whole_rect(const Gleam::Image& image) { return {0, 0, image.Width(), image.Height()}; }

// Colour and tint as the caller had them, back when the drawing is done.
class AlphaTint {
 public:
  // The old colour and tint are read in the initialiser list, before the body overwrites them.
  // Needs a named local: a temporary would put the state back before the draw.
  AlphaTint(Gleam::Graphics& g, int alpha) : m_g(g), m_colour(g.GetColor()), m_tint(g.GetTintImages()) {
    g.SetColor(Gleam::Color(255, 255, 255, alpha));
    g.SetTintImages(true);
  }
  ~AlphaTint() {
    m_g.SetColor(m_colour);
    m_g.SetTintImages(m_tint);
  }
  AlphaTint(const AlphaTint&) = delete;
  AlphaTint& operator=(const AlphaTint&) = delete;

 private:
  Gleam::Graphics& m_g;
  Gleam::Color m_colour;
  bool m_tint;
};

// The pixels as they are: a normal-mode draw onto a cleared picture would take every channel
// through the blend, a step darker, and drop the colour of transparent pixels.
void copy_into(Gleam::MemoryImage& target, Gleam::MemoryImage& source, math::Point2<int> at) {
  const uint32_t* from = source.GetBits();
  uint32_t* to = target.GetBits();
  if (from == nullptr || to == nullptr) return;
  // Clips the copied columns, in source coordinates, to what both pictures cover. With at.x = -3,
  // a source 10 wide and a target 5 wide, x0 is 3 and x1 is min(10, 8) = 8, so source columns 3 to
  // 7 land on target columns 0 to 4.
  const int x0 = std::max(0, -at.x), x1 = std::min(source.Width(), target.Width() - at.x);
  const int y0 = std::max(0, -at.y), y1 = std::min(source.Height(), target.Height() - at.y);
  // The x0 < x1 test matters: with no overlap the width would be negative, and its cast to size_t
  // would make memcpy run far past the buffers.
  for (int y = y0; y < y1 && x0 < x1; ++y)
    std::memcpy(to + (y + at.y) * target.Width() + at.x + x0, from + y * source.Width() + x0,
                static_cast<size_t>(x1 - x0) * 4);
  target.MarkBitsChanged();
}

// The cast truncates toward zero, so 2.9 becomes 2 and -0.5 becomes 0.
math::Point2<int> snapped(math::Vector2<float> p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

}  // namespace

ImageArea whole_image_area(math::Dimensions2 size) { return {{0, 0}, {0, 0, size.width, size.height}}; }

std::shared_ptr<Gleam::MemoryImage> copy_image(Gleam::MemoryImage& source) {
  std::shared_ptr<Gleam::MemoryImage> copy = blank_like(source);
  // The pixels themselves: a normal-mode draw onto the cleared picture would take every channel
  // through the blend, a step darker, and drop the colour of transparent pixels.
  if (const uint32_t* bits = source.GetBits()) copy->SetBits(bits, source.Width(), source.Height(), true);
  return copy;
}

bool set_rows(Gleam::Image& image, int rows) {
  // Stored first, because the rebuild below reads the new count from the image. Without a skin, or
  // when the data is missing or of another kind, storing the count is all that happens.
  image.rows = rows;
  if (gleam::skin_exists()) {
    std::shared_ptr<gleam::AnimationData> data = gleam::skin().animation_data(image);
    if (auto* regular = dynamic_cast<gleam::AnimationRegularData*>(data.get()))
      regular->build({image.Width(), image.Height()}, image.columns, image.rows);
  }
  return true;
}

std::shared_ptr<Gleam::MemoryImage> make_silhouette(Gleam::MemoryImage& image, int alpha) {
  std::shared_ptr<Gleam::MemoryImage> silhouette = blank_like(image);
  const uint32_t* from = image.GetBits();
  uint32_t* to = silhouette->GetBits();
  const size_t count = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  // Only the top byte is written, which leaves the colour black. The divisor is 256, so alpha 128
  // turns an opaque 255 into 32640 >> 8 = 127, and alpha 255 gives 254; it takes 256 to keep the
  // source alpha unchanged.
  for (size_t i = 0; i < count && from != nullptr; ++i)
    to[i] = static_cast<uint32_t>((alpha * static_cast<int>(from[i] >> 24)) >> 8) << 24;
  silhouette->MarkBitsChanged();
  return silhouette;
}

std::shared_ptr<gleam::TextSpot> make_text_spot(const std::u16string& text, Gleam::Font* font,
                                                const Gleam::Color& colour, int width, bool word_break) {
  auto spot = std::make_shared<gleam::TextSpot>();
  spot->set_word_break(word_break);
  spot->set_position({0, 0});
  // The height starts at 0 and gets its real value from fit_to_text, which comes last because it
  // needs the width, font, wrapping and text already set.
  spot->set_dimensions({width, 0});
  spot->set_color(colour);
  spot->set_font(font);
  spot->set_align(1);
  spot->set_text(text);
  spot->fit_to_text();
  return spot;
}

std::shared_ptr<Gleam::MemoryImage> make_text_line_image(const std::u16string& text, Gleam::Font* font,
                                                         const Gleam::Color& colour, int width, bool word_break) {
  std::shared_ptr<gleam::TextSpot> spot = make_text_spot(text, font, colour, width, word_break);
  auto image = std::make_shared<Gleam::MemoryImage>();
  // The spot sits at (0, 0) and has been fitted to its text, so its dimensions serve directly as
  // the picture's size.
  image->CreateBlank(spot->dimensions().width, spot->dimensions().height);
  image->ClearAll();
  Gleam::Graphics g(image.get());
  spot->draw(g);
  return image;
}

std::vector<std::shared_ptr<Gleam::MemoryImage>> make_text_line_images(const std::u16string& text, Gleam::Font* font,
                                                                       const Gleam::Color& colour, int width,
                                                                       bool word_break) {
  // The temporary spot lives until the end of this statement, long enough for the reference passed
  // on.
  return line_images_of(*make_text_spot(text, font, colour, width, word_break), font, colour, width, word_break);
}

std::vector<std::shared_ptr<Gleam::MemoryImage>> line_images_of(gleam::TextSpot& spot, Gleam::Font* font,
                                                                const Gleam::Color& colour, int width,
                                                                bool word_break) {
  std::vector<std::shared_ptr<Gleam::MemoryImage>> images;
  const int count = spot.line_count();
  for (int n = 0; n < count; ++n) {
    // The line is laid out again as a text of its own, so font, colour, width and wrapping should
    // be those the spot was made with; otherwise the picture would not match the offset taken from
    // the spot.
    std::shared_ptr<Gleam::MemoryImage> line = make_text_line_image(spot.line_text(n), font, colour, width, word_break);
    if (!line) expect_failed("text_image");
    std::shared_ptr<Gleam::MemoryImage> placed;
    if (line) {
      const math::Point2<int> offset = spot.line_offset(n);
      // A line without an offset uses its picture directly and saves a second buffer and a copy.
      if (offset.x == 0 && offset.y == 0) {
        placed = line;
      } else {
        placed = std::make_shared<Gleam::MemoryImage>();
        // Room is added on the left and top only: a 50 x 20 line at offset (10, 4) gets a 60 x 24
        // picture.
        placed->CreateBlank(line->Width() + offset.x, line->Height() + offset.y);
        placed->ClearAll();
        copy_into(*placed, *line, offset);
      }
    }
    if (placed)
      images.push_back(std::move(placed));
    else
      expect_failed("line_image");
  }
  return images;
}

void darken_rect(Gleam::Graphics& g, const math::Rect2<int>& rect, int alpha) {
  const Gleam::Color colour = g.GetColor();
  g.SetColor(Gleam::Color(0, 0, 0, alpha));
  g.FillRect(rect.left, rect.top, rect.width(), rect.height());
  g.SetColor(colour);
}

void draw_image_part(Gleam::Graphics& g, Gleam::Image* image, math::Point2<int> position, int alpha,
                     const Gleam::Rect& source) {
  // Lives to the end of the function, so the draw happens under the tint and the caller's colour
  // returns after it.
  AlphaTint tint(g, alpha);
  g.DrawImage(image, position.x, position.y, source);
}

void draw_image_part_subpixel(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha,
                              const Gleam::Rect& source) {
  AlphaTint tint(g, alpha);
  g.DrawImageSubpixelRect(image, position.x, position.y, source);
}

void draw_whole_image(Gleam::Graphics& g, Gleam::Image* image, math::Point2<int> position, int alpha) {
  // The image is dereferenced for its size here, so it must not be null.
  draw_image_part(g, image, position, alpha, whole_rect(*image));
}

void draw_whole_image_subpixel(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha) {
  draw_image_part_subpixel(g, image, position, alpha, whole_rect(*image));
}

void draw_image_part_ex(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha, bool snap,
                        const Gleam::Rect& source) {
  if (snap)
    draw_image_part(g, image, snapped(position), alpha, source);
  else
    draw_image_part_subpixel(g, image, position, alpha, source);
}

void draw_whole_image_ex(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha, bool snap) {
  draw_image_part_ex(g, image, position, alpha, snap, whole_rect(*image));
}

void draw_image_at(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, bool snap) {
  // No tint is set up in either branch, so the context's current colour and tint setting apply.
  if (snap) {
    const math::Point2<int> p = snapped(position);
    g.DrawImage(image, p.x, p.y);
  } else {
    g.DrawImageSubpixel(image, position.x, position.y);
  }
}

void draw_circle(Gleam::Graphics& g, const Circle& circle, const Gleam::Color& color, int segments) {
  const Gleam::Color colour = g.GetColor();
  g.SetColor(color);
  constexpr float kPi = 3.1415927f;
  // A negative count becomes 0, which skips the loop and with it the division by n in the angle.
  const auto n = static_cast<unsigned>(std::max(segments, 0));
  auto point = [&](unsigned k) {
    const float angle = 2 * kPi * static_cast<float>(k) / static_cast<float>(n);
    return math::Point2<int>{static_cast<int>(circle.x + std::cos(angle) * circle.radius),
                             static_cast<int>(circle.y + std::sin(angle) * circle.radius)};
  };
  for (unsigned i = 0; i < n; ++i) {
    // The wrapped index closes the polygon: with 4 segments the last one runs from point 3 to
    // wrap_index(4, 0, 4) = 0, exactly the starting pixel rather than one computed from a rounded
    // full turn.
    const math::Point2<int> from = point(i), to = point(wrap_index(i + 1, 0, n));
    g.DrawLine(from.x, from.y, to.x, to.y);
  }
  g.SetColor(colour);
}

void draw_triangle_outline(Gleam::Graphics& g, const math::Vector2<float>& a, const math::Vector2<float>& b,
                           const math::Vector2<float>& c, const Gleam::Color& color) {
  g.SetColor(color);
  const math::Vector2<float> vertices[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    const math::Vector2<float>& from = vertices[k];
    // The remainder makes the third edge run from c back to a.
    const math::Vector2<float>& to = vertices[(k + 1) % 3];
    g.DrawLine(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x), static_cast<int>(to.y));
  }
}

void place_tooltip(gleam::TextTooltip& tooltip, int x, int y, int offset, const math::Rect2<int>& bounds) {
  // Each pass either places the tooltip or mirrors it; a mirrored one is placed in the next pass.
  // A tooltip without a frame picture keeps its mirror flags when mirrored, so the sides asked
  // for are remembered here: otherwise it would be mirrored again and again.
  bool turned_left_right = false, turned_top_bottom = false;
  for (;;) {
    // Done before the size is read, since a new layout can change it. With bounds 300 high and a
    // tooltip 160 high, 300 < 320 holds and the layout value becomes 200.
    if (bounds.height() < 2 * tooltip.dimensions().height) tooltip.set_layout_value(bounds.height() * 2 / 3);
    const int w = tooltip.dimensions().width;
    const int h = tooltip.dimensions().height;
    // Either source counts: the flags the tooltip carries, possibly set before this call, or a
    // turn made in the previous pass.
    const bool left_right = tooltip.is_mirrored_horizontally() || turned_left_right;
    const bool top_bottom = tooltip.is_mirrored_vertically() || turned_top_bottom;
    // The three mirrored cases return at once, without the bounds tests below. A horizontal mirror
    // puts the left edge at x - offset, so the tooltip extends to the right; a vertical one puts
    // its top at y, below the point.
    if (left_right && !top_bottom) return tooltip.set_position({x - offset, y - h});
    if (!left_right && top_bottom) return tooltip.set_position({x + offset - w, y});
    if (left_right && top_bottom) return tooltip.set_position({x - offset, y});
    // Unmirrored, the tooltip ends at x + offset on the right and at y at the bottom, so it opens
    // up and to the left.
    math::Point2<int> p{x + offset - w, y - h};
    bool corrected = false;
    if (p.x + w > bounds.right) {
      p.x = bounds.right - w;
      corrected = true;
    }
    if (p.y + h > bounds.bottom) {
      p.y = bounds.bottom - h;
      corrected = true;
    }
    // A push from the right or bottom edge ends the search, so the left and top tests below do not
    // apply to a pushed tooltip.
    if (corrected) return tooltip.set_position(p);
    // With bounds from 0, x = 50, offset 20 and width 200, p.x is -130; the tooltip is mirrored
    // and the next pass puts it at x = 30.
    if (p.x < bounds.left) {
      tooltip.mirror_horizontally();
      turned_left_right = true;
    }
    if (p.y < bounds.top) {
      tooltip.mirror_vertically();
      turned_top_bottom = true;
    }
    // When a side was turned, the next pass is sure to hit one of the mirrored returns, so the
    // loop takes two passes at most.
    if (!turned_left_right && !turned_top_bottom) return tooltip.set_position(p);
  }
}

bool save_image(const std::string& path, Gleam::MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  std::unique_ptr<ImageLib::Image> record(ImageLib::NewImage(image.Width(), image.Height(), false));
  if (!record || bits == nullptr) {
    expect_failed("saved");
    return false;
  }
  // Both buffers hold width x height pixels of four bytes without row padding, so one block copy
  // is enough.
  std::memcpy(record->GetBits(), bits, static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 4);
  return save_image(path, *record);
}

bool save_image(const std::string& path, const ImageLib::Image& image) {
  // The folders must exist before the PNG is written.
  create_path(path);
  const bool saved = ImageLib::WritePngFile(path, &image);
  if (!saved) expect_failed("saved");
  return saved;
}

unsigned wrap_index(unsigned value, unsigned low, unsigned high) {
  // An empty range has a step of 0, and the loops below would not end. Otherwise low must be below
  // high; for [2, 5) a value of 7 steps down by 3 to 4.
  if (low == high) return value;
  while (value < low) value += high - low;
  while (value >= high) value -= high - low;
  return value;
}

namespace {

// The plain mean of the three colour channels, rounded down, with alpha ignored: 255, 128 and 0
// give 383 / 3 = 127.
uint32_t brightness(uint32_t pixel) { return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3; }

// A 2 x 2 picture and a context that puts the point on its first pixel.
struct PixelProbe {
  explicit PixelProbe(math::Vector2<float> point) : image(nullptr) {
    image.CreateBlank(2, 2);
    image.ClearAll();
    g = std::make_unique<Gleam::Graphics>(&image);
    // What is normally drawn at the point lands on pixel (0, 0), so spots and renders keep their
    // own positions while being probed.
    g->TranslateF(-point.x, -point.y);
  }
  uint32_t first() { return image.GetBits()[0]; }
  // Declared before the context that points at it, so the context is destroyed first.
  Gleam::MemoryImage image;
  std::unique_ptr<Gleam::Graphics> g;
};

}  // namespace

int pixel_visibility(gleam::AnimationSpot& spot, math::Vector2<float> point) {
  ProfileBlock profile("pixel_visibility(const AnimationSpot&)");
  if (!spot.frame_bounds().contains(point.x, point.y)) return 0;
  PixelProbe probe(point);
  spot.draw(*probe.g);
  const uint32_t pixel = probe.first();
  // The probe started cleared, so for an additive spot the brightness is the light the spot itself
  // added.
  return static_cast<int>(spot.is_additive() ? brightness(pixel) : pixel >> 24);
}

int pixel_visibility(gleam::a3d::AnimationRender& render, math::Vector2<float> point) {
  ProfileBlock profile("pixel_visibility(const a3d::AnimationRender&)");
  if (!render.has_animation() || !render.out_box().contains(point.x, point.y)) return 0;
  PixelProbe probe(point);
  // The filter belongs to the caller's render, so it is remembered here and put back after the two
  // passes.
  const int filter = render.blend_filter();
  render.set_blend_filter(0);
  render.render(*probe.g);
  const uint32_t alpha = probe.first() >> 24;
  // Without this the colours of the first pass would still be there and count as light from the
  // additive parts.
  probe.image.ClearAll();
  render.set_blend_filter(1);
  render.render(*probe.g);
  const uint32_t light = brightness(probe.first());
  render.set_blend_filter(filter);
  return static_cast<int>(std::max(alpha, light));
}

}  // namespace varok::game::lib

#pragma once
// Image functions of the game library that the scene renderers, the head-up display, the task
// list and the effects share: copies and silhouettes, drawing with an alpha, outlines of circles
// and triangles, index wrapping and PNG output.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "src/varok/math/Rect.h"

namespace ImageLib {
class Image;
}

namespace Gleam {
class Font;
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class AnimationSpot;
class TextSpot;
class TextTooltip;
namespace a3d {
class AnimationRender;
}
}  // namespace varok::gleam

namespace varok::game::lib {

// The part of a picture that the outline builders look at; the offset stays (0, 0) here.
struct ImageArea {
  math::Point2<int> offset;
  math::Rect2<int> rect;
};
ImageArea whole_image_area(math::Dimensions2 size);

std::shared_ptr<Gleam::MemoryImage> copy_image(Gleam::MemoryImage& source);
// Stores the rows; a regular frame layout that the language skin keeps for the image is laid out
// again over the new grid. Always true.
bool set_rows(Gleam::Image& image, int rows);
// Black, with each alpha scaled by alpha / 256.
std::shared_ptr<Gleam::MemoryImage> make_silhouette(Gleam::MemoryImage& image, int alpha);

// A text laid out at the width with centred lines, the spot as large as the laid-out text.
std::shared_ptr<gleam::TextSpot> make_text_spot(const std::u16string& text, Gleam::Font* font,
                                                const Gleam::Color& colour, int width, bool word_break);
// The laid-out text drawn into a picture of its size.
std::shared_ptr<Gleam::MemoryImage> make_text_line_image(const std::u16string& text, Gleam::Font* font,
                                                         const Gleam::Color& colour, int width, bool word_break);
// One picture per laid-out line, so that the lines can be shown one by one; a line with an
// offset gets a picture larger by the offset with the line drawn at the offset.
std::vector<std::shared_ptr<Gleam::MemoryImage>> make_text_line_images(const std::u16string& text, Gleam::Font* font,
                                                                       const Gleam::Color& colour, int width,
                                                                       bool word_break);
// The same for the lines of a spot laid out already.
std::vector<std::shared_ptr<Gleam::MemoryImage>> line_images_of(gleam::TextSpot& spot, Gleam::Font* font,
                                                                const Gleam::Color& colour, int width,
                                                                bool word_break);

void darken_rect(Gleam::Graphics& g, const math::Rect2<int>& rect, int alpha);

// Drawing with an alpha (0..255): the image tinted white with that alpha. The subpixel forms take
// fractional positions; the _ex forms snap to whole pixels (truncating) when asked.
void draw_image_part(Gleam::Graphics& g, Gleam::Image* image, math::Point2<int> position, int alpha,
                     const Gleam::Rect& source);
void draw_image_part_subpixel(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha,
                              const Gleam::Rect& source);
void draw_whole_image(Gleam::Graphics& g, Gleam::Image* image, math::Point2<int> position, int alpha);
void draw_whole_image_subpixel(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha);
void draw_image_part_ex(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha, bool snap,
                        const Gleam::Rect& source);
void draw_whole_image_ex(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, int alpha, bool snap);
// Without alpha.
void draw_image_at(Gleam::Graphics& g, Gleam::Image* image, math::Vector2<float> position, bool snap);

struct Circle {
  float x = 0;
  float y = 0;
  float radius = 0;
};
// A polygon of that many segments through points on the circle, starting at angle 0.
void draw_circle(Gleam::Graphics& g, const Circle& circle, const Gleam::Color& color, int segments);
// Leaves the colour set.
void draw_triangle_outline(Gleam::Graphics& g, const math::Vector2<float>& a, const math::Vector2<float>& b,
                           const math::Vector2<float>& c, const Gleam::Color& color);

// Beside the point, its tail `offset` pixels from the frame's edge, inside the bounds: an
// unmirrored tooltip that crosses the right or bottom edge is pushed back in; one that would
// cross the left or top edge opens the other way instead. A tooltip taller than half the bounds
// is laid out again at two thirds of the bounds' height.
void place_tooltip(gleam::TextTooltip& tooltip, int x, int y, int offset, const math::Rect2<int>& bounds);

// Writes a PNG, making the missing folders of the path; false (and a report) when it cannot. The
// file is written beside the target and renamed over it, so a failed save keeps the old picture.
bool save_image(const std::string& path, Gleam::MemoryImage& image);
bool save_image(const std::string& path, const ImageLib::Image& image);

// How visible the pixel drawn at a point is, 0 to 255: its alpha, or for what is drawn additively
// its brightness. 0 outside the frame, without drawing. Only that one pixel is drawn.
int pixel_visibility(gleam::AnimationSpot& spot, math::Vector2<float> point);
// The larger of the normal parts' alpha and the additive parts' brightness.
int pixel_visibility(gleam::a3d::AnimationRender& render, math::Vector2<float> point);

// The value brought into [low, high) by steps of the range's length; as it is when low == high.
unsigned wrap_index(unsigned value, unsigned low, unsigned high);

}  // namespace varok::game::lib

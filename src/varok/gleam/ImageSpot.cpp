/*
 * Keeps what to draw as plain stored values and reads them afresh at each draw, so the setters can
 * be called in any order and take effect at the next on_draw. The image is held by a bare pointer
 * and must stay alive until another one, or null, is set. Without an image nothing is drawn.
 */
#include "src/varok/gleam/ImageSpot.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace varok::gleam {

struct ImageSpot::Impl {
  Gleam::Image* image = nullptr;
  Gleam::Rect source;
  bool has_source = false;
  bool centered = false;
  float scale = 1;
};

ImageSpot::ImageSpot() : m_impl(std::make_unique<Impl>()) {}
ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(Gleam::Image* image) { m_impl->image = image; }
Gleam::Image* ImageSpot::image() const { return m_impl->image; }
void ImageSpot::set_scale(float scale) { m_impl->scale = scale; }
float ImageSpot::scale() const { return m_impl->scale; }
void ImageSpot::set_centered(bool centered) { m_impl->centered = centered; }

void ImageSpot::set_source_rect(const Gleam::Rect& source) {
  m_impl->has_source = true;
  m_impl->source = source;
}

void ImageSpot::clear_source_rect() { m_impl->has_source = false; }

// Without a stored rectangle the answer follows the current image and changes with set_image.
Gleam::Rect ImageSpot::source_rect() const {
  if (m_impl->has_source) return m_impl->source;
  const math::Dimensions2 size = image_size();
  return Gleam::Rect(0, 0, size.width, size.height);
}

math::Dimensions2 ImageSpot::image_size() const {
  if (m_impl->image == nullptr) return {};
  return {m_impl->image->width, m_impl->image->height};
}

void ImageSpot::on_draw(Gleam::Graphics& g) {
  Gleam::Image* image = m_impl->image;
  if (image == nullptr) return;
  math::Point2<int> p = position();
  const math::Dimensions2 size = dimensions();
  if (m_impl->centered) {
    // A spot 100 wide with an image 40 wide moves the image right by 30.
    p.x += (size.width - image->width) / 2;
    p.y += (size.height - image->height) / 2;
  }
  const float scale = m_impl->scale;
  if (scale != 1) {
    // Adding 0.5 before the cut to int rounds a size: 1.5 times a width of 25 is 37.5, drawn as
    // 38.
    g.DrawImageSized(image, p.x, p.y, static_cast<int>(scale * static_cast<float>(size.width) + 0.5f),
                     static_cast<int>(scale * static_cast<float>(size.height) + 0.5f));
    return;
  }
  g.DrawImage(image, p.x, p.y,
              Gleam::Rect(0, 0, std::min(size.width, image->width), std::min(size.height, image->height)));
}

}  // namespace varok::gleam

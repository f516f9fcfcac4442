#pragma once
// A spot that draws one image it does not own, cropped to the spot's size or stretched by a
// scale of the spot's size, optionally centred in the spot.
#include <memory>

#include "framework/graphics/Rect.h"
#include "src/varok/gleam/BasicSpot.h"

namespace Gleam {
class Image;
}

namespace varok::gleam {

class ImageSpot : public BasicSpot {
 public:
  ImageSpot();
  ~ImageSpot() override;

  void on_draw(Gleam::Graphics& g) override;
  void on_dimensions_changed() override {}

  void set_image(Gleam::Image* image);
  Gleam::Image* image() const;
  void set_scale(float scale);
  float scale() const;
  void set_centered(bool centered);
  // Kept for whoever asks; drawing does not use it.
  void set_source_rect(const Gleam::Rect& source);
  void clear_source_rect();
  // The whole image when none was set.
  Gleam::Rect source_rect() const;
  math::Dimensions2 image_size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam

#pragma once
// The credits: a fixed background, an endless slide show of pictures with their texts, each
// slide fading in over the one before, and for two publishers their label. OK or Escape closes it.
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/play/BasicScreen.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::gleam {
class ImageTextPushButton;
class TextSpotProp;
}  // namespace varok::gleam

namespace varok::game::gui {

// The slides are "<images_dir>/slide0", "slide1" and on, up to the first picture missing; their
// texts are the language texts "<path>/slide<n>". Without a "slide_time" at the path there are
// none and the show draws nothing.
class SlideShow {
 public:
  explicit SlideShow(const std::string& skin_path);
  ~SlideShow();
  SlideShow(const SlideShow&) = delete;
  SlideShow& operator=(const SlideShow&) = delete;

  void update(float dt);
  void draw(Gleam::Graphics& g);

  std::shared_ptr<Gleam::Image> slide_picture(int n);
  std::shared_ptr<Gleam::Image> make_text_image(int n, const std::string& skin_path) const;

  int count() const { return static_cast<int>(m_text_images.size()); }
  int current() const { return m_current; }
  int previous() const { return m_previous; }
  float slide_alpha() const { return m_slide_alpha; }

 private:
  void draw_slide(Gleam::Graphics& g, int n, float alpha);

  lib::ImagesCache m_images;
  std::string m_images_dir;
  float m_alpha_inc_time = 0;
  float m_slide_time = 0;
  math::Point2<int> m_image_position{};
  math::Rect2<int> m_text_rect{};
  std::vector<std::shared_ptr<Gleam::Image>> m_text_images;
  int m_current = 0;
  int m_previous = -1;
  float m_slide_alpha = 0;
  float m_elapsed = 0;
};

class CreditsScreen : public BasicScreen {
 public:
  static std::shared_ptr<CreditsScreen> create(gleam::ScreenSystem& system);
  explicit CreditsScreen(gleam::ScreenSystem& system);
  ~CreditsScreen() override;

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_cancel() override;

  SlideShow& slides() { return *m_slides; }
  // Null for publishers without a label.
  gleam::TextSpotProp* publisher_text() const { return m_publisher_text.get(); }

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  std::shared_ptr<gleam::TextSpotProp> m_publisher_text;
  lib::ImagesCache m_images;
  std::unique_ptr<SlideShow> m_slides;
};

}  // namespace varok::game::gui

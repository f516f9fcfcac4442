#pragma once
// A comic page assembled fragment by fragment. Each fragment's picture fades in, horizontally
// centred over the dimmed page, while its texts are revealed letter by letter, one text per
// "next"; then the picture flies to its place on the page and the next fragment begins. When
// every fragment is in place the page shows undimmed, and a last "next" closes the screen. The
// fragments are the pictures "<folder>/image<i>" while they exist, placed by the common skin's
// "<fragments path>/fragment<i>" and told by the texts "<fragments path>/@text<i>" and
// "..._0", "..._1", ...
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/BasicScreen.h"
#include "framework/graphics/Rect.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace Gleam {
class Image;
}

namespace varok::game::gui {

class ComicsScreen : public BasicScreen {
 public:
  struct Fragment {
    std::shared_ptr<Gleam::Image> image;
    Gleam::Rect rect;  // x, y, width, height of its place on the page
    std::vector<std::u16string> texts;
  };
  enum Mode : int32_t { reading = 0, placing_mode = 1, done = 2 };

  static std::shared_ptr<ComicsScreen> create(gleam::ScreenSystem& system, const std::string& images_folder,
                                              const std::string& fragments_skin_path, std::function<void()> on_close);
  ComicsScreen(gleam::ScreenSystem& system, const std::string& images_folder, const std::string& fragments_skin_path,
               std::function<void()> on_close);
  ~ComicsScreen() override;

  // Whether the common skin places a first fragment under the path.
  static bool has_fragments(const std::string& fragments_skin_path);
  // The flight's progress one update of `dt` seconds later: it speeds up by 7.5 % each update.
  static float next_placing(float placing, float dt) { return (placing + dt * 0.5f) * 1.075f; }

  void on_next();
  void show_fragment(uint32_t index);
  void show_text(uint32_t index);

  void start_push_effect() override;
  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_forward() override { on_next(); }

  const std::vector<Fragment>& fragments() const { return m_fragments; }
  uint32_t fragment_index() const { return m_fragment_index; }
  uint32_t fragment_text_index() const { return m_fragment_text_index; }
  int32_t mode() const { return m_mode; }
  int32_t alpha() const { return m_alpha; }
  float placing() const { return m_placing; }
  gleam::ImageTextPushButton& next_button() { return m_next; }
  const gleam::StaticText& text() const { return m_text; }

 private:
  // The current fragment is in place: the next one begins, or the page is whole.
  void place_and_go_on();
  void close();

  gleam::ImageTextPushButton m_next;
  gleam::StaticText m_text;
  std::vector<Fragment> m_fragments;
  uint32_t m_fragment_index = 0;
  uint32_t m_fragment_text_index = 0;
  int32_t m_mode = reading;
  bool m_closed = false;
  int32_t m_alpha = 0;
  float m_placing = 0;
  std::function<void()> m_on_close;
};

}  // namespace varok::game::gui

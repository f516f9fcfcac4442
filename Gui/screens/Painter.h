#pragma once
// The main menu's drawing board: the player paints with the mouse in the colour of the selected
// tube (or erases with an eraser tube), only where the board's mask allows it; a lighting picture
// is laid over the painting in multiply mode, and over the paintable area the tube's cursor
// picture stands for the mouse cursor. Each player's picture is kept as a PNG file in the
// per-user folder: saved at exit and before the player changes, loaded at log-in.
#include <memory>
#include <string>
#include <vector>

#include "Gui/play/GameControls.h"
#include "framework/graphics/Color.h"
#include "logic/BrushParams.h"
#include "logic/GamePacketSender.h"
#include "src/varok/math/Rect.h"

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Gleam

namespace varok::gleam {
class BasicScreen;
class Control;
class ImageTextPushButton;
}  // namespace varok::gleam

namespace varok::game::gui {

class Painter {
 public:
  struct ColourTube {
    Gleam::Color colour;
    bool eraser = false;
    std::shared_ptr<Gleam::Image> cursor_image;
    math::Point2<int> cursor_shift{};
  };

  Painter(gleam::Control& parent, const std::string& skin_path);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void init(gleam::BasicScreen& screen);
  void update();
  void draw(Gleam::Graphics& g);
  void restore_cursor();
  void select_tube(unsigned index);
  void clear();
  void save_image();
  void load_image();
  void on_logged_in();
  void on_logging_out();
  // The left button pressed and released anywhere on the menu.
  void press() { m_lbutton_pushed = true; }
  void release();

  // "Painter/", the player's name as one folder, "/image.png", under the per-user folder.
  static std::string picture_path(const std::string& player_name);

  const math::Rect2<int>& box() const { return m_box; }
  Gleam::MemoryImage& picture() const { return *m_paint_curr; }
  Gleam::MemoryImage& stroke() const { return *m_paint_pred; }
  Gleam::Image* lighting() const { return m_surface_lighting.get(); }
  bool stroke_running() const { return m_lbutton_pushed; }
  const std::vector<ColourTube>& tubes() const { return m_tubes; }
  unsigned current_tube() const { return m_current_tube; }
  const std::vector<std::unique_ptr<gleam::ImageTextPushButton>>& tube_buttons() const { return m_tube_buttons; }
  gleam::ImageTextPushButton& clear_button() const { return *m_clear; }

 private:
  const ColourTube* selected() const { return m_current_tube < m_tubes.size() ? &m_tubes[m_current_tube] : nullptr; }
  void end_stroke();
  void clear_images();
  math::Point2<int> mouse() const;

  gleam::BasicScreen* m_screen = nullptr;
  std::string m_path;
  std::unique_ptr<gleam::ImageTextPushButton> m_clear;
  std::vector<std::unique_ptr<gleam::ImageTextPushButton>> m_tube_buttons;
  InputControl m_input;
  logic::GamePacketClient m_packets;
  math::Rect2<int> m_box;
  std::vector<ColourTube> m_tubes;
  std::shared_ptr<Gleam::Image> m_surface_lighting;
  std::shared_ptr<Gleam::MemoryImage> m_board_mask;
  std::shared_ptr<Gleam::MemoryImage> m_paint_curr;
  std::shared_ptr<Gleam::MemoryImage> m_paint_pred;
  lib::BrushParams m_brush;
  lib::BrushParams m_eraser;
  bool m_lbutton_pushed = false;
  math::Point2<int> m_last_mouse{};
  unsigned m_current_tube = 0;
};

}  // namespace varok::game::gui

#pragma once
// What the pointer looks like. With custom cursors on, an image per cursor type is drawn over
// every finished frame; with them off, each cursor type maps to one of the framework's own
// cursors. Types 0 to 8 are those level objects ask for (CursorType); the play field, the
// penalties, the mini-games and the drawing board use 9 to 13.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "src/varok/math/Vector.h"

namespace Gleam {
class Graphics;
class Image;
}  // namespace Gleam

namespace varok::game {

// What the manager needs of the application and the language skin; the default one reaches the
// running application and the skin, tests give their own.
class CursorHost {
 public:
  virtual ~CursorHost() = default;
  // The framework's current cursor number, and switching it.
  virtual int framework_cursor() const = 0;
  virtual void set_framework_cursor(int number) = 0;
  // The image of a file through the language skin's image loader; empty when it cannot load.
  virtual std::shared_ptr<Gleam::Image> image(const std::string& file) = 0;
  // The "offset" point of the skin path, when the language skin has one there.
  virtual std::optional<math::Point2<int>> offset(const std::string& path) = 0;
  virtual void show_system_cursor(bool show) = 0;
  // debug/@cursor_pos: cross hairs at the pointer position.
  virtual bool cursor_pos_marked() const = 0;
};

// Over the running application (none: the framework cursor reads 0 and is not switched) and the
// language skin.
CursorHost& default_cursor_host();

class CursorManager {
 public:
  struct CursorData {
    std::shared_ptr<Gleam::Image> image;
    math::Point2<int> offset;
  };

  // The names of types 0 to 13 ("pointer" ... "blot_eraser"); empty for any other type.
  static std::string cursor_name(int type);
  // The framework cursor a type shows as with custom cursors off, and the type a framework
  // cursor number stands for.
  static int framework_cursor_of(int type);
  static int type_of_framework_cursor(int number);
  // The type that a mini-game's cursor request shows: 1 (hand) "hand", 2 (dragging) "dragging",
  // 11 no cursor (-1), anything else the pointer.
  static int to_framework_cursor(int request);

  explicit CursorManager(CursorHost& host = default_cursor_host());

  void set_cursor_pos(int x, int y) { m_pos = {x, y}; }
  math::Point2<int> cursor_pos() const { return m_pos; }
  // Switching on loads every cursor image; switching off forgets the current cursor.
  void create_cursors(bool enable);
  void load();
  void set_cursor(int type);
  std::shared_ptr<Gleam::Image> cursor_image() const;
  math::Point2<int> cursor_offset() const;
  void show_system_cursor();
  void hide_system_cursor();
  bool is_system_cursor_shown() const { return m_shown; }
  // Kept within 0..255, so that it cannot spill into the colour's other channels.
  void set_cursor_alpha(int alpha) { m_alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }
  int cursor_alpha() const { return m_alpha; }
  // Draws the custom cursor over the finished frame.
  void draw(Gleam::Graphics& g);

  bool custom_cursors() const { return m_custom; }
  int cursor_type() const { return m_type; }
  const std::map<std::string, std::shared_ptr<CursorData>>& cursors() const { return m_cursors; }

 private:
  void load_cursor(const std::string& name);

  CursorHost& m_host;
  bool m_custom = false;
  bool m_shown = true;
  math::Point2<int> m_pos;
  int m_type = -1;
  std::shared_ptr<CursorData> m_current;
  std::map<std::string, std::shared_ptr<CursorData>> m_cursors;
  int m_alpha = 255;
};

}  // namespace varok::game

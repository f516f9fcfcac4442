#pragma once
// What paints the software cursor: the display device holds one drawer (shared, so that the
// application may keep one per cursor type) and calls it wherever the cursor has to appear.
namespace Gleam {

class Graphics;
class Image;

class BaseCursorDrawer {
 public:
  BaseCursorDrawer() = default;
  BaseCursorDrawer(const BaseCursorDrawer&) = delete;
  BaseCursorDrawer& operator=(const BaseCursorDrawer&) = delete;
  virtual ~BaseCursorDrawer() = default;
  // Draws the cursor centred on (x, y).
  virtual void Draw(Graphics* g, int x, int y) = 0;
};

// Draws one whole image, which it does not own, centred by integer halves of its size.
class CursorImageDrawer : public BaseCursorDrawer {
 public:
  explicit CursorImageDrawer(Image* cursorImage);
  void Draw(Graphics* g, int x, int y) override;

  Image* image;
};

}  // namespace Gleam

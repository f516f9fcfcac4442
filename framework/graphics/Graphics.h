#pragma once
// The drawing context through which all code draws. It keeps a drawing state and a stack of
// saved states; each operation translates, clips, picks the tint and hands the request to one
// virtual operation of the destination image, which decides how to draw it. The context itself
// never touches pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

namespace Gleam {

class Font;
class Image;
class Matrix3;
class Transform;
struct TriangleVertex;

struct GraphicsState {
  // Not owned. Never null in a context: one made without an image draws onto a shared empty one.
  Image* destImage = nullptr;
  // Added to every position.
  float translateX = 0;
  float translateY = 0;
  // Only whole-image and source-rectangle DrawImage honour the scale; it is done about the
  // scale origin.
  float scaleX = 1;
  float scaleY = 1;
  float scaleOriginX = 0;
  float scaleOriginY = 0;
  // In destination pixels, already translated.
  Rect clipRect;
  Color colour{0, 0, 0, 255};
  // Not owned.
  Font* font = nullptr;
  // 0 normal, 1 additive, 2 multiply.
  int drawMode = 0;
  // Images are drawn tinted by `colour`; otherwise with white, which leaves them as they are.
  bool tintImages = false;
  // Stretched images take the fast nearest-pixel path.
  bool nearestStretch = false;
  // Text interprets "^RRGGBB^" colour tags and "^^" as a caret.
  bool colourTags = true;
  // Transformed and triangle drawing filter bilinearly.
  bool linearBlend = false;
  // The destination is drawn through Direct3D, which prefers one matrix draw to the cheaper
  // software special cases.
  bool is3D = false;
};

class Graphics : public GraphicsState {
 public:
  // Clips to the whole image.
  explicit Graphics(Image* image);
  // The other's current state, with an empty stack.
  Graphics(const Graphics& other);
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics();

  std::unique_ptr<Graphics> Clone() const;
  void PushState();
  // Does nothing on an empty stack.
  void PopState();

  void SetColor(const Color& value) { colour = value; }
  const Color& GetColor() const { return colour; }
  void SetFont(Font* value) { font = value; }
  void SetDrawMode(int mode) { drawMode = mode; }
  int GetDrawMode() const { return drawMode; }
  void SetTintImages(bool value) { tintImages = value; }
  bool GetTintImages() const { return tintImages; }
  void SetNearestStretch(bool value) { nearestStretch = value; }
  bool GetNearestStretch() const { return nearestStretch; }
  void SetBilinearFiltering(bool value) { linearBlend = value; }

  void Translate(int dx, int dy);
  void TranslateF(float dx, float dy);

  void ClearClipRect();
  // The whole destination cut to the translated rectangle.
  void SetClipRect(int x, int y, int width, int height);
  void SetClipRectOf(const Rect& rect);
  // The current clip cut further to the translated rectangle.
  void ClipRect(int x, int y, int width, int height);
  void ClipRect(const Rect& rect);

  void FillRect(int x, int y, int width, int height);
  void FillRect(const Rect& rect);
  // An outline covering width + 1 by height + 1 pixels.
  void DrawRect(int x, int y, int width, int height);
  void DrawRect(const Rect& rect);
  // Both end points are drawn.
  void DrawLine(int x1, int y1, int x2, int y2);
  // Cuts the line to the clip rectangle, whose right column and bottom row are the last inside.
  // The end points may come back swapped. False when nothing is left.
  static bool ClipLine(double& x1, double& y1, double& x2, double& y2, const Rect& clip);
  // Each triangle is three vertices.
  void DrawTexturedTriangles(Image* image, const TriangleVertex (*triangles)[3], int count);

  void DrawImage(Image* image, int x, int y);
  // Draws nothing when the source rectangle reaches outside the image.
  void DrawImage(Image* image, int x, int y, const Rect& source);
  void DrawImageMirror(Image* image, int x, int y, const Rect& source, bool mirror);
  void DrawImageSized(Image* image, int x, int y, int width, int height);
  void DrawImageStretched(Image* image, const Rect& dest, const Rect& source);
  void DrawImageStretchedMirror(Image* image, const Rect& dest, const Rect& source, bool mirror);
  void DrawImageSubpixel(Image* image, float x, float y);
  void DrawImageSubpixelRect(Image* image, float x, float y, const Rect& source);
  // Angles are in radians; the centre is relative to the source rectangle's top-left corner.
  // Without a source rectangle the whole image is drawn.
  void DrawImageRotated(Image* image, int x, int y, double angle, int centreX, int centreY,
                        const Rect* source = nullptr);
  void DrawImageRotatedSubpixel(Image* image, float x, float y, double angle, float centreX, float centreY,
                                const Rect* source = nullptr);
  void DrawImageRotatedCentered(Image* image, int x, int y, double angle, const Rect* source = nullptr);
  void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& source, float x, float y);
  // The transform's origin is the centre of the source rectangle, and (x, y) is where that centre
  // lands.
  void DrawImageTransformed(Image* image, Transform& transform, float x, float y);
  void DrawImageTransformedRect(Image* image, Transform& transform, const Rect& source, float x, float y);
  void DrawImageTransformedAt(Image* image, Transform& transform, const Rect& source, float x, float y);
  // Corners kept, edges and centre repeated over the destination.
  void DrawNineSlice(const Rect& dest, Image* image);
  void DrawNineSliceRect(const Rect& source, const Rect& dest, Image* image);

  // The baseline is at y.
  void DrawString(const std::u16string& text, int x, int y);
  // One line of tagged text; returns its width. Justification 0 centres in `width`, 1 aligns
  // right, anything else left. A negative length means the rest of the text. The tag "^oldclr^"
  // selects previousColour (0xAARRGGBB of which only the colour counts; -1 means the current
  // colour). The context keeps the last tag's colour.
  int DrawTextLine(const std::u16string& text, int x, int y, int width, int justification, bool draw = true,
                   int offset = 0, int length = -1, int32_t previousColour = -1);
  // -1 without drawing when nothing of the line lies before the character limit.
  int DrawTextLineLimited(const std::u16string& text, int x, int y, int width, int justification, bool draw, int offset,
                          int length, int32_t previousColour, int limit);
  // Word-wrapped text in rect.width, first baseline at the font's ascent below rect.y; line
  // feeds force a break. Returns the height used. lineSpacing -1 takes the font's. A negative
  // character limit draws the whole text. The optional line offset indents the first line and
  // receives the width at which the last line ends, so that a following call can go on there;
  // maxWidth receives the widest line drawn.
  int DrawWrappedText(const Rect& rect, const std::u16string& text, int lineSpacing = -1, int justification = -1,
                      int* maxWidth = nullptr, int charLimit = -1, int* lineOffset = nullptr);
  // The height DrawWrappedText would use, drawing nothing.
  int MeasureWrappedText(int width, const std::u16string& text, int lineSpacing = -1, int* maxWidth = nullptr);

  // The saved states, the last pushed at the back.
  std::vector<GraphicsState> stateStack;

 private:
  Color ImageTint() const { return tintImages ? colour : Color::White; }
  Rect WholeDestination() const;
  Rect Translated(int x, int y, int width, int height) const;
  // Draws (when asked) and measures text[begin, end) piece by piece between colour tags, and
  // takes the tags' colours when asked: a line scrolled out of view still passes its colour on.
  int WalkTextLine(const std::u16string& text, int x, int y, bool draw, bool takeTagColours, size_t begin, size_t end,
                   int32_t previousColour);
};

}  // namespace Gleam

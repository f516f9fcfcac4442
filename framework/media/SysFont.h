#pragma once
// A font of the system: metrics and string widths from the font engine (FreeType over the DejaVu
// faces, which stand in for the faces programs ask for by name). It draws by converting itself,
// once, into an image font: the first draw renders a fixed set of characters into an alpha image
// and builds a one-layer image font over it, which then draws all its text. System fonts of the
// same face, size and underline share that image while any of them holds it: the widgets make
// many equal fonts, and each sheet took a noticeable time to render and to prepare for blitting.
#include <memory>
#include <string>

#include "framework/graphics/Font.h"

namespace Gleam {

class ImageFont;
class MediaHost;
class MemoryImage;
struct SysFont_Impl_;
struct SysFontSheet;

class SysFont : public Font {
 public:
  // The program's host, and a fixed 96 dots per inch, so that pixel sizes do not depend on the
  // display. The resource manager's form.
  SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
  // The widgets' form. The character set is kept for the caller; the faces cover Unicode.
  SysFont(MediaHost* application, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
          bool underline);
  // The same font without its converted image font.
  SysFont(const SysFont& other);
  ~SysFont() override;

  int StringWidth(const std::u16string& text) override;
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                  const Rect& clip) override;
  Font* Duplicate() const override;

  // The face file that stands in for a requested face, or empty when none is installed.
  static std::string FaceFile(const std::string& face, bool bold, bool italic);
  // The character height in pixels asked for a point size: point size · resolution / 72, rounded.
  static int PixelHeight(int pointSize, int resolution);

  MediaHost* app;
  // Made by the first draw; this font's own.
  std::unique_ptr<ImageFont> converted;
  // The rendered characters the converted font draws from, shared with the equal system fonts of
  // the same graphics host. Its pixels never change once made.
  std::shared_ptr<MemoryImage> convertedImage;

 private:
  void Convert();
  // The sheet of this font's characters and where each lies in it.
  std::shared_ptr<SysFontSheet> RenderSheet();

  std::unique_ptr<SysFont_Impl_> impl;
};

}  // namespace Gleam

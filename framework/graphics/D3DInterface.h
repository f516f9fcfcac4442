#pragma once
// The Direct3D half of the display device. When the application wants 3D acceleration the
// display device lets it create a Direct3D device for the window instead of opening DirectDraw,
// and the screen image then hands every drawing operation to it: images (plain, mirrored,
// clipped, stretched, rotated, through a matrix), lines, filled rectangles and polygons, and
// textured triangles. All of it is pre-transformed 2D geometry in screen pixels with alpha
// blending; images reach the device as grids of texture pieces (TextureGrid).
//
// A failed device call is recorded as "call: ERRORNAME" in gLastD3DError and in the registry
// value "Test3D\RuntimeError"; the display device's present sees the error and turns 3D off,
// so a device that misbehaves in the middle of a frame costs one frame, not the program.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/ScreenVertex.h"
#include "framework/graphics/TextureGrid.h"
#include "framework/graphics/WindowHandle.h"
#include "platform/D3D8.h"

namespace Gleam {

class DDInterface;
class Matrix3;
class MemoryImage;
class Point;
struct TriangleVertex;

// Text of the last failed Direct3D call; empty when none failed since the last frame ended.
extern std::string gLastD3DError;

// False for a success code. For a failure, gLastD3DError and the registry value
// "Test3D\RuntimeError" become the call's name, ": " and the error's name, and the answer is true.
bool CheckD3DResult(platform::D3DResult result, const char* callName);

// What the device allows of a texture piece; the process has one display device.
struct TextureLimits {
  uint32_t minWidth = 64;
  uint32_t minHeight = 64;
  uint32_t maxWidth = 64;
  uint32_t maxHeight = 64;
  uint32_t maxAspect = 1;
};
extern TextureLimits gTextureLimits;
// TextureFormatCode bits; 1 | 2 | 4 once a device exists.
extern uint32_t gSupportedTextureFormats;
// Stage 0 filters linearly; nearest at the start of every frame.
extern bool gTextureFilterLinear;

// Sets stage 0's three filters to linear or nearest, unless they already are.
void ApplyTextureFilter(platform::Direct3DDevice8* device, bool linear);

// A drawing colour as the vertices' diffuse value.
constexpr uint32_t D3DColor(const Color& colour) {
  return static_cast<uint32_t>(colour.alpha) << 24 | static_cast<uint32_t>(colour.red) << 16 |
         static_cast<uint32_t>(colour.green) << 8 | static_cast<uint32_t>(colour.blue);
}

// Deletes the image's texture grid in whichever device holds it; for images that belong to no
// application, which cannot reach the display device.
void ForgetImageTextures(MemoryImage* image);

class D3DInterface {
 public:
  // The display device that owns it (may be null in tests); Direct3D comes from the platform.
  explicit D3DInterface(DDInterface* owner = nullptr);
  D3DInterface(const D3DInterface&) = delete;
  D3DInterface& operator=(const D3DInterface&) = delete;
  virtual ~D3DInterface();

  // Takes the window, the display size as back-buffer size, the refresh rate and the windowed
  // flag from the display device and creates the device; true when a device exists.
  bool InitFromDisplay(DDInterface* display);
  bool CreateDevice();
  // Opens the scene on the first drawing of a frame; false while drawing is impossible.
  bool BeginFrame();
  // False when the frame was not shown: a lost device that could not be reset, or one that must
  // be rebuilt by the application.
  bool EndFrameAndPresent();
  void ReleaseDevice();
  void ApplyDrawMode(int drawMode);

  bool EnsureImageTextures(MemoryImage* image);
  void RemoveImageTextures(MemoryImage* image);
  // Refills the image's pixels from its textures; false when they are not current.
  bool ReadBackImageBits(MemoryImage* image);

  void DrawImage(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& colour, int drawMode,
                 bool linear);
  void DrawImageMirrored(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& colour,
                         int drawMode, bool linear);
  void DrawImageClipped(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clip,
                        const Color& colour, int drawMode);
  void DrawImageStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect, const Rect* clip,
                          const Color& colour, int drawMode, bool fastStretch, bool mirror);
  void DrawImageRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& colour, int drawMode,
                        double angle, float centreX, float centreY, const Rect& sourceRect);
  void DrawImageTransformed(MemoryImage* image, const Rect* clip, const Color& colour, int drawMode,
                            const Rect& sourceRect, const Matrix3& matrix, bool linear, float offsetX, float offsetY,
                            bool centred = false);
  void DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode);
  void FillRect(const Rect& rect, const Color& colour, int drawMode);
  void FillPolygon(const Point* points, int count, const Rect* clip, const Color& colour, int drawMode, int offsetX,
                   int offsetY);
  // False when the device or the image's textures are not ready. Without an image the triangles
  // are drawn in their vertex colours.
  bool DrawTexturedTriangles(const TriangleVertex (*triangles)[3], int count, const Color& colour, int drawMode,
                             MemoryImage* image, float offsetX, float offsetY, bool linear, float uOffset = 0,
                             float vOffset = 0, float uScale = 1, float vScale = 1);

  // The back buffer as 0x00RRGGBB rows; false without a device.
  bool ReadFrame(std::vector<uint32_t>& pixels, int& frameWidth, int& frameHeight);
  platform::Direct3DDevice8* GetDevice() const { return device; }

  // Where Direct3D comes from; tests put in one that fails or records.
  std::function<platform::Direct3D8*(uint32_t sdkVersion)> direct3DCreate = platform::Direct3DCreate8;

  DDInterface* display = nullptr;
  WindowHandle window = kNoWindow;
  int32_t width = 640;
  int32_t height = 480;
  uint32_t refreshRate = 60;
  platform::Direct3D8* direct3D = nullptr;
  platform::Direct3DDevice8* device = nullptr;
  platform::D3DViewport8 viewport;
  bool inScene = false;
  bool windowed = true;
  platform::D3DPresentParameters presentParams;
  // Images that hold a texture grid; not owned.
  std::set<MemoryImage*> texturedImages;

 private:
  // Untextured fan, strip or line in the current draw mode.
  void DrawUntextured(uint32_t primitiveType, uint32_t primitiveCount, const ScreenVertex* vertices,
                      const char* callName);
  bool DrawColouredTriangles(const TriangleVertex (*triangles)[3], int count, const Color& colour, int drawMode,
                             float offsetX, float offsetY);
};

}  // namespace Gleam

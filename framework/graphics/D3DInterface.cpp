/*
 * Owns the Direct3D device and turns drawing requests into draw calls. InitFromDisplay copies the
 * window settings and creates the device. A drawing method then opens the scene through BeginFrame
 * if needed, sets the blend mode, and submits screen-space vertices with or without a texture;
 * EndFrameAndPresent closes the scene. Images get a texture grid on first use, and the device
 * keeps the set of images that carry one, so that ReleaseDevice can delete the grids before the
 * device goes. The last error, the texture limits and the current filter are process-wide, not
 * kept per device.
 */
#include "framework/graphics/D3DInterface.h"

#include <algorithm>

#include "framework/common/CriticalSection.h"
#include "framework/graphics/D3DClip.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectDraw.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Point.h"
#include "framework/graphics/TriangleVertex.h"

namespace Gleam {

// Text of the latest failed call. InitFromDisplay clears it, and so does EndFrameAndPresent when
// it closes a scene, so an error from drawing has to be read before the frame ends.
std::string gLastD3DError;
// Filled in by CreateDevice from the device's capabilities, so it describes the device created
// last.
TextureLimits gTextureLimits;
uint32_t gSupportedTextureFormats = 0;
// Mirrors the filter set on the device, which lets ApplyTextureFilter skip repeated calls. Code
// that sets the filter states directly must update it too, as BeginFrame does.
bool gTextureFilterLinear = false;

namespace {

using namespace platform;

// Textures of this size fit every device of the time; used when a device reports no limit.
constexpr uint32_t kFallbackPiece = 64;
// Larger pieces waste more on the rounding than they save in draw calls.
constexpr uint32_t kLargestPiece = 2048;
// Stands in for a reported ratio of 0. No two sides of at most 2048 can reach it.
constexpr uint32_t kNoAspectLimit = 65536;

// The display lock, when there is a display device to own one.
class DisplayLockGuard {
 public:
  // The lock's address is taken once, so the destructor leaves the same lock that was entered;
  // without a display both steps do nothing.
  explicit DisplayLockGuard(DDInterface* display) : lock(display != nullptr ? &display->displayLock : nullptr) {
    if (lock != nullptr) lock->Enter();
  }
  ~DisplayLockGuard() {
    if (lock != nullptr) lock->Leave();
  }
  DisplayLockGuard(const DisplayLockGuard&) = delete;
  DisplayLockGuard& operator=(const DisplayLockGuard&) = delete;

 private:
  CriticalSection* lock;
};

// Every device of the process (the one display device's, and those tests make), so that an image
// that dies without an application can still leave the one that holds its textures.
std::set<D3DInterface*>& LiveInterfaces() {
  // Built on first use, so it exists before the first interface registers itself, whatever the
  // order of static construction.
  static std::set<D3DInterface*> live;
  return live;
}

// The fields not set here keep the defaults of ScreenVertex.
ScreenVertex Vertex(float x, float y, uint32_t diffuse) {
  ScreenVertex v;
  v.x = x;
  v.y = y;
  v.diffuse = diffuse;
  return v;
}

}  // namespace

// True means failure, so callers can write "if (CheckD3DResult(...)) return false". The text is
// stored as "call: error" and replaces the previous one; with a graphics host it also goes to the
// registry.
bool CheckD3DResult(D3DResult result, const char* callName) {
  if (!D3DFailed(result)) return false;
  // Direct3D's own name first: its out-of-video-memory code is also DirectDraw's.
  const char* direct3DName = d3d_result_name(result);
  gLastD3DError = std::string(callName) + ": " + (direct3DName != nullptr ? direct3DName : DXErrorText(result));
  if (GetGraphicsHost() != nullptr) GetGraphicsHost()->WriteRegistryString("Test3D\\RuntimeError", gLastD3DError);
  return true;
}

// The three filter states change together, and only when the wanted filter differs from the
// recorded one. The record is correct only inside a scene that BeginFrame has set up.
void ApplyTextureFilter(Direct3DDevice8* device, bool linear) {
  if (linear == gTextureFilterLinear) return;
  const uint32_t filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  const char* name = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
  for (uint32_t stage : {D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
    CheckD3DResult(device->SetTextureStageState(0, stage, filter), name);
  gTextureFilterLinear = linear;
}

D3DInterface::D3DInterface(DDInterface* owner) : display(owner) { LiveInterfaces().insert(this); }

D3DInterface::~D3DInterface() {
  // Releasing first clears the grid pointers of the images still in the set, so none of them is
  // left pointing at a grid of this device.
  ReleaseDevice();
  LiveInterfaces().erase(this);
}

// An image has a single grid pointer and joins a set only when that grid is made, so at most one
// live interface knows it and the search can stop there.
void ForgetImageTextures(MemoryImage* image) {
  for (D3DInterface* d3d : LiveInterfaces()) {
    if (d3d->texturedImages.count(image) != 0) {
      d3d->RemoveImageTextures(image);
      return;
    }
  }
  // A grid no device knows (its device is gone) only has textures to let go.
  delete image->textureData;
  image->textureData = nullptr;
}

bool D3DInterface::InitFromDisplay(DDInterface* from) {
  gLastD3DError.clear();
  // Without a display the window, size and mode from the previous initialisation are used again.
  if (from != nullptr) {
    display = from;
    window = from->window;
    width = from->displayWidth;
    height = from->displayHeight;
    refreshRate = from->refreshRate;
    windowed = from->windowed;
  }
  // A second initialisation without a release in between must not leak the first device.
  if (device != nullptr || direct3D != nullptr) ReleaseDevice();
  return CreateDevice();
}

// A failure after the runtime object is made leaves direct3D set, and perhaps the device too.
// ReleaseDevice lets them go, called by the next InitFromDisplay or by the destructor.
bool D3DInterface::CreateDevice() {
  direct3D = direct3DCreate ? direct3DCreate(D3D_SDK_VERSION) : nullptr;
  // Without the runtime there is nothing to create a device with; that is a failed creation.
  if (direct3D == nullptr) {
    CheckD3DResult(D3DERR_NOTAVAILABLE, "Direct3DCreate8");
    return false;
  }

  presentParams = D3DPresentParameters{};
  presentParams.backBufferWidth = static_cast<uint32_t>(width);
  presentParams.backBufferHeight = static_cast<uint32_t>(height);
  presentParams.backBufferFormat = D3DFMT_X8R8G8B8;
  presentParams.backBufferCount = 0;
  presentParams.multiSampleType = 0;
  presentParams.swapEffect = D3DSWAPEFFECT_COPY_VSYNC;
  presentParams.deviceWindow = window;
  presentParams.windowed = windowed;
  presentParams.enableAutoDepthStencil = false;
  presentParams.flags = 0;
  // A refresh rate may be given only for full screen; Direct3D refuses one for a windowed device.
  if (!windowed) presentParams.fullScreenRefreshRateInHz = refreshRate;

  if (CheckD3DResult(direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &presentParams, &device),
                     "CreateDevice")) {
    // A refused software GL says why, so that the log explains the software drawing.
    if (const std::string reason = platform::d3d_refusal_reason(); !reason.empty()) {
      gLastD3DError += " (" + reason + ")";
    }
    return false;
  }
  // A call that reports success but hands back no device counts as a failure, since everything
  // below uses the pointer.
  if (device == nullptr) {
    CheckD3DResult(D3DERR_INVALIDDEVICE, "CreateDevice");
    return false;
  }

  D3DCaps8 caps;
  if (CheckD3DResult(device->GetDeviceCaps(&caps), "")) return false;
  gTextureLimits.minWidth = 2;
  gTextureLimits.minHeight = 2;
  gTextureLimits.maxWidth = caps.maxTextureWidth;
  gTextureLimits.maxHeight = caps.maxTextureHeight;
  gTextureLimits.maxAspect = caps.maxTextureAspectRatio;
  // A reported width of 0 is taken as no report at all, and the whole set of limits is replaced,
  // not just the width.
  if (caps.maxTextureWidth == 0) {
    gTextureLimits = TextureLimits{kFallbackPiece, kFallbackPiece, kFallbackPiece, kFallbackPiece, 1};
  }
  // This runs after the fallback and leaves its 64 alone; a device that reports 8192 is held to
  // 2048.
  gTextureLimits.maxWidth = std::min(gTextureLimits.maxWidth, kLargestPiece);
  gTextureLimits.maxHeight = std::min(gTextureLimits.maxHeight, kLargestPiece);
  if (gTextureLimits.maxAspect == 0) gTextureLimits.maxAspect = kNoAspectLimit;
  gSupportedTextureFormats = TextureFormatA8R8G8B8 | TextureFormatA4R4G4B4 | TextureFormatR5G6B5;
  gTextureFilterLinear = false;

  const platform::WindowRect client = platform::client_rect(window);
  // The client size is raised to at least 0 before the cast, because -1 would become 4294967295 as
  // an unsigned width.
  viewport = D3DViewport8{0, 0, static_cast<uint32_t>(std::max(client.width, 0)),
                          static_cast<uint32_t>(std::max(client.height, 0)), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  // The back buffer starts as opaque black, so the first frame does not show undefined contents.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  return true;
}

// Every drawing method comes through here first, directly or through another one, and gives up on
// false. The first call of a frame opens the scene and sets the base states; later calls return
// early, so state changed by one draw stays in force for the next.
bool D3DInterface::BeginFrame() {
  const GraphicsHost* app = display != nullptr ? display->app : GetGraphicsHost();
  // Tested before inScene, so drawing also stops when the window is minimised in the middle of a
  // frame.
  if (app != nullptr && app->IsWindowMinimisedForDrawing()) return false;
  if (inScene) return true;
  // inScene becomes true only past this check, and ReleaseDevice closes the scene before it drops
  // the device. An open scene therefore implies a device, which is why the drawing methods can use
  // it unchecked after a true result.
  if (device == nullptr) return false;

  device->BeginScene();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Modulating multiplies texture and vertex colour: a texture channel of 255 under a diffuse
  // channel of 128 gives 128, and a white diffuse leaves the texture as it is.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  // This later pair is the one in force while drawing. Clamping keeps linear filtering from mixing
  // in texels of the opposite edge at a piece's border.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DRS_DITHERENABLE, 1);
  device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device->SetRenderState(D3DRS_ZENABLE, 0);
  // Mirrored images reverse the winding of their triangles, and culling would make them vanish.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  inScene = true;
  // Must agree with the point filters set above, or the next ApplyTextureFilter could skip a
  // change that is needed.
  gTextureFilterLinear = false;
  return true;
}

// Works without an open scene too: the back buffer is then presented again as it stands.
bool D3DInterface::EndFrameAndPresent() {
  if (inScene) {
    if (device != nullptr) device->EndScene();
    inScene = false;
    gLastD3DError.clear();
  }
  // Without a device there is nothing to present, and that does not count as a failure.
  if (device == nullptr) return true;
  switch (device->TestCooperativeLevel()) {
    case D3DERR_DEVICELOST:
      // Shown again once the reset succeeds; this frame is lost with the device.
      return !D3DFailed(device->Reset(&presentParams));
    case D3DERR_DEVICENOTRESET:
      return false;
    default:
      // Null rectangles present the whole back buffer to the whole client area of the device's own
      // window.
      device->Present(nullptr, nullptr, kNoWindow, nullptr);
      return true;
  }
}

// The order matters: the scene is closed while the device still exists, the textures go before the
// device that made them, and the device goes before the Direct3D object. Calling it again with
// nothing left is harmless.
void D3DInterface::ReleaseDevice() {
  EndFrameAndPresent();
  {
    DisplayLockGuard lock(display);
    // The grids are deleted here directly, because RemoveImageTextures would erase from the set
    // during the loop. With the pointer null, an image drawn later gets a new grid.
    for (MemoryImage* image : texturedImages) {
      delete image->textureData;
      image->textureData = nullptr;
    }
    texturedImages.clear();
  }
  if (device != nullptr) device->Release();
  device = nullptr;
  if (direct3D != nullptr) direct3D->Release();
  direct3D = nullptr;
}

// Mode 0 blends by source alpha: 200 at half alpha over 100 gives 150. Mode 1 adds: the same input
// gives 100 + 100 = 200, and sums stop at 255. Mode 2 multiplies the picture by the source colour,
// so 100 under a source of 128 becomes about 50. Any other number leaves the blending of the
// previous draw in force.
void D3DInterface::ApplyDrawMode(int drawMode) {
  if (device == nullptr) return;
  switch (drawMode) {
    case 0:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
      break;
    case 1:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      break;
    case 2:
      device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
      device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
      break;
    default: break;
  }
}

// Makes sure the image has a grid that matches its pixels; false means there is nothing to draw
// with. A new grid is attached to the image and entered in the set before the upload, so
// ReleaseDevice finds it even if the upload yields no texture.
bool D3DInterface::EnsureImageTextures(MemoryImage* image) {
  if (image == nullptr || device == nullptr) return false;
  TextureGrid* grid = image->textureData;
  const bool fresh = grid == nullptr;
  bool dropAfterUpload = false;
  if (fresh) {
    grid = new TextureGrid();
    image->textureData = grid;
    dropAfterUpload = image->wantsBitsDropped;
    DisplayLockGuard lock(display);
    texturedImages.insert(image);
  }
  // Called for every textured draw, so that changed pixels reach the device before they are shown.
  grid->UploadIfChanged(image, device);
  // Only now does a copy exist that can stand in for the pixels.
  if (fresh && dropAfterUpload) image->DropBitsIfCopied();
  return grid->format != TextureFormatNone;
}

// Deletes the grid and leaves the image itself alone; the next draw builds a new one through
// EnsureImageTextures.
void D3DInterface::RemoveImageTextures(MemoryImage* image) {
  if (image == nullptr || image->textureData == nullptr) return;
  delete image->textureData;
  image->textureData = nullptr;
  DisplayLockGuard lock(display);
  texturedImages.erase(image);
}

void D3DInterface::DrawImage(MemoryImage* image, float x, float y, const Rect& sourceRect, const Color& colour,
                             int drawMode, bool linear) {
  if (device == nullptr) return;
  // BeginFrame is asked first, so nothing is uploaded while the window is minimised.
  if (!BeginFrame() || !EnsureImageTextures(image)) return;
  ApplyDrawMode(drawMode);
  ApplyTextureFilter(device, linear);
  image->textureData->DrawRect(device, x, y, sourceRect, colour);
}

void D3DInterface::DrawImageMirrored(MemoryImage* image, float x, float y, const Rect& sourceRect,
                                     const Color& colour, int drawMode, bool linear) {
  Matrix3 matrix;
  // The steps apply in the order written. With a width of 10 and x 100, column 0 goes to -10, then
  // 10, then 110, while column 10 goes to 0 and ends at 100, so the mirrored image still fills 100
  // to 110.
  matrix.Translate(static_cast<float>(-sourceRect.width), 0);
  matrix.Scale(-1, 1);
  matrix.Translate(x, y);
  DrawImageTransformed(image, nullptr, colour, drawMode, sourceRect, matrix, linear, 0, 0);
}

void D3DInterface::DrawImageClipped(MemoryImage* image, float x, float y, const Rect& sourceRect, const Rect& clip,
                                    const Color& colour, int drawMode) {
  // Only a translation, but sent through the transformed path because that one takes a clip
  // rectangle; filtering is linear.
  Matrix3 matrix;
  matrix.Translate(x, y);
  DrawImageTransformed(image, &clip, colour, drawMode, sourceRect, matrix, true, 0, 0);
}

void D3DInterface::DrawImageStretched(MemoryImage* image, const Rect& destRect, const Rect& sourceRect,
                                      const Rect* clip, const Color& colour, int drawMode, bool fastStretch,
                                      bool mirror) {
  // The source width and height are divisors and must not be 0. A source 50 wide drawn into 200
  // gives a scale of 4.
  const float sx = static_cast<float>(destRect.width) / static_cast<float>(sourceRect.width);
  const float sy = static_cast<float>(destRect.height) / static_cast<float>(sourceRect.height);
  Matrix3 matrix;
  if (mirror) {
    // Shifting by the unscaled source width before the flip makes the mirrored image start at the
    // destination's left edge: with a scale of 4, column 50 goes to 0 and column 0 to 200.
    matrix.Translate(static_cast<float>(-sourceRect.width), 0);
    matrix.Scale(-sx, sy);
  } else {
    matrix.Scale(sx, sy);
  }
  matrix.Translate(static_cast<float>(destRect.x), static_cast<float>(destRect.y));
  DrawImageTransformed(image, clip, colour, drawMode, sourceRect, matrix, !fastStretch, 0, 0);
}

void D3DInterface::DrawImageRotated(MemoryImage* image, float x, float y, const Rect* clip, const Color& colour,
                                    int drawMode, double angle, float centreX, float centreY,
                                    const Rect& sourceRect) {
  Matrix3 matrix;
  // The centre is moved to the origin, turned there and put back, so the point (x + centreX, y +
  // centreY) stays fixed whatever the angle.
  matrix.Translate(-centreX, -centreY);
  matrix.Rotate(static_cast<float>(angle));
  matrix.Translate(x + centreX, y + centreY);
  DrawImageTransformed(image, clip, colour, drawMode, sourceRect, matrix, true, 0, 0);
}

void D3DInterface::DrawImageTransformed(MemoryImage* image, const Rect* clip, const Color& colour, int drawMode,
                                        const Rect& sourceRect, const Matrix3& matrix, bool linear, float offsetX,
                                        float offsetY, bool centred) {
  if (!BeginFrame() || !EnsureImageTextures(image)) return;
  ApplyDrawMode(drawMode);
  // Clamping is set again for this draw, so it does not depend on the addressing an earlier draw
  // left behind.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  ApplyTextureFilter(device, linear);
  image->textureData->DrawTransformed(device, matrix, sourceRect, colour, clip, offsetX, offsetY, centred);
}

// The caller must have opened the scene, set the blending and cleared the texture. DrawPrimitiveUP
// is done with the vertex memory when it returns, so arrays on the stack are fine.
void D3DInterface::DrawUntextured(uint32_t primitiveType, uint32_t primitiveCount, const ScreenVertex* vertices,
                                  const char* callName) {
  device->SetVertexShader(kScreenVertexFormat);
  CheckD3DResult(device->DrawPrimitiveUP(primitiveType, primitiveCount, vertices, sizeof(ScreenVertex)), callName);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  if (!BeginFrame()) return;
  ApplyDrawMode(drawMode);
  // Without this the texture of the last image would still be bound and would colour the line.
  CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t diffuse = D3DColor(colour);
  // The short second segment lights the end pixel, which a line leaves out by its own rule.
  const ScreenVertex line[3] = {
      Vertex(static_cast<float>(x1), static_cast<float>(y1), diffuse),
      Vertex(static_cast<float>(x2), static_cast<float>(y2), diffuse),
      Vertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), diffuse),
  };
  DrawUntextured(D3DPT_LINESTRIP, 2, line, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& colour, int drawMode) {
  if (!BeginFrame()) return;
  ApplyDrawMode(drawMode);
  CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t diffuse = D3DColor(colour);
  // Pixel centres lie on integers: the corners sit half a pixel outside them.
  const float left = static_cast<float>(rect.x) - 0.5f;
  const float top = static_cast<float>(rect.y) - 0.5f;
  // A rectangle at x 10 and 5 wide spans 9.5 to 14.5, which covers the pixel centres 10 to 14.
  const float right = left + static_cast<float>(rect.width);
  const float bottom = top + static_cast<float>(rect.height);
  // A strip needs this zigzag order: its triangles are corners 0, 1, 2 and 1, 2, 3. Going round
  // the outline instead would leave part of the rectangle uncovered.
  const ScreenVertex quad[4] = {Vertex(left, top, diffuse), Vertex(right, top, diffuse), Vertex(left, bottom, diffuse),
                                Vertex(right, bottom, diffuse)};
  DrawUntextured(D3DPT_TRIANGLESTRIP, 2, quad, "DrawPrimitive (Rect)");
}

// The polygon is drawn as a fan around its first point, which fills convex shapes correctly. The
// offset is added to every point before clipping, so the clip rectangle is in screen coordinates.
void D3DInterface::FillPolygon(const Point* points, int count, const Rect* clip, const Color& colour, int drawMode,
                               int offsetX, int offsetY) {
  if (points == nullptr || count < 3) return;
  if (!BeginFrame()) return;
  ApplyDrawMode(drawMode);
  CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t diffuse = D3DColor(colour);
  VertexList polygon;
  // Room for all points is taken up front, so Append cannot drop one and change the shape.
  if (!polygon.Reserve(count)) return;
  for (int i = 0; i < count; ++i)
    polygon.Append(Vertex(static_cast<float>(offsetX + points[i].x), static_cast<float>(offsetY + points[i].y), diffuse));
  if (clip != nullptr) {
    DrawPolygonClipped(device, *clip, polygon.Data(), polygon.count);
    return;
  }
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // A fan has two triangles fewer than points: six points give four.
  DrawUntextured(D3DPT_TRIANGLEFAN, static_cast<uint32_t>(count - 2), polygon.Data(), "DrawPrimitive (Tri) 1");
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

bool D3DInterface::DrawTexturedTriangles(const TriangleVertex (*triangles)[3], int count, const Color& colour,
                                         int drawMode, MemoryImage* image, float offsetX, float offsetY, bool linear,
                                         float uOffset, float vOffset, float uScale, float vScale) {
  // Scale, texture offsets and filter have no meaning without an image and are not passed on.
  if (image == nullptr) return DrawColouredTriangles(triangles, count, colour, drawMode, offsetX, offsetY);
  if (!BeginFrame() || !EnsureImageTextures(image)) return false;
  ApplyDrawMode(drawMode);
  ApplyTextureFilter(device, linear);
  image->textureData->DrawTriangles(device, triangles, count, D3DColor(colour), offsetX, offsetY, uOffset, vOffset,
                                    uScale, vScale);
  return true;
}

// Without a texture the triangles show their vertex colours under the drawing colour, as the
// software rasteriser draws them; a triangle none of whose vertices has a colour stays unseen.
bool D3DInterface::DrawColouredTriangles(const TriangleVertex (*triangles)[3], int count, const Color& colour,
                                         int drawMode, float offsetX, float offsetY) {
  if (triangles == nullptr || count <= 0 || !BeginFrame()) return false;
  ApplyDrawMode(drawMode);
  CheckD3DResult(device->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t tint = D3DColor(colour);
  std::vector<ScreenVertex> list;
  list.reserve(static_cast<size_t>(count) * 3);
  for (int t = 0; t < count; ++t) {
    const TriangleVertex* corners = triangles[t];
    // One coloured corner is enough to keep the triangle; its other corners then go in with colour
    // 0.
    if (corners[0].color == 0 && corners[1].color == 0 && corners[2].color == 0) continue;
    for (int k = 0; k < 3; ++k)
      list.push_back(Vertex(offsetX + corners[k].x, offsetY + corners[k].y, ModulateColour(corners[k].color, tint)));
  }
  // Every triangle may have been skipped. Nothing is submitted then, yet the result is still true,
  // because the request was handled.
  if (!list.empty())
    DrawUntextured(D3DPT_TRIANGLELIST, static_cast<uint32_t>(list.size() / 3), list.data(), "DrawPrimitive (Tri) 1");
  return true;
}

bool D3DInterface::ReadFrame(std::vector<uint32_t>& pixels, int& frameWidth, int& frameHeight) {
  if (device == nullptr) return false;
  // A failure is only returned here and does not go through CheckD3DResult, so gLastD3DError keeps
  // its text.
  return !D3DFailed(device->ReadBackBuffer(pixels, frameWidth, frameHeight));
}

}  // namespace Gleam

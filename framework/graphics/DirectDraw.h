#pragma once
// Our DirectDraw: the result codes, surface descriptions and the three interfaces (DirectDraw,
// surface, clipper) that the display device and the surface images talk to. The display device
// decides its retries and fall-backs on these result codes, so they keep DirectDraw's numbers and
// names; the values of the flags are ours.
//
// Objects are reference counted as DirectDraw's are: whoever creates or hands out an object
// holds one reference, AddRef adds one, Release drops one and deletes the object at zero.
//
// A library (DirectDrawLibrary) gives the two creation entry points; either may be missing. The
// one the program uses (SoftDirectDraw.h) keeps surfaces in memory and shows the visible surface
// through the platform's 2D display; tests put in libraries that fail on purpose.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/graphics/WindowHandle.h"

namespace Gleam {

using DDResult = int32_t;

constexpr DDResult MakeDDError(uint32_t code) { return static_cast<DDResult>(0x88760000u | code); }

inline constexpr DDResult DD_OK = 0;
inline constexpr DDResult DDERR_UNSUPPORTED = static_cast<DDResult>(0x80004001u);  // E_NOTIMPL
inline constexpr DDResult DDERR_GENERIC = static_cast<DDResult>(0x80004005u);      // E_FAIL
inline constexpr DDResult DDERR_OUTOFMEMORY = static_cast<DDResult>(0x8007000Eu);  // E_OUTOFMEMORY
inline constexpr DDResult DDERR_INVALIDPARAMS = static_cast<DDResult>(0x80070057u);  // E_INVALIDARG
inline constexpr DDResult DDERR_INVALIDMODE = MakeDDError(120);
inline constexpr DDResult DDERR_INVALIDOBJECT = MakeDDError(130);
inline constexpr DDResult DDERR_INVALIDPIXELFORMAT = MakeDDError(145);
inline constexpr DDResult DDERR_INVALIDRECT = MakeDDError(150);
inline constexpr DDResult DDERR_NOCOOPERATIVELEVELSET = MakeDDError(212);
inline constexpr DDResult DDERR_NOEXCLUSIVEMODE = MakeDDError(225);
inline constexpr DDResult DDERR_NOTFOUND = MakeDDError(255);
inline constexpr DDResult DDERR_OUTOFVIDEOMEMORY = MakeDDError(380);
inline constexpr DDResult DDERR_SURFACEBUSY = MakeDDError(430);
inline constexpr DDResult DDERR_SURFACELOST = MakeDDError(450);
inline constexpr DDResult DDERR_VERTICALBLANKINPROGRESS = MakeDDError(537);
inline constexpr DDResult DDERR_WASSTILLDRAWING = MakeDDError(540);
inline constexpr DDResult DDERR_EXCLUSIVEMODEALREADYSET = MakeDDError(581);
inline constexpr DDResult DDERR_NOTFLIPPABLE = MakeDDError(582);
inline constexpr DDResult DDERR_NOTLOCKED = MakeDDError(584);
inline constexpr DDResult DDERR_UNSUPPORTEDMODE = MakeDDError(590);

// Success codes are those with the top bit clear, as with every COM result.
constexpr bool DDFailed(DDResult result) { return result < 0; }

// The symbolic name of a result code ("DDERR_SURFACELOST", "E_OUTOFMEMORY"), "Unknown" for a
// code that has none.
std::string DXErrorText(DDResult result);

// Which fields of a surface description are valid.
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;

inline constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_FLIP = 0x10;
inline constexpr uint32_t DDSCAPS_FRONTBUFFER = 0x20;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;

inline constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
inline constexpr uint32_t DDSCL_NORMAL = 0x8;
inline constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

inline constexpr uint32_t DDLOCK_WAIT = 0x1;
inline constexpr uint32_t DDLOCK_READONLY = 0x10;

inline constexpr uint32_t DDBLT_KEYSRC = 0x8000;
inline constexpr uint32_t DDBLT_WAIT = 0x1000000;

inline constexpr uint32_t DDFLIP_WAIT = 0x1;
inline constexpr uint32_t DDWAITVB_BLOCKBEGIN = 0x1;
inline constexpr uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr uint32_t DDPF_RGB = 0x40;

// Sizes the callers put into the size fields: the short and the long surface description and the
// blit effects record.
inline constexpr uint32_t kSurfaceDescSize = 108;
inline constexpr uint32_t kSurfaceDesc2Size = 124;
inline constexpr uint32_t kBltFxSize = 100;

struct DDColorKey {
  uint32_t low = 0;
  uint32_t high = 0;
};

struct DDPixelFormat {
  uint32_t size = 32;
  uint32_t flags = 0;
  uint32_t fourCC = 0;
  uint32_t rgbBitCount = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;
};

struct DDSurfaceDesc {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  int32_t pitch = 0;
  uint32_t backBufferCount = 0;
  uint32_t refreshRate = 0;
  uint32_t alphaBitDepth = 0;
  uint32_t reserved = 0;
  // The first pixel while the surface is locked.
  void* surface = nullptr;
  DDColorKey destOverlayKey;
  DDColorKey destBltKey;
  DDColorKey srcOverlayKey;
  DDColorKey srcBltKey;
  DDPixelFormat pixelFormat;
  uint32_t caps = 0;
};

// Left, top, right and bottom; right and bottom are outside.
struct DDRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Blits carry no effects here; the record only proves the caller set it up.
struct DDBltFx {
  uint32_t size = 0;
};

class DDObject {
 public:
  DDObject() = default;
  DDObject(const DDObject&) = delete;
  DDObject& operator=(const DDObject&) = delete;

  uint32_t AddRef();
  uint32_t Release();

 protected:
  virtual ~DDObject();

 private:
  std::atomic<uint32_t> references{1};
};

class DirectDrawClipper : public DDObject {
 public:
  // Clips to the window's client area.
  virtual DDResult SetHWnd(uint32_t flags, WindowHandle window) = 0;
};

class DirectDrawSurface : public DDObject {
 public:
  // The whole surface when rect is null; fills desc with the pitch, the pixel pointer and the
  // format.
  virtual DDResult Lock(const DDRect* rect, DDSurfaceDesc* desc, uint32_t flags) = 0;
  virtual DDResult Unlock(const DDRect* rect) = 0;
  // Copies sourceRect of source onto dest of this surface, stretching when the sizes differ; a
  // null rectangle is the whole surface. DDBLT_KEYSRC leaves out the source's key colour.
  virtual DDResult Blt(const DDRect* dest, DirectDrawSurface* source, const DDRect* sourceRect, uint32_t flags,
                       const DDBltFx* fx) = 0;
  // Shows the back buffer of a flipping primary surface.
  virtual DDResult Flip(DirectDrawSurface* target, uint32_t flags) = 0;
  virtual DDResult GetSurfaceDesc(DDSurfaceDesc* desc) = 0;
  // The attached surface with the given capabilities, with a reference for the caller.
  virtual DDResult GetAttachedSurface(uint32_t caps, DirectDrawSurface** out) = 0;
  virtual DDResult SetClipper(DirectDrawClipper* clipper) = 0;
  virtual DDResult SetColorKey(uint32_t flags, const DDColorKey* key) = 0;
};

class DirectDraw : public DDObject {
 public:
  // From the object DirectDrawCreateEx gives, the plain DirectDraw object (with a reference).
  virtual DDResult QueryDirectDraw(DirectDraw** out) = 0;
  virtual DDResult SetCooperativeLevel(WindowHandle window, uint32_t flags) = 0;
  virtual DDResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) = 0;
  virtual DDResult RestoreDisplayMode() = 0;
  virtual DDResult CreateSurface(DDSurfaceDesc* desc, DirectDrawSurface** out) = 0;
  virtual DDResult CreateClipper(uint32_t flags, DirectDrawClipper** out) = 0;
  virtual DDResult FlipToGDISurface() = 0;
  virtual DDResult WaitForVerticalBlank(uint32_t flags) = 0;
  // The line the display is scanning; DDERR_VERTICALBLANKINPROGRESS during the blank.
  virtual DDResult GetScanLine(uint32_t* line) = 0;
  virtual DDResult GetMonitorFrequency(uint32_t* hertz) = 0;
  virtual DDResult GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free) = 0;
};

struct ScreenSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct DirectDrawLibrary {
  std::function<DDResult(DirectDraw** out)> directDrawCreate;
  // Gives the newer object, from which QueryDirectDraw gets the plain one.
  std::function<DDResult(DirectDraw** out)> directDrawCreateEx;
  // What the display device asks of the system besides DirectDraw: the primary screen's size
  // and where a window's client area starts in screen coordinates.
  std::function<ScreenSize()> screenSize;
  std::function<void(WindowHandle window, int32_t& x, int32_t& y)> clientOrigin;
};

// Releases and clears a held reference.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace Gleam

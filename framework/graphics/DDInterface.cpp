/*
 * Brings a window's display up, shows frames on it and takes it down again. Init builds it in
 * dependent steps: DirectDraw object, surfaces, pixel format, look-up tables, screen image and,
 * when 3D is wanted, the Direct3D device. Drawing goes into the screen image's buffer, and Redraw
 * paints the cursor into the frame and copies or flips it onto the primary surface, or leaves the
 * present to Direct3D. Set-up, presents and surface creation share one display lock, and nothing
 * is shown until Init has run to its end.
 */
#include "framework/graphics/DDInterface.h"

#include <algorithm>
#include <bit>

#include "framework/common/Common.h"
#include "framework/common/CriticalSection.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "platform/Clock.h"

namespace Gleam {

std::atomic<bool> gRgbOrderedDisplay{false};

namespace {

// Leaves the lock on each return path. Init holds it while ReleaseDevices, CreateSurface and
// SetVideoMemoryDrawing take it again, so the lock must let the thread that owns it enter more
// than once.
class DDInterfaceLockGuard {
 public:
  explicit DDInterfaceLockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~DDInterfaceLockGuard() { held.Leave(); }
  DDInterfaceLockGuard(const DDInterfaceLockGuard&) = delete;
  DDInterfaceLockGuard& operator=(const DDInterfaceLockGuard&) = delete;

 private:
  CriticalSection& held;
};

// A display device made without an application (tests) still needs a lock of its own kind.
CriticalSection& LockOf(GraphicsHost* app) {
  // One lock shared by all displays made without an application, built at the first call.
  static CriticalSection standalone;
  return app != nullptr ? app->GetDisplayLock() : standalone;
}

DirectDrawLibrary LibraryOf(GraphicsHost* app) {
  return app != nullptr ? app->GetDirectDrawLibrary() : SoftDirectDrawLibrary();
}

// A DDRect holds edges instead of a size: x 10, y 20, width 30, height 40 becomes left 10, top 20,
// right 40, bottom 60, with the right and bottom edges outside the area.
DDRect ToDDRect(const Rect& rect) { return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height}; }

// Bounds each of the two waits in SplitPresent separately, so one present can spend up to about
// twice this time waiting.
constexpr int kSplitWaitLimitMs = 200;
// After this many failures in a row Redraw stops calling SplitPresent. Only a success there clears
// the count, and Init does not, so a new set-up does not bring the split back.
constexpr int kSplitFailureLimit = 3;

}  // namespace

DDInterface::DDInterface(GraphicsHost* application) : DDInterface(application, LibraryOf(application)) {}

DDInterface::DDInterface(GraphicsHost* application, const DirectDrawLibrary& entryPoints)
    : app(application), displayLock(LockOf(application)), library(entryPoints) {
  d3d = std::make_unique<D3DInterface>(this);
  // The ratios stand at 1:1 until Init knows the real sizes.
  aspect.Set(1, 1);
  desktopAspect.Set(1, 1);
  displayAspect.Set(1, 1);
}

DDInterface::~DDInterface() {
  // Has to run while d3d still exists, because it also releases the Direct3D device through it.
  ReleaseDevices();
  d3d.reset();
  // Surface images that outlive the display keep their pictures in memory and must not reach
  // back into it.
  DDInterfaceLockGuard lock(displayLock);
  // The loop walks a copy, so that an image taking itself out of surfaceImages during its release
  // cannot invalidate the iteration.
  const std::set<DDImage*> left = surfaceImages;
  for (DDImage* image : left) {
    image->ReleaseSurface();
    image->ddInterface = nullptr;
  }
  surfaceImages.clear();
}

std::string DDInterface::ResultText(int code) {
  switch (code) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    // Covers RESULT_UNKNOWN itself as well as numbers outside the enumeration.
    default: return "RESULT_UNKNOWN";
  }
}

bool DDInterface::TakeWanted3D() {
  use3D = app != nullptr && app->GetDisplayRequest().want3D && !direct3DFailed;
  return true;
}

bool DDInterface::CheckResult(DDResult result, const char* callName) {
  // A success leaves errorText untouched, so the text of an earlier failure stays until the next
  // one replaces it.
  if (!DDFailed(result)) return false;
  errorText = FormatString("%s: %s", callName, DXErrorText(result).c_str());
  return true;
}

// Holds the display lock from start to end, so no other thread can present or create a surface on
// a half-built display. Each early return leaves initialised false, which makes Redraw answer
// false.
int DDInterface::Init(WindowHandle newWindow, bool isWindowed) {
  DDInterfaceLockGuard lock(displayLock);
  initialised = false;
  ReleaseDevices();
  // Holds the result of the plain DirectDrawCreate. Its failure is reported only after the sizes
  // and the window are stored and the application has been told; a failure of DirectDrawCreateEx
  // returns at once.
  DDResult pending = DD_OK;

  TakeWanted3D();
  if (!use3D) {
    // With the newer entry point two objects are kept: directDraw7 makes the surfaces, while
    // directDraw sets the cooperative level and display mode, makes clippers and follows the
    // refresh.
    if (library.directDrawCreateEx) {
      if (CheckResult(library.directDrawCreateEx(&directDraw7), "DirectDrawCreateEx")) return RESULT_DD_CREATE_FAIL;
      if (directDraw7 == nullptr) {
        // The call is there for its side effect: it writes the failure into errorText, since the
        // library itself reported success.
        CheckResult(DDERR_GENERIC, "DirectDrawCreateEx");
        return RESULT_DD_CREATE_FAIL;
      }
      if (CheckResult(directDraw7->QueryDirectDraw(&directDraw), "QueryrInterface IID_IDirectDraw"))
        return RESULT_DD_CREATE_FAIL;
    } else {
      pending = library.directDrawCreate ? library.directDrawCreate(&directDraw) : DDERR_UNSUPPORTED;
    }
    // A library that reports success without an object has not opened DirectDraw either.
    if (!DDFailed(pending) && directDraw == nullptr) pending = DDERR_GENERIC;
  }

  TakeWanted3D();
  // The display request is read after this call, so a size or colour depth the application changes
  // in it still counts for this set-up.
  if (app != nullptr) app->OnDisplayInitStarting();

  window = newWindow;
  const DisplayRequest request = app != nullptr ? app->GetDisplayRequest() : DisplayRequest();
  width = request.width;
  height = request.height;
  aspect.Set(width, height);
  const ScreenSize desktop = library.screenSize ? library.screenSize() : ScreenSize{};
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  desktopAspect.Set(desktopWidth, desktopHeight);
  displayWidth = width;
  displayHeight = height;
  displayAspect = aspect;
  presentRect = Rect(0, 0, width, height);
  if (app != nullptr) app->SetPresentRect(presentRect);
  fullScreenColourDepth = static_cast<uint32_t>(request.colourDepth);
  windowed = isWindowed;
  cursorAreaSaved = false;

  DebugOutputFormatted(u"Application requests %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(width),
                       static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);
  if (CheckResult(pending, "DirectDrawCreate")) return RESULT_DD_CREATE_FAIL;

  const int surfaces = windowed ? InitWindowed() : InitFullScreen();
  if (surfaces != RESULT_OK) return surfaces;

  DebugOutputFormatted(u"Draw buffer is       %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(width),
                       static_cast<unsigned long>(height), aspect.numerator, aspect.denominator);

  ReadRefreshRate();
  if (!use3D) {
    const int cursor = CreateCursorAreas();
    if (cursor != RESULT_OK) return cursor;
  }
  // The order matters from here: the format is read from the primary surface, the tables are built
  // from its masks and bit counts, and the screen image comes after both.
  const int format = ReadPixelFormat();
  if (format != RESULT_OK) return format;
  BuildTables();
  // Applies the current setting again, because ReleaseDevices dropped the old screen image. The
  // setting may come back switched off when no buffer in video memory can be made.
  SetVideoMemoryDrawing(videoMemoryDrawing);

  if (use3D) {
    const int direct3D = InitDirect3D();
    if (direct3D != RESULT_OK) {
      direct3DFailed = true;
      return direct3D;
    }
  }
  ++initCount;
  initialised = true;
  return RESULT_OK;
}

int DDInterface::InitWindowed() {
  const Ratio hack = app != nullptr ? app->GetAspectCorrection() : Ratio();
  DebugOutputFormatted(u"Hack aspect is                   [%2d:%2d]\n", hack.numerator, hack.denominator);
  DebugOutputFormatted(u"Window is            %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
                       static_cast<unsigned long>(displayHeight), displayAspect.numerator,
                       displayAspect.denominator);
  // Null here means that Init skipped DirectDraw for 3D, as a failed creation has already
  // returned. Direct3D then needs none of the surfaces below.
  if (directDraw == nullptr) return RESULT_OK;

  // Whatever a normal window's level answers, the surfaces below tell whether the display works.
  directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
  DDSurfaceDesc desc;
  desc.size = kSurfaceDesc2Size;
  desc.flags = DDSD_CAPS;
  desc.caps = DDSCAPS_PRIMARYSURFACE;
  const DDResult primary = CreateSurface(&desc, &primarySurface);
  // A wrong desktop depth gets its own code, apart from other surface failures, and does not set
  // errorText.
  if (primary == DDERR_INVALIDPIXELFORMAT) return RESULT_INVALID_COLORDEPTH;
  if (CheckResult(primary, "CreateSurface Windowed Primary")) return RESULT_SURFACE_FAIL;

  // The primary surface has to exist by now: CreateSurface judges every other surface by the
  // primary's format and refuses when there is none.
  const int draw = CreateDrawSurface("CreateSurface Windowed DrawSurface");
  if (draw != RESULT_OK) return draw;
  return CreateClipperFor("CreateClipper Windowed");
}

int DDInterface::InitFullScreen() {
  DebugOutputFormatted(u"Desktop is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(desktopWidth),
                       static_cast<unsigned long>(desktopHeight), desktopAspect.numerator,
                       desktopAspect.denominator);
  DebugOutputFormatted(u"Display is           %4lu x %4lu [%2d:%2d]\n", static_cast<unsigned long>(displayWidth),
                       static_cast<unsigned long>(displayHeight), displayAspect.numerator,
                       displayAspect.denominator);
  if (directDraw == nullptr) return RESULT_OK;

  // The exclusive level comes first, since DirectDraw makes a flip chain such as the one below
  // only for a window that holds it.
  if (CheckResult(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
                  "SetCooperativeLevel FullScreen"))
    return RESULT_EXCLUSIVE_FAIL;
  if (CheckResult(directDraw->SetDisplayMode(static_cast<uint32_t>(displayWidth), static_cast<uint32_t>(displayHeight),
                                             fullScreenColourDepth),
                  "SetDisplayMode FullScreen"))
    return RESULT_DISPCHANGE_FAIL;

  DDSurfaceDesc desc;
  desc.size = kSurfaceDesc2Size;
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.backBufferCount = 1;
  if (CheckResult(CreateSurface(&desc, &primarySurface), "CreateSurface FullScreen Primary"))
    return RESULT_SURFACE_FAIL;
  // The back buffer was created together with the primary surface and is only fetched here. The
  // call adds a reference, which ReleaseDevices gives back.
  if (CheckResult(primarySurface->GetAttachedSurface(DDSCAPS_BACKBUFFER, &backSurface), "GetAttachedSurface"))
    return RESULT_SURFACE_FAIL;

  const int draw = CreateDrawSurface("CreateSurface FullScreen DrawSurface");
  if (draw != RESULT_OK) return draw;
  const int clipper = CreateClipperFor("CreateClipper FullScreen");
  if (clipper != RESULT_OK) return clipper;
  // Without page flipping Redraw copies onto the primary surface, so the surface that GDI draws on
  // should be the visible one.
  if (app != nullptr && !app->GetDisplayRequest().pageFlipping) directDraw->FlipToGDISurface();
  return RESULT_OK;
}

int DDInterface::CreateDrawSurface(const char* failureName) {
  DDSurfaceDesc desc;
  desc.size = kSurfaceDesc2Size;
  desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  desc.width = static_cast<uint32_t>(width);
  desc.height = static_cast<uint32_t>(height);
  if (CheckResult(CreateSurface(&desc, &drawSurface), failureName)) return RESULT_SURFACE_FAIL;
  return RESULT_OK;
}

int DDInterface::CreateClipperFor(const char* failureName) {
  DirectDrawClipper* clipper = nullptr;
  if (CheckResult(directDraw->CreateClipper(0, &clipper), failureName)) return RESULT_FAIL;
  // Success without a clipper is accepted: the display then runs with no clip list on the primary
  // surface.
  if (clipper == nullptr) return RESULT_OK;
  if (clipper->SetHWnd(0, window) == DD_OK) primarySurface->SetClipper(clipper);
  // The primary surface holds the clipper from here on.
  clipper->Release();
  return RESULT_OK;
}

int DDInterface::CreateCursorAreas() {
  // Holds references to the members, so that one loop body can fill both cursor areas in place.
  struct Area {
    DirectDrawSurface*& surface;
    std::unique_ptr<DDImage>& image;
    const char* failureName;
  };
  for (const Area& area : {Area{oldCursorSurface, oldCursorImage, "CreateSurface OldCursorArea"},
                           Area{newCursorSurface, newCursorImage, "CreateSurface NewCursorArea"}}) {
    DDSurfaceDesc desc;
    desc.size = kSurfaceDesc2Size;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    // A width or height of zero or less still gives a surface of at least one pixel.
    desc.width = static_cast<uint32_t>(std::max(cursorAreaWidth, 1));
    desc.height = static_cast<uint32_t>(std::max(cursorAreaHeight, 1));
    if (CheckResult(CreateSurface(&desc, &area.surface), area.failureName)) return RESULT_SURFACE_FAIL;
    area.image = std::make_unique<DDImage>(this);
    area.image->AttachSurface(area.surface);
    area.image->ForceAlphaFlags(false, false);
  }
  return RESULT_OK;
}

// Leaves refreshRate between 60 and 100 and tells the application whenever the value had to be
// replaced. A reported 144 becomes 100 and 50 becomes 60; 75 stays as it is. Without DirectDraw
// the rate held before is kept.
void DDInterface::ReadRefreshRate() {
  if (directDraw != nullptr) {
    uint32_t hertz = 0;
    const DDResult read = directDraw->GetMonitorFrequency(&hertz);
    if (DDFailed(read) || hertz < 60) {
      if (app != nullptr) app->MarkVSyncBroken();
      refreshRate = 60;
    } else {
      refreshRate = hertz;
    }
  }
  // Pacing by the refresh is only trusted within the rates it was made for.
  if (refreshRate < 60) {
    refreshRate = 60;
    if (app != nullptr) app->MarkVSyncBroken();
  }
  if (refreshRate > 100) {
    refreshRate = 100;
    if (app != nullptr) app->MarkVSyncBroken();
  }
  // Whole milliseconds, rounded down: 60 gives 16, 75 gives 13 and 100 gives 10. The limits above
  // also rule out a division by zero.
  millisPerRefresh = 1000 / refreshRate;
}

int DDInterface::ReadPixelFormat() {
  if (use3D) {
    redMask = 0xFF0000;
    greenMask = 0xFF00;
    blueMask = 0xFF;
    rgbBits = 0xFFFFFF;
  } else if (primarySurface != nullptr) {
    DDSurfaceDesc desc;
    desc.size = kSurfaceDescSize;
    desc.flags = DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
    if (CheckResult(primarySurface->GetSurfaceDesc(&desc), "GetSurfaceDesc")) return RESULT_SURFACE_FAIL;
    const uint32_t bits = desc.pixelFormat.rgbBitCount;
    if (bits != 16 && bits != 32) return RESULT_INVALID_COLORDEPTH;
    rgbBits = bits;
    redMask = desc.pixelFormat.redMask;
    greenMask = desc.pixelFormat.greenMask;
    blueMask = desc.pixelFormat.blueMask;
  }
  // Finds a channel's lowest bit and its width, for a mask whose set bits are adjacent. A green
  // mask of 0x07E0 has 5 zeros below and 21 above, so the shift is 5 and the width 31 - 21 - 5 + 1
  // = 6. A zero mask leaves the earlier values.
  auto field = [](uint32_t mask, uint32_t& shift, uint32_t& bits) {
    if (mask == 0) return;
    shift = static_cast<uint32_t>(std::countr_zero(mask));
    bits = static_cast<uint32_t>(31 - std::countl_zero(mask)) - shift + 1;
  };
  field(redMask, redShift, redBits);
  field(greenMask, greenShift, greenBits);
  field(blueMask, blueShift, blueBits);
  return RESULT_OK;
}

void DDInterface::BuildTables() {
  // For 5 bits the maximum is 31 and the table has 63 entries: the largest sum, 31 + 31 = 62, is
  // the last index, and entry 40 holds 31.
  auto clamp = [](std::vector<uint32_t>& table, uint32_t bits) {
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    table.assign(static_cast<size_t>(max) * 2 + 1, 0);
    for (uint32_t i = 0; i < table.size(); ++i) table[i] = std::min(i, max);
  };
  clamp(redAddTable, redBits);
  clamp(greenAddTable, greenBits);
  clamp(blueAddTable, blueBits);

  auto convert = [](std::vector<uint32_t>& table, uint32_t mask) {
    table.assign(256, 0);
    // Scales 0 to 255 onto the mask and cuts off the bits below the channel: with mask 0xF800, 128
    // gives 31868, or 0x7C7C, and then 0x7800, which is 15 in the channel. For masks within the
    // low 24 bits the product fits into 32 bits.
    for (uint32_t v = 0; v < 256; ++v) table[v] = (v * mask / 255) & mask;
  };
  convert(redConvertTable, redMask);
  convert(greenConvertTable, greenMask);
  convert(blueConvertTable, blueMask);
}

int DDInterface::InitDirect3D() {
  if (d3d->InitFromDisplay(this)) return RESULT_OK;
  // The application answers this code by drawing without 3D.
  errorText = "3D init error: " + gLastD3DError;
  return RESULT_UNKNOWN;
}

DDResult DDInterface::CreateSurface(DDSurfaceDesc* desc, DirectDrawSurface** out) {
  DDInterfaceLockGuard lock(displayLock);
  if (desc == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  DirectDraw* maker = directDraw7 != nullptr ? directDraw7 : directDraw;
  if (maker == nullptr) return DDERR_INVALIDOBJECT;
  // Works on a copy, so the caller's description stays as it was while the size field is set to
  // match the interface that receives it.
  DDSurfaceDesc request = *desc;
  request.size = directDraw7 != nullptr ? kSurfaceDesc2Size : kSurfaceDescSize;
  const DDResult created = maker->CreateSurface(&request, out);
  if (DDFailed(created)) return created;

  // The blitters know only 16 and 32 bits per pixel: no surface is handed out for another depth.
  DDSurfaceDesc primary;
  primary.size = kSurfaceDescSize;
  primary.flags = DDSD_PIXELFORMAT;
  // When the primary surface itself is being made, out points at primarySurface, so the new
  // surface is already the one read here. With no primary, or one that cannot be read, the format
  // is emptied and the request refused.
  if (primarySurface == nullptr || DDFailed(primarySurface->GetSurfaceDesc(&primary))) primary.pixelFormat = {};
  const DDPixelFormat& format = primary.pixelFormat;
  gRgbOrderedDisplay = format.blueMask < format.greenMask && format.greenMask < format.redMask;
  if (format.rgbBitCount != 16 && format.rgbBitCount != 32) {
    // Gives back the surface just made and clears the caller's pointer, so a refusal leaves
    // nothing to release.
    ReleaseAndClear(*out);
    return DDERR_INVALIDPIXELFORMAT;
  }
  return created;
}

void DDInterface::SetVideoMemoryDrawing(bool flag) {
  DDInterfaceLockGuard lock(displayLock);
  videoMemoryDrawing = flag;
  if (use3D) {
    // In 3D the screen image gets a size but no surface, as no DirectDraw buffer stands behind it.
    screenImage = std::make_unique<DDImage>(this);
    screenImage->width = width;
    screenImage->height = height;
    screenImage->hardwareOnly = true;
    screenImage->wantVideoMemory = true;
  } else {
    // Only a window has no back buffer of its own; a buffer that is not wanted is not made.
    if (videoMemoryDrawing && backSurface == nullptr) {
      DDSurfaceDesc desc;
      desc.size = kSurfaceDesc2Size;
      desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
      desc.caps = DDSCAPS_VIDEOMEMORY;
      desc.width = static_cast<uint32_t>(width);
      desc.height = static_cast<uint32_t>(height);
      // A failure here is not reported; drawing falls back to the draw buffer in system memory.
      if (DDFailed(CreateSurface(&desc, &backSurface))) videoMemoryDrawing = false;
    }
    // The old image goes before the target is checked, so with nothing to draw on GetScreenImage
    // answers null and not an image of a former buffer.
    screenImage.reset();
    DirectDrawSurface* target = videoMemoryDrawing ? backSurface : drawSurface;
    // Before the first initialisation there is nothing to draw on.
    if (target == nullptr) return;
    screenImage = std::make_unique<DDImage>(this);
    screenImage->AttachSurface(target);
    screenImage->hardwareOnly = videoMemoryDrawing;
    screenImage->wantVideoMemory = videoMemoryDrawing;
  }
  screenImage->ForceAlphaFlags(false, false);
}

// The display keeps ownership. SetVideoMemoryDrawing replaces the image and ReleaseDevices
// destroys it, so a caller should ask again after either.
DDImage* DDInterface::GetScreenImage() const { return screenImage.get(); }

void DDInterface::AddDDImage(DDImage* image) {
  DDInterfaceLockGuard lock(displayLock);
  // The set holds each image once, so adding it a second time changes nothing.
  surfaceImages.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image) {
  DDInterfaceLockGuard lock(displayLock);
  surfaceImages.erase(image);
}

void DDInterface::DropTexture(MemoryImage* image) {
  if (d3d) d3d->RemoveImageTextures(image);
}

// Takes things down in reverse: the images before the surfaces they are attached to, the surfaces
// before the DirectDraw objects that made them. Init calls it first each time, so it also runs
// when little or nothing was built.
void DDInterface::ReleaseDevices() {
  DDInterfaceLockGuard lock(displayLock);
  initialised = false;
  if (d3d) d3d->ReleaseDevice();
  oldCursorImage.reset();
  newCursorImage.reset();
  ReleaseAndClear(oldCursorSurface);
  ReleaseAndClear(newCursorSurface);
  cursorAreaSaved = false;
  screenImage.reset();
  ReleaseAndClear(drawSurface);
  ReleaseAndClear(backSurface);
  ReleaseAndClear(primarySurface);
  if (directDraw != nullptr) {
    // Init has not stored its new window yet when it calls this, so the window of the previous
    // set-up is the one returned to the normal level.
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    ReleaseAndClear(directDraw);
  }
  ReleaseAndClear(directDraw7);
}

bool DDInterface::Redraw(const Rect* updateRect) {
  DDInterfaceLockGuard lock(displayLock);
  if (!initialised) return false;
  inRedraw = true;
  // Clears inRedraw on every return below. Declared after the lock guard, it is destroyed first,
  // so the flag falls while the lock is still held.
  struct EndOfRedraw {
    std::atomic<bool>& flag;
    ~EndOfRedraw() { flag = false; }
  } end{inRedraw};

  if (use3D && d3d->device != nullptr) {
    if (!gLastD3DError.empty()) {
      // The wish for 3D goes too, so that setting the display up again brings the software
      // path rather than the device that just failed; the application remembers it at exit.
      if (app != nullptr) app->Set3DAcceleration(false, false);
      use3D = false;
      return false;
    }
    // No primary surface to keep a background on: the cursor goes onto each frame instead.
    if (cursorDrawer) DrawCursorOnScreenImage();
    return d3d->EndFrameAndPresent();
  }
  // The surfaces are gone when 3D was switched off and the display not yet set up again.
  if (primarySurface == nullptr || drawSurface == nullptr) return false;

  DDRect dest = ToDDRect(presentRect);
  DDRect source{0, 0, width, height};
  // A partial update uses the same rectangle on both sides, so it is copied without moving or
  // scaling within the window.
  if (updateRect != nullptr) dest = source = ToDDRect(*updateRect);
  int32_t originX = 0;
  int32_t originY = 0;
  if (library.clientOrigin) library.clientOrigin(window, originX, originY);
  // The primary surface covers the whole screen, so the target moves by the window's origin: with
  // the origin at 100, 50 a 640 x 480 picture goes to 100, 50, 740, 530, while the source stays at
  // 0, 0, 640, 480.
  dest = {dest.left + originX, dest.top + originY, dest.right + originX, dest.bottom + originY};

  // Waits until the processor's last writes to the draw buffer are done.
  DDSurfaceDesc probe;
  probe.size = kSurfaceDescSize;
  if (drawSurface->Lock(nullptr, &probe, DDLOCK_WAIT | DDLOCK_READONLY) == DD_OK) drawSurface->Unlock(nullptr);

  DDBltFx fx;
  fx.size = kBltFxSize;
  const bool waitForVSync = app != nullptr && app->IsWaitingForVSync();

  if (windowed) {
    DDResult result = DD_OK;
    if (!videoMemoryDrawing) {
      // Recorded under the lock with the paint that follows, so that GetDrawnCursor tells the
      // cursor thread where this frame shows the cursor.
      drawnCursorX = cursorX;
      drawnCursorY = cursorY;
      PaintCursor(drawSurface, false);
      if (waitForVSync) {
        // When the split is given up or its timing fails, nothing has been copied yet, and the
        // whole frame goes out at the start of the next vertical blank.
        const bool timed = splitFailures < kSplitFailureLimit && SplitPresent(dest, source, fx, result);
        if (!timed) {
          directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
          result = primarySurface->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
        }
      } else {
        result = primarySurface->Blt(&dest, drawSurface, &source, DDBLT_WAIT, &fx);
      }
      if (cursorAreaSaved) {
        RestoreCursorBackground(drawSurface, false);
        // The cursor has left the draw buffer but is still on the visible screen, so its saved
        // background has to stay marked as valid for the next move.
        cursorAreaSaved = true;
      }
    } else {
      if (waitForVSync) directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN);
      drawnCursorX = cursorX;
      drawnCursorY = cursorY;
      PaintCursor(backSurface, false);
      result = primarySurface->Blt(&dest, backSurface, &source, DDBLT_WAIT, &fx);
    }
    return !CheckResult(result, "Redraw Windowed");
  }

  const bool systemPopup = app != nullptr && app->IsSystemPopupShowing();
  const bool flipping = app == nullptr || app->GetDisplayRequest().pageFlipping;
  // A system popup is drawn by GDI on one surface of the chain, and a flip could hide it; the
  // frame is then copied further down. Without an application, flipping is assumed.
  if (!systemPopup && flipping && backSurface != nullptr) {
    if (!videoMemoryDrawing) backSurface->Blt(nullptr, drawSurface, nullptr, DDBLT_WAIT, &fx);
    drawnCursorX = cursorX;
    drawnCursorY = cursorY;
    PaintCursor(backSurface, false);
    return !CheckResult(primarySurface->Flip(nullptr, DDFLIP_WAIT), "Redraw FullScreen Flip");
  }
  // With video-memory drawing the frame is in the back buffer, not in the draw buffer.
  DirectDrawSurface* frame = videoMemoryDrawing && backSurface != nullptr ? backSurface : drawSurface;
  return !CheckResult(primarySurface->Blt(&dest, frame, &source, DDBLT_WAIT, &fx), "Redraw FullScreen Blt");
}

bool DDInterface::SplitPresent(const DDRect& dest, const DDRect& source, const DDBltFx& fx, DDResult& result) {
  const int32_t wantedHeight = app != nullptr ? app->GetDisplayRequest().height : height;
  const int32_t half = wantedHeight / 2;
  const int64_t splitLine = dest.top + half;
  const int64_t bottomLine = dest.top + wantedHeight;
  // Without a known screen height this is 0, so no line counts as above the split and the wait
  // ends as a failure.
  const int64_t screenHeight = library.screenSize ? library.screenSize().height : 0;

  const uint32_t start = platform::tick_count_ms();
  uint32_t lastLine = 0x7FFFFFFF;
  bool seenAbove = false;
  bool timed = false;
  // Waits for the beam to cross the split line. It must first be seen above the line, because
  // finding it below does not tell how long ago it crossed. A vertical blank after that also
  // counts as having left the upper half.
  for (;;) {
    uint32_t line = 0;
    const DDResult read = directDraw->GetScanLine(&line);
    if (read == DD_OK) {
      lastLine = line;
      if (splitLine - static_cast<int64_t>(line) > 0 && static_cast<int64_t>(line) < screenHeight) {
        seenAbove = true;
      } else if (seenAbove) {
        timed = true;
        break;
      }
    } else if (read == DDERR_VERTICALBLANKINPROGRESS) {
      if (seenAbove) {
        timed = true;
        break;
      }
    } else {
      break;
    }
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (platform::tick_count_ms() - start >= static_cast<uint32_t>(kSplitWaitLimitMs)) break;
  }
  if (!timed) {
    ++splitFailures;
    return false;
  }

  splitFailures = 0;
  const DDRect upperDest{dest.left, dest.top, dest.right, static_cast<int32_t>(splitLine)};
  const DDRect upperSource{source.left, source.top, source.right, source.top + half};
  const DDResult upper = primarySurface->Blt(&upperDest, drawSurface, &upperSource, DDBLT_WAIT, &fx);

  // The beam has to pass the split line before the lower half may change; the wait is bounded
  // like the first so that a stuck scan line cannot hang the present.
  const uint32_t lowerStart = platform::tick_count_ms();
  for (;;) {
    uint32_t line = 0;
    // A line smaller than the one at the crossing means the beam has begun a new frame; otherwise
    // it has to be at or below the picture's bottom line. A failed reading just goes round again.
    if (directDraw->GetScanLine(&line) == DD_OK &&
        (line < lastLine || bottomLine - static_cast<int64_t>(line) <= 0))
      break;
    // When this wait runs out the lower half is copied anyway, since the upper half is already on
    // the screen.
    if (platform::tick_count_ms() - lowerStart >= static_cast<uint32_t>(kSplitWaitLimitMs)) break;
  }
  const DDRect lowerDest{dest.left, static_cast<int32_t>(splitLine), dest.right, static_cast<int32_t>(bottomLine)};
  const DDRect lowerSource{source.left, source.top + half, source.right, source.bottom};
  const DDResult lower = primarySurface->Blt(&lowerDest, drawSurface, &lowerSource, DDBLT_WAIT, &fx);
  // The upper half's failure takes precedence. The answer is still true, so Redraw reports the
  // failed copy and does not present the frame a second time.
  result = DDFailed(upper) ? upper : lower;
  return true;
}

}  // namespace Gleam

/*
 * Implements the DirectDraw interfaces over pixel buffers in main memory and shows the primary
 * surface through a platform display. SoftDirectDrawLibrary hands out the creating functions; the
 * object made there needs a window from SetCooperativeLevel before it can create a primary
 * surface, and exclusive mode before it accepts a display mode or a flip chain. Pixels arrive
 * through Lock or Blt, and a Blt to the primary or a Flip presents them. The object and its
 * surfaces share one Device, which tells surviving surfaces when the object is gone.
 */
#include "framework/graphics/SoftDirectDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/PixelSurface.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

using Format = platform::PixelLayout;

// The last field is the alpha mask: formats taken from the display carry none, while CreateSurface
// can set one from the caller's description.
Format FormatOf(platform::PixelFormat format) {
  const platform::SurfaceFormat f = platform::surface_format(format);
  return {f.bits, f.red_mask, f.green_mask, f.blue_mask, 0};
}

// Leaves out untouched when it returns false. DisplayFormat and CreatePrimary fill in the desktop
// format first and ignore the result, so they depend on that.
bool PlatformFormatFor(uint32_t bits, platform::PixelFormat& out) {
  if (bits == 32) {
    out = platform::PixelFormat::Xrgb8888;
    return true;
  }
  if (bits == 16) {
    out = platform::PixelFormat::Rgb565;
    return true;
  }
  return false;
}

DDResult FromDisplayResult(platform::DisplayResult result) {
  switch (result) {
    case platform::DisplayResult::Ok:
      return DD_OK;
    case platform::DisplayResult::NoWindow:
      return DDERR_INVALIDPARAMS;
    case platform::DisplayResult::InvalidFormat:
      return DDERR_INVALIDPIXELFORMAT;
    // A failed present is reported as a lost surface, the same answer Show gives once the
    // DirectDraw object is gone.
    case platform::DisplayResult::NotAttached:
    case platform::DisplayResult::PresentFailed:
      return DDERR_SURFACELOST;
    case platform::DisplayResult::CreateFailed:
      break;
  }
  return DDERR_GENERIC;
}

// What the DirectDraw object and its surfaces share: the window, the mode and the display that
// shows the primary surface. Surfaces may outlive the object; they are then lost.
struct Device {
  WindowHandle window = kNoWindow;
  bool exclusive = false;
  uint32_t modeWidth = 0;
  uint32_t modeHeight = 0;
  // 0 means no mode is set: formats then follow the desktop, and a new primary takes its size from
  // the window's client area.
  uint32_t modeBits = 0;
  bool alive = true;
  platform::Display display;

  Format DisplayFormat() const {
    platform::PixelFormat format = platform::desktop_pixel_format();
    if (modeBits != 0) PlatformFormatFor(modeBits, format);
    return FormatOf(format);
  }
};

// Only remembers the window. Blt on the primary shifts coordinates by the device's window, not by
// this one.
class SoftClipper : public DirectDrawClipper {
 public:
  DDResult SetHWnd(uint32_t /*flags*/, WindowHandle target) override {
    window = target;
    return DD_OK;
  }

  WindowHandle window = kNoWindow;
};

class SoftSurface : public DirectDrawSurface {
 public:
  SoftSurface(std::shared_ptr<Device> owner, uint32_t w, uint32_t h, const Format& f, uint32_t surfaceCaps)
      : device(std::move(owner)), caps(surfaceCaps), pixels(static_cast<int>(w), static_cast<int>(h), f) {}

  // Locks the whole surface even when a rectangle is given; the rectangle only moves the returned
  // pointer. An empty or partly outside rectangle is refused before the lock is taken, so a
  // failure leaves nothing to unlock.
  DDResult Lock(const DDRect* rect, DDSurfaceDesc* desc, uint32_t /*flags*/) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    if (pixels.locked()) return DDERR_SURFACEBUSY;
    DDRect area = Whole();
    if (rect != nullptr) {
      area = *rect;
      if (area.left < 0 || area.top < 0 || area.right > pixels.width() || area.bottom > pixels.height() ||
          area.left >= area.right || area.top >= area.bottom)
        return DDERR_INVALIDRECT;
    }
    uint8_t* first = pixels.lock();
    if (first == nullptr) return DDERR_SURFACEBUSY;
    // Has to come before the pointer is stored, because Describe sets desc.surface to null. Width,
    // height and pitch are those of the whole surface, not of the rectangle.
    Describe(*desc);
    // Rows are a pitch apart and pixels bits / 8 bytes: with 16 bits and a pitch of 1280, left 10
    // and top 2 give 2 * 1280 + 10 * 2 = 2580 bytes.
    desc->surface = first + static_cast<ptrdiff_t>(area.top) * pixels.pitch() +
                    static_cast<ptrdiff_t>(area.left) * static_cast<ptrdiff_t>(pixels.layout().bits / 8);
    return DD_OK;
  }

  DDResult Unlock(const DDRect* /*rect*/) override { return pixels.unlock() ? DD_OK : DDERR_NOTLOCKED; }

  DDResult Blt(const DDRect* dest, DirectDrawSurface* source, const DDRect* sourceRect, uint32_t flags,
               const DDBltFx* /*fx*/) override {
    // A null source also ends here, since the cast of null is null; a fill without a source
    // surface is therefore refused.
    auto* from = dynamic_cast<SoftSurface*>(source);
    if (from == nullptr) return DDERR_INVALIDPARAMS;
    if (pixels.locked() || from->pixels.locked()) return DDERR_SURFACEBUSY;
    if (IsPrimary() && !device->alive) return DDERR_SURFACELOST;

    DDRect s = sourceRect != nullptr ? *sourceRect : from->Whole();
    DDRect d = dest != nullptr ? *dest : Whole();
    // The visible surface is addressed in screen coordinates and shows only the window.
    if (IsPrimary() && device->window != kNoWindow) {
      int x = 0;
      int y = 0;
      platform::client_to_screen(device->window, x, y);
      // With the client area's origin at (100, 50) on the screen, a destination of (110, 60)-(210,
      // 160) becomes (10, 10)-(110, 110) on the surface.
      d = {d.left - x, d.top - y, d.right - x, d.bottom - y};
    }
    if (!pixels.blit({d.left, d.top, d.right, d.bottom}, from->pixels, {s.left, s.top, s.right, s.bottom},
                     (flags & DDBLT_KEYSRC) != 0))
      return DDERR_INVALIDRECT;
    // The blit gets the unclipped rectangle, but the presented area must lie within the surface:
    // (-5, 0)-(20, 10) is shown as (0, 0)-(20, 10). If nothing remains, the call succeeds without
    // presenting.
    const DDRect clipped{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, pixels.width()),
                         std::min(d.bottom, pixels.height())};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return DD_OK;
    if (IsPrimary()) {
      const platform::WindowRect update{clipped.left, clipped.top, clipped.right - clipped.left,
                                        clipped.bottom - clipped.top};
      return Show(&update);
    }
    return DD_OK;
  }

  // Swaps the pixels and not the surface objects, so pointers callers hold to the front and back
  // surfaces keep their roles. Only a primary created with DDSCAPS_FLIP has a back buffer. The
  // swap comes before the present and stays in place if the present fails.
  DDResult Flip(DirectDrawSurface* /*target*/, uint32_t /*flags*/) override {
    if (!IsPrimary() || backBuffer == nullptr) return DDERR_NOTFLIPPABLE;
    if (pixels.locked() || backBuffer->pixels.locked()) return DDERR_SURFACEBUSY;
    if (!device->alive) return DDERR_SURFACELOST;
    pixels.swap_pixels(backBuffer->pixels);
    return Show(nullptr);
  }

  DDResult GetSurfaceDesc(DDSurfaceDesc* desc) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    Describe(*desc);
    return DD_OK;
  }

  DDResult GetAttachedSurface(uint32_t wanted, DirectDrawSurface** out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    if ((wanted & DDSCAPS_BACKBUFFER) == 0 || backBuffer == nullptr) return DDERR_NOTFOUND;
    // The caller receives a reference of its own and has to release it.
    backBuffer->AddRef();
    *out = backBuffer;
    return DD_OK;
  }

  DDResult SetClipper(DirectDrawClipper* newClipper) override {
    // Taking the new reference first keeps the clipper alive when the same one is set again and
    // the surface held its last reference.
    if (newClipper != nullptr) newClipper->AddRef();
    ReleaseAndClear(clipper);
    clipper = newClipper;
    return DD_OK;
  }

  // Only the source key is supported; a null key removes it. The key takes effect in blits from
  // this surface that pass DDBLT_KEYSRC.
  DDResult SetColorKey(uint32_t flags, const DDColorKey* newKey) override {
    if ((flags & DDCKEY_SRCBLT) == 0) return DDERR_UNSUPPORTED;
    if (newKey != nullptr)
      pixels.set_colour_key(newKey->low, newKey->high);
    else
      pixels.clear_colour_key();
    return DD_OK;
  }

  bool IsPrimary() const { return (caps & DDSCAPS_PRIMARYSURFACE) != 0; }
  DDRect Whole() const { return {0, 0, pixels.width(), pixels.height()}; }
  const Format& Layout() const { return pixels.layout(); }

  std::shared_ptr<Device> device;
  uint32_t caps;
  platform::PixelSurface pixels;
  DirectDrawClipper* clipper = nullptr;
  // The flip chain's second buffer; the primary holds a reference.
  SoftSurface* backBuffer = nullptr;

 protected:
  // Drops the primary's reference on the back buffer; a caller that got the buffer from
  // GetAttachedSurface keeps it alive through its own.
  ~SoftSurface() override {
    ReleaseAndClear(clipper);
    ReleaseAndClear(backBuffer);
  }

 private:
  void Describe(DDSurfaceDesc& desc) const {
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.width = static_cast<uint32_t>(pixels.width());
    desc.height = static_cast<uint32_t>(pixels.height());
    desc.pitch = pixels.pitch();
    desc.caps = caps;
    desc.backBufferCount = backBuffer != nullptr ? 1 : 0;
    desc.pixelFormat = DDPixelFormat{};
    desc.pixelFormat.flags = DDPF_RGB;
    desc.pixelFormat.rgbBitCount = pixels.layout().bits;
    desc.pixelFormat.redMask = pixels.layout().red_mask;
    desc.pixelFormat.greenMask = pixels.layout().green_mask;
    desc.pixelFormat.blueMask = pixels.layout().blue_mask;
    desc.pixelFormat.alphaMask = pixels.layout().alpha_mask;
    desc.surface = nullptr;
  }

  DDResult Show(const platform::WindowRect* update) {
    // The display is shared by all surfaces of the device, so creating another primary can attach
    // it at a new size. An older primary whose size no longer matches counts as lost.
    if (!device->alive || device->display.width() != pixels.width() || device->display.height() != pixels.height())
      return DDERR_SURFACELOST;
    return FromDisplayResult(device->display.present(pixels.data(), pixels.pitch(), update));
  }
};

class SoftDirectDraw : public DirectDraw {
 public:
  platform::Display& Display() { return device->display; }

  SoftDirectDraw() : device(std::make_shared<Device>()) {}

  DDResult QueryDirectDraw(DirectDraw** out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    AddRef();
    *out = this;
    return DD_OK;
  }

  // Full-screen and exclusive must be asked for together or not at all. Only the exclusive case
  // checks the window; without one, a normal level is accepted here and CreatePrimary fails later.
  DDResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    if (fullScreen != exclusive) return DDERR_INVALIDPARAMS;
    if (exclusive && !platform::is_window(window)) return DDERR_INVALIDPARAMS;
    device->window = window;
    // Compares the old state with the new, so it must run before the flag is overwritten. Leaving
    // exclusive mode forgets the display mode.
    if (device->exclusive && !exclusive) RestoreDisplayMode();
    device->exclusive = exclusive;
    return DD_OK;
  }

  // Only records the mode; the display takes it up when the next primary surface is created.
  // Depths other than 16 and 32 are refused, and the looked-up format itself is not kept.
  DDResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel) override {
    if (!device->exclusive) return DDERR_NOEXCLUSIVEMODE;
    platform::PixelFormat format;
    if (width == 0 || height == 0 || !PlatformFormatFor(bitsPerPixel, format)) return DDERR_INVALIDMODE;
    device->modeWidth = width;
    device->modeHeight = height;
    device->modeBits = bitsPerPixel;
    return DD_OK;
  }

  DDResult RestoreDisplayMode() override {
    device->modeWidth = device->modeHeight = device->modeBits = 0;
    return DD_OK;
  }

  DDResult CreateSurface(DDSurfaceDesc* desc, DirectDrawSurface** out) override {
    if (desc == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
    *out = nullptr;
    // The caps field counts only when its flag is set; otherwise an ordinary surface is made.
    const uint32_t caps = (desc->flags & DDSD_CAPS) != 0 ? desc->caps : 0;
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(*desc, caps, out);

    if ((desc->flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->width == 0 ||
        desc->height == 0)
      return DDERR_INVALIDPARAMS;
    // Without a pixel format of its own, a surface gets the display's, so it matches a primary
    // created under the same mode.
    Format format = device->DisplayFormat();
    if ((desc->flags & DDSD_PIXELFORMAT) != 0) {
      const DDPixelFormat& pf = desc->pixelFormat;
      if (pf.rgbBitCount != 16 && pf.rgbBitCount != 32) return DDERR_INVALIDPIXELFORMAT;
      format = {pf.rgbBitCount, pf.redMask, pf.greenMask, pf.blueMask, pf.alphaMask};
    }
    *out = new SoftSurface(device, desc->width, desc->height, format, caps);
    return DD_OK;
  }

  DDResult CreateClipper(uint32_t /*flags*/, DirectDrawClipper** out) override {
    if (out == nullptr) return DDERR_INVALIDPARAMS;
    *out = new SoftClipper;
    return DD_OK;
  }

  DDResult FlipToGDISurface() override { return DD_OK; }

  // Simulates the blank by sleeping to the next multiple of the refresh period on the performance
  // counter. At 1,000,000 ticks a second and 60 Hz the period is 16666; from tick 40000 the next
  // multiple is 49998, and 9998 ticks round down to 9 ms.
  DDResult WaitForVerticalBlank(uint32_t /*flags*/) override {
    uint32_t hertz = 0;
    if (GetMonitorFrequency(&hertz) != DD_OK || hertz == 0) hertz = 60;
    const int64_t frequency = platform::performance_frequency();
    const int64_t period = frequency / hertz;
    // A counter slower than the refresh rate would give a period of 0 and a division by zero
    // below.
    if (period <= 0) return DD_OK;
    const int64_t now = platform::performance_counter();
    const int64_t next = (now / period + 1) * period;
    const auto ms = static_cast<uint32_t>((next - now) * 1000 / frequency);
    if (ms > 0) platform::sleep_ms(ms);
    return DD_OK;
  }

  DDResult GetScanLine(uint32_t* /*line*/) override { return DDERR_UNSUPPORTED; }

  DDResult GetMonitorFrequency(uint32_t* hertz) override {
    if (hertz == nullptr) return DDERR_INVALIDPARAMS;
    const int rate = device->window != kNoWindow ? platform::refresh_rate(device->window) : 0;
    if (rate <= 0) return DDERR_UNSUPPORTED;
    *hertz = static_cast<uint32_t>(rate);
    return DD_OK;
  }

  DDResult GetAvailableVidMem(uint32_t /*caps*/, uint32_t* total, uint32_t* free) override {
    // Every surface lives in main memory.
    if (total != nullptr) *total = 0;
    if (free != nullptr) *free = 0;
    return DD_OK;
  }

 protected:
  ~SoftDirectDraw() override {
    // Surfaces can keep the Device alive through their shared pointers, so the display is detached
    // here and not left to the Device's own destruction.
    device->alive = false;
    device->display.detach();
  }

 private:
  // Takes the size from the display mode or the client area; the width and height in the
  // description are not read. A flip chain gets exactly one back buffer, however many were asked
  // for.
  DDResult CreatePrimary(const DDSurfaceDesc& desc, uint32_t caps, DirectDrawSurface** out) {
    if (device->window == kNoWindow) return DDERR_NOCOOPERATIVELEVELSET;
    const bool flipping = (caps & DDSCAPS_FLIP) != 0;
    if (flipping && (!device->exclusive || (desc.flags & DDSD_BACKBUFFERCOUNT) == 0 || desc.backBufferCount == 0))
      return DDERR_NOEXCLUSIVEMODE;

    uint32_t width = device->modeWidth;
    uint32_t height = device->modeHeight;
    if (width == 0 || height == 0) {
      const platform::WindowRect client = platform::client_rect(device->window);
      if (client.width <= 0 || client.height <= 0) return DDERR_INVALIDPARAMS;
      width = static_cast<uint32_t>(client.width);
      height = static_cast<uint32_t>(client.height);
    }
    platform::PixelFormat pixelFormat = platform::desktop_pixel_format();
    if (device->modeBits != 0) PlatformFormatFor(device->modeBits, pixelFormat);

    // A full-screen flip waits for the refresh, which is what paces a full-screen game.
    const DDResult attached =
        FromDisplayResult(device->display.attach(device->window, static_cast<int>(width), static_cast<int>(height),
                                                 pixelFormat, device->exclusive));
    // Nothing has been allocated yet, and the caller's pointer is still the null that
    // CreateSurface stored.
    if (attached != DD_OK) return attached;

    auto* primary = new SoftSurface(device, width, height, FormatOf(pixelFormat), caps);
    if (flipping) {
      // Without the primary flag, blits to the back buffer neither shift coordinates nor present;
      // its pixels reach the window through Flip.
      const uint32_t backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
      primary->backBuffer = new SoftSurface(device, width, height, primary->Layout(), backCaps);
    }
    *out = primary;
    return DD_OK;
  }

  std::shared_ptr<Device> device;
};

DDResult CreateSoftDirectDraw(DirectDraw** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!platform::video_available()) return DDERR_GENERIC;
  *out = new SoftDirectDraw;
  return DD_OK;
}

ScreenSize PrimaryScreenSize() {
  const platform::WindowRect screen = platform::screen_size();
  return {screen.width, screen.height};
}

// Gives (0, 0) when there is no window.
void ClientOrigin(WindowHandle window, int32_t& x, int32_t& y) {
  int cx = 0;
  int cy = 0;
  if (window != kNoWindow) platform::client_to_screen(window, cx, cy);
  x = cx;
  y = cy;
}

}  // namespace

// Returns false for a DirectDraw object of another kind, leaving the outputs untouched. With no
// frame presented yet it also returns false, but the outputs have been written.
bool ReadPresentedFrame(DirectDraw* directDraw, std::vector<uint32_t>& pixels, int& width, int& height) {
  auto* soft = dynamic_cast<SoftDirectDraw*>(directDraw);
  if (soft == nullptr) return false;
  pixels = soft->Display().last_frame();
  width = soft->Display().width();
  height = soft->Display().height();
  return !pixels.empty();
}

bool ReadWindowPixels(DirectDraw* directDraw, std::vector<uint32_t>& pixels, int& width, int& height) {
  auto* soft = dynamic_cast<SoftDirectDraw*>(directDraw);
  return soft != nullptr && soft->Display().read_window(pixels, width, height);
}

DirectDrawLibrary SoftDirectDrawLibrary() {
  // Both creation slots hold the same function, so either one yields this implementation.
  return {CreateSoftDirectDraw, CreateSoftDirectDraw, PrimaryScreenSize, ClientOrigin};
}

}  // namespace Gleam

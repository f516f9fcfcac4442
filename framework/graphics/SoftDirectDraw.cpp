#include "framework/graphics/SoftDirectDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

struct Format {
  uint32_t bits = 0;
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;

  bool operator==(const Format&) const = default;
};

Format FormatOf(platform::PixelFormat format) {
  const platform::SurfaceFormat f = platform::surface_format(format);
  return {f.bits, f.red_mask, f.green_mask, f.blue_mask};
}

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
    case platform::DisplayResult::NotAttached:
    case platform::DisplayResult::PresentFailed:
      return DDERR_SURFACELOST;
    case platform::DisplayResult::CreateFailed:
      break;
  }
  return DDERR_GENERIC;
}

int LowestBit(uint32_t mask) {
  if (mask == 0) return 0;
  int n = 0;
  while ((mask & 1u) == 0) {
    mask >>= 1;
    ++n;
  }
  return n;
}

int BitCount(uint32_t mask) {
  int n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// One channel moved between formats through its top eight bits.
uint32_t MoveChannel(uint32_t value, uint32_t fromMask, uint32_t toMask) {
  if (fromMask == 0 || toMask == 0) return 0;
  const int fromWidth = std::min(BitCount(fromMask), 8);
  const int toWidth = std::min(BitCount(toMask), 8);
  const uint32_t top = ((value & fromMask) >> LowestBit(fromMask)) << (8 - fromWidth) & 0xFF;
  return ((top >> (8 - toWidth)) << LowestBit(toMask)) & toMask;
}

uint32_t Convert(uint32_t value, const Format& from, const Format& to) {
  if (from == to) return value;
  return MoveChannel(value, from.red, to.red) | MoveChannel(value, from.green, to.green) |
         MoveChannel(value, from.blue, to.blue);
}

uint32_t ReadPixel(const uint8_t* row, int x, uint32_t bits) {
  if (bits == 16) {
    uint16_t v;
    std::memcpy(&v, row + 2 * x, 2);
    return v;
  }
  uint32_t v;
  std::memcpy(&v, row + 4 * x, 4);
  return v;
}

void WritePixel(uint8_t* row, int x, uint32_t bits, uint32_t value) {
  if (bits == 16) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(row + 2 * x, &v, 2);
  } else {
    std::memcpy(row + 4 * x, &value, 4);
  }
}

// What the DirectDraw object and its surfaces share: the window, the mode and the display that
// shows the primary surface. Surfaces may outlive the object; they are then lost.
struct Device {
  WindowHandle window = kNoWindow;
  bool exclusive = false;
  uint32_t modeWidth = 0;
  uint32_t modeHeight = 0;
  uint32_t modeBits = 0;
  bool alive = true;
  platform::Display display;

  Format DisplayFormat() const {
    platform::PixelFormat format = platform::desktop_pixel_format();
    if (modeBits != 0) PlatformFormatFor(modeBits, format);
    return FormatOf(format);
  }
};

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
      : device(std::move(owner)),
        width(w),
        height(h),
        format(f),
        caps(surfaceCaps),
        pitch(static_cast<int32_t>(w * (f.bits / 8))),
        pixels(static_cast<size_t>(pitch) * h) {}

  DDResult Lock(const DDRect* rect, DDSurfaceDesc* desc, uint32_t /*flags*/) override {
    if (desc == nullptr) return DDERR_INVALIDPARAMS;
    if (locked) return DDERR_SURFACEBUSY;
    DDRect area = Whole();
    if (rect != nullptr) {
      area = *rect;
      if (area.left < 0 || area.top < 0 || area.right > static_cast<int32_t>(width) ||
          area.bottom > static_cast<int32_t>(height) || area.left >= area.right || area.top >= area.bottom)
        return DDERR_INVALIDRECT;
    }
    Describe(*desc);
    desc->surface = pixels.data() + static_cast<ptrdiff_t>(area.top) * pitch + area.left * (format.bits / 8);
    locked = true;
    return DD_OK;
  }

  DDResult Unlock(const DDRect* /*rect*/) override {
    if (!locked) return DDERR_NOTLOCKED;
    locked = false;
    return DD_OK;
  }

  DDResult Blt(const DDRect* dest, DirectDrawSurface* source, const DDRect* sourceRect, uint32_t flags,
               const DDBltFx* /*fx*/) override {
    auto* from = dynamic_cast<SoftSurface*>(source);
    if (from == nullptr) return DDERR_INVALIDPARAMS;
    if (locked || from->locked) return DDERR_SURFACEBUSY;
    if (IsPrimary() && !device->alive) return DDERR_SURFACELOST;

    DDRect s = sourceRect != nullptr ? *sourceRect : from->Whole();
    DDRect d = dest != nullptr ? *dest : Whole();
    if (s.left < 0 || s.top < 0 || s.right > static_cast<int32_t>(from->width) ||
        s.bottom > static_cast<int32_t>(from->height) || s.left >= s.right || s.top >= s.bottom ||
        d.left >= d.right || d.top >= d.bottom)
      return DDERR_INVALIDRECT;

    // The visible surface is addressed in screen coordinates and shows only the window.
    if (IsPrimary() && device->window != kNoWindow) {
      int x = 0;
      int y = 0;
      platform::client_to_screen(device->window, x, y);
      d = {d.left - x, d.top - y, d.right - x, d.bottom - y};
    }
    const int64_t dw = d.right - d.left;
    const int64_t dh = d.bottom - d.top;
    const int64_t sw = s.right - s.left;
    const int64_t sh = s.bottom - s.top;
    const DDRect clipped{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, static_cast<int32_t>(width)),
                         std::min(d.bottom, static_cast<int32_t>(height))};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return DD_OK;

    const bool keyed = (flags & DDBLT_KEYSRC) != 0 && from->hasKey;
    const bool plainCopy = !keyed && dw == sw && dh == sh && from->format == format;
    for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
      uint8_t* to = pixels.data() + static_cast<ptrdiff_t>(y) * pitch;
      const auto sy = static_cast<int32_t>(s.top + (y - d.top) * sh / dh);
      const uint8_t* row = from->pixels.data() + static_cast<ptrdiff_t>(sy) * from->pitch;
      if (plainCopy) {
        const int bytes = static_cast<int>(format.bits / 8);
        const auto sx = static_cast<int32_t>(s.left + (clipped.left - d.left));
        const auto count = static_cast<size_t>(clipped.right - clipped.left) * static_cast<size_t>(bytes);
        std::memcpy(to + clipped.left * bytes, row + sx * bytes, count);
        continue;
      }
      for (int32_t x = clipped.left; x < clipped.right; ++x) {
        const auto sx = static_cast<int32_t>(s.left + (x - d.left) * sw / dw);
        const uint32_t value = ReadPixel(row, sx, from->format.bits);
        if (keyed && value >= from->key.low && value <= from->key.high) continue;
        WritePixel(to, x, format.bits, Convert(value, from->format, format));
      }
    }
    if (IsPrimary()) {
      const platform::WindowRect update{clipped.left, clipped.top, clipped.right - clipped.left,
                                        clipped.bottom - clipped.top};
      return Show(&update);
    }
    return DD_OK;
  }

  DDResult Flip(DirectDrawSurface* /*target*/, uint32_t /*flags*/) override {
    if (!IsPrimary() || backBuffer == nullptr) return DDERR_NOTFLIPPABLE;
    if (locked || backBuffer->locked) return DDERR_SURFACEBUSY;
    if (!device->alive) return DDERR_SURFACELOST;
    pixels.swap(backBuffer->pixels);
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
    backBuffer->AddRef();
    *out = backBuffer;
    return DD_OK;
  }

  DDResult SetClipper(DirectDrawClipper* newClipper) override {
    if (newClipper != nullptr) newClipper->AddRef();
    ReleaseAndClear(clipper);
    clipper = newClipper;
    return DD_OK;
  }

  DDResult SetColorKey(uint32_t flags, const DDColorKey* newKey) override {
    if ((flags & DDCKEY_SRCBLT) == 0) return DDERR_UNSUPPORTED;
    hasKey = newKey != nullptr;
    if (newKey != nullptr) key = *newKey;
    return DD_OK;
  }

  bool IsPrimary() const { return (caps & DDSCAPS_PRIMARYSURFACE) != 0; }
  DDRect Whole() const { return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}; }

  std::shared_ptr<Device> device;
  uint32_t width;
  uint32_t height;
  Format format;
  uint32_t caps;
  int32_t pitch;
  std::vector<uint8_t> pixels;
  bool locked = false;
  bool hasKey = false;
  DDColorKey key;
  DirectDrawClipper* clipper = nullptr;
  // The flip chain's second buffer; the primary holds a reference.
  SoftSurface* backBuffer = nullptr;

 protected:
  ~SoftSurface() override {
    ReleaseAndClear(clipper);
    ReleaseAndClear(backBuffer);
  }

 private:
  void Describe(DDSurfaceDesc& desc) const {
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc.width = width;
    desc.height = height;
    desc.pitch = pitch;
    desc.caps = caps;
    desc.backBufferCount = backBuffer != nullptr ? 1 : 0;
    desc.pixelFormat = DDPixelFormat{};
    desc.pixelFormat.flags = DDPF_RGB;
    desc.pixelFormat.rgbBitCount = format.bits;
    desc.pixelFormat.redMask = format.red;
    desc.pixelFormat.greenMask = format.green;
    desc.pixelFormat.blueMask = format.blue;
    desc.surface = nullptr;
  }

  DDResult Show(const platform::WindowRect* update) {
    if (!device->alive || device->display.width() != static_cast<int>(width) ||
        device->display.height() != static_cast<int>(height))
      return DDERR_SURFACELOST;
    return FromDisplayResult(device->display.present(pixels.data(), pitch, update));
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

  DDResult SetCooperativeLevel(WindowHandle window, uint32_t flags) override {
    const bool fullScreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    if (fullScreen != exclusive) return DDERR_INVALIDPARAMS;
    if (exclusive && !platform::is_window(window)) return DDERR_INVALIDPARAMS;
    device->window = window;
    if (device->exclusive && !exclusive) RestoreDisplayMode();
    device->exclusive = exclusive;
    return DD_OK;
  }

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
    const uint32_t caps = (desc->flags & DDSD_CAPS) != 0 ? desc->caps : 0;
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(*desc, caps, out);

    if ((desc->flags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->width == 0 ||
        desc->height == 0)
      return DDERR_INVALIDPARAMS;
    Format format = device->DisplayFormat();
    if ((desc->flags & DDSD_PIXELFORMAT) != 0) {
      const DDPixelFormat& pf = desc->pixelFormat;
      if (pf.rgbBitCount != 16 && pf.rgbBitCount != 32) return DDERR_INVALIDPIXELFORMAT;
      format = {pf.rgbBitCount, pf.redMask, pf.greenMask, pf.blueMask};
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

  DDResult WaitForVerticalBlank(uint32_t /*flags*/) override {
    uint32_t hertz = 0;
    if (GetMonitorFrequency(&hertz) != DD_OK || hertz == 0) hertz = 60;
    const int64_t frequency = platform::performance_frequency();
    const int64_t period = frequency / hertz;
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
    device->alive = false;
    device->display.detach();
  }

 private:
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
    if (attached != DD_OK) return attached;

    auto* primary = new SoftSurface(device, width, height, FormatOf(pixelFormat), caps);
    if (flipping) {
      const uint32_t backCaps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_BACKBUFFER;
      primary->backBuffer = new SoftSurface(device, width, height, primary->format, backCaps);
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

void ClientOrigin(WindowHandle window, int32_t& x, int32_t& y) {
  int cx = 0;
  int cy = 0;
  if (window != kNoWindow) platform::client_to_screen(window, cx, cy);
  x = cx;
  y = cy;
}

}  // namespace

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
  return {CreateSoftDirectDraw, CreateSoftDirectDraw, PrimaryScreenSize, ClientOrigin};
}

}  // namespace Gleam

#include "platform/Display.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/PixelSurface.h"
#include "platform/WindowSdl.h"

namespace platform {

const char* display_result_name(DisplayResult result) {
  switch (result) {
    case DisplayResult::Ok: return "Ok";
    case DisplayResult::NoWindow: return "NoWindow";
    case DisplayResult::CreateFailed: return "CreateFailed";
    case DisplayResult::InvalidFormat: return "InvalidFormat";
    case DisplayResult::NotAttached: return "NotAttached";
    case DisplayResult::PresentFailed: return "PresentFailed";
  }
  return "Unknown";
}

SurfaceFormat surface_format(PixelFormat format) {
  switch (format) {
    case PixelFormat::Xrgb8888: return {32, 0xFF0000, 0x00FF00, 0x0000FF};
    case PixelFormat::Rgb565: return {16, 0xF800, 0x07E0, 0x001F};
    case PixelFormat::Rgb555: return {16, 0x7C00, 0x03E0, 0x001F};
  }
  return {};
}

int bytes_per_pixel(PixelFormat format) { return format == PixelFormat::Xrgb8888 ? 4 : 2; }

PixelFormat desktop_pixel_format() {
  if (!video_available()) return PixelFormat::Xrgb8888;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return PixelFormat::Xrgb8888;
  if (SDL_BITSPERPIXEL(mode.format) == 16) return PixelFormat::Rgb565;
  if (SDL_BITSPERPIXEL(mode.format) == 15) return PixelFormat::Rgb555;
  return PixelFormat::Xrgb8888;
}

namespace {

uint32_t sdl_format(PixelFormat format) {
  switch (format) {
    case PixelFormat::Xrgb8888: return SDL_PIXELFORMAT_RGB888;
    case PixelFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
    case PixelFormat::Rgb555: return SDL_PIXELFORMAT_RGB555;
  }
  return SDL_PIXELFORMAT_UNKNOWN;
}

// Widens a channel of `bits` bits to 8 by repeating its top bits, so full scale stays full.
uint32_t widen(uint32_t value, int bits) {
  uint32_t v = value << (8 - bits);
  return v | (v >> bits);
}

}  // namespace

struct Display::Impl {
  WindowId window = kNoWindowId;
  SDL_Window* sdl_window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::Xrgb8888;
  // A copy of the frame as presented (tight rows, attached format), for read-back. Zeroed by
  // the system rather than written: a set-up then touches none of its pages, and most of them
  // are overwritten by the first full frame anyway.
  std::vector<uint8_t, ZeroedAllocator<uint8_t>> last;
  bool presented = false;
  // The binding went away under the display (taken over, or its window closed).
  bool lost = false;
  std::string error;

  void fail(const char* step) {
    error = step;
    error += ": ";
    error += SDL_GetError();
  }

  // The display that draws into each window: a second one takes the window over, and a window
  // that closes takes its display's drawing context with it.
  static std::map<WindowId, Impl*>& owners() {
    static std::map<WindowId, Impl*> map;
    return map;
  }

  static void window_closing(WindowId closing) {
    auto it = owners().find(closing);
    if (it == owners().end()) return;
    Impl* owner = it->second;
    owner->release();
    owner->lost = true;
    owner->error = "the window was closed";
  }

  void release() {
    auto it = owners().find(window);
    if (it != owners().end() && it->second == this) owners().erase(it);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    texture = nullptr;
    renderer = nullptr;
    sdl_window = nullptr;
    window = kNoWindowId;
    presented = false;
    // Given back, so that the next set-up gets fresh zeroed pages again.
    decltype(last)().swap(last);
  }

  // Draws the texture scaled into the window's pixels with black bars; no present.
  bool compose() {
    int ow = 0;
    int oh = 0;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0) {
      fail("SDL_GetRendererOutputSize");
      return false;
    }
    WindowRect vp = letterbox(ow, oh, width, height);
    SDL_Rect dst{vp.x, vp.y, vp.width, vp.height};
    // The bars are cleared to black; a frame that covers the whole output (the texture has no
    // alpha, so the copy replaces every pixel) leaves nothing to clear, which spares the software
    // renderer a pass over the window in every frame.
    const bool bars = vp.x != 0 || vp.y != 0 || vp.width != ow || vp.height != oh;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if ((bars && SDL_RenderClear(renderer) != 0) || SDL_RenderCopy(renderer, texture, nullptr, &dst) != 0) {
      fail("SDL_RenderCopy");
      return false;
    }
    return true;
  }
};

Display::Display() : impl_(std::make_unique<Impl>()) {}

Display::~Display() { impl_->release(); }

DisplayResult Display::attach(WindowId window, int width, int height, PixelFormat format, bool vsync) {
  Impl& d = *impl_;
  d.release();
  d.error.clear();
  SDL_Window* sdl = sdl_window_of(window);
  if (sdl == nullptr) {
    d.error = "attach: no such window";
    return DisplayResult::NoWindow;
  }
  if (width <= 0 || height <= 0 || sdl_format(format) == SDL_PIXELFORMAT_UNKNOWN) {
    d.error = "attach: invalid frame size or format";
    return DisplayResult::InvalidFormat;
  }
  d.lost = false;
  set_window_closing_hook(&Impl::window_closing);
  if (auto it = Impl::owners().find(window); it != Impl::owners().end()) {
    Impl* owner = it->second;
    owner->release();
    owner->lost = true;
    owner->error = "another display took the window";
  }
  // A renderer that someone else left on the window would refuse a second one.
  if (SDL_Renderer* old = SDL_GetRenderer(sdl)) SDL_DestroyRenderer(old);
  // On a GL that rasterises in software SDL's own software renderer copies the frame faster, and
  // without compiling the GL renderer's shaders (on such a machine, much of the program's start).
  const bool software_gl = gl_renders_in_software(window);
  // SDL would emulate the software renderer's window surface with a GL texture of its own on
  // some drivers (the off-screen one), which is what is to be avoided.
  if (software_gl) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  uint32_t flags = software_gl ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
  if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
  d.renderer = SDL_CreateRenderer(sdl, -1, flags);
  if (d.renderer == nullptr) d.renderer = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
  if (d.renderer == nullptr) {
    d.fail("SDL_CreateRenderer");
    return DisplayResult::CreateFailed;
  }
  // Linear filtering smooths the full-screen scaling; a 1:1 copy stays exact.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  d.texture = SDL_CreateTexture(d.renderer, sdl_format(format), SDL_TEXTUREACCESS_STREAMING, width, height);
  if (d.texture == nullptr) {
    d.fail("SDL_CreateTexture");
    d.release();
    return DisplayResult::CreateFailed;
  }
  d.window = window;
  d.sdl_window = sdl;
  d.width = width;
  d.height = height;
  d.format = format;
  decltype(d.last)(static_cast<size_t>(width) * height * bytes_per_pixel(format)).swap(d.last);
  Impl::owners()[window] = &d;
  return DisplayResult::Ok;
}

void Display::detach() {
  impl_->release();
  impl_->lost = false;
}

bool Display::attached() const { return impl_->renderer != nullptr; }

WindowId Display::window() const { return impl_->window; }

int Display::width() const { return impl_->width; }

int Display::height() const { return impl_->height; }

PixelFormat Display::pixel_format() const { return impl_->format; }

SurfaceFormat Display::format() const { return surface_format(impl_->format); }

int Display::refresh_rate() const { return platform::refresh_rate(impl_->window); }

DisplayResult Display::present(const void* pixels, int pitch, const WindowRect* update) {
  Impl& d = *impl_;
  if (d.renderer == nullptr) return d.lost ? DisplayResult::PresentFailed : DisplayResult::NotAttached;
  if (pixels == nullptr) {
    d.error = "present: no pixels";
    return DisplayResult::PresentFailed;
  }
  int bpp = bytes_per_pixel(d.format);
  SDL_Rect r{0, 0, d.width, d.height};
  if (update != nullptr) {
    int x0 = std::clamp(update->x, 0, d.width);
    int y0 = std::clamp(update->y, 0, d.height);
    int x1 = std::clamp(update->x + update->width, x0, d.width);
    int y1 = std::clamp(update->y + update->height, y0, d.height);
    r = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
  }
  if (r.w > 0 && r.h > 0) {
    const auto* src = static_cast<const uint8_t*>(pixels) + static_cast<ptrdiff_t>(r.y) * pitch +
                      static_cast<ptrdiff_t>(r.x) * bpp;
    if (SDL_UpdateTexture(d.texture, &r, src, pitch) != 0) {
      d.fail("SDL_UpdateTexture");
      return DisplayResult::PresentFailed;
    }
    size_t row = static_cast<size_t>(d.width) * bpp;
    for (int y = 0; y < r.h; ++y) {
      std::memcpy(d.last.data() + (r.y + y) * row + static_cast<size_t>(r.x) * bpp,
                  src + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(r.w) * bpp);
    }
  }
  if (!d.compose()) return DisplayResult::PresentFailed;
  SDL_RenderPresent(d.renderer);
  d.presented = true;
  return DisplayResult::Ok;
}

std::vector<uint32_t> Display::last_frame() const {
  const Impl& d = *impl_;
  std::vector<uint32_t> out;
  if (!d.presented) return out;
  size_t count = static_cast<size_t>(d.width) * d.height;
  out.resize(count);
  if (d.format == PixelFormat::Xrgb8888) {
    std::memcpy(out.data(), d.last.data(), count * 4);
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return out;
  }
  bool is565 = d.format == PixelFormat::Rgb565;
  for (size_t i = 0; i < count; ++i) {
    uint16_t p;
    std::memcpy(&p, d.last.data() + i * 2, 2);
    uint32_t r = is565 ? widen((p >> 11) & 0x1F, 5) : widen((p >> 10) & 0x1F, 5);
    uint32_t g = is565 ? widen((p >> 5) & 0x3F, 6) : widen((p >> 5) & 0x1F, 5);
    uint32_t b = widen(p & 0x1F, 5);
    out[i] = (r << 16) | (g << 8) | b;
  }
  return out;
}

bool Display::read_window(std::vector<uint32_t>& pixels, int& width, int& height) {
  Impl& d = *impl_;
  if (d.renderer == nullptr) return false;
  if (SDL_GetRendererOutputSize(d.renderer, &width, &height) != 0) return false;
  if (!d.compose()) return false;
  pixels.assign(static_cast<size_t>(width) * height, 0);
  if (SDL_RenderReadPixels(d.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0) {
    d.fail("SDL_RenderReadPixels");
    return false;
  }
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return true;
}

const std::string& Display::error_text() const { return impl_->error; }

}  // namespace platform

#pragma once
// The 2D present path: a frame of the application's size, 32 or 16 bits per pixel, drawn in
// memory and shown in a window. A windowed display shows it 1:1; a full-screen window (desktop
// sized, see Window.h) shows it scaled to fit with black bars. The display owns a drawing context
// on the window, so it must be detached before anything else (the 3D device) draws there.
//
//   platform::Display display;
//   if (display.attach(window, 1024, 768, platform::PixelFormat::Xrgb8888) != DisplayResult::Ok) ...
//   display.present(pixels, pitch_in_bytes);            // whole frame
//   display.present(pixels, pitch_in_bytes, &rect);     // only `rect` changed since the last one
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace platform {

enum class DisplayResult {
  Ok = 0,
  NoWindow,       // the window does not exist
  CreateFailed,   // the drawing context or its texture could not be made
  InvalidFormat,  // the pixel format cannot be shown
  NotAttached,    // present without a successful attach
  PresentFailed,  // the frame could not be shown; attach again
};
const char* display_result_name(DisplayResult result);

enum class PixelFormat {
  Xrgb8888,  // 32 bits, 0x00RRGGBB
  Rgb565,    // 16 bits
  Rgb555,    // 16 bits, top bit unused
};

struct SurfaceFormat {
  uint32_t bits = 0;
  uint32_t red_mask = 0;
  uint32_t green_mask = 0;
  uint32_t blue_mask = 0;
};
SurfaceFormat surface_format(PixelFormat format);
int bytes_per_pixel(PixelFormat format);
// The desktop's format, which a windowed display takes: Xrgb8888, or a 16-bit one when the
// desktop runs at 16 bits.
PixelFormat desktop_pixel_format();

class Display {
 public:
  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Binds to a window for frames of width x height in the given format; any earlier binding is
  // dropped first. With vsync, presents wait for the display's refresh where the driver can.
  DisplayResult attach(WindowId window, int width, int height, PixelFormat format, bool vsync = false);
  void detach();
  bool attached() const;

  WindowId window() const;
  int width() const;
  int height() const;
  PixelFormat pixel_format() const;
  SurfaceFormat format() const;
  // Refresh rate of the window's display in Hz; 0 when it cannot be read.
  int refresh_rate() const;

  // Shows a frame: `pixels` holds height rows of width pixels in the attached format, `pitch`
  // bytes apart. With `update`, only that part of the frame is read (the rest stays as last
  // shown). Follows a change of the window's size or full-screen state by itself.
  DisplayResult present(const void* pixels, int pitch, const WindowRect* update = nullptr);

  // The last frame presented, as width x height pixels 0x00RRGGBB (16-bit frames are widened);
  // empty before the first present.
  std::vector<uint32_t> last_frame() const;
  // What the window shows: the frame scaled into the window's real pixels with its bars,
  // 0x00RRGGBB. False when not attached or the pixels cannot be read.
  bool read_window(std::vector<uint32_t>& pixels, int& width, int& height);

  // Text of the last failure.
  const std::string& error_text() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

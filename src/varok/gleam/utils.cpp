/*
 * Copies the application's current frame into an image, draws single controls into images of their
 * own and draws images through a matrix, beside small helpers for files, the profiler report and
 * keyboard focus. capture_screen reads the display's draw surface under the display lock when
 * there is one, and otherwise has the widget manager render into a temporary image. When the sizes
 * match, both ways end in copy_opaque, which relies on the size check made at the start.
 */
#include "src/varok/gleam/utils.h"

#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/media/PakInterface.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/math/Matrix4.h"

namespace varok::gleam {

namespace {
// Holds the display's critical section for one scope, so that it is left on every way out,
// exceptions included. It keeps only a reference, so the section must outlive it.
class DisplayLock {
 public:
  explicit DisplayLock(Gleam::CriticalSection& lock) : m_lock(lock) { m_lock.Enter(); }
  ~DisplayLock() { m_lock.Leave(); }
  // A copy would leave the critical section a second time.
  DisplayLock(const DisplayLock&) = delete;
  DisplayLock& operator=(const DisplayLock&) = delete;

 private:
  Gleam::CriticalSection& m_lock;
};
// The frame goes into the image as it is, opaque. Drawing it would blend it by an alpha that a
// display surface does not keep (colours came out wrong) and round each channel down a level.
void copy_opaque(const uint32_t* frame, Gleam::MemoryImage& image) {
  uint32_t* target = image.GetBits();
  // The frame must hold at least this many pixels in rows of the same width; nothing here checks
  // it.
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // Only the top byte is forced: 0x00336699 becomes 0xFF336699.
  for (size_t i = 0; i < count; ++i) target[i] = frame[i] | 0xFF000000u;
  image.MarkBitsChanged();
}

}  // namespace

void capture_screen(Gleam::MemoryImage& image) {
  ProfileBlock profile("capture_screen");
  AppAccess& app = app_access();
  const math::Dimensions2 size = app.size();
  // The widget path below copies size.width * size.height pixels by flat index, so any other image
  // size would run past a buffer or leave part of it unfilled.
  if (image.width != size.width || image.height != size.height)
    throw_runtime_error(SourcePlace{"src/varok/gleam/utils", 92, "varok::gleam::capture_screen"},
                        "Attempt to capture the screen in the invalid size of the image");

  Gleam::DDInterface* display = app.display();
  if (display != nullptr && display->drawSurface != nullptr) {
    // A temporary image holds a reference of its own to the surface, so the display keeps it.
    Gleam::DDImage frame(display);
    uint32_t* pixels = nullptr;
    {
      // The surface is attached, read and released within one hold of the lock, so that other
      // holders of it cannot touch the surface meanwhile.
      DisplayLock lock(display->displayLock);
      frame.AttachSurface(display->drawSurface);
      ProfileBlock read("dd_image.GetBits()");
      pixels = frame.GetBits();
      frame.ReleaseSurface();
    }
    // Without pixels the image stays as it was; the function still returns below and does not fall
    // back to the widgets.
    if (pixels != nullptr) {
      ProfileBlock draw("g.DrawImage(&dd_image, 0, 0)");
      // The surface may differ in size from the application. A flat copy would then put pixels
      // into the wrong rows, so the frame is drawn at the top left corner instead.
      if (frame.width == image.width && frame.height == image.height) {
        copy_opaque(frame.GetBits(), image);
      } else {
        Gleam::Graphics g(&image);
        g.DrawImage(&frame, 0, 0);
      }
    }
    return;
  }

  Gleam::MemoryImage rendered;
  rendered.CreateBlank(size.width, size.height);
  rendered.ClearAll();
  if (Gleam::WidgetManager* widgets = app.widget_manager()) {
    Gleam::Graphics g(&rendered);
    widgets->RenderWidgetsToImage(&g);
  }
  if (rendered.GetBits() != nullptr) copy_opaque(rendered.GetBits(), image);
}

std::unique_ptr<Gleam::MemoryImage> create_control_image(Control& control) {
  ProfileBlock profile("create_screen_image");
  const math::Dimensions2 size = control.dimensions();
  auto image = std::make_unique<Gleam::MemoryImage>();
  image->CreateBlank(size.width, size.height);
  image->ClearAll();
  // The control is made visible only for the drawing and gets its earlier state back afterwards,
  // so a hidden control can be pictured too.
  const bool was_visible = control.is_visible();
  control.set_visible(true);
  {
    Gleam::Graphics g(image.get());
    control.draw_to(g, 0, 0);
  }
  control.set_visible(was_visible);
  return image;
}

void DrawImageTransform3F(Gleam::Graphics& g, Gleam::Image& image, const Gleam::Rect& source, const math::Matrix4& m) {
  ProfileBlock profile("DrawImageTransform3F");
  // An empty image would make the texture coordinates below divide by zero.
  if (image.width <= 0 || image.height <= 0) return;
  const float iw = static_cast<float>(image.width);
  const float ih = static_cast<float>(image.height);
  const float w = static_cast<float>(source.width);
  const float h = static_cast<float>(source.height);
  // Texture coordinates are fractions of the whole image: a source with x 16 and width 32 in an
  // image 64 wide runs from 0.25 to 0.75.
  const float u_left = static_cast<float>(source.x) / iw;
  const float u_right = u_left + w / iw;
  const float v_top = static_cast<float>(source.y) / ih;
  const float v_bottom = v_top + h / ih;
  Gleam::TriangleVertex triangles[2][3] = {
      {{0, 0, u_left, v_top, 0}, {w, 0, u_right, v_top, 0}, {0, h, u_left, v_bottom, 0}},
      {{w, h, u_right, v_bottom, 0}, {0, h, u_left, v_bottom, 0}, {w, 0, u_right, v_top, 0}}};
  for (auto& triangle : triangles)
    for (Gleam::TriangleVertex& vertex : triangle) {
      // The corners lie in the plane z = 0 with w = 1, so the matrix's third row has no effect and
      // its translation applies in full. Only x and y of the result are used.
      math::Vector4<float> p{vertex.x, vertex.y, 0.0f, 1.0f};
      p.transform(m);
      vertex.x = p.x - 0.5f;
      vertex.y = p.y - 0.5f;
    }
  g.DrawTexturedTriangles(&image, triangles, 2);
}

bool file_exists(const std::string& path) {
  PakFile* file = p_fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  p_fclose(file);
  return true;
}

bool write_profile_report(float threshold) {
  return ProfileBlock::report_to_log(threshold, user_data_path("profile.log"));
}

bool text_entry_focused() {
  // Each link may be missing: no application, no manager or no focused widget all give false, the
  // last because dynamic_cast of a null pointer is null.
  const AppAccess* app = find_app_access();
  const Gleam::WidgetManager* widgets = app != nullptr ? app->widget_manager() : nullptr;
  return widgets != nullptr && dynamic_cast<const Gleam::EditWidget*>(widgets->focusWidget) != nullptr;
}

}  // namespace varok::gleam

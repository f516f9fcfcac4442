#pragma once
// Pictures of the screen: a copy of what the display shows, a picture of one control with its
// subtree, and drawing an image through a 4x4 matrix.
#include <memory>
#include <string>

namespace Gleam {
class Graphics;
class Image;
class MemoryImage;
class Rect;
}  // namespace Gleam

namespace varok::math {
class Matrix4;
}

namespace varok::gleam {

class Control;

// The image must have the application's size: a runtime error otherwise, before anything is
// drawn. From the software display's draw surface when there is one, else (3D drawing) from the
// widgets rendered anew.
void capture_screen(Gleam::MemoryImage& image);

// A new image of the control's size with the control and its subtree drawn in, visible or not.
std::unique_ptr<Gleam::MemoryImage> create_control_image(Control& control);

// The source rectangle as two textured triangles whose corners (0, 0) .. (w, h), as row vectors,
// are multiplied by the matrix and shifted by -0.5; no division by the fourth component.
void DrawImageTransform3F(Gleam::Graphics& g, Gleam::Image& image, const Gleam::Rect& source, const math::Matrix4& m);

// Whether the file opens for reading through the pak layer.
bool file_exists(const std::string& path);

// The profiler's report (ProfileBlock::report_to_log) as "profile.log" in the per-user folder:
// the program writes nothing into its own folder. False when it cannot be written.
bool write_profile_report(float threshold);

// Whether a text box has the keyboard focus: then letters are typing, not developer keys.
bool text_entry_focused();

}  // namespace varok::gleam

#pragma once
// A presentation as a stand-alone picture for panels (the task list, the gallery, the editor):
// drawn as the object shows it, mirrored and turned as the object stands, fitted into the panel
// and given a glow contour; or the ready icon or part picture of a representation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ContourImage.h"
#include "Gui/scene/ObjImageUtils.h"

namespace varok::game::core {
class ObjsDataReader;
}

namespace varok::game::gui {

struct ObjImageRecord {
  // The contour of the fitted picture for presentations; the representation's picture otherwise.
  std::shared_ptr<Gleam::MemoryImage> image;
  // Left empty here; kept for the record's users.
  std::vector<std::shared_ptr<Gleam::MemoryImage>> list;
  // The fitted picture of a presentation; empty otherwise.
  std::shared_ptr<Gleam::MemoryImage> picture;
  int32_t border_x = 0;
  int32_t border_y = 0;

  void release() {
    image.reset();
    list.clear();
    picture.reset();
  }
};

struct ObjImageKey {
  std::string name;
  float angle = 0.f;  // radians
  bool mirror_x = false;
  bool mirror_y = false;
};

enum ObjRepresentation : unsigned { representation_presentation = 0, representation_icon = 1,
                                    representation_part = 2, representation_none = 3 };

// Fills the record for the key's presentation (or representation) of the type; a missing
// presentation or picture, or a panel too small for any pixel, leaves it empty and is reported.
void load_obj_presentation_image(ObjImageRecord& record, core::ObjsDataReader& reader, const ObjImageKey& key,
                                 unsigned type, const SizeI& max_size, const ContourParams& contour);

// The rotated drawing samples 2 x 2 neighbourhoods that lie wholly inside their source, and keeps
// a further pixel or two away from the sides it walks toward, so a source's outermost rows and
// columns serve only as neighbours and are never drawn themselves. A clear frame of this many
// pixels around the picture makes them inner ones: its edges come out whole, faded into the
// clear surround as the rest of its outline is. Draw the framed copy `turning_frame` pixels up
// and left of the picture's place, about a centre as many pixels further in.
inline constexpr int turning_frame = 3;
std::shared_ptr<Gleam::MemoryImage> framed_for_turning(Gleam::MemoryImage& image);

// The picture turned by the angle about its centre into a new one of its turned size.
std::shared_ptr<Gleam::MemoryImage> rotated_copy(Gleam::MemoryImage& image, float angle);

}  // namespace varok::game::gui

/*
 * Walks the places of the level's markup, builds for each marked one the pictures the task-list
 * panel would build, and saves the contour and the picture side by side in one PNG. The panel
 * supplies the images through make_element_images(), so its play mode and grid set their size
 * limits. A place that lacks a record or an image, or has an unusable name, is reported and passed
 * over, and the loop goes on with the next one.
 */
#include "Gui/play/TaskListContours.h"

#include <algorithm>
#include <cstdint>

#include "Core/ImageUtils.h"
#include "Core/ObjsDataReader.h"
#include "Gui/scene/ObjPresentationImage.h"
#include "Gui/play/TaskListInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/ObjsDataManager.h"
#include "logic/Place.h"
#include "logic/Report.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

namespace {

// A presentation name becomes a file name: it must not climb out of the folder or name another.
bool safe_file_name(const std::string& name) {
  // The name is then cut at both kinds of slash and each part compared whole: "a/../b" gives "a",
  // ".." and "b" and is refused, while "a..b" is a single part and passes.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find_first_of("/\\", start), name.size());
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Nothing is clipped: the source must fit wholly inside the target at (x, y), since each row is
// copied straight into the target's pixels.
void place_pixels(Gleam::MemoryImage& target, Gleam::MemoryImage& source, int x, int y) {
  uint32_t* to = target.GetBits();
  const uint32_t* from = source.GetBits();
  for (int row = 0; row < source.Height(); ++row)
    std::copy_n(from + static_cast<size_t>(row) * static_cast<size_t>(source.Width()), source.Width(),
                to + static_cast<size_t>(row + y) * static_cast<size_t>(target.Width()) + static_cast<size_t>(x));
  target.MarkBitsChanged();
}

}  // namespace

int export_task_list_contours(logic::Game& game, const TaskListInterface& panel, core::ObjsDataReader& reader,
                              const std::string& folder) {
  if (!reader.data()) return 0;
  const logic::ObjsDataManager manager(reader.data());
  int written = 0;
  for (const logic::Place& place : game.marking().places()) {
    if (!place.task_list_contour() || place.obj_name().str().empty()) continue;
    const auto record = reader.data()->objs.find(place.obj_name());
    if (record == reader.data()->objs.end()) {
      expect_failed("obj_data_it != objs_data_reader.data()->objs.end()");
      continue;
    }
    const StrDup presentation = logic::first_presentation_name(*record->second);
    // Angle and mirroring come from the place, but the file name below carries the presentation
    // alone, so places that share a presentation share one path, and each successful save is
    // counted.
    const logic::ObjDrawingParams& params = place.obj_creation_data().position().image;
    const ObjImageKey key{presentation.str(), params.angle, params.mirror_x, params.mirror_y};
    const ObjImageRecord images = panel.make_element_images(key, 0);
    if (!images.picture || !images.image) {
      expect_failed("obj_image && contour_image");
      continue;
    }
    if (!safe_file_name(key.name)) {
      logic::report("The presentation name " + key.name + " would lead out of the contours folder");
      continue;
    }
    Gleam::MemoryImage& contour = *images.image;
    Gleam::MemoryImage& picture = *images.picture;
    // The taller image sets the sheet's height and the other is centred in it: a 60x40 contour and
    // a 50x30 picture give a 160x40 sheet, with the picture at x 110, y 5.
    const int height = std::max(contour.Height(), picture.Height());
    Gleam::MemoryImage out;
    out.CreateBlank(contour.Width() + picture.Width() + 50, height);
    out.ClearAll();
    // Copied as they are: the file shows the pictures the panel holds, not a blend of them.
    place_pixels(out, contour, 0, (height - contour.Height()) / 2);
    place_pixels(out, picture, contour.Width() + 50, (height - picture.Height()) / 2);
    if (lib::save_image(folder + "!contours/" + key.name + ".png", out)) ++written;
  }
  return written;
}

}  // namespace varok::game::gui

/*
 * Makes the picture of an object as a panel shows it. Icons and parts are taken ready from the
 * data reader; a presentation is drawn with its parts shown, then mirrored, turned, fitted and
 * given a contour, in that order. The record is emptied first, so a step that fails leaves it
 * without an image.
 */
#include "Gui/scene/ObjPresentationImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Core/ObjsDataReader.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/scene/PresentationDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"

namespace varok::game::gui {

// Copies the picture into the middle of a larger clear one, with turning_frame pixels to spare on
// each side. A picture without pixels gives a wholly clear result.
std::shared_ptr<Gleam::MemoryImage> framed_for_turning(Gleam::MemoryImage& image) {
  constexpr int frame = turning_frame;
  auto framed = std::make_shared<Gleam::MemoryImage>();
  framed->CreateBlank(image.Width() + 2 * frame, image.Height() + 2 * frame);
  framed->ClearAll();
  if (const uint32_t* from = image.GetBits()) {
    uint32_t* to = framed->GetBits();
    const auto width = static_cast<size_t>(image.Width());
    // Rows are packed without padding, so a target row is the width plus two frames long. For a
    // width of 10 and a frame of 2, source row 0 starts at 2 * 14 + 2 = 30.
    for (int y = 0; y < image.Height(); ++y)
      std::copy_n(from + static_cast<size_t>(y) * width, width,
                  to + static_cast<size_t>(y + frame) * (width + 2 * frame) + frame);
  }
  // The pixels were written directly, so the picture has to be told before it is drawn from.
  framed->MarkBitsChanged();
  return framed;
}

std::shared_ptr<Gleam::MemoryImage> rotated_copy(Gleam::MemoryImage& image, float angle) {
  const float w = static_cast<float>(image.Width()), h = static_cast<float>(image.Height());
  const float c = std::cos(angle), s = std::sin(angle);
  // The sides of the upright box round the turned picture: 100 x 50 after a quarter turn needs 50
  // x 100.
  const float rw = std::fabs(w * c) + std::fabs(h * s), rh = std::fabs(h * c) + std::fabs(w * s);
  const SizeI size = rotated_size(image.Width(), image.Height(), angle);
  auto result = std::make_shared<Gleam::MemoryImage>();
  result->CreateBlank(size.x, size.y);
  result->ClearAll();
  const std::shared_ptr<Gleam::MemoryImage> framed = framed_for_turning(image);
  Gleam::Graphics g(result.get());
  const auto f = static_cast<float>(turning_frame);
  // Turns about the picture's centre and brings that centre to the middle of the box. In the
  // quarter turn of 100 x 50, x starts at (50 - 100) / 2 = -25 and the pivot lies 50 further, at
  // 25, half the new width. The frame shifts the start back and the pivot forward by the same
  // amount, so it cancels out.
  g.DrawImageRotatedSubpixel(framed.get(), (rw - w) / 2 - f, (rh - h) / 2 - f, angle, w / 2 + f, h / 2 + f);
  return result;
}

void load_obj_presentation_image(ObjImageRecord& record, core::ObjsDataReader& reader, const ObjImageKey& key,
                                 unsigned type, const SizeI& max_size, const ContourParams& contour) {
  record = ObjImageRecord();
  if (type > representation_none) return;
  if (type == representation_none) {
    expect_failed("size");
    return;
  }
  // These are used as they come: the key's mirroring and angle, the size limit and the contour do
  // not apply to them.
  if (type == representation_icon || type == representation_part) {
    std::shared_ptr<Gleam::Image> image = reader.image_representation(key.name, static_cast<int>(type), true);
    record.image = std::dynamic_pointer_cast<Gleam::MemoryImage>(image);
    // Only an image of another kind is reported here; a null one leaves the record empty in
    // silence.
    if (image && !record.image) expect_failed("!image || res.image");
    return;
  }
  std::shared_ptr<Gleam::MemoryImage> picture;
  logic::PresentationDataPtr data = reader.presentation(StrDup(key.name));
  if (!data) {
    expect_failed("presentation_data_it != objs_data_reader.data()->presentations.end()");
  } else {
    const PresentationPicture source = skin_presentation_picture(reader.objects_images_folder(), *data);
    PresentationDrawer drawer;
    drawer.presentation_data = data;
    drawer.build_caches({}, PartsState::all_shown(*data), source.image, source.frames);
    // Without a built image the picture stays null and is reported by the size check below.
    if (drawer.image_cache) picture = render_presentation_image(drawer);
  }
  if (!picture || picture->Width() <= 0 || picture->Height() <= 0) {
    expect_failed("obj_image && obj_image->GetWidth() > 0 && obj_image->GetHeight() > 0");
    return;
  }
  // Working in place is fine because the picture was just rendered for this call. Mirroring must
  // precede the turn, since a single mirror applied afterwards would reverse the turn's direction.
  mirror_image_in_place(*picture, key.mirror_x, key.mirror_y);
  if (key.angle != 0.f) picture = rotated_copy(*picture, key.angle);
  const int border = static_cast<int>(contour.width);
  // Fitting follows the turn, which changes the size, and leaves room for the contour: a limit of
  // 64 with a border of 2 gives the picture at most 60 each way.
  picture = fit_image(picture, max_size, border);
  // A panel narrower than its borders holds no picture at all.
  if (!picture) return;
  // The picture without its contour is kept beside the finished image, together with the border
  // left round it.
  record.picture = picture;
  record.border_x = border;
  record.border_y = border;
  record.image = create_contour_smooth(*picture, {0, 0, picture->Width(), picture->Height()}, 0.f, contour.color,
                                       contour.width, contour.alpha_0, contour.alpha_1);
}

}  // namespace varok::game::gui

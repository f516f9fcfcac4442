/*
 * Turns a presentation's name into the size and pivot of its picture. The data manager gives the
 * record, a callback turns its file name into a size, and the record's junction point is then
 * scaled by that size. The calculation loads no image itself; object_picture_size supplies a
 * callback that does.
 */
#include "Core/PresentationImageParams.h"

#include "Core/ImagesCache.h"
#include "framework/graphics/Image.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "src/varok/Error.h"

namespace varok::game::core {

logic::ObjDrawingImageParams presentation_image_params(const logic::ObjsDataManager& data, StrDup presentation,
                                                       const PictureSize& picture_size) {
  const logic::ObjDrawingImageParams unknown{{128, 128}, {0.5f, 0.5f}};
  if (!data.presentation_exists(presentation)) {
    expect_failed("game().objs_data_manager().presentation_exists(presentation_name)");
    return unknown;
  }
  const logic::PresentationDataPtr record = data.presentation(presentation);
  if (record->out_type != logic::presentation_data::out_usual &&
      record->out_type != logic::presentation_data::out_compound) {
    return unknown;
  }
  // An empty callback counts as no size, since calling an empty std::function would throw.
  const std::optional<math::Dimensions2> size = picture_size ? picture_size(record->file_name) : std::nullopt;
  if (!size || size->width <= 0 || size->height <= 0) return unknown;
  const auto w = static_cast<float>(size->width);
  const auto h = static_cast<float>(size->height);
  // For a 200 x 100 picture, the junction point (50, 25) gives the pivot {0.25, 0.25}.
  return {{w, h}, {record->junction_point.x / w, record->junction_point.y / h}};
}

PictureSize object_picture_size(ObjsDataReader* reader) {
  // The lambda keeps the bare pointer, so the reader must live as long as the returned function is
  // called.
  return [reader](const std::string& file_name) -> std::optional<math::Dimensions2> {
    lib::ImagesCache images;
    images.set_reader(reader);
    const std::shared_ptr<Gleam::Image> image = images.obj_image(file_name);
    if (!image) return std::nullopt;
    return math::Dimensions2{image->width, image->height};
  };
}

}  // namespace varok::game::core

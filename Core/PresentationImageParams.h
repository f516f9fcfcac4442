#pragma once
// The size and pivot of a presentation's picture, as the level fits its objects' quads to it.
#include <functional>
#include <optional>
#include <string>

#include "logic/ObjDrawingParams.h"
#include "src/varok/Strings.h"
#include "src/varok/math/Rect.h"

namespace varok::game::logic {
class ObjsDataManager;
}

namespace varok::game::core {

class ObjsDataReader;

// The size of the picture of an object image file name; none when it does not load.
using PictureSize = std::function<std::optional<math::Dimensions2>(const std::string& file_name)>;

// The picture's width and height and the junction point as a fraction of them. A missing
// presentation is reported; it, a presentation that is no picture, and a picture that does not
// load give 128 x 128 about the centre.
logic::ObjDrawingImageParams presentation_image_params(const logic::ObjsDataManager& data, StrDup presentation,
                                                       const PictureSize& picture_size);

// The object images through the reader, loaded into a cache that goes with the call: the size is
// asked while the level is made, before the play field prepares its pictures.
PictureSize object_picture_size(ObjsDataReader* reader);

}  // namespace varok::game::core

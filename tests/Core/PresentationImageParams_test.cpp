#include "Core/PresentationImageParams.h"

#include <gtest/gtest.h>

#include "logic/LevelFixture.h"
#include "logic/LogCapture.h"
#include "logic/PresentationData.h"

namespace varok::game::core {
namespace {

// The picture's size with the junction point as its share; what is no picture, or has none,
// sits 128 x 128 about its centre, and only a missing presentation is reported.
TEST(PresentationImageParamsTest, SizeAndPivotOfThePicture) {
  logic::test::LevelFixture level;
  level.add_static_data("vase");
  level.add_static_data("rain");
  level.data->presentations[StrDup("vase")]->file_name = "vase.png";
  level.data->presentations[StrDup("vase")]->junction_point = {20, 30};
  level.data->presentations[StrDup("rain")]->out_type = logic::presentation_data::out_rain;
  const PictureSize sizes = [](const std::string& file) -> std::optional<math::Dimensions2> {
    if (file == "vase.png") return math::Dimensions2{80, 120};
    return std::nullopt;
  };
  const logic::ObjDrawingImageParams unknown{{128, 128}, {0.5f, 0.5f}};
  struct Case {
    const char* presentation;
    logic::ObjDrawingImageParams params;
    bool reported;
  };
  for (const Case& c : {Case{"vase", {{80, 120}, {0.25f, 0.25f}}, false}, Case{"rain", unknown, false},
                        Case{"nothing", unknown, true}}) {
    logic::test::LogCapture log;
    EXPECT_EQ(presentation_image_params(level.game.objs_data_manager(), StrDup(c.presentation), sizes), c.params)
        << c.presentation;
    EXPECT_EQ(log.has("presentation_exists(presentation_name)"), c.reported) << c.presentation;
  }
  EXPECT_EQ(presentation_image_params(level.game.objs_data_manager(), StrDup("vase"), {}), unknown);
}

}  // namespace
}  // namespace varok::game::core

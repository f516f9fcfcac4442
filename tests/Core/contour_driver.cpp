// Makes outline pictures of raw pictures for check_contours.py, which compares them with scipy's
// distance transforms.
//
//   contour_driver <jobs.txt>
//
// Each line of the jobs file is one outline: "<hard|smooth|wave> <picture.bin> <width> <alpha_0>
// <alpha_1> <out.bin>", pictures as support/RawPicture.h keeps them. The outline colour is
// (255, 200, 40) and a pixel is visible from alpha 128 on.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "Core/ContourImage.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

namespace {

class VisibleFrom128 : public varok::gleam::SkinAccess {
 public:
  bool value_exist(const std::string&, const std::string&) override { return true; }
  float float_value_or(const std::string&, const std::string&, float) override { return 128; }
  std::string string(const std::string&, const std::string&, const std::string&) override { return "128"; }
};

int run(const std::string& form, const std::string& input, uint32_t w, uint32_t a0, uint32_t a1,
        const std::string& output) {
  std::shared_ptr<Gleam::MemoryImage> picture = testing_support::ReadRawPicture(input);
  if (!picture) return 2;
  const varok::game::gui::ContourRegion region{0, 0, picture->Width(), picture->Height()};
  const Gleam::Color colour(255, 200, 40);
  std::shared_ptr<Gleam::MemoryImage> result;
  if (form == "hard")
    result = varok::game::gui::create_contour(*picture, region, 0, colour, w, a0, a1, false);
  else if (form == "smooth")
    result = varok::game::gui::create_contour_smooth(*picture, region, 0, colour, w, a0, a1);
  else if (form == "wave")
    result = varok::game::gui::create_contour_smooth_one_wave(*picture, region, 0, colour, w, a0, a1);
  else
    return 2;
  return testing_support::WriteRawPicture(output, *result) ? 0 : 2;
}

}  // namespace

VAROK_CHECK_DRIVER(contour_driver) {
  if (argc != 2) return 2;
  VisibleFrom128 skin;
  varok::gleam::set_common_skin_access(&skin);
  std::ifstream jobs(argv[1]);
  std::string form, input, output;
  uint32_t w = 0, a0 = 0, a1 = 0;
  int status = 0;
  while (status == 0 && jobs >> form >> input >> w >> a0 >> a1 >> output) status = run(form, input, w, a0, a1, output);
  varok::gleam::set_common_skin_access(nullptr);
  return status;
}

// Traces the outlines of raw pictures for check_traces.py, which compares them with the regions
// of scipy's labelling.
//
//   trace_driver <jobs.txt>
//
// Each line of the jobs file is "<picture.bin> <out.txt>", pictures as support/RawPicture.h keeps
// them; a pixel is visible from alpha 128 on. Each line of the output is one outline: its points
// as "x,y" separated by spaces.
#include <fstream>
#include <memory>
#include <string>

#include "Core/ImageContours.h"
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

bool run(const std::string& input, const std::string& output) {
  std::shared_ptr<Gleam::MemoryImage> picture = testing_support::ReadRawPicture(input);
  if (!picture) return false;
  varok::game::lib::ImageContours contours;
  contours.trace(*picture, 0, varok::game::lib::whole_image_area({picture->Width(), picture->Height()}));
  std::ofstream out(output);
  for (const auto& contour : contours.contours()) {
    for (const auto& p : contour) out << p.x << ',' << p.y << ' ';
    out << '\n';
  }
  return static_cast<bool>(out);
}

}  // namespace

VAROK_CHECK_DRIVER(trace_driver) {
  if (argc != 2) return 2;
  VisibleFrom128 skin;
  varok::gleam::set_common_skin_access(&skin);
  std::ifstream jobs(argv[1]);
  std::string input, output;
  bool ok = true;
  while (ok && jobs >> input >> output) ok = run(input, output);
  varok::gleam::set_common_skin_access(nullptr);
  return ok ? 0 : 2;
}

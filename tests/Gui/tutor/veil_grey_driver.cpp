// Turns a picture grey as the tutor's veil does, for check_veil_grey.py, which compares it with
// numpy's (r + g + b) // 3.
//
//   veil_grey_driver <colour.bin> <grey.bin>
#include <cstdio>
#include <memory>

#include "Gui/tutor/VeilPictures.h"
#include "framework/graphics/MemoryImage.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

VAROK_CHECK_DRIVER(veil_grey_driver) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: veil_grey_driver <colour.bin> <grey.bin>\n");
    return 2;
  }
  std::shared_ptr<Gleam::MemoryImage> colour = testing_support::ReadRawPicture(argv[1]);
  if (!colour) return 1;
  Gleam::MemoryImage grey(nullptr);
  grey.CreateBlank(colour->Width(), colour->Height());
  varok::game::gui::make_grey(colour->GetBits(), grey.GetBits(),
                              static_cast<size_t>(colour->Width()) * static_cast<size_t>(colour->Height()));
  return testing_support::WriteRawPicture(argv[2], grey) ? 0 : 1;
}

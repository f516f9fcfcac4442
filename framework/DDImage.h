#pragma once
// The surface image: a memory image bound to the display device, drawn through the display's
// surfaces or through Direct3D. It enters the device's set of surface images on construction and
// leaves it on destruction.
#include "framework/MemoryImage.h"

namespace Gleam {

class DDInterface;

class DDImage : public MemoryImage {
 public:
  explicit DDImage(DDInterface* device);
  ~DDImage() override;

  DDInterface* ddInterface;
  bool noSoftwareDrawing = false;
  bool surfaceInVideoMemory = false;
};

}  // namespace Gleam

/*
 * Without a device the image takes its application from gApp and joins no set, so its destructor
 * has nothing to leave.
 */
#include "framework/DDImage.h"

#include "framework/DDInterface.h"
#include "framework/GleamAppBase.h"

namespace Gleam {

DDImage::DDImage(DDInterface* device) : MemoryImage(device != nullptr ? device->app : gApp), ddInterface(device) {
  if (ddInterface != nullptr) ddInterface->AddDDImage(this);
}

DDImage::~DDImage() {
  if (ddInterface != nullptr) ddInterface->RemoveDDImage(this);
}

}  // namespace Gleam

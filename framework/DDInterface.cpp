/*
 * Changes the set of surface images under the application's display lock. Removal compares
 * pointers without following them, so an image can leave the set from within its own destructor.
 */
#include "framework/DDInterface.h"

#include "framework/CriticalSection.h"
#include "framework/GleamAppBase.h"

namespace Gleam {

DDInterface::DDInterface(GleamAppBase* application) : app(application) {}

DDInterface::~DDInterface() = default;

void DDInterface::AddDDImage(DDImage* image) {
  CriticalSection& lock = app->GetDisplayLock();
  lock.Enter();
  surfaceImages.insert(image);
  lock.Leave();
}

void DDInterface::RemoveDDImage(DDImage* image) {
  CriticalSection& lock = app->GetDisplayLock();
  lock.Enter();
  surfaceImages.erase(image);
  lock.Leave();
}

void DDInterface::DropTexture(MemoryImage* /*image*/) {}

}  // namespace Gleam

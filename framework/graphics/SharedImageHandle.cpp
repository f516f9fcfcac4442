/*
 * Counts the uses of a shared image across handle copies, assignments and destruction. Each path
 * that takes an entry adds one use, and Release gives it back, so assignment, Assign and
 * SetOwnedImage all call Release before storing anything new. Release also clears both pointers,
 * which makes a second call harmless.
 */
#include "framework/graphics/SharedImageHandle.h"

#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/MemoryImage.h"

namespace Gleam {

SharedImageHandle::SharedImageHandle(SharedImage* sharedEntry) : entry(sharedEntry) {
  if (entry != nullptr) {
    entry->useCount.fetch_add(1);
  }
}

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other) : entry(other.entry), ownImage(other.ownImage) {
  if (entry != nullptr) {
    entry->useCount.fetch_add(1);
  }
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other) {
  // Releasing first would let a lone handle drop its own last use and flag a purge.
  if (this == &other) {
    return *this;
  }
  Release();
  entry = other.entry;
  if (entry != nullptr) {
    entry->useCount.fetch_add(1);
  }
  return *this;
}

SharedImageHandle::~SharedImageHandle() { Release(); }

void SharedImageHandle::Release() {
  if (ownsImage && ownImage != nullptr) {
    delete ownImage;
  }
  ownImage = nullptr;
  if (entry != nullptr) {
    // fetch_sub returns the count before the drop, so 1 means this was the last use; going from 2
    // to 1 signals nothing.
    if (entry->useCount.fetch_sub(1) == 1 && GetGraphicsHost() != nullptr) {
      GetGraphicsHost()->SetSharedImagesReleased();
    }
    entry = nullptr;
  }
}

void SharedImageHandle::Assign(SharedImage* sharedEntry) {
  Release();
  entry = sharedEntry;
  entry->useCount.fetch_add(1);
}

void SharedImageHandle::SetOwnedImage(MemoryImage* image) {
  Release();
  ownImage = image;
}

MemoryImage* SharedImageHandle::GetMemoryImage() const {
  if (ownImage != nullptr) {
    return ownImage;
  }
  return entry != nullptr ? entry->image : nullptr;
}

}  // namespace Gleam

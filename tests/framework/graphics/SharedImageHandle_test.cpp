/*
 * These tests check how handles count their uses of a shared image entry and when they let go of
 * an image of their own. Copying or assigning a handle adds a use to the entry, while releasing,
 * reassigning or destroying it takes one away. The entries live on the stack and are declared
 * before their handles, because a handle still writes to its entry's count when it is destroyed.
 */
#include "framework/graphics/SharedImageHandle.h"

#include <gtest/gtest.h>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/MemoryImage.h"
#include "support/GraphicsTestHost.h"

using Gleam::MemoryImage;
using Gleam::SharedImage;
using Gleam::SharedImageHandle;

namespace {

class WatchedImage : public MemoryImage {
 public:
  // The flag must outlive the image, since the destructor writes through this pointer.
  explicit WatchedImage(bool* deletedFlag) : MemoryImage(nullptr), deleted(deletedFlag) {}
  ~WatchedImage() override { *deleted = true; }

 private:
  bool* deleted;
};

}  // namespace

TEST(SharedImageHandle, EveryHandleCountsOneUse) {
  SharedImage record;
  {
    SharedImageHandle first(&record);
    EXPECT_EQ(record.useCount, 1);
    SharedImageHandle second(first);
    EXPECT_EQ(record.useCount, 2);
    SharedImageHandle third;
    third = second;
    EXPECT_EQ(record.useCount, 3);
    SharedImageHandle& same = third;  // through a reference, as a self-assignment happens
    // Self-assignment must leave the count at 3, neither dropping the entry nor counting it twice.
    third = same;
    EXPECT_EQ(record.useCount, 3);
    second.Release();
    EXPECT_EQ(second.entry, nullptr);
    EXPECT_EQ(record.useCount, 2);
  }
  // The second handle was already released, so only the other two lower the count here, from 2 to
  // 0.
  EXPECT_EQ(record.useCount, 0);
}

TEST(SharedImageHandle, AssignMovesToAnotherEntry) {
  SharedImage a;
  SharedImage b;
  SharedImageHandle handle(&a);
  handle.Assign(&b);
  EXPECT_EQ(a.useCount, 0);
  EXPECT_EQ(b.useCount, 1);
  EXPECT_EQ(handle.entry, &b);
}

TEST(SharedImageHandle, LastReleaseAsksTheApplicationToPurge) {
  testing_support::GraphicsTestHost app;
  SharedImage record;
  SharedImageHandle first(&record);
  SharedImageHandle second(first);
  first.Release();
  // One use is left after the first release, so no purge is requested yet.
  EXPECT_FALSE(app.sharedImagesReleased);
  second.Release();
  EXPECT_TRUE(app.sharedImagesReleased);
}

TEST(SharedImageHandle, ReleasingOnlyAnOwnImageLeavesThePurgeAlone) {
  testing_support::GraphicsTestHost app;
  MemoryImage image(nullptr);
  SharedImageHandle handle;
  handle.SetOwnedImage(&image);
  handle.Release();
  EXPECT_EQ(handle.ownImage, nullptr);
  EXPECT_FALSE(app.sharedImagesReleased);
}

TEST(SharedImageHandle, OnlyTheOwningHandleDeletesItsImage) {
  bool deleted = false;
  SharedImageHandle owner;
  owner.SetOwnedImage(new WatchedImage(&deleted));
  owner.ownsImage = true;
  {
    SharedImageHandle copy(owner);
    EXPECT_EQ(copy.ownImage, owner.ownImage);
    EXPECT_FALSE(copy.ownsImage);
  }
  EXPECT_FALSE(deleted);
  owner.Release();
  EXPECT_TRUE(deleted);
  // Release deletes the image but leaves the ownership flag set.
  EXPECT_TRUE(owner.ownsImage);
}

TEST(SharedImageHandle, AssignmentDoesNotTakeTheOwnImage) {
  MemoryImage image(nullptr);
  SharedImage record;
  SharedImageHandle source(&record);
  source.ownImage = &image;
  SharedImageHandle target;
  target = source;
  EXPECT_EQ(target.entry, &record);
  // Unlike the copy constructor, which shares the pointer, assignment carries over only the entry.
  EXPECT_EQ(target.ownImage, nullptr);
}

TEST(SharedImageHandle, OwnImageComesBeforeTheSharedOne) {
  Gleam::DDImage shared(nullptr);
  MemoryImage own(nullptr);
  SharedImage record;
  record.image = &shared;
  SharedImageHandle handle(&record);
  EXPECT_EQ(handle.GetMemoryImage(), &shared);
  EXPECT_EQ(handle.GetDDImage(), &shared);
  handle.ownImage = &own;
  EXPECT_EQ(handle.GetMemoryImage(), &own);
  EXPECT_EQ(handle.Image(), &own);
  // The handle's own image hides the shared one from the other two getters, but not from this one.
  EXPECT_EQ(handle.GetDDImage(), &shared);
}

TEST(SharedImageHandle, EmptyHandleHasNoImage) {
  SharedImageHandle handle;
  EXPECT_EQ(handle.GetMemoryImage(), nullptr);
  EXPECT_EQ(handle.GetDDImage(), nullptr);
}

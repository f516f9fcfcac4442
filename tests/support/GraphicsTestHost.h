/*
 * Answers the graphics core from public fields: a test sets the device, the request or the vsync
 * flag beforehand and reads the images, settings and noted flags afterwards. Construction replaces
 * the current host and destruction puts it back, so nested hosts must end in reverse order. Some
 * answers are fixed, such as no popup showing and no minimised window.
 */
#pragma once
// A graphics host made of fields, in place of the application: it keeps the image set, hands out
// the display device it is given and notes what the graphics core reports to it. It is the
// program's host while it lives.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/common/CriticalSection.h"
#include "framework/common/Ratio.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SoftDirectDraw.h"

namespace testing_support {

class GraphicsTestHost : public Gleam::GraphicsHost {
 public:
  GraphicsTestHost() : previous(Gleam::GetGraphicsHost()) {
    // Indexed by the sum of two bytes, at most 510, so the lookup needs no range check: 100 + 50
    // stays 150, while 200 + 100 gives 255.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    Gleam::SetGraphicsHost(this);
  }
  virtual ~GraphicsTestHost() {
    // The device goes while this is still the installed host, so anything its teardown asks of the
    // host is answered here.
    device.reset();
    Gleam::SetGraphicsHost(previous);
  }

  void RegisterMemoryImage(Gleam::MemoryImage* image) override { images.insert(image); }
  void UnregisterMemoryImage(Gleam::MemoryImage* image) override {
    images.erase(image);
    // The device knows textures by image pointer, so an image that leaves the set must lose its
    // texture too.
    DropImageTexture(image);
  }
  void DropImageTexture(Gleam::MemoryImage* image) override {
    // Null before a test supplies a device, and also during the destructor's reset, which clears
    // the pointer before deleting the device.
    if (device) device->DropTexture(image);
  }
  void ForgetCachedImage(Gleam::Image* /*atlas*/) override {}
  void SetSharedImagesReleased() override { sharedImagesReleased = true; }
  const uint8_t* GetSaturatingAddTable() const override { return table.data(); }

  Gleam::DDInterface* GetDisplayDevice() const override { return device.get(); }
  bool Is3DAccelerated() const override { return device && device->use3D; }
  Gleam::DisplayRequest GetDisplayRequest() const override { return request; }
  Gleam::CriticalSection& GetDisplayLock() override { return lock; }
  const Gleam::DirectDrawLibrary& GetDirectDrawLibrary() const override { return library; }
  void SetPresentRect(const Gleam::Rect& rect) override { presentRect = rect; }
  Gleam::Ratio GetAspectCorrection() const override { return {}; }
  void MarkVSyncBroken() override { vsyncBroken = true; }
  // Changes only the wish; Is3DAccelerated reads the device and keeps its answer until the device
  // itself changes.
  void Set3DAcceleration(bool on, bool /*reinitialise*/) override { request.want3D = on; }
  bool IsWaitingForVSync() const override { return waitForVSync; }
  bool IsSystemPopupShowing() const override { return false; }
  bool IsWindowMinimisedForDrawing() const override { return false; }
  bool WriteRegistryString(const std::string& name, const std::string& text) override {
    // A later write under the same name replaces the earlier text.
    settings[name] = text;
    return true;
  }

  Gleam::DisplayRequest request{640, 480, false, 32, true};
  Gleam::DirectDrawLibrary library = Gleam::SoftDirectDrawLibrary();
  std::unique_ptr<Gleam::DDInterface> device;
  std::set<Gleam::MemoryImage*> images;
  std::map<std::string, std::string> settings;
  Gleam::Rect presentRect;
  bool sharedImagesReleased = false;
  bool vsyncBroken = false;
  bool waitForVSync = false;

 private:
  Gleam::GraphicsHost* previous;
  Gleam::CriticalSection lock;
  std::array<uint8_t, 512> table{};
};

}  // namespace testing_support

#pragma once
// The application as the program makes it, 3D wanted unless told otherwise, with a window of the
// given size: the tests draw on its display device and read its frames back.
#include <string>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/DDInterface.h"

namespace testing_support {

class ThreeDApp : public Gleam::GleamAppBase {
 public:
  ThreeDApp(int client_width, int client_height, const std::string& registry_key) {
    RegisterWindowClasses();
    width = client_width;
    height = client_height;
    registryKey = registry_key;
  }
  ~ThreeDApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }
  Gleam::DDInterface& Device() { return *GetDisplayDevice(); }
};

}  // namespace testing_support

#pragma once
// An application with the window procedure's windows but no display: the main window is hidden,
// so tests drive the procedure by sending it messages. The window calls are protected members of
// the application, which is why this is a base class and not a helper function.
#include "framework/app/GleamAppBase.h"
#include "platform/Window.h"

namespace testing_support {

class MessageWindowApp : public Gleam::GleamAppBase {
 public:
  // At 0 x 0 the main window only takes messages and needs no video driver; a size gives it a
  // client area for the mouse positions to be mapped from.
  explicit MessageWindowApp(int clientWidth = 0, int clientHeight = 0) {
    RegisterWindowClasses();
    platform::WindowDesc desc;
    desc.client_width = clientWidth;
    desc.client_height = clientHeight;
    desc.visible = false;
    OpenMainWindow(desc);
  }
  ~MessageWindowApp() override {
    DestroyAppWindow(GetMainWindow());
    DestroyAppWindow(GetInvisibleWindow());
  }

 protected:
  // Makes the window of the main window's class and ties it to this application, so that the
  // window procedure finds the application from the window.
  void OpenMainWindow(platform::WindowDesc desc) {
    desc.class_name = Gleam::kMainWindowClass;
    Gleam::WindowHandle window = platform::open_window(desc);
    platform::set_window_user_data(window, static_cast<Gleam::GleamAppBase*>(this));
    SetMainWindow(window);
  }
};

}  // namespace testing_support

// The application object's display: (re)creating the main window for a mode, setting the display
// device up for it and answering its result codes with the fall-backs (full screen to windowed,
// windowed to full screen on an unsuitable colour depth, 3D to no 3D), switching modes at run
// time, and telling the images about display changes.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <algorithm>
#include <string>

#include "framework/common/Common.h"
#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/common/Ratio.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetManager.h"
#include "src/varok/Log.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

constexpr int kDisplayFatalExitCode = 1;
constexpr uintptr_t kFrameTimerId = 100;
// A remembered window position keeps this far from the work area's edges.
constexpr int kWorkAreaMargin = 4;
constexpr int kDefaultWindowPosition = 64;
// Share of the free vertical space above a centred window.
constexpr double kWindowTopShare = 0.382;

class DisplaySetUpLockGuard {
 public:
  explicit DisplaySetUpLockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~DisplaySetUpLockGuard() { held.Leave(); }
  DisplaySetUpLockGuard(const DisplaySetUpLockGuard&) = delete;
  DisplaySetUpLockGuard& operator=(const DisplaySetUpLockGuard&) = delete;

 private:
  CriticalSection& held;
};

}  // namespace

void GleamAppBase::CreateMainWindow() {
  if (impl->mainWindow != kNoWindow) {
    DestroyAppWindow(impl->mainWindow);
    impl->widgetManager->screenImage = nullptr;
  }

  WindowHandle window = kNoWindow;
  platform::WindowDesc desc;
  desc.class_name = kMainWindowClass;
  desc.title = windowTitle;
  desc.client_width = width;
  desc.client_height = height;
  if (windowedWanted || IsDemoPlaying()) {
    // A caption with system menu and minimise box; no sizing border, no maximise box. It shows
    // when the caller shows it.
    desc.caption = true;
    desc.minimize_box = true;
    desc.visible = false;
    const platform::WindowRect outer = platform::adjust_window_rect({0, 0, width, height}, true);
    const platform::WindowRect work = platform::work_area();
    const bool placed = preferredX != -1 && preferredY != -1;
    int x = kDefaultWindowPosition;
    int y = kDefaultWindowPosition;
    if (placed) {
      x = std::max(preferredX, work.x + kWorkAreaMargin);
      y = std::max(preferredY, work.y + kWorkAreaMargin);
      if (x + outer.width >= work.x + work.width - kWorkAreaMargin)
        x = work.x + work.width - outer.width - kWorkAreaMargin;
      if (y + outer.height >= work.y + work.height - kWorkAreaMargin)
        y = work.y + work.height - outer.height - kWorkAreaMargin;
    }
    desc.x = x;
    desc.y = y;
    window = platform::open_window(desc);
    if (!placed && window != kNoWindow) {
      platform::move_window(window, work.x + (work.width - outer.width) / 2,
                            work.y + static_cast<int>((work.height - outer.height) * kWindowTopShare));
    }
    impl->windowedNow = true;
  } else {
    desc.caption = false;
    desc.minimize_box = false;
    desc.full_screen = true;
    desc.visible = true;
    desc.x = 0;
    desc.y = 0;
    window = platform::open_window(desc);
    impl->windowedNow = false;
  }
  platform::set_window_user_data(window, this);
  impl->mainWindow = window;

  if (!impl->displayDevice) {
    impl->displayDevice = std::make_unique<DDInterface>(this);
    impl->displayDevice->cursorAreaWidth = impl->cursorAreaWidth;
    impl->displayDevice->cursorAreaHeight = impl->cursorAreaHeight;
    // Only the first creation asks the store: a mode switch keeps the device's choice, and a
    // demo holds exactly one answer for this read.
    bool stored3D = false;
    if (ReadRegistryBool("Is3D", stored3D)) impl->displayDevice->use3D = want3D;
  }

  const int result = InitDisplay();
  bool imagesRestored = false;
  if (result == DDInterface::RESULT_INVALID_COLORDEPTH && windowedWanted) {
    if (impl->forcedWindowed) {
      ShowFatalErrorW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
      RestoreDisplayAndExit(kDisplayFatalExitCode);
    }
    impl->forcedFullScreen = true;
    SetWindowed(false);
    return;
  }
  if ((result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL) &&
      !windowedWanted) {
    if (impl->forcedFullScreen) {
      ShowFatalErrorW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
      RestoreDisplayAndExit(kDisplayFatalExitCode);
    }
    impl->forcedWindowed = true;
    SetWindowed(true);
  } else if (result != DDInterface::RESULT_OK) {
    if (result != DDInterface::RESULT_UNKNOWN && !Is3DAccelerated()) {
      ShowFatalErrorW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                      ToWideString(DDInterface::ResultText(result) + " " + impl->displayDevice->errorText));
      RestoreDisplayAndExit(kDisplayFatalExitCode);
    }
    // Without 3D the display is set up again on the same window, which restores the images and
    // hands the widgets the new screen image; the window still needs its focus and frame timer.
    static varok::LogCategory displayInfo("Gleam.Display", varok::log_information_bit);
    (displayInfo.begin_line() << "No 3D device (" << impl->displayDevice->errorText << "): drawing in software.").end();
    Set3DAcceleration(false, true);
    imagesRestored = true;
  }

  impl->active = platform::active_window() == impl->mainWindow;
  impl->windowMinimisedForDrawing = false;
  if (impl->minimised) {
    impl->minimised = false;
    if (muteOnLostFocus) Unmute(true);
    RecomputeFocus();
  }
  if (!imagesRestored) {
    RestoreAllImages();
    impl->widgetManager->screenImage = impl->displayDevice->GetScreenImage();
    impl->widgetManager->MarkAllDirty();
  }

  platform::set_timer(impl->mainWindow, kFrameTimerId, static_cast<uint32_t>(frameTime));
}

int GleamAppBase::InitDisplay() {
  OnBeforeDisplayInit();
  FreeAllNativeImageData();
  DDInterface* device = impl->displayDevice.get();
  if (device == nullptr) return DDInterface::RESULT_DD_CREATE_FAIL;
  const int result = device->Init(impl->mainWindow, impl->windowedNow);
  // Taken whatever the result: pacing must not trust a rate the display could not confirm.
  NoteDisplaySettings();
  if (result != DDInterface::RESULT_OK) return result;

  impl->screenBounds = Rect((width - device->width) / 2, (height - device->height) / 2, device->width, device->height);
  impl->widgetManager->SetMouseMapping(impl->screenBounds, device->presentRect);
  OnAfterDisplayInit();
  return DDInterface::RESULT_OK;
}

void GleamAppBase::NoteDisplaySettings() {
  if (impl->displayDevice) refreshRate = static_cast<int>(impl->displayDevice->refreshRate);
  if (!IsDemoRecording()) return;
  BeginDemoRecord(DemoLongRecord::DisplaySettings);
  impl->demoBuffer.PutBool(impl->windowedNow);
  impl->demoBuffer.PutByte(static_cast<uint8_t>(refreshRate));
}

void GleamAppBase::SwitchScreenMode(bool windowed, bool use3D, bool force) {
  if (impl->forcedFullScreen) windowed = false;
  if (windowed == windowedWanted && !force) {
    Set3DAcceleration(use3D, true);
    return;
  }
  Set3DAcceleration(use3D, false);
  windowedWanted = windowed;
  CreateMainWindow();
  if (impl->openingUrl) {
    platform::show_window(impl->mainWindow, platform::SW_SHOWNOACTIVATE);
  } else {
    platform::show_window(impl->mainWindow, platform::SW_SHOWNORMAL);
    platform::set_foreground_window(impl->mainWindow);
  }
  if (impl->soundManager) impl->soundManager->SetCooperativeWindow(impl->mainWindow, impl->windowedNow);
}

void GleamAppBase::SetWindowed(bool windowed) { SwitchScreenMode(windowed, Is3DAccelerated(), false); }

void GleamAppBase::ReapplyScreenMode() { SwitchScreenMode(windowedWanted, Is3DAccelerated(), true); }

void GleamAppBase::Set3DAcceleration(bool on, bool reinitialise) {
  DDInterface* device = impl->displayDevice.get();
  if (device == nullptr) {
    // Before the first window there is nothing to switch; the device takes the wish at its set-up.
    want3D = on;
    return;
  }
  if (on == device->use3D) return;
  // Trying again would only fail again and set the display up twice more (a failed try, then
  // software): the display stays as it is, as after such a failure.
  if (on && device->direct3DFailed) return;
  impl->changed3D = true;
  device->use3D = on;
  want3D = on;
  if (!reinitialise) return;

  const int result = InitDisplay();
  if (result != DDInterface::RESULT_OK) {
    if (on) {
      Set3DAcceleration(false, true);
      return;
    }
    ShowFatalErrorW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
                    ToWideString(DDInterface::ResultText(result) + " " + device->errorText));
    RestoreDisplayAndExit(kDisplayFatalExitCode);
  }
  RestoreAllImages();
  impl->widgetManager->screenImage = device->GetScreenImage();
  impl->widgetManager->MarkAllDirty();
}

void GleamAppBase::SetVideoMemoryDrawing(bool on) {
  if (on == impl->videoMemoryDrawing) return;
  impl->videoMemoryDrawing = on;
  if (!impl->displayDevice) return;
  impl->displayDevice->SetVideoMemoryDrawing(on);
  impl->widgetManager->screenImage = impl->displayDevice->GetScreenImage();
  impl->widgetManager->MarkAllDirty();
}

// The image set changes under the display lock (the loading thread adds images), so every walk
// over it holds the lock too.
void GleamAppBase::FreeAllNativeImageData() {
  DisplaySetUpLockGuard lock(impl->displayLock);
  for (MemoryImage* image : impl->images) image->FreeNativeData();
}

void GleamAppBase::FreeAllDerivedImageData() {
  DisplaySetUpLockGuard lock(impl->displayLock);
  for (MemoryImage* image : impl->images) image->FreeDerivedAndTextureData();
}

void GleamAppBase::RestoreAllImages() {
  DisplaySetUpLockGuard lock(impl->displayLock);
  for (MemoryImage* image : impl->images) image->RestoreAfterModeChange();
}

Rect GleamAppBase::GetScreenBounds() const { return impl->screenBounds; }

Rect GleamAppBase::GetPresentRect() const { return impl->presentRect; }

void GleamAppBase::SetPresentRect(const Rect& rect) { impl->presentRect = rect; }

Ratio GleamAppBase::GetAspectCorrection() const { return impl->aspectCorrection; }

bool GleamAppBase::IsWindowedNow() const { return impl->windowedNow; }

bool GleamAppBase::IsVideoMemoryDrawing() const { return impl->videoMemoryDrawing; }

bool GleamAppBase::IsSystemPopupShowing() const { return impl->systemPopupShowing; }

bool GleamAppBase::IsWaitingForVSync() const { return waitForVSync && !impl->vsyncSuspended; }

const DirectDrawLibrary& GleamAppBase::GetDirectDrawLibrary() const { return impl->directDrawLibrary; }

void GleamAppBase::SetDirectDrawLibrary(const DirectDrawLibrary& library) { impl->directDrawLibrary = library; }

}  // namespace Gleam

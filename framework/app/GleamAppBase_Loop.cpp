// The application object's main loop: pumping, fixed-step updates with their pacing, drawing and
// presenting, the recovery of a lost display, the developer overlays and the idle pause.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/graphics/Color.h"
#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/graphics/Font.h"
#include "framework/media/SysFont.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/common/PrecisionTimer.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/ScreenSaver.h"
#include "platform/WinMessages.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

// A stall longer than this is not caught up: at 10 ms a step it costs at most 20 updates.
constexpr double kBacklogCapMs = 200.0;
// The fewest bits any demo record takes with its header.
constexpr int64_t kShortestDemoRecordBits = 10;
// Updates in a row without a draw, per unit of the update multiplier, once loading is done.
constexpr double kUpdatesWithoutDrawPerMultiplier = 10.0;
// With vertical sync an update is due a little early, so that a present that comes in just
// before the step length does not push the update to the next refresh.
constexpr double kVSyncDueShare = 0.75;
// A display that runs 100 updates in this time or less, three periods in a row, presents faster
// than it says it refreshes.
constexpr uint32_t kVSyncTestPeriodMs = 800;
constexpr int kVSyncStrikesToBreak = 3;
// Nothing changed: still present once a second, so that a damaged window heals.
constexpr uint32_t kIdleRedrawMs = 1000;
constexpr uint32_t kIdleCheckMs = 1000;
constexpr uint32_t kScreenSaverReadMs = 10000;
constexpr uint32_t kRestoreRetryMs = 1000;
constexpr uint32_t kFastForwardDrawMs = 1000;
// While the loading thread works, draws are spaced to leave it the processor.
constexpr uint32_t kLoadingDrawMinMs = 15;
constexpr uint32_t kLoadingDrawGapMs = 35;
constexpr int kOverlayWidth = 50;
constexpr int kOverlayMargin = 10;
constexpr int kDisplayInvalidColourDepth = 6;

// Timer values wrap; a difference read as signed tells which of two lies first.
bool IsBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

// The window message of a recorded button code (1 left, 2 left double click, -1 right, -2 right
// double click, 3 middle); 0 for a code no message has.
uint32_t ButtonMessage(bool down, int code) {
  switch (code) {
    case 1: return down ? platform::WM_LBUTTONDOWN : platform::WM_LBUTTONUP;
    case 2: return down ? platform::WM_LBUTTONDBLCLK : platform::WM_LBUTTONUP;
    case -1: return down ? platform::WM_RBUTTONDOWN : platform::WM_RBUTTONUP;
    case -2: return down ? platform::WM_RBUTTONDBLCLK : platform::WM_RBUTTONUP;
    case 3: return down ? platform::WM_MBUTTONDOWN : platform::WM_MBUTTONUP;
    default: return 0;
  }
}

}  // namespace

struct DebugOverlays {
  explicit DebugOverlays(GleamAppBase* application) : owner(application) {}
  DebugOverlays(const DebugOverlays&) = delete;
  DebugOverlays& operator=(const DebugOverlays&) = delete;

  ~DebugOverlays() {
    // Left over when the application is torn down: the display device and the image set may
    // already be gone, so the images must not leave them.
    if (gApp != owner) {
      for (DDImage* left : {image.get(), demoImage.get()}) {
        if (left == nullptr) continue;
        left->app = nullptr;
        left->ddInterface = nullptr;
      }
      for (SysFont* left : {font.get(), demoFont.get()}) {
        if (left != nullptr && left->convertedImage) left->convertedImage->app = nullptr;
      }
    }
  }

  GleamAppBase* owner;
  // The frame-rate and mouse overlays share one image; the demo time has its own.
  std::unique_ptr<DDImage> image;
  std::unique_ptr<DDImage> demoImage;
  // Each image has its own small system font, made on first use.
  std::unique_ptr<SysFont> font;
  std::unique_ptr<SysFont> demoFont;
  PrecisionTimer timer;
  int frames = 0;
  int rate = 0;
  bool resetPending = false;
  bool demoTimeDrawn = false;
  uint32_t lastDemoTimeDraw = 0;
};

namespace {

DebugOverlays& OverlaysOf(GleamAppBase* app, std::shared_ptr<DebugOverlays>& slot) {
  if (!slot) slot = std::make_shared<DebugOverlays>(app);
  return *slot;
}

Font* OverlayFont(GleamAppBase* app, std::unique_ptr<SysFont>& font) {
  if (!font) font = std::make_unique<SysFont>(app, "Tahoma", 8, kAnsiCharSet, false, false, false);
  return font.get();
}

DDImage& OverlayImage(GleamAppBase* app, std::unique_ptr<DDImage>& image, const Font* font) {
  if (!image) {
    image = std::make_unique<DDImage>(app->GetDisplayDevice());
    image->CreateBlank(kOverlayWidth, (font != nullptr ? font->GetHeight() : 0) + 4);
  }
  return *image;
}

void PaintOverlay(DDImage& image, Font* font, const std::string& text) {
  Graphics g(&image);
  g.SetColor(Color(0, 0, 0));
  g.FillRect(0, 0, image.width, image.height);
  if (font == nullptr) return;
  g.SetColor(Color(255, 255, 255));
  g.SetFont(font);
  g.DrawString(ToWideString(text), 2, font->GetAscent());
}

}  // namespace

// --- The loop ---

void GleamAppBase::RunMainLoop() {
  while (!IsShuttingDown()) {
    impl->leaveNestedLoops = false;
    UpdateApp();
  }
}

bool GleamAppBase::UpdateApp() {
  for (;;) {
    bool updated = false;
    if (!PumpAndUpdateStep(&updated)) return false;
    if (updated) return true;
  }
}

bool GleamAppBase::PumpAndUpdateStep(bool* updated) {
  if (updated != nullptr) *updated = false;
  if (impl->leaveNestedLoops) return false;
  if (impl->pacingState == 3) impl->pacingState = 0;
  ++impl->nestingDepth;
  if (impl->pacingState == 0) {
    // A process without windows has no messages; it does not start the window system to learn so.
    if (impl->mainWindow != kNoWindow || impl->invisibleWindow != kNoWindow) {
      platform::Message msg;
      while (!IsShuttingDown() && platform::next_message(msg)) platform::dispatch_message(msg);
    }
    HandleInstanceSignals();
    StepDemoPlayback();
    // One queued message per step, with a pump before each.
    if (!HandleQueuedMessage(true)) impl->pacingState = 1;
  } else if (impl->frameStepMode == 0) {
    int before = impl->updateCount;
    PaceFrame(false);
    if (updated != nullptr) *updated = impl->updateCount != before;
  } else if (impl->frameStepMode == 2) {
    // Held by the developer: messages still arrive, so the key that lets go gets through.
    platform::sleep_ms(static_cast<uint32_t>(frameTime));
    impl->pacingState = 3;
  } else {
    impl->frameStepMode = 2;
    RunUpdate();
    UpdateFraction(1.0f);
    DrawFrame();
  }
  --impl->nestingDepth;
  return true;
}

bool GleamAppBase::PaceFrame(bool /*allowSleep*/) {
  // Nobody passes allowSleep: the application layer sleeps in its own UpdateApp.
  if (impl->shutdownRequested) Shutdown();

  const bool demoPlaying = impl->demoPlaying;
  const bool vsyncPacing = !demoPlaying && vsyncUpdateMode && !impl->lastDrawSkipped && !impl->vsyncBroken &&
                           (!impl->windowedNow || (waitForVSync && !softVSync));
  // In the vertical-sync update mode one step covers a refresh period whether or not the presents
  // time it; the fraction is how many updates that period holds.
  const float fraction =
      vsyncUpdateMode ? static_cast<float>(1000.0 / (frameTime * refreshRate)) : 1.0f;

  if (demoPlaying && (impl->updateCount < impl->jumpTarget || impl->runToEnd)) {
    if (!impl->fastForwarding && !impl->singleStep) {
      impl->fastForwarding = true;
      Mute(true);
    }
    if (!impl->fastForwardStarted) {
      impl->fastForwardStarted = true;
      impl->lastFastForwardDraw = platform::tick_count_ms();
    }
    while (impl->updateCount < impl->jumpTarget || impl->runToEnd) {
      ResetFrameTimer();
      int before = impl->updateCount;
      if (RunUpdate()) {
        impl->fractionAccount += fraction;
        impl->fractionAccount -= 1.0;
        DeleteDeferredObjects();
        while (impl->fractionAccount >= 1.0) {
          StepDemoPlayback();
          if (!RunUpdate()) break;
          DeleteDeferredObjects();
          impl->fractionAccount -= 1.0;
        }
        UpdateFraction(fraction);
        DeleteDeferredObjects();
      }
      if (impl->updateCount == before) {
        // The recording holds the update back until the next step has pumped and taken its
        // records; running out of records must not stop the pump either.
        impl->pacingState = 3;
        return true;
      }
      uint32_t tick = platform::tick_count_ms();
      if (tick - impl->lastFastForwardDraw >= kFastForwardDrawMs || impl->singleStep) {
        impl->singleStep = false;
        impl->lastFastForwardDraw = tick;
        DrawFrame();
        return true;
      }
    }
  }
  // Also when the run reached its target in an earlier step, which left to draw its last frame.
  if (impl->fastForwarding && impl->updateCount >= impl->jumpTarget && !impl->runToEnd) {
    impl->fastForwarding = false;
    impl->fastForwardStarted = false;
    if (impl->soundManager) impl->soundManager->StopAllSounds();
    Unmute(true);
  }

  if (impl->demoPaused || !(updateMultiplier > 0)) {
    // Back to pumping, which is how the key that ends the pause arrives.
    impl->pacingState = 3;
    DeleteDeferredObjects();
    return true;
  }

  const double stepLength =
      vsyncUpdateMode ? 1000.0 / refreshRate / updateMultiplier : frameTime / updateMultiplier;

  const uint32_t now = platform::tick_count_ms();
  // With vertical sync the account runs up to the last present, which the draw step measures.
  if (!vsyncPacing) AccumulateFrameTime();

  bool didSomething = false;
  if (impl->pacingState == 1) {
    ++impl->updatesSinceDraw;
    const double limit = std::ceil(updateMultiplier * kUpdatesWithoutDrawPerMultiplier);
    // Until loading is done nothing is drawn worth waiting for: catch up without limit.
    if (impl->updatesSinceDraw < limit || !impl->loadingCompletionHandled) {
      bool due = vsyncPacing ? !impl->updatedSinceDraw ||
                                   impl->updateAccount >= static_cast<int>(stepLength * kVSyncDueShare)
                             : impl->updateAccount >= stepLength;
      if (due) {
        if (!demoPlaying && updateMultiplier == 1.0) {
          if (++impl->vsyncTestUpdates >= (frameTime + 999) / frameTime) {
            if (now - impl->vsyncTestStart > kVSyncTestPeriodMs)
              impl->vsyncTestStrikes = 0;
            else if (++impl->vsyncTestStrikes >= kVSyncStrikesToBreak)
              impl->vsyncBroken = true;
            impl->vsyncTestStart = now;
            impl->vsyncTestUpdates = 0;
          }
        }
        impl->updatedSinceDraw = true;
        // A refused update (the idle pause, a demo holding it back) counts as an idle step: it
        // draws and goes back to pumping. Deciding again at once would spin without pumping or
        // drawing, and only those take the demo's records and end the idle pause.
        if (RunUpdate()) {
          impl->pacingState = 2;
          didSomething = true;
        }
      }
    }
  } else if (impl->pacingState == 2) {
    impl->pacingState = 3;
    impl->fractionAccount += fraction;
    impl->fractionAccount -= 1.0;
    DeleteDeferredObjects();
    while (impl->fractionAccount >= 1.0) {
      StepDemoPlayback();
      ++impl->updatesSinceDraw;
      if (!RunUpdate()) break;
      DeleteDeferredObjects();
      impl->fractionAccount -= 1.0;
    }
    UpdateFraction(fraction);
    DeleteDeferredObjects();
    if (vsyncPacing)
      impl->updateAccount = std::max(0.0, impl->updateAccount - stepLength - static_cast<double>(0.2f));
    else
      impl->updateAccount -= stepLength;
    didSomething = true;
  }

  if (!didSomething) {
    impl->pacingState = 3;
    impl->updatesSinceDraw = 0;
    if (impl->updatedSinceDraw) {
      DrawFrame();
    } else if (static_cast<int>(stepLength - impl->updateAccount) >= 1) {
      // The time it would have slept: the caller decides whether to wait.
      return false;
    }
  }

  if (impl->mainThreadYielding) return false;
  DeleteDeferredObjects();
  return true;
}

// --- Updates ---

bool GleamAppBase::RunUpdate() {
  if (impl->screenSaverPaused) return false;
  if (impl->demoPlaying) {
    if (impl->loadingThreadFinished && !impl->loadingCompletionHandled && impl->demoLoadingCompleted)
      HandleLoadingCompletion();
    // The recording decides when loading completed and which records come before the update; a
    // record that an operation of the update takes waits for it.
    // A demo whose records have run out stays at its last update until the window is closed; so
    // does one whose next records are the settings its run wrote on the way out, after its last
    // update.
    const bool due = ReadDemoRecordHeader();
    if (impl->demoStreamEnded ? impl->updateCount >= impl->demoLastRecordUpdate
                              : due && (!IsDemoOperationRecord() || impl->updateCount >= impl->demoEndUpdate))
      return false;
    if (impl->loadingCompletionHandled != impl->demoLoadingCompleted) return false;
    UpdateOnce();
    return true;
  }
  if (impl->loadingThreadFinished && !impl->loadingCompletionHandled) {
    HandleLoadingCompletion();
    if (impl->demoRecording) BeginDemoRecord(DemoLongRecord::LoadingCompleted);
  }
  UpdateOnce();
  return true;
}

void GleamAppBase::UpdateOnce() {
  ++impl->updateCount;
  if (!impl->minimised && impl->widgetManager) impl->widgetManager->UpdateFrame();
  if (impl->musicInterface) impl->musicInterface->Update();
  ReleaseUnusedSharedImages();
}

void GleamAppBase::UpdateFraction(float fraction) {
  if (vsyncUpdateMode && !impl->minimised && impl->widgetManager) impl->widgetManager->UpdateFrameFraction(fraction);
}

void GleamAppBase::ResetFrameTimer() {
  impl->lastFrameTimerTime = platform::tick_count_ms();
  impl->updateAccount = 0;
}

void GleamAppBase::AccumulateFrameTime() {
  uint32_t now = platform::tick_count_ms();
  if (impl->lastFrameTimerTime != 0)
    impl->updateAccount = std::min(impl->updateAccount + (now - impl->lastFrameTimerTime), kBacklogCapMs);
  impl->lastFrameTimerTime = now;
}

void GleamAppBase::MarkVSyncBroken() { impl->vsyncBroken = true; }

bool GleamAppBase::IsVSyncBroken() const { return impl->vsyncBroken; }

int GleamAppBase::GetDrawCount() const { return impl->drawCount; }

// --- Drawing ---

bool GleamAppBase::DrawFrame() {
  auto skipped = [this] {
    impl->updatedSinceDraw = false;
    impl->lastDrawSkipped = true;
    return false;
  };

  if (impl->displayLost) {
    // Each attempt to present also tries to bring the display back.
    PresentFrame(nullptr);
    return skipped();
  }

  WidgetManager* widgets = impl->widgetManager.get();
  if (impl->debugOverlayShown) {
    if (impl->overlayKind == 0)
      UpdateFpsOverlay();
    else if (impl->overlayKind == 1 && widgets != nullptr)
      UpdateMouseOverlay(widgets->lastMouseX, widgets->lastMouseY);
    if (impl->demoPlaying) UpdateDemoTimeOverlay();
  }

  const uint32_t start = platform::tick_count_ms();
  if (start - impl->lastDrawCheck > kIdleCheckMs) {
    impl->lastDrawCheck = start;
    CheckScreenSaverIdle(start);
  }
  if (impl->screenSaverPaused) return skipped();

  impl->drawingNow = true;
  const bool drawn = widgets != nullptr && widgets->DrawScreen();
  impl->drawingNow = false;

  uint32_t now = platform::tick_count_ms();
  if ((!drawn && now - impl->lastDrawTime < kIdleRedrawMs && !impl->forceRedraw) || IsBefore(now, impl->nextDrawTime))
    return skipped();

  impl->lastDrawSkipped = false;
  ++impl->drawCount;
  impl->totalDrawTime += now - start;

  if (impl->debugOverlayShown && impl->overlays && widgets != nullptr && widgets->screenImage != nullptr) {
    DebugOverlays& overlays = *impl->overlays;
    Graphics g(widgets->screenImage);
    int firstHeight = 0;
    if (overlays.image) {
      firstHeight = overlays.image->height;
      g.DrawImage(overlays.image.get(), width - overlays.image->width - kOverlayMargin,
                  height - firstHeight - kOverlayMargin);
    }
    if (impl->demoPlaying && overlays.demoImage)
      g.DrawImage(overlays.demoImage.get(), width - overlays.demoImage->width - kOverlayMargin,
                  height - firstHeight - overlays.demoImage->height - 15);
  }

  if (waitForVSync && softVSync && impl->windowedNow && refreshRate > 0) {
    // A window cannot wait for the vertical blank: waiting out one refresh period since the last
    // present keeps the presents from running ahead of the display.
    uint32_t period = static_cast<uint32_t>(1000 / refreshRate);
    uint32_t since = platform::tick_count_ms() - impl->lastDrawTime;
    if (since < period) platform::sleep_ms(period - since);
  }

  uint32_t presentStart = platform::tick_count_ms();
  impl->lastDrawTime = presentStart;
  PresentFrame(nullptr);
  AccumulateFrameTime();
  uint32_t presentEnd = platform::tick_count_ms();
  impl->lastPresentDuration = presentEnd - presentStart;

  if (impl->loadingThreadStarted && !impl->loadingThreadFinished) {
    uint32_t spent = presentEnd - start;
    uint32_t next = impl->nextDrawTime + std::max(kLoadingDrawMinMs, spent) + kLoadingDrawGapMs;
    impl->nextDrawTime = IsBefore(presentEnd, next) ? next : presentEnd;
  } else {
    impl->nextDrawTime = presentEnd;
  }

  impl->updatedSinceDraw = false;
  impl->forceRedraw = false;
  return true;
}

void GleamAppBase::PresentFrame(const Rect* updateRect) {
  // A paint request that arrives while the widgets draw would show a half-drawn frame.
  if (impl->drawingNow || IsShuttingDown() || impl->screenSaverPaused) return;
  DDInterface* device = impl->displayDevice.get();
  if (device == nullptr) return;

  if (device->Redraw(updateRect)) {
    if (impl->displayLost) {
      impl->displayLost = false;
      impl->lastRestoreAttempt = 0;
    }
    return;
  }

  impl->displayLost = true;
  uint32_t tick = platform::tick_count_ms();
  // An inactive window retries once a second: another program may hold the display for long.
  bool attempt = impl->active || (impl->windowedNow && tick - impl->lastRestoreAttempt > kRestoreRetryMs);
  bool iconic = impl->mainWindow != kNoWindow &&
                platform::window_show_state(impl->mainWindow) == platform::SW_SHOWMINIMIZED;
  if (!attempt || iconic || impl->minimised) return;

  impl->lastRestoreAttempt = tick;
  WidgetManager* widgets = impl->widgetManager.get();
  if (widgets != nullptr) widgets->screenImage = nullptr;

  platform::WindowRect area = platform::work_area();
  bool tooLarge = area.width > 0 && area.height > 0 && (width >= area.width || height >= area.height);
  if (windowedWanted && tooLarge) {
    // A window as large as the screen cannot be shown framed; full screen is the way out.
    if (!impl->forcedWindowed) {
      impl->forcedFullScreen = true;
      SwitchScreenMode(false, true, false);
    } else {
      ShowFatalErrorW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
      Shutdown();
    }
    return;
  }

  int result = InitDisplay();
  if (result == kDisplayInvalidColourDepth && windowedWanted) {
    if (impl->active) {
      SwitchScreenMode(false, true, false);
      impl->forcedFullScreen = true;
    }
    return;
  }
  // Any other failure: the next present tries again.
  if (result != 0) return;
  RestoreAllImages();
  if (widgets != nullptr) {
    widgets->screenImage = device->GetScreenImage();
    widgets->MarkAllDirty();
  }
}

// --- Developer overlays ---

void GleamAppBase::SetDebugOverlay(bool shown, int kind) {
  impl->debugOverlayShown = shown;
  impl->overlayKind = kind;
  if (shown) {
    DebugOverlays& overlays = OverlaysOf(this, impl->overlays);
    overlays.frames = 0;
    overlays.rate = 0;
    overlays.resetPending = true;
  }
  if (impl->widgetManager) impl->widgetManager->MarkAllDirty();
}

void UpdateFpsOverlay() {
  GleamAppBase* app = gApp;
  if (app == nullptr) return;
  DebugOverlays& overlays = OverlaysOf(app, app->impl->overlays);
  ++overlays.frames;
  double elapsed = overlays.timer.ElapsedMilliseconds();
  if (elapsed < 1000.0 && !overlays.resetPending) return;
  overlays.timer.Stop();
  elapsed = overlays.timer.ElapsedMilliseconds();
  if (overlays.resetPending) {
    overlays.rate = 0;
    overlays.resetPending = false;
  } else {
    overlays.rate = static_cast<int>(overlays.frames * 1000 / elapsed + 0.5);
  }
  overlays.timer.Start();
  overlays.frames = 0;
  Font* font = OverlayFont(app, overlays.font);
  PaintOverlay(OverlayImage(app, overlays.image, font), font, FormatString("FPS: %d", overlays.rate));
}

void UpdateMouseOverlay(int x, int y) {
  GleamAppBase* app = gApp;
  if (app == nullptr) return;
  DebugOverlays& overlays = OverlaysOf(app, app->impl->overlays);
  Font* font = OverlayFont(app, overlays.font);
  PaintOverlay(OverlayImage(app, overlays.image, font), font, FormatString("%d,%d", x, y));
}

void UpdateDemoTimeOverlay() {
  GleamAppBase* app = gApp;
  if (app == nullptr || !(app->updateMultiplier > 0)) return;
  DebugOverlays& overlays = OverlaysOf(app, app->impl->overlays);
  uint32_t tick = platform::tick_count_ms();
  if (overlays.demoTimeDrawn && tick - overlays.lastDemoTimeDraw < 1000 / app->updateMultiplier) return;
  overlays.demoTimeDrawn = true;
  overlays.lastDemoTimeDraw = tick;
  int seconds = (app->impl->demoEndUpdate - app->GetUpdateCount()) * app->frameTime / 1000;
  Font* font = OverlayFont(app, overlays.demoFont);
  PaintOverlay(OverlayImage(app, overlays.demoImage, font), font,
               FormatString("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60));
}

// --- The idle pause ---

void CheckScreenSaverIdle(uint32_t now) {
  GleamAppBase* app = gApp;
  if (app == nullptr) return;
  auto& state = *app->impl;
  if (app->IsScreenSaverMode() || !state.windowedNow) return;

  platform::ScreenSaverState system = platform::screen_saver_state();
  if (now - state.lastScreenSaverRead > kScreenSaverReadMs) {
    state.lastScreenSaverRead = now;
    // Pause a little before the screen saver is due, so that nothing moves when it is.
    state.screenSaverIdleLimit = std::max(1, system.timeout_seconds - 2) * 1000;
    state.screenSaverActive = system.active;
    if (!system.active) state.screenSaverPaused = false;
  }
  if (system.last_input_tick) state.lastInputTime = IsBefore(now, *system.last_input_tick) ? now : *system.last_input_tick;
  if (!state.screenSaverActive) return;

  uint32_t idle = now - state.lastInputTime;
  uint32_t limit = static_cast<uint32_t>(state.screenSaverIdleLimit);
  if (state.screenSaverPaused) {
    if (system.running || idle >= limit) return;
    state.screenSaverPaused = false;
    if (state.widgetManager) state.widgetManager->MarkAllDirty();
  } else if (idle > limit) {
    state.screenSaverPaused = true;
  }
}

// --- Demo record stream ---

void GleamAppBase::StepDemoPlayback() {
  // The widgets take what the records bring; once they are gone nothing is replayed.
  if (!impl->demoPlaying || !impl->widgetManager) return;
  while (!IsShuttingDown()) {
    const bool due = ReadDemoRecordHeader();
    if (impl->demoStreamEnded) return;
    const bool late = impl->demoLastRecordUpdate < impl->updateCount;
    if (!due && !late) return;
    if (IsDemoOperationRecord()) {
      // Its operation takes it during this update (a setting written as the tick ends, a paste).
      if (due) return;
      // Nobody asked for it in its update (the settings written on the way out of a run that was
      // ended from outside, say): it is passed over with its fields, so that the records after
      // it are read from where they begin.
      impl->demoHeaderNeeded = true;
      SkipDemoRecordFields();
      continue;
    }
    impl->demoHeaderNeeded = true;
    ReplayDemoRecord();
  }
}

bool GleamAppBase::IsDemoOperationRecord() const {
  if (impl->demoRecordShort) return false;
  switch (static_cast<DemoLongRecord>(impl->demoRecordType)) {
    case DemoLongRecord::RegistryRead:
    case DemoLongRecord::RegistryWrite:
    case DemoLongRecord::DataBlock:
      return true;
    default:
      return false;
  }
}

bool GleamAppBase::TakeDemoRecord(DemoLongRecord type) {
  for (;;) {
    if (!ReadDemoRecordHeader() || impl->demoStreamEnded || impl->demoRecordShort) return false;
    const auto found = static_cast<DemoLongRecord>(impl->demoRecordType);
    if (found != type && found != DemoLongRecord::DisplaySettings) return false;
    impl->demoHeaderNeeded = true;
    if (found == type) return true;
    ReplayDemoRecord();
  }
}

void GleamAppBase::ReplayDemoRecord() {
  Buffer& demo = impl->demoBuffer;
  WidgetManager& widgets = *impl->widgetManager;
  // Positions go through the same mapping as live input, so that a windowed recording meets
  // its widgets where it met them.
  auto mouse = [&widgets, this] {
    int x = impl->demoMouseX;
    int y = impl->demoMouseY;
    widgets.MapWindowToApp(x, y);
    return std::pair{x, y};
  };
  // The application layer gets the input as the window brought it, in window coordinates.
  auto handOn = [this](uint32_t message, uintptr_t wParam) {
    OnInputMessage(message, wParam, platform::make_lparam(impl->demoMouseX, impl->demoMouseY));
  };
  if (impl->demoRecordShort) {
    if (static_cast<DemoShortRecord>(impl->demoRecordType) == DemoShortRecord::MouseMoveBy) {
      impl->demoMouseX += static_cast<int32_t>(demo.TakeBits(6, true));
      impl->demoMouseY += static_cast<int32_t>(demo.TakeBits(6, true));
      handOn(platform::WM_MOUSEMOVE, 0);
      auto [x, y] = mouse();
      widgets.OnMouseMove(x, y);
    } else {
      bool down = demo.TakeBits(1, false) != 0;
      int code = static_cast<int32_t>(demo.TakeBits(3, true));
      if (uint32_t message = ButtonMessage(down, code); message != 0) handOn(message, 0);
      auto [x, y] = mouse();
      down ? widgets.OnMouseDown(x, y, code) : widgets.OnMouseUp(x, y, code);
    }
    return;
  }
  switch (static_cast<DemoLongRecord>(impl->demoRecordType)) {
    case DemoLongRecord::MouseMoveTo: {
      impl->demoMouseX = static_cast<int>(demo.TakeBits(12, false));
      impl->demoMouseY = static_cast<int>(demo.TakeBits(12, false));
      handOn(platform::WM_MOUSEMOVE, 0);
      auto [x, y] = mouse();
      widgets.OnMouseMove(x, y);
      break;
    }
    case DemoLongRecord::Activation:
      impl->active = demo.TakeBits(1, false) != 0;
      RecomputeFocus();
      if (impl->active && !windowedWanted) widgets.MarkAllDirty();
      if (impl->openingUrl && !impl->active) OnUrlOpened(impl->urlBeingOpened);
      break;
    case DemoLongRecord::Minimised: {
      bool minimisedNow = demo.TakeBool();
      if (!IsShuttingDown() && minimisedNow != impl->minimised) {
        impl->minimised = minimisedNow;
        if (minimisedNow) {
          Mute(true);
          impl->mutedForMinimise = true;
        } else {
          if (impl->mutedForMinimise) Unmute(true);
          impl->mutedForMinimise = false;
          widgets.MarkAllDirty();
        }
      }
      RecomputeFocus();
      break;
    }
    case DemoLongRecord::KeyDown: {
      const auto key = static_cast<int>(demo.TakeBits(8, false));
      // The window marks a key that was already down as repeated; the recording kept the key alone.
      const bool repeated = static_cast<size_t>(key) < widgets.keyDown.size() && widgets.keyDown[static_cast<size_t>(key)];
      OnInputMessage(platform::WM_KEYDOWN, static_cast<uintptr_t>(key), repeated ? platform::KF_REPEAT_BIT | 1 : 1);
      widgets.OnKeyDown(key);
      break;
    }
    case DemoLongRecord::KeyUp: {
      const auto key = static_cast<int>(demo.TakeBits(8, false));
      OnInputMessage(platform::WM_KEYUP, static_cast<uintptr_t>(key), platform::KF_REPEAT_BIT | platform::KF_UP_BIT | 1);
      widgets.OnKeyUp(key);
      break;
    }
    case DemoLongRecord::Character: {
      int bits = (static_cast<int>(demo.TakeBits(1, false)) + 1) * 8;
      const auto character = static_cast<char16_t>(demo.TakeBits(bits, false));
      OnInputMessage(platform::WM_CHAR, character, 1);
      widgets.OnKeyChar(character);
      break;
    }
    case DemoLongRecord::Close:
      if (OnReplayedClose()) Shutdown();
      break;
    case DemoLongRecord::MouseEntered:
      impl->mouseInWindow = true;
      ApplyCursor();
      break;
    case DemoLongRecord::MouseLeft:
      widgets.OnMouseExit();
      impl->mouseInWindow = false;
      ApplyCursor();
      break;
    case DemoLongRecord::LoadingCompleted:
      impl->demoLoadingCompleted = true;
      break;
    case DemoLongRecord::Wheel: {
      const auto steps = static_cast<int32_t>(demo.TakeBits(8, true));
      handOn(platform::WM_MOUSEWHEEL, platform::make_wparam(0, steps * platform::WHEEL_DELTA));
      widgets.OnMouseWheel(steps);
      break;
    }
    case DemoLongRecord::DisplaySettings:
      // Kept for the next display set-up; the window is not made again for it.
      windowedWanted = demo.TakeBool();
      refreshRate = demo.TakeByte();
      break;
    case DemoLongRecord::RegistryRead:
    case DemoLongRecord::RegistryWrite:
    case DemoLongRecord::DataBlock:
      // These belong to the operations that ask for them; one that nobody asked for (the
      // settings written on the way out, say) is passed over with its fields, so that the
      // records after it are read from where they begin.
      SkipDemoRecordFields();
      break;
    default:
      // Fillers carry nothing.
      break;
  }
}

void GleamAppBase::SkipDemoRecordFields() {
  Buffer& demo = impl->demoBuffer;
  auto skipBytes = [&demo](uint32_t count) {
    for (uint32_t i = 0; i < count && !demo.ReadExhausted(); ++i) demo.TakeBits(8, false);
  };
  switch (static_cast<DemoLongRecord>(impl->demoRecordType)) {
    case DemoLongRecord::RegistryRead:
      if (demo.TakeBits(1, false) != 0) {
        demo.TakeBits(32, false);
        skipBytes(demo.TakeBits(32, false));
      }
      break;
    case DemoLongRecord::RegistryWrite:
      demo.TakeBits(1, false);
      break;
    case DemoLongRecord::DataBlock:
      skipBytes(demo.TakeBits(32, false));
      break;
    default:
      break;
  }
}

bool GleamAppBase::ReadDemoRecordHeader() {
  if (impl->demoHeaderNeeded && !impl->demoStreamEnded) {
    Buffer& demo = impl->demoBuffer;
    // The file keeps whole bytes: the zero bits that pad the last one are no record. Every record
    // takes at least 10 bits (a long header; a short header with its smallest fields), and the
    // padding is at most 7, so fewer than 10 bits left is the end of what was recorded.
    if (demo.ReadBitsLeft() < kShortestDemoRecordBits) {
      impl->demoStreamEnded = true;
      while (!demo.ReadExhausted()) demo.TakeBits(8, false);
      return impl->updateCount == impl->demoLastRecordUpdate;
    }
    impl->demoLastRecordUpdate += static_cast<int>(demo.TakeBits(4, false));
    impl->demoRecordShort = demo.TakeBits(1, false) != 0;
    impl->demoRecordType = static_cast<int>(demo.TakeBits(impl->demoRecordShort ? 1 : 5, false));
    impl->demoHeaderNeeded = false;
  }
  return impl->updateCount == impl->demoLastRecordUpdate;
}

void GleamAppBase::RecordCloseTakenUp() {
  if (impl->demoRecording && !IsShuttingDown()) BeginDemoRecord(DemoLongRecord::Close);
}

void GleamAppBase::BeginDemoRecord(DemoShortRecord type) {
  WriteDemoUpdateDelta();
  impl->demoBuffer.PutBits(1, 1);
  impl->demoBuffer.PutBits(static_cast<uint32_t>(type), 1);
}

void GleamAppBase::BeginDemoRecord(DemoLongRecord type) {
  WriteDemoUpdateDelta();
  impl->demoBuffer.PutBits(0, 1);
  impl->demoBuffer.PutBits(static_cast<uint32_t>(type), 5);
}

void GleamAppBase::WriteDemoUpdateDelta() {
  if (!impl->demoRecording) return;
  Buffer& demo = impl->demoBuffer;
  int delta = impl->updateCount - impl->demoLastRecordUpdate;
  // Four bits of delta: longer gaps are bridged by filler records.
  while (delta > 15) {
    demo.PutBits(15, 4);
    demo.PutBits(0, 1);
    demo.PutBits(31, 5);
    impl->demoLastRecordUpdate += 15;
    delta -= 15;
  }
  demo.PutBits(static_cast<uint32_t>(delta), 4);
  impl->demoLastRecordUpdate = impl->updateCount;
}

bool GleamAppBase::IsDemoPlaying() const { return impl->demoPlaying; }

bool GleamAppBase::IsDemoRecording() const { return impl->demoRecording; }

}  // namespace Gleam

#pragma once
// The application object's state, shared by the files that implement its parts (start-up, window
// and messages, main loop, display set-up, cursors, demos...). Include only from those files.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/media/BassMusicInterface.h"
#include "framework/common/Buffer.h"
#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/graphics/DirectDraw.h"
#include "framework/app/GleamAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/common/Ratio.h"
#include "framework/graphics/Rect.h"
#include "framework/media/ResourceManager.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Cursor.h"
#include "platform/ScreenSaverPassword.h"
#include "platform/SingleInstance.h"

namespace Gleam {

// The frame-rate, mouse and demo-time overlays with their images and fonts (main loop).
struct DebugOverlays;

enum class GleamAppBase::DemoShortRecord : int { MouseMoveBy = 0, MouseButton = 1 };

// The numbers are those of the file format.
enum class GleamAppBase::DemoLongRecord : int {
  MouseMoveTo = 0,
  Activation = 1,
  Minimised = 2,
  KeyDown = 3,
  KeyUp = 4,
  Character = 5,
  Close = 6,
  MouseEntered = 7,
  MouseLeft = 8,
  LoadingCompleted = 9,
  RegistryRead = 11,
  RegistryWrite = 12,
  DataBlock = 18,
  Wheel = 21,
  DisplaySettings = 23,
  Filler = 31,
};

struct GleamAppBase::Impl {
  CriticalSection displayLock;

  std::unique_ptr<WidgetManager> widgetManager;
  std::unique_ptr<ResourceManager> resourceManager;
  std::unique_ptr<DDInterface> displayDevice;
  std::unique_ptr<DSoundManager> soundManager;
  std::unique_ptr<BassMusicInterface> musicInterface;
  std::unique_ptr<platform::SingleInstance> instanceMutex;
  WindowHandle mainWindow = kNoWindow;
  WindowHandle invisibleWindow = kNoWindow;

  std::map<std::string, std::u16string> strings;
  uint32_t timeLoaded = 0;
  uint32_t startTime = 0;
  uint32_t notifyMessage = 0;
  std::thread::id primaryThread;
  uint32_t primaryThreadId = 0;

  // Read by the cursor and loading threads, or set from any thread.
  std::atomic<bool> initialised{false};
  std::atomic<bool> shuttingDown{false};
  std::atomic<bool> leaveNestedLoops{false};
  std::atomic<bool> shutdownRequested{false};
  std::atomic<bool> mainLoopRunning{false};
  std::atomic<bool> hidden{false};
  std::atomic<bool> cursorThreadRunning{false};
  // Ends the cursor thread without shutting down (the destructor's last call to it).
  std::atomic<bool> cursorThreadStop{false};
  std::atomic<bool> loadingThreadStarted{false};
  std::atomic<bool> loadingThreadFinished{false};
  std::atomic<bool> loadingCompletionHandled{false};
  std::atomic<bool> mainThreadYielding{false};
  std::atomic<int> updateCount{0};
  std::atomic<int> drawCount{0};
  std::thread cursorThread;
  std::thread loadingThread;

  bool disabled = false;
  bool settingsRead = false;
  bool commandLineParsed = false;
  std::function<void()> beforeFirstMainWindow;
  bool ranBeforeFirstMainWindow = false;
  bool changed3D = false;
  uint32_t lastInputTime = 0;
  uint32_t lastTimerTick = 0;
  uint32_t lastDrawTime = 0;
  // The cursor thread reads it to tell whether a present is about to paint the cursor.
  std::atomic<uint32_t> nextDrawTime{0};

  // Pacing bookkeeping of the loop.
  int sleepCount = 0;
  int pacingState = 0;
  int frameStepMode = 0;
  int nestingDepth = 0;
  uint32_t totalDrawTime = 0;
  uint32_t lastPresentDuration = 0;
  // Real time (ms) not yet covered by updates, and the timer value it was last brought up to
  // (0 = never).
  double updateAccount = 0;
  uint32_t lastFrameTimerTime = 0;
  double fractionAccount = 0;
  int updatesSinceDraw = 0;
  bool updatedSinceDraw = true;
  bool lastDrawSkipped = false;
  bool drawingNow = false;
  bool forceRedraw = false;
  bool vsyncBroken = false;
  int vsyncTestUpdates = 0;
  int vsyncTestStrikes = 0;
  uint32_t vsyncTestStart = 0;
  uint32_t lastDrawCheck = 0;
  bool displayLost = false;
  uint32_t lastRestoreAttempt = 0;

  // Window state, kept up to date by the window and display code; the loop reads it.
  bool windowedNow = true;
  bool active = true;
  bool minimised = false;
  bool forcedFullScreen = false;
  bool forcedWindowed = false;

  // The window procedure's state and its queue of messages for the loop, in arrival order.
  struct QueuedMessage {
    WindowHandle window = kNoWindow;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
  };
  std::deque<QueuedMessage> messageQueue;
  // Set from every WM_SIZE: the Direct3D device draws nothing while the window is an icon.
  bool windowMinimisedForDrawing = false;
  bool hasFocus = true;
  // What the focus and minimise handling muted, so that each unmutes only what it muted.
  bool mutedForFocus = false;
  bool mutedForMinimise = false;
  bool mouseInWindow = false;
  bool ctrlHeld = false;
  bool altHeld = false;
  bool developerKeysEnabled = false;
  uint32_t lastTimerGap = 0;
  uint32_t monitorPowerTick = 0;
  bool closedByUser = false;
  // A web address handed to the desktop's opener, and when.
  bool openingUrl = false;
  std::string urlBeingOpened;
  uint32_t urlOpenedTime = 0;
  bool shutdownAfterUrl = false;

  // Display set-up: the DirectDraw entry points the display device is made with, the draw
  // buffer's place in the application area and in the window, and the size of the saved
  // background under the software cursor.
  DirectDrawLibrary directDrawLibrary = SoftDirectDrawLibrary();
  bool videoMemoryDrawing = false;
  Rect screenBounds;
  Rect presentRect;
  Ratio aspectCorrection = [] {
    Ratio ratio;
    ratio.Set(4, 3);
    return ratio;
  }();
  int cursorAreaWidth = 64;
  int cursorAreaHeight = 64;
  // A system message box shows over the full-screen display.
  bool systemPopupShowing = false;
  // Presents stop waiting for the vertical blank while set.
  bool vsyncSuspended = false;

  // Demo playback controls and the demo record stream.
  std::atomic<bool> demoPlaying{false};
  std::atomic<bool> demoRecording{false};
  // The demo's last mouse position: playback moves it, the cursor thread follows it.
  std::atomic<int> demoMouseX{0};
  std::atomic<int> demoMouseY{0};
  Buffer demoBuffer;
  int demoLastRecordUpdate = 0;
  bool demoHeaderNeeded = true;
  bool demoRecordShort = false;
  int demoRecordType = 0;
  bool demoLoadingCompleted = false;
  // Playback reached the end of the recorded records (what is left is the last byte's padding).
  bool demoStreamEnded = false;
  // The update count stored in the demo file being played.
  int demoEndUpdate = 0;
  bool demoPaused = false;
  std::vector<DemoMarker> demoMarkers;
  int jumpTarget = 0;
  bool runToEnd = false;
  bool singleStep = false;
  bool fastForwarding = false;
  bool fastForwardStarted = false;
  uint32_t lastFastForwardDraw = 0;
  // The volumes the sound switch of playback put aside.
  double savedMusicVolume = 0;
  double savedSfxVolume = 0;

  // The idle pause that lets the system's screen saver start.
  bool screenSaverPaused = false;
  bool screenSaverActive = false;
  int screenSaverIdleLimit = 0;
  uint32_t lastScreenSaverRead = 0;

  // Developer overlays: kind 0 frame rate, 1 mouse position.
  bool debugOverlayShown = false;
  int overlayKind = 0;
  std::shared_ptr<DebugOverlays> overlays;

  // The widgets' system-font maker that was installed before this application's own.
  SystemFontMaker previousFontMaker;

  double musicVolume = 0.85;
  double sfxVolume = 0.85;
  int muteCount = 0;
  int autoMuteCount = 0;

  // Dialogs by id, and in the order they were added.
  std::map<int, Dialog*> dialogs;
  std::vector<Dialog*> dialogList;
  // The first line of a run empties the error log of the previous one.
  bool errorLogStarted = false;

  // The screen-saver filter of the window procedure: the program closes on the first real input,
  // after the password check where one is wanted.
  bool screenSaverFilterStarted = false;
  bool screenSaverClosing = false;
  int screenSaverMouseX = 0;
  int screenSaverMouseY = 0;
  int screenSaverMoves = 0;
  platform::ScreenSaverPasswordCheck screenSaverPasswordCheck;

  int cursorType = 0;
  bool customCursors = false;
  platform::CursorId overrideCursor = platform::kNoCursor;
  platform::CursorId handCursor = platform::kNoCursor;
  platform::CursorId draggingCursor = platform::kNoCursor;

  std::vector<std::pair<int, Widget*>> deferred;

  std::set<MemoryImage*, std::less<>> images;
  std::map<std::pair<std::string, std::string>, SharedImage> sharedImages;
  std::atomic<bool> sharedImagesReleased{false};
  // Records whose image is being loaded, with the loading thread: a second caller waits for the
  // image instead of leaving with a record that has none yet.
  std::mutex loadingMutex;
  std::condition_variable loadingDone;
  std::map<const SharedImage*, std::thread::id> loadingRecords;
  int loadingTaskCount = 0;
  int loadingTasksDone = 0;
};

}  // namespace Gleam

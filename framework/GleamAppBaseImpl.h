#pragma once
// The application object's state, shared by the files that implement its parts (start-up, window
// and messages, main loop, display set-up, cursors, demos...). Include only from those files.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/BassMusicInterface.h"
#include "framework/CriticalSection.h"
#include "framework/DDInterface.h"
#include "framework/DSoundManager.h"
#include "framework/GleamAppBase.h"
#include "framework/MemoryImage.h"
#include "framework/ResourceManager.h"
#include "framework/SharedImageHandle.h"
#include "framework/WidgetManager.h"
#include "platform/SingleInstance.h"

namespace Gleam {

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
  bool changed3D = false;
  uint32_t lastInputTime = 0;
  uint32_t lastTimerTick = 0;
  uint32_t lastDrawTime = 0;
  uint32_t nextDrawTime = 0;

  // Pacing bookkeeping of the loop.
  int sleepCount = 0;
  int pacingState = 0;
  int frameStepMode = 0;
  int nestingDepth = 0;
  uint32_t totalDrawTime = 0;
  uint32_t lastPresentDuration = 0;

  double musicVolume = 0.85;
  double sfxVolume = 0.85;
  int muteCount = 0;
  int autoMuteCount = 0;

  int cursorType = 0;
  bool customCursors = false;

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

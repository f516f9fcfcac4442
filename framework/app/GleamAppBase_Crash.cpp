// The application object's part in a crash report.
#include "framework/app/GleamAppBaseImpl.h"

namespace Gleam {

void GleamAppBase::CloseDemoAfterCrash() {
  if (impl->demoRecording) {
    // A filler record: playback of the demo stops waiting at the update where the crash was.
    BeginDemoRecord(DemoLongRecord::Filler);
    SaveDemoRecording();
  }
  impl->demoRecording = false;
  impl->demoPlaying = false;
}

}  // namespace Gleam

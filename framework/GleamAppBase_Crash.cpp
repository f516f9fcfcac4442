// The application object's part in a crash report.
#include "framework/GleamAppBaseImpl.h"

namespace Gleam {

void GleamAppBase::CloseDemoAfterCrash() {
  if (impl->demoRecording) {
    WriteDemoUpdateDelta();
    // A filler record: playback of the demo stops waiting at the update where the crash was.
    impl->demoBuffer.PutBits(0, 1);
    impl->demoBuffer.PutBits(31, 5);
    SaveDemoRecording();
  }
  impl->demoRecording = false;
  impl->demoPlaying = false;
}

}  // namespace Gleam

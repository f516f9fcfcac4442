#pragma once
// The keys that steer a playing demo. The table works on a plain record so that it can be stepped
// without an application; GleamAppBase::HandleDemoControlKey applies it to the application and
// carries out what a key asks for beyond its fields.
#include <string>

namespace Gleam {

// The playback fields the keys change; the main loop reads them.
struct DemoControlState {
  double updateMultiplier = 1.0;
  int jumpTarget = 0;
  bool runToEnd = false;
  bool singleStep = false;
  bool paused = false;

  bool operator==(const DemoControlState&) const = default;
};

enum class DemoControlRequest { None, ResetFrameTimer, JumpDialog, MarkerList, SoundSwitch };

// Jumps are counted back from the demo's end in updates of frameTime milliseconds.
DemoControlRequest ApplyDemoControlKey(char16_t key, DemoControlState& state, int updateCount, int endUpdate,
                                       int frameTime);

// The update at which "h:m:s" (any number of ":"-separated parts, each read as atoi reads it) is
// left of the demo, and one second more, so that playback stops just before the moment asked for.
int JumpTargetForTime(const std::string& text, int endUpdate, int frameTime);

}  // namespace Gleam

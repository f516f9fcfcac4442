#pragma once
// The program's music interface, bound to the application's invisible window. Until songs can
// be decoded and mixed it plays nothing, but it keeps the global volume it was given.
#include "framework/media/MusicInterface.h"
#include "framework/graphics/WindowHandle.h"

namespace Gleam {

class BassMusicInterface : public MusicInterface {
 public:
  explicit BassMusicInterface(WindowHandle window);
  ~BassMusicInterface() override;

  void SetVolume(double newVolume) override { volume = newVolume; }
  double GetVolume() const { return volume; }

  WindowHandle window;

 private:
  double volume = 1.0;
};

}  // namespace Gleam

// Prints the head-up display's clock text of play times read from standard input, one per line:
//   clock_text_driver < times
// one line "<time> <text>" per time.
#include <cstdio>

#include "Gui/play/HudInterface.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(clock_text_driver) {
  float seconds = 0;
  while (std::scanf("%f", &seconds) == 1) {
    std::printf("%.9g %s\n", seconds, varok::game::gui::clock_text(seconds).c_str());
  }
  return 0;
}

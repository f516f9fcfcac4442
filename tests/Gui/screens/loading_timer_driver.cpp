// Answers commands on standard input with the loading timer's readings, for the check against
// Python's time.monotonic: "start", "probe" (prints elapsed_ms and elapsed_raw), "stop",
// "resume", "quit".
#include <iostream>
#include <string>

#include "Gui/screens/LoadingAnimation.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(loading_timer_driver) {
  varok::game::gui::LoadingTimer timer;
  std::string command;
  while (std::getline(std::cin, command)) {
    if (command == "start") {
      timer.start();
      std::cout << "started" << std::endl;
    } else if (command == "probe") {
      std::cout << timer.elapsed_ms() << " " << timer.elapsed_raw() << std::endl;
    } else if (command == "stop") {
      timer.stop();
      std::cout << "stopped" << std::endl;
    } else if (command == "resume") {
      timer.resume();
      std::cout << "resumed" << std::endl;
    } else if (command == "quit") {
      return 0;
    }
  }
  return 0;
}

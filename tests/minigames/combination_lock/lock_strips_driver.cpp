// Prints the cylinder strips of the combination lock's rollers for the cases check_lock_strips.py
// asks on standard input ("width height angle radius left top right bottom rows" per line): one
// line per strip, "top bottom empty", and an empty line after each case.
#include <iostream>
#include <string>

#include "minigames/combination_lock/CombinationLockRoller.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(lock_strips_driver) {
  float width = 0, height = 0, angle = 0, radius = 0;
  int left = 0, top = 0, right = 0, bottom = 0, rows = 0;
  while (std::cin >> width >> height >> angle >> radius >> left >> top >> right >> bottom >> rows) {
    for (const varok::combination_lock::CylinderStrip& s :
         varok::combination_lock::cylinder_strips(width, height, angle, radius, {left, top, right, bottom}, rows))
      std::cout << s.top << " " << s.bottom << " " << (s.empty ? 1 : 0) << "\n";
    std::cout << "\n";
  }
  return 0;
}

// The level editor's tint for each hue read from standard input, one per line:
//   editor_hue_driver < hues
// Each output line is the red, green and blue of the tint (0 to 255).
#include <array>
#include <cstdint>
#include <iostream>
#include <string>

#include "Gui/editor/EditorInterface.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(editor_hue_driver) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::array<int32_t, 3> rgb = varok::game::gui::EditorInterface::hue_color(std::stof(line));
    std::cout << rgb[0] << ' ' << rgb[1] << ' ' << rgb[2] << '\n';
  }
  return 0;
}

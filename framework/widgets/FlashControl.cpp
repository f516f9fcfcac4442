/*
 * Supplies an empty pointer, which callers must check before driving a control.
 */
#include "framework/widgets/FlashControl.h"

namespace Gleam {

std::unique_ptr<FlashControl> CreateFlashControl() { return nullptr; }

}  // namespace Gleam

/*
 * Gives the class's virtual destructor its one out-of-line definition.
 */
#include "framework/graphics/NativeDisplay.h"

namespace Gleam {

NativeDisplay::~NativeDisplay() = default;

}  // namespace Gleam

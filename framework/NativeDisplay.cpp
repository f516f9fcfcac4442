/*
 * Gives NativeDisplay's defaulted destructor its out-of-line definition.
 */
#include "framework/NativeDisplay.h"

namespace Gleam {

NativeDisplay::~NativeDisplay() = default;

}  // namespace Gleam

#pragma once
// The span walkers of 16-bit destinations (565 and 555).
#include <cstdint>

#include "framework/raster/SpanWalkers32.h"
#include "framework/raster/TriangleRecords.h"

namespace Gleam {

// Untextured triangles without vertex colours: nothing is written.
GLEAM_SPAN_WALKER(SpanWalker16_Flat);

}  // namespace Gleam

/*
 * Defines one span walker that ignores its arguments and draws nothing.
 */
#include "framework/raster/SpanWalkers16.h"

namespace Gleam {

GLEAM_SPAN_WALKER(SpanWalker16_Flat) {
  (void)vertices, (void)pixels, (void)pitch, (void)texture, (void)colour, (void)clip;
}

}  // namespace Gleam

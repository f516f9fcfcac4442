/*
 * Gathers the software drawing functions into one table of pointers and installs it by passing its
 * address to SetSurfaceLoops.
 */
#include "framework/surface/SurfaceSoftware.h"

namespace Gleam {

const SurfaceLoops& SurfaceSoftwareLoops() {
  // Built on the first call and kept until the program ends, so the installed pointer stays valid.
  static const SurfaceLoops loops = [] {
    SurfaceLoops l;
    l.fillNormal = &SurfaceFillNormal;
    l.fillAdditive = &SurfaceFillAdditive;
    l.lineNormal = &SurfaceLineNormal;
    l.lineAdditive = &SurfaceLineAdditive;
    l.lineAntiAliasedNormal = &SurfaceLineAntiAliasedNormal;
    l.blitNormal = &SurfaceBlitNormal;
    l.blitAdditive = &SurfaceBlitAdditive;
    l.blitMultiply = &SurfaceBlitMultiply;
    l.blitMirroredNormal = &SurfaceBlitMirroredNormal;
    l.blitMirroredAdditive = &SurfaceBlitMirroredAdditive;
    l.blitMirroredMultiply = &SurfaceBlitMirroredMultiply;
    // From here to triangles, one entry serves every blend, since the draw mode is an argument.
    l.stretch = &SurfaceStretchNearest;
    l.rotated = &SurfaceBlitRotated;
    l.transformed = &SurfaceDrawTransformed;
    l.triangles = &SurfaceDrawTriangles;
    l.coverageSpans = &SurfaceFillCoverageSpans;
    return l;
  }();
  return loops;
}

void InstallSurfaceSoftware() { SetSurfaceLoops(&SurfaceSoftwareLoops()); }

}  // namespace Gleam

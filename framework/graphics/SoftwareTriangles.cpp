/*
 * Forwards each strip draw, arguments unchanged, to the function held in one atomic pointer that
 * the setter replaces.
 */
#include "framework/graphics/SoftwareTriangles.h"

#include <atomic>

namespace Gleam {

namespace {

// Set once during start-up and read by the drawing thread afterwards.
std::atomic<TriangleRasteriserEntry> gRasteriser{nullptr};

}  // namespace

// A draw that has already loaded the previous entry still runs it to the end.
void SetTriangleRasteriser(TriangleRasteriserEntry entry) { gRasteriser.store(entry); }

TriangleRasteriserEntry GetTriangleRasteriser() { return gRasteriser.load(); }

void DrawTrianglesSoftware(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                           int drawMode, const Rect& clip, uint32_t* pixels, int pitch, int format, bool linearBlend,
                           bool vertexColours) {
  // One load into a local: the pointer tested is the pointer called, even if null is stored in
  // between.
  if (const TriangleRasteriserEntry entry = gRasteriser.load()) {
    entry(vertices, count, texture, colour, drawMode, clip, pixels, pitch, format, linearBlend, vertexColours);
  }
}

}  // namespace Gleam

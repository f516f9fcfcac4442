#pragma once
// The door to the software triangle rasteriser: the memory image's transformed and triangle
// drawing hand it a vertex strip, the texture, the tint and the destination's pixels. The
// rasteriser installs its front end here when it is set up; until then every call draws
// nothing, just as a rasteriser whose walker table has not been filled.
#include <cstdint>

namespace Gleam {

class Color;
class MemoryImage;
class Rect;
struct TriangleVertex;

// Pixel formats of the destination: 32 bits with alpha kept, or 32 bits whose top byte is
// neither read nor written.
inline constexpr int kTriangleFormat8888 = 0x8888;
inline constexpr int kTriangleFormat888 = 0x888;

// Vertices are read as a strip; the texture may be null; pitch is in bytes.
using TriangleRasteriserEntry = void (*)(const TriangleVertex* vertices, int count, MemoryImage* texture,
                                         const Color& colour, int drawMode, const Rect& clip, uint32_t* pixels,
                                         int pitch, int format, bool linearBlend, bool vertexColours);

// Null removes the rasteriser again.
void SetTriangleRasteriser(TriangleRasteriserEntry entry);
TriangleRasteriserEntry GetTriangleRasteriser();

void DrawTrianglesSoftware(const TriangleVertex* vertices, int count, MemoryImage* texture, const Color& colour,
                           int drawMode, const Rect& clip, uint32_t* pixels, int pitch, int format, bool linearBlend,
                           bool vertexColours);

}  // namespace Gleam

#pragma once
// The table of span walkers and the dispatch that picks one per triangle: 128 entries, 32 for
// each destination format (0x8888 from 0, 0x888 from 0x20, 0x565 from 0x40, 0x555 from 0x60),
// indexed within a format by five feature bits: linear blend 0x01, global colour 0x02, vertex
// colours 0x04, texture alpha 0x08, textured 0x10.
#include <cstdint>

#include "framework/raster/TriangleRecords.h"

namespace Gleam {

inline constexpr int kTriangleRasteriserEntries = 128;

// Empty until filled: FillTriangleRasteriserTable writes the 32-bit entries (0x00 to 0x3F), the
// 16-bit walkers' FillTriangleRasteriserTable16 the others.
extern TriangleSpanWalker TriangleRasteriserTable[kTriangleRasteriserEntries];

void FillTriangleRasteriserTable();

// The table index of a call: each flag counts when its low byte is non-zero; 0x888, 0x565 and
// 0x555 select their block, every other code the 0x8888 block.
int TriangleRasteriserIndex(int textured, int textureAlpha, int vertexColours, int globalColour, int32_t format,
                            int linearBlend);

// Calls the walker of the index with the remaining arguments; an empty entry draws nothing.
void DispatchTriangleRasteriser(int textured, int textureAlpha, int vertexColours, int globalColour,
                                const FixedTriangleVertex* vertices, void* pixels, uint32_t pitch,
                                const TriangleTexture* texture, const TriangleColor* colour, int32_t format,
                                int linearBlend, const TriangleClip* clip);

}  // namespace Gleam

/*
 * Holds one process-wide host pointer, not owned, null until set.
 */
#include "framework/graphics/GraphicsHost.h"

namespace Gleam {

namespace {
GraphicsHost* gHost = nullptr;
}

GraphicsHost* GetGraphicsHost() { return gHost; }
void SetGraphicsHost(GraphicsHost* host) { gHost = host; }

}  // namespace Gleam

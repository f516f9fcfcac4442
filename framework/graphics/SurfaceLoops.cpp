#include "framework/graphics/SurfaceLoops.h"

#include <atomic>

namespace Gleam {

namespace {

// Set once during start-up; the cursor thread reads it while it draws the cursor.
std::atomic<const SurfaceLoops*> gLoops{nullptr};

}  // namespace

void SetSurfaceLoops(const SurfaceLoops* loops) { gLoops.store(loops); }

const SurfaceLoops* GetSurfaceLoops() { return gLoops.load(); }

}  // namespace Gleam

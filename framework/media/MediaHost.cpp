/*
 * Keeps the host pointer in one atomic, null until set and never deleted here.
 */
#include "framework/media/MediaHost.h"

#include <atomic>

namespace Gleam {

namespace {

std::atomic<MediaHost*> gMediaHost{nullptr};

}  // namespace

MediaHost* GetMediaHost() { return gMediaHost.load(); }

void SetMediaHost(MediaHost* host) { gMediaHost.store(host); }

}  // namespace Gleam

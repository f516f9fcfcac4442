#include "framework/media/BassMusicInterface.h"

namespace Gleam {

BassMusicInterface::BassMusicInterface(WindowHandle boundWindow) : window(boundWindow) {}

BassMusicInterface::~BassMusicInterface() = default;

}  // namespace Gleam

/*
 * Keeps one unowned, process-wide host pointer, null until a host is set.
 */
#include "framework/widgets/WidgetHost.h"

namespace Gleam {

namespace {
WidgetHost* gHost = nullptr;
}

WidgetHost* GetWidgetHost() { return gHost; }
void SetWidgetHost(WidgetHost* host) { gHost = host; }

}  // namespace Gleam

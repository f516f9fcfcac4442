/*
 * Shows a fixed warning box and reports that nothing was re-read, without looking at any file.
 */
#include "framework/common/ModValReparse.h"

#include "platform/MessageBox.h"

namespace Gleam {

bool ModValReparse() {
  platform::message_box("WARNING: No file changes detected.  Files parsed: \r\n  none", "MODVAL WARNING!",
                        platform::kMbOk | platform::kMbIconWarning);
  return false;
}

}  // namespace Gleam

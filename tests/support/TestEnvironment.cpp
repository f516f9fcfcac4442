// Linked into every test binary: what every test process (and each program a test starts) sees
// in its environment before the first test runs.
#include <cstdlib>

namespace {

// Tests create the 3D device on Mesa's software GL too, which the program itself declines.
[[maybe_unused]] const bool gForceGl = ::setenv("VAROK_FORCE_GL", "1", 0) == 0;

}  // namespace

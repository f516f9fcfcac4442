// Linked into every test binary: what every test process (and each program a test starts) sees
// in its environment before the first test runs.
#include <cstdlib>

namespace {

// Tests create the 3D device on Mesa's software GL too, which the program itself declines. (The
// tests of the files a killed program leaves, and of the files it reads at its start, take it
// away again from the program they start.)
[[maybe_unused]] const bool gForceGl = ::setenv("VAROK_FORCE_GL", "1", 0) == 0;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define VAROK_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VAROK_TEST_ASAN 1
#endif
#endif

#ifdef VAROK_TEST_ASAN
// The leak checker of clang 14 takes a dynamic TLS block that malloc placed 16 bytes past a page
// boundary for one of glibc 2.19's, reads a size and a start from the bytes before it, and
// crashes scanning that range at exit (Mesa's driver, loaded with the first GL context, has such
// a block; where malloc puts it varies from run to run). Without the interception those blocks
// are plain heap blocks that glibc's table of them reaches, and are scanned as such. Options given
// in ASAN_OPTIONS still come after these.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// Linked into every test binary: what every test process sets up before the first test runs.
// Nothing forces the 3D device: the tests draw as the program does on the machine (where GL
// rasterises in software, in software), and the tests of the 3D device ask for GL themselves
// (testing_support::ScopedEnv of VAROK_FORCE_GL, before their application or device is made).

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

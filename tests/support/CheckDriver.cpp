// The entry point of a test folder's check drivers, linked as one binary (CheckDriver.h).
#include "support/CheckDriver.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testing_support {
namespace {

std::map<std::string, CheckDriverEntry>& Drivers() {
  static std::map<std::string, CheckDriverEntry> drivers;
  return drivers;
}

std::string BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

bool RegisterCheckDriver(const char* name, CheckDriverEntry entry) {
  Drivers()[name] = entry;
  return true;
}

}  // namespace testing_support

int main(int argc, char** argv) {
  const auto& drivers = testing_support::Drivers();
  if (argc > 0) {
    // Started through a driver's link: the driver sees its arguments as its own program would.
    const auto found = drivers.find(testing_support::BaseName(argv[0]));
    if (found != drivers.end()) return found->second(argc, argv);
    // Started as the binary itself: the first argument names the driver.
    if (argc > 1) {
      const auto named = drivers.find(argv[1]);
      if (named != drivers.end()) return named->second(argc - 1, argv + 1);
    }
  }
  std::fprintf(stderr, "usage: %s <driver> [arguments]; the drivers:", argc > 0 ? argv[0] : "checks");
  for (const auto& [name, entry] : drivers) std::fprintf(stderr, " %s", name.c_str());
  std::fprintf(stderr, "\n");
  return 2;
}

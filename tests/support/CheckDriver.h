#pragma once
// The driver programs of one test folder's Python checks are linked as one binary: each driver
// source names its entry point with VAROK_CHECK_DRIVER, and the binary runs the driver it was
// started as. The build puts a link named after each driver beside the binary, which is what a
// check is given; `<binary> <driver> args...` runs one by hand.
//
//   VAROK_CHECK_DRIVER(contour_driver) {
//     if (argc != 2) return 2;
//     ...
//   }
namespace testing_support {

using CheckDriverEntry = int (*)(int argc, char** argv);

// Called by VAROK_CHECK_DRIVER as the binary starts; returns true so that it can set a constant.
bool RegisterCheckDriver(const char* name, CheckDriverEntry entry);

}  // namespace testing_support

#define VAROK_CHECK_DRIVER(name)                                                                \
  static int name##_entry(int argc, char** argv);                                               \
  [[maybe_unused]] static const bool name##_registered =                                        \
      ::testing_support::RegisterCheckDriver(#name, name##_entry);                              \
  static int name##_entry([[maybe_unused]] int argc, [[maybe_unused]] char** argv)

// Answers for check_conversions.py: per line of standard input, the pair read as integers and as
// floats, "x y fx fy" with the floats as the hexadecimal bits of their single-precision form.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Core/TextConversions.h"
#include "support/CheckDriver.h"

namespace {
uint32_t bits(float f) {
  uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
}  // namespace

VAROK_CHECK_DRIVER(conversions_driver) {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto i = varok::game::core::string_to_vector2i(line, false);
    const auto f = varok::game::core::string_to_vector2f(line);
    std::printf("%d %d %08x %08x\n", i.x, i.y, bits(f.x), bits(f.y));
  }
  return 0;
}

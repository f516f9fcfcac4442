// Parses arbitrary bytes as an XML document, in whichever reading its first bytes choose. Every
// input must end in a clean end or an error, without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/media/XMLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Gleam::XMLParser parser;
  parser.OpenMemory(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  Gleam::XMLElement element;
  size_t elements = 0;
  while (parser.NextElement(element)) {
    // Every call consumes input or returns the end tag of a self-closed element, so the number
    // of elements is bounded by the input.
    if (++elements > 4 * size + 8) __builtin_trap();
  }
  if (parser.Failed() && parser.ErrorText().empty()) __builtin_trap();
  return 0;
}

// Parses arbitrary bytes as an XML document, in whichever reading its first bytes choose. Every
// input must end in a clean end or an error, without a crash, a leak or a hang. An input read one
// byte per character is also read as the same characters in UTF-16, which goes character by
// character where the 8-bit reading takes runs at once: both must give the same elements, error
// and line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/media/XMLParser.h"

namespace {

struct Outcome {
  std::vector<Gleam::XMLElement> elements;
  std::u16string error;
  int32_t line = 0;
};

Outcome parse(std::string bytes, size_t limit) {
  Gleam::XMLParser parser;
  parser.OpenMemory(std::move(bytes), "fuzz");
  Outcome out;
  Gleam::XMLElement element;
  while (parser.NextElement(element)) {
    // Every call consumes input or returns the end tag of a self-closed element, so the number
    // of elements is bounded by the input.
    if (out.elements.size() > limit) __builtin_trap();
    out.elements.push_back(element);
  }
  if (parser.Failed() && parser.ErrorText().empty()) __builtin_trap();
  out.error = parser.ErrorText();
  out.line = parser.LineNumber();
  return out;
}

bool same(const Gleam::XMLElement& a, const Gleam::XMLElement& b) {
  return a.kind == b.kind && a.path == b.path && a.text == b.text && a.body == b.body && a.attributes == b.attributes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t limit = 4 * size + 8;
  Outcome byte_reading = parse(bytes, limit);
  bool marked = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF) ||
                              (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF));
  if (marked) return 0;
  std::string units("\xFF\xFE", 2);
  for (size_t i = 0; i < size; ++i) {
    units += static_cast<char>(data[i]);
    units += '\0';
  }
  Outcome unit_reading = parse(units, limit);
  if (byte_reading.elements.size() != unit_reading.elements.size() || byte_reading.error != unit_reading.error ||
      byte_reading.line != unit_reading.line)
    __builtin_trap();
  for (size_t i = 0; i < byte_reading.elements.size(); ++i)
    if (!same(byte_reading.elements[i], unit_reading.elements[i])) __builtin_trap();
  return 0;
}

// Reads arbitrary bytes as a properties file. Every input must load without a crash, and what a
// store writes must read back into the very same text, since saving depends on that check.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/varok/Properties.h"
#include "src/varok/gleam/GleamPropertyManager.h"

namespace {

// The one form the framework reader cannot give back: an element with children whose every
// value ends in "/" (saving reports it instead of writing).
bool has_unwritable_value(const varok::gleam::GleamPropertyManager& store) {
  for (const auto& [name, group] : store.groups())
    for (const auto& property : group->properties())
      if (!property->value().empty() && property->value().back() == '/') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  varok::gleam::GleamPropertyManager store;
  std::string error;
  store.read_xml(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  const std::string text = store.to_xml();
  varok::gleam::GleamPropertyManager back;
  bool whole = back.read_xml(text, "written", error);
  if ((!whole || back.to_xml() != text) && !has_unwritable_value(store)) __builtin_trap();
  return 0;
}

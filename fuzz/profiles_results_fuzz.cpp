// Reads arbitrary bytes as a profiles file (first byte even) or a results file (odd), header
// included. Reading must end normally or in the stream's failure, without a crash, a leak or a
// huge allocation; and what was read must write out as bytes that read back and write out the
// same again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/ProfilesList.h"
#include "Core/ResultsManager.h"
#include "Core/StreamFile.h"
#include "src/varok/Stream.h"

namespace {

using namespace varok::game::core;

template <class Holder>
bool read_and_write(const std::string& bytes, std::string& written) {
  Holder holder;
  std::string error;
  if (!read_stream_bytes(bytes, [&](varok::io::IStream& in) { holder.get().read(in); }, error)) return false;
  written = stream_bytes([&](varok::io::OStream& out) { holder.get().write(out); });
  return true;
}

struct Profiles {
  ProfilesList list;
  ProfilesList& get() { return list; }
};

struct Results {
  ResultsManager results{std::string(), 10};
  ResultsManager& get() { return results; }
};

template <class Holder>
void check(const std::string& bytes) {
  std::string first;
  if (!read_and_write<Holder>(bytes, first)) return;
  std::string second;
  if (!read_and_write<Holder>(first, second) || second != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] % 2 == 0)
    check<Profiles>(bytes);
  else
    check<Results>(bytes);
  return 0;
}

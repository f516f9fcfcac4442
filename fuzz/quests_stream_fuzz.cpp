// Reads arbitrary bytes as the stream form of a quest collection. Every input must end in a
// collection or a stream failure, without a crash, a leak or a hang; a collection read is
// written, and that text reads back into a collection that writes the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/quests/QuestsStream.h"

namespace {

using varok::gleam::quests::Quests;

bool read(const char* data, size_t size, Quests& quests) {
  varok::io::MemBuf buffer;
  buffer.sputn(data, static_cast<std::streamsize>(size));
  buffer.pubseekpos(0, std::ios_base::in);
  varok::io::IStream in(&buffer);
  try {
    varok::gleam::quests::read_quests_stream(in, quests);
  } catch (const varok::io::Failure&) {
    return false;
  }
  return true;
}

std::string written(const Quests& quests) {
  varok::io::MemBuf buffer;
  varok::io::OStream out(&buffer);
  varok::gleam::quests::write_quests(out, quests);
  return std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quests quests;
  if (!read(reinterpret_cast<const char*>(data), size, quests)) return 0;
  const std::string once = written(quests);
  Quests again;
  if (!read(once.data(), once.size(), again)) __builtin_trap();
  if (written(again) != once) __builtin_trap();
  return 0;
}

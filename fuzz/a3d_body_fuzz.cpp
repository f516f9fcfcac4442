// Reads arbitrary bytes as an .a3d file from memory (no textures are loaded). Reading must end
// normally or in the stream's failure, without a crash, a leak, a hang or a huge allocation; what
// was read must play, and it must write back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/varok/Error.h"
#include "src/varok/MemBuf.h"
#include "src/varok/gleam/a3d/AnimationIo.h"

namespace {

using namespace varok;

void exercise(gleam::a3d::Animation& animation) {
  for (float t : {0.0f, 0.4f, 1.7f, -3.0f, 1e9f}) animation.set_time(t);
  animation.duration();
  animation.is_looped();
  for (const auto& [name, track] : animation.named_controllers()) animation.locator_position(name, 0.5f);
  io::MemBuf buffer;
  io::OStream out(&buffer);
  out.write_header();
  gleam::a3d::write_body(out, animation);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  io::MemBuf buffer;
  buffer.sputn(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  buffer.pubseekpos(0, std::ios_base::in);
  gleam::a3d::Animation animation;
  try {
    io::IStream in(&buffer);
    in.read_header();
    gleam::a3d::read_body(in, animation);
    if (!in.ok()) return 0;
  } catch (const Exception&) {
    return 0;
  }
  exercise(animation);
  return 0;
}

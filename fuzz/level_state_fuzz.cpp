// Reads arbitrary bytes as the record of a level in progress. Reading must end normally or in the
// stream's failure, without a crash, a leak or a huge allocation; and a record that was read must
// write out as bytes that read back and write out the same again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "logic/Game.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace {

using namespace varok;

bool load(game::logic::Game& game, const char* data, size_t size) {
  io::MemBuf buffer;
  buffer.sputn(data, static_cast<std::streamsize>(size));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  try {
    game.load(in, false);
  } catch (const Exception&) {
    return false;
  }
  return in.ok();
}

std::string save(game::logic::Game& game) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  game.save(out);
  return std::string(buffer.data() ? buffer.data() : "", buffer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string first;
  {
    game::logic::Game game;
    if (!load(game, reinterpret_cast<const char*>(data), size)) return 0;
    first = save(game);
  }
  game::logic::Game again;
  if (!load(again, first.data(), first.size())) __builtin_trap();
  if (save(again) != first) __builtin_trap();
  return 0;
}

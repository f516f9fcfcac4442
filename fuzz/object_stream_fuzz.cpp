// Reads arbitrary bytes as an object stream. Whatever the bytes, reading must end normally or
// in io::Failure (or the stream layer's varok::Exception), without a crash, a leak, a hang or a
// huge allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzClasses.h"
#include "src/varok/MemBuf.h"

namespace {

using namespace varok;
using namespace varok::fuzz;

// Frees what the stream left: first every handle is let go, which frees every object that a
// handle owned; what lives after that was never owned.
void sweep() {
  std::vector<Tracked*> snapshot(Tracked::live().begin(), Tracked::live().end());
  for (Tracked* object : snapshot) {
    if (Tracked::live().count(object)) object->drop_links();
  }
  snapshot.assign(Tracked::live().begin(), Tracked::live().end());
  for (Tracked* object : snapshot) {
    if (Tracked::live().count(object)) delete object;
  }
}

void read_commands(io::IStream& in, std::vector<void*>& blocks) {
  std::vector<PtrRefsHandle<Tracked>> handles;
  std::shared_ptr<Leaf> leaf;
  std::weak_ptr<Leaf> weak;
  for (int i = 0; i < 32 && in.ok(); ++i) {
    uint8_t next = in.read_u8();
    if (!in.ok()) break;
    switch (next % command::count) {
      case command::handles: {
        std::vector<PtrRefsHandle<Tracked>> more;
        io::read_value(in, more);
        handles.insert(handles.end(), more.begin(), more.end());
        break;
      }
      case command::shared_leaf:
        io::read_value(in, leaf);
        break;
      case command::weak_leaf:
        io::read_value(in, weak);
        break;
      case command::object:
        in.read_object();  // not owned: swept afterwards
        break;
      case command::block: {
        io::IStream::BlockRead info;
        void* storage = in.read_shared_block(nullptr, &info);
        if (storage && info.fresh) blocks.push_back(storage);
        break;
      }
      case command::given_leaf:
        io::read_ptr<Leaf>(in, &leaf_factory);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t how = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::unique_ptr<std::streambuf> buffer;
  if (how & mode::blind_buffer) {
    buffer = std::make_unique<std::stringbuf>(bytes);
  } else {
    auto memory = std::make_unique<io::MemBuf>();
    memory->sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    memory->pubseekpos(0, std::ios_base::in);
    buffer = std::move(memory);
  }
  uint32_t mask = io::Stream::default_exceptions;
  if (how & mode::no_exceptions) {
    mask = 0;
  } else if (how & mode::skip_unknown) {
    mask = io::Stream::badbit | io::Stream::failbit;
  }

  std::vector<void*> blocks;
  {
    io::IStream in(buffer.get());
    try {
      in.set_exceptions(mask);
      in.read_header();
      read_commands(in, blocks);
    } catch (const io::Failure&) {
    } catch (const Exception&) {
    }
  }
  for (void* storage : blocks) Allocator::free(storage);
  sweep();
  return 0;
}

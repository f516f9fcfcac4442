#pragma once
// Shared helpers of the level-model tests: stream bodies in memory and the soft-check reports.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "src/varok/gleam/Config.h"

namespace varok::game::logic::test {

using Bytes = std::string;

// The bytes that `write` puts into a headerless stream.
template <class Write>
Bytes written(Write write) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write(out);
  EXPECT_TRUE(out.ok());
  return Bytes(buffer.data() ? buffer.data() : "", buffer.size());
}

// Reads the bytes with `read` from a headerless stream; returns whether the stream stayed ok.
template <class Read>
bool read_back(const Bytes& bytes, Read read, uint32_t exceptions = 0) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.set_exceptions(exceptions);
  read(in);
  return in.ok();
}

// The bytes with the four at `at` replaced by the word, little-endian: one field of a saved body
// damaged.
inline Bytes with_word(Bytes bytes, size_t at, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(word >> (8 * i));
  return bytes;
}
inline uint32_t float_bits(float value) { return std::bit_cast<uint32_t>(value); }

// Settings read by the level model take their defaults (tests run without the application).
inline void use_default_settings() {
  static const bool synced = (gleam::app_config().sync_values(), true);
  (void)synced;
}

}  // namespace varok::game::logic::test

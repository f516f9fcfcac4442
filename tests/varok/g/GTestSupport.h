#pragma once
// Byte helpers of the controller and curve tests: a body written to memory, read back from
// bytes, and shown as hex.
#include <cstdint>
#include <string>

#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok::g::test {

using Bytes = std::string;

template <class Write>
Bytes written(Write write) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  write(out);
  return Bytes(buffer.data() ? buffer.data() : "", buffer.size());
}

// Reads with `read` from a headerless stream that reports failures instead of throwing; true
// when the stream stayed ok.
template <class Read>
bool read_back(const Bytes& bytes, Read read) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  in.set_exceptions(0);
  read(in);
  return in.ok();
}

inline std::string hex(const Bytes& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes) {
    text += digits[c >> 4];
    text += digits[c & 15];
  }
  return text;
}

inline Bytes from_hex(const std::string& text) {
  Bytes bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace varok::g::test

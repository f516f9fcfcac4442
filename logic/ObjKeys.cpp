#include "logic/ObjKeys.h"

#include "src/varok/Stream.h"

namespace varok::game::logic {

void ObjKeys::write(io::OStream& out) const {
  out.write_u8(0);
  out.write_u32(static_cast<uint32_t>(m_keys.size()));
  for (const std::string& key : m_keys) {
    if (!out.ok()) return;
    out.write_string(key);
  }
}

void ObjKeys::read(io::IStream& in) {
  in.read_u8();
  m_keys.clear();
  uint32_t n = 0;
  if (!in.read_count(n, 4)) return;
  for (uint32_t i = 0; i < n; ++i) {
    std::string key;
    if (!in.read_string(key)) return;
    m_keys.insert(std::move(key));
  }
}

}  // namespace varok::game::logic

/*
 * Registers the type name of Obj and streams it as one version byte; reading clears the level
 * pointer.
 */
#include "logic/Obj.h"

namespace varok::game::logic {

namespace {
TypeNameRegistration<Obj> obj_type_name(Obj::type_name);
}

void Obj::write(io::OStream& out) const { out.write_u8(0); }

void Obj::read(io::IStream& in) {
  m_game = nullptr;
  in.read_u8();
}

void read_version_byte(io::IStream& in) { in.read_u8(); }

}  // namespace varok::game::logic

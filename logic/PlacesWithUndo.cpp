/*
 * Stores the editor's places for the undo document as a zero byte and a list, and offers the list
 * encoding alone through two static functions, so changing it affects both uses.
 */
#include "logic/PlacesWithUndo.h"

#include "logic/StreamHelpers.h"

namespace varok::game {

void PlacesWithUndo::write_places(io::OStream& out, const logic::Places& places) {
  logic::write_list(out, places, [](io::OStream& s, const logic::Place& p) { p.write(s); });
}

void PlacesWithUndo::read_places(io::IStream& in, logic::Places& places) {
  logic::read_list(in, places, logic::place_min_size, [](io::IStream& s, logic::Place& p) { p.read(s); });
}

void PlacesWithUndo::write_state(io::OStream& out) {
  out.write_u8(0);
  write_places(out, places);
}

bool PlacesWithUndo::read_state(io::IStream& in) {
  in.read_u8();
  read_places(in, places);
  return true;
}

}  // namespace varok::game

#pragma once
// The level markup editor's places as an undoable document; the list encoding (u32 count, then
// each place) is also the one of the places in the level markup file.
#include "logic/Place.h"
#include "src/varok/DocWithUndo.h"

namespace varok::game {

class PlacesWithUndo : public DocWithUndo {
 public:
  static void write_places(io::OStream& out, const logic::Places& places);
  // Empties the list first; a failed read leaves what was read before the failure.
  static void read_places(io::IStream& in, logic::Places& places);

  void clear_places() { places.clear(); }
  void assign_places(const logic::Places& other) { places = other; }

  logic::Places places;

 protected:
  // u8 0, then the places.
  void write_state(io::OStream& out) override;
  // Any version byte is taken.
  bool read_state(io::IStream& in) override;
};

}  // namespace varok::game

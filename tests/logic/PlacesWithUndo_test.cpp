/*
 * Checks the undo history of a list of places and its saved bytes. A small subclass exposes the
 * written state as a string. The undo test saves before each change, so an undo returns to the
 * list as it stood at that save.
 */
#include "logic/PlacesWithUndo.h"

#include <gtest/gtest.h>

#include "src/varok/MemBuf.h"

namespace varok::game {
namespace {

class Places : public PlacesWithUndo {
 public:
  std::string snapshot() {
    io::MemBuf buffer;
    io::OStream out(&buffer);
    write_state(out);
    return std::string(buffer.data(), buffer.size());
  }
};

logic::Place place(int32_t id) {
  return logic::Place(id, logic::Position(0, 0, {static_cast<float>(id), 0}, id, true));
}

TEST(PlacesWithUndo, AnEmptyListIsFiveBytes) {
  Places doc;
  EXPECT_EQ(doc.snapshot(), std::string("\0\0\0\0\0", 5));
}

TEST(PlacesWithUndo, UndoBringsBackThePlacesAsTheyWere) {
  Places doc;
  doc.save_state();
  doc.assign_places({place(1), place(2)});
  doc.save_state();
  doc.places[1].set_id(20);
  doc.save_state();
  doc.clear_places();
  doc.undo_state();
  ASSERT_EQ(doc.places.size(), 2u);
  EXPECT_EQ(doc.places[1].id(), 20);
  doc.undo_state();
  EXPECT_EQ(doc.places[1].id(), 2);
  EXPECT_EQ(doc.places[1].obj_creation_data(), place(2).obj_creation_data());
  doc.undo_state();
  EXPECT_TRUE(doc.places.empty());
  // The redos pass {1, 2} and {1, 20} and end at the cleared list, though no save_state() followed
  // clear_places().
  doc.redo_state();
  doc.redo_state();
  doc.redo_state();
  EXPECT_TRUE(doc.places.empty());
}

TEST(PlacesWithUndo, ADamagedListReadsEmptyWithoutAHugeAllocation) {
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    out.write_u32(0xFFFFFFFEu).write_u32(0x7FFFFFFFu);
  }
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  // With exceptions off, a failed read shows in ok(). The list starts with one place, so ending
  // empty proves the read cleared it.
  in.set_exceptions(0);
  logic::Places places{place(1)};
  PlacesWithUndo::read_places(in, places);
  EXPECT_FALSE(in.ok());
  EXPECT_TRUE(places.empty());
}

}  // namespace
}  // namespace varok::game

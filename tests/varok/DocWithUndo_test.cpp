#include "src/varok/DocWithUndo.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/varok/Stream.h"

namespace varok {
namespace {

// A document of one number; `change` snapshots first, as an editor does.
class Counter : public DocWithUndo {
 public:
  void change(int to) {
    save_state();
    value = to;
  }
  int value = 0;
  int writes = 0;

 protected:
  void write_state(io::OStream& out) override {
    ++writes;
    out.write_i32(value);
  }
  bool read_state(io::IStream& in) override {
    value = in.read_i32();
    return true;
  }
};

TEST(DocWithUndo, ANewDocumentHasNothingToUndoOrRedo) {
  Counter doc;
  EXPECT_FALSE(doc.can_undo());
  EXPECT_FALSE(doc.can_redo());
  doc.value = 5;
  doc.undo_state();
  doc.redo_state();
  EXPECT_EQ(doc.value, 5);
  EXPECT_EQ(doc.snapshots(), 0u);
}

TEST(DocWithUndo, UndoAndRedoWalkTheChanges) {
  // Each step: the operation, then the value and the two answers.
  struct Step {
    char op;  // c(hange), u(ndo), r(edo)
    int arg;
    int value;
    bool can_undo, can_redo;
    size_t snapshots;
  };
  const Step steps[] = {
      {'c', 1, 1, true, false, 1},  {'u', 0, 0, false, true, 2}, {'r', 0, 1, true, false, 2},
      {'c', 2, 2, true, false, 2},  {'c', 3, 3, true, false, 3}, {'u', 0, 2, true, true, 4},
      {'u', 0, 1, true, true, 4},   {'r', 0, 2, true, true, 4},  {'u', 0, 1, true, true, 4},
      // A change after undos drops the redo states: the list ends at the current snapshot.
      {'c', 9, 9, true, false, 2},  {'u', 0, 1, true, true, 3},  {'u', 0, 0, false, true, 3},
      {'u', 0, 0, false, true, 3},  {'r', 0, 1, true, true, 3},  {'r', 0, 9, true, false, 3},
      {'r', 0, 9, true, false, 3},
  };
  Counter doc;
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    if (s.op == 'c') doc.change(s.arg);
    if (s.op == 'u') doc.undo_state();
    if (s.op == 'r') doc.redo_state();
    EXPECT_EQ(doc.value, s.value);
    EXPECT_EQ(doc.can_undo(), s.can_undo);
    EXPECT_EQ(doc.can_redo(), s.can_redo);
    EXPECT_EQ(doc.snapshots(), s.snapshots);
  }
}

TEST(DocWithUndo, DroppedRedoStatesAreGoneAndUndoStillWalksBack) {
  Counter doc;
  doc.change(1);
  doc.change(2);
  doc.change(3);
  doc.undo_state();
  doc.undo_state();
  ASSERT_EQ(doc.value, 1);
  doc.drop_redo_states();
  EXPECT_FALSE(doc.can_redo());
  doc.redo_state();
  EXPECT_EQ(doc.value, 1);
  doc.change(7);
  doc.undo_state();
  EXPECT_EQ(doc.value, 1);
  doc.undo_state();
  EXPECT_EQ(doc.value, 0);
  EXPECT_FALSE(doc.can_undo());
  doc.redo_state();
  doc.redo_state();
  EXPECT_EQ(doc.value, 7);
  // Nothing undone: nothing to drop, the history stays whole.
  doc.drop_redo_states();
  doc.undo_state();
  EXPECT_EQ(doc.value, 1);
}

TEST(DocWithUndo, TheOldestSnapshotGoesBeyondAThousand) {
  Counter doc;
  for (int i = 1; i <= 1001; ++i) doc.change(i);
  EXPECT_EQ(doc.snapshots(), 1000u);
  // Undoing all the way reaches the state before the second change, not the first.
  while (doc.can_undo()) doc.undo_state();
  EXPECT_EQ(doc.value, 2);
  EXPECT_EQ(doc.snapshots(), 1000u);
}

TEST(DocWithUndo, AChangeAfterAnUndoWritesNoSnapshot) {
  Counter doc;
  doc.change(1);
  doc.undo_state();
  const int writes = doc.writes;
  doc.change(7);
  EXPECT_EQ(doc.writes, writes);
  doc.undo_state();
  EXPECT_EQ(doc.value, 0);
}

}  // namespace
}  // namespace varok

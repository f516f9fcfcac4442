#pragma once
// Undo and redo by whole-state snapshots: before every change the document writes its state into
// a memory block, and undoing reads an earlier block back. The document only needs to write and
// read its own state.
#include <cstddef>
#include <vector>

#include "src/varok/PtrRefs.h"

namespace varok {

namespace io {
class IStream;
class MemBuf;
class OStream;
}  // namespace io

class DocWithUndo {
 public:
  static constexpr size_t max_snapshots = 1000;

  DocWithUndo() = default;
  DocWithUndo(const DocWithUndo&) = delete;
  DocWithUndo& operator=(const DocWithUndo&) = delete;
  virtual ~DocWithUndo();

  // The document calls it before every change.
  void save_state();
  void undo_state();
  void redo_state();
  bool can_undo() const;
  bool can_redo() const;
  // The states undone so far can no longer be redone (what they named is gone).
  void drop_redo_states();
  // Every snapshot goes: the document was replaced by another, which no snapshot held.
  void drop_states();

  size_t snapshots() const { return m_snapshots.size(); }

 protected:
  virtual void write_state(io::OStream& out) = 0;
  virtual bool read_state(io::IStream& in) = 0;

 private:
  void restore_current();

  std::vector<PtrRefsHandle<io::MemBuf>> m_snapshots;
  // An index into the snapshots; their count while the document is newer than every one.
  size_t m_current = 0;
};

}  // namespace varok

#include "src/varok/DocWithUndo.h"

#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok {

namespace {
void trace(const char* what) {
  LogCategory& log = log_unnamed_information();
  (log.begin_named_line("UndoBug", log.verbosity()) << what).end();
}
}  // namespace

DocWithUndo::~DocWithUndo() = default;

bool DocWithUndo::can_undo() const { return !m_snapshots.empty() && m_current != 0; }

bool DocWithUndo::can_redo() const { return m_current + 1 < m_snapshots.size(); }

void DocWithUndo::save_state() {
  trace("DocWithUndo::save_state()");
  if (m_current == m_snapshots.size()) {
    PtrRefsHandle<io::MemBuf> block(new io::MemBuf());
    {
      io::OStream out(block.get());
      // Appended before writing: a snapshot that failed half-way stays, as the stream's failure
      // tells the caller.
      m_snapshots.push_back(block);
      m_current = m_snapshots.size();
      write_state(out);
    }
  } else {
    // The current snapshot already holds the state before the change; the redo states go.
    m_snapshots.resize(m_current + 1);
    m_current = m_snapshots.size();
  }
  if (m_snapshots.size() > max_snapshots) {
    m_snapshots.erase(m_snapshots.begin());
    m_current = m_snapshots.size();
  }
}

void DocWithUndo::undo_state() {
  if (!can_undo()) return;
  trace("DocWithUndo::undo_state()");
  if (m_current == m_snapshots.size()) {
    save_state();
    m_current = m_snapshots.size() - 1;
  }
  --m_current;
  restore_current();
}

void DocWithUndo::redo_state() {
  if (!can_redo()) return;
  ++m_current;
  restore_current();
}

void DocWithUndo::drop_redo_states() {
  // The document holds the current snapshot's state: it stays the last one, so that an undo
  // still goes back from it.
  if (can_redo()) m_snapshots.resize(m_current + 1);
}

void DocWithUndo::drop_states() {
  m_snapshots.clear();
  m_current = 0;
}

void DocWithUndo::restore_current() {
  io::MemBuf& block = *m_snapshots[m_current];
  block.pubseekpos(0, std::ios_base::in);
  io::IStream in(&block);
  read_state(in);
}

}  // namespace varok

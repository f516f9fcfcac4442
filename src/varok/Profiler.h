#pragma once
// The instrumenting profiler. A function opens a named ProfileBlock for its duration; blocks form
// one tree per thread, and a developer key writes the trees to a report file with shares, times,
// call counts and averages. The profiler charges its own cost to overhead counters and subtracts
// it from the times it shows.
#include <cstdint>
#include <string>

#include "src/varok/HiResTimer.h"

namespace varok {

struct ProfileNode;
struct ProfileThreadRecord;

class ProfileBlock {
 public:
  // Nodes are keyed by the address of the name, not its characters, so the text must outlive the
  // program's use of the profiler: pass literals. A force-listed block is reported whatever its
  // share; a top-level block hangs under the thread's root instead of under the enclosing block.
  explicit ProfileBlock(const char* name, bool force_listed = false, bool top_level = false);
  ~ProfileBlock() { stop(); }
  ProfileBlock(const ProfileBlock&) = delete;
  ProfileBlock& operator=(const ProfileBlock&) = delete;

  // Opening an open block, or closing a closed one, does nothing.
  void start();
  void stop();
  bool is_open() const { return m_open; }

  // Writes every thread's tree to the file at path, anew. Nodes whose share is below the
  // threshold (percent) are left out with their children, unless force-listed (or above a
  // force-listed node). Blocks still open are counted up to now and go on running. False when
  // the file cannot be written.
  static bool report_to_log(float threshold, const std::string& path);
  // The same text, without writing it anywhere.
  static std::string report_text(float threshold);
  // Zeroes the measurements of every thread; open blocks count as opened once, from now.
  static void clean_results();
  // Measures the cost of a block that the profiler's own timers cannot see, by opening and
  // closing 100 blocks under the innermost open one. Runs by itself at the first block the
  // process opens; worth running again after the tick source changes.
  static void calibrate();

 private:
  static void checkpoint(ProfileBlock& block);
  static void reset_node(ProfileNode& node);

  ProfileNode* m_node = nullptr;
  ProfileBlock* m_parent = nullptr;
  HiResTimer m_timer;
  const char* m_name;
  ProfileThreadRecord* m_record;
  bool m_open = false;
  bool m_force_listed;
  bool m_top_level;
};

}  // namespace varok

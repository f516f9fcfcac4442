/*
 * Measures how long named blocks of code run and what the measuring itself costs. Opening a block
 * finds its node in the calling thread's tree and starts a timer; closing it adds the elapsed
 * ticks to that node. A report adds in the blocks still running, subtracts nested overhead, works
 * out shares and prints the trees one after another. A tree is guarded by the mutex of its record,
 * while g_records_mutex guards only the list of records.
 */
#include "src/varok/Profiler.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "src/varok/File.h"

namespace varok {

// Nodes below the root sit in a std::map, whose elements keep their address, so a block can hold a
// plain pointer to its node while siblings are added. A reset zeroes nodes but does not erase
// them.
struct ProfileNode {
  // Keyed by the address of the name: a lookup compares one pointer per level.
  std::map<const char*, ProfileNode, std::less<const char*>> children;
  uint64_t measured = 0;
  // The measured ticks less the overhead of the blocks nested inside; set by the report, which
  // leaves the measured ticks alone so that a second report does not subtract the same
  // overhead twice.
  uint64_t shown = 0;
  uint64_t cumulative_overhead = 0;
  uint64_t own_overhead = 0;
  double share = 0.0;
  int32_t count = 0;
  bool force_listed = false;
  bool has_forced_descendant = false;
  // The open block that last entered this node; checkpoint and reset_node reach the running timer
  // through it.
  ProfileBlock* active = nullptr;
};

struct ProfileThreadRecord {
  // Taken by the thread's own blocks and by the report and the clearing, which walk every
  // thread's tree from the main thread while the other threads go on opening blocks.
  std::mutex mutex;
  ProfileBlock* innermost = nullptr;
  ProfileNode root;
};

namespace {

std::mutex g_records_mutex;
thread_local ProfileThreadRecord* t_record = nullptr;
std::atomic<uint64_t> g_hidden_cost{0};
std::atomic<bool> g_calibrated{false};
// A named array has one address, so the lookup in calibrate and the blocks opened there reach the
// same node; two equal literals need not share an address.
const char g_measure_name[] = "one_profile_time_measure";

// Records live until the process ends: a thread that is still running when statics are torn
// down may close its blocks late.
std::vector<ProfileThreadRecord*>& records() {
  static auto* list = new std::vector<ProfileThreadRecord*>;
  return *list;
}

// Returns a copy, so the list mutex is released before any tree is locked and new threads can
// register meanwhile.
std::vector<ProfileThreadRecord*> all_records() {
  std::lock_guard<std::mutex> lock(g_records_mutex);
  return records();
}

ProfileThreadRecord* thread_record() {
  if (t_record) return t_record;
  std::lock_guard<std::mutex> lock(g_records_mutex);
  auto* record = new ProfileThreadRecord;
  records().push_back(record);
  t_record = record;
  return record;
}

uint64_t settle_overhead(ProfileNode& node) {
  uint64_t nested = 0;
  for (auto& entry : node.children) nested += settle_overhead(entry.second);
  node.cumulative_overhead = node.own_overhead + nested;
  // A child with 200 measured ticks and 30 of overhead, under a parent with 1000 and 20, shows
  // 200; the parent shows 970 and passes 50 upwards. The comparison keeps the unsigned difference
  // from wrapping.
  node.shown = node.measured > nested ? node.measured - nested : 0;
  return node.cumulative_overhead;
}

void set_percentages(ProfileNode& node, uint64_t total) {
  node.share = total != 0 ? static_cast<double>(node.shown) * 100.0 / static_cast<double>(total) : 0.0;
  for (auto& entry : node.children) set_percentages(entry.second, total);
}

void write_node(std::string& out, const std::string& indent, const char* name, const ProfileNode& node,
                float threshold) {
  // Printing a node and descending into it are decided apart. With a threshold of 5, a node at 1
  // percent above a force-listed one gets no line itself, yet the force-listed line below it
  // appears.
  if (node.force_listed || node.share >= threshold) {
    const double time = HiResTimer::to_seconds(node.shown);
    char numbers[1024];
    int n = 0;
    if (!node.children.empty()) {
      double children_time = 0.0;
      for (const auto& entry : node.children) children_time += HiResTimer::to_seconds(entry.second.shown);
      const double children_part = time > 0.0 ? children_time / time * 100.0 : 0.0;
      n = std::snprintf(numbers, sizeof numbers, "%0.2f%%[%0.2f]. time: %0.2f", node.share, children_part, time);
    } else {
      n = std::snprintf(numbers, sizeof numbers, "%0.2f%%. time: %0.2f", node.share, time);
    }
    if (node.count >= 1 && n > 0 && static_cast<size_t>(n) < sizeof numbers) {
      std::snprintf(numbers + n, sizeof numbers - static_cast<size_t>(n), ". n: %d. average: %0.2f", node.count,
                    time * 1000.0 / node.count);
    }
    out += indent;
    out += name;
    out += ": ";
    out += numbers;
    out += '\n';
  }
  if (node.has_forced_descendant || node.share >= threshold) {
    const std::string deeper = indent + "  ";
    for (const auto& entry : node.children) write_node(out, deeper, entry.first, entry.second, threshold);
  }
}

}  // namespace

ProfileBlock::ProfileBlock(const char* name, bool force_listed, bool top_level)
    : m_name(name), m_record(thread_record()), m_force_listed(force_listed), m_top_level(top_level) {
  start();
}

void ProfileBlock::start() {
  if (m_open) return;
  HiResTimer local;
  // Started before the lock is taken, so waiting for the mutex counts as overhead too.
  local.start();
  std::unique_lock<std::mutex> lock(m_record->mutex);
  ProfileThreadRecord& record = *m_record;
  m_parent = record.innermost;
  record.innermost = this;
  // Being top-level changes only the place in the tree: the block still joins the chain of open
  // blocks, and blocks opened inside it nest under its node.
  ProfileNode& parent_node = (!m_parent || m_top_level) ? record.root : *m_parent->m_node;
  m_node = &parent_node.children[m_name];
  m_node->active = this;

  // The exchange lets one thread through, and with the flag set the blocks that calibrate opens do
  // not calibrate in turn. The lock is dropped meanwhile because those blocks take the same
  // non-recursive mutex.
  if (!g_calibrated.load(std::memory_order_relaxed) && !g_calibrated.exchange(true)) {
    lock.unlock();
    calibrate();
    lock.lock();
  }

  if (m_force_listed && !m_node->force_listed) {
    m_node->force_listed = true;
    for (ProfileBlock* b = m_parent; b && !b->m_node->has_forced_descendant; b = b->m_parent) {
      b->m_node->has_forced_descendant = true;
    }
  }
  ++m_node->count;
  m_open = true;
  m_node->own_overhead += local.elapsed() + g_hidden_cost.load(std::memory_order_relaxed);
  // Restarted last, so that the work above, calibration included, stays out of the measured time.
  m_timer.restart();
}

void ProfileBlock::stop() {
  HiResTimer local;
  local.start();
  std::lock_guard<std::mutex> lock(m_record->mutex);
  if (m_open) {
    m_node->measured += m_timer.elapsed();
    // Another block may have entered the same node since, and its pointer must survive this close.
    if (m_node->active == this) m_node->active = nullptr;
    ProfileThreadRecord& record = *m_record;
    if (record.innermost == this) {
      record.innermost = m_parent;
    } else {
      // Closed out of order: splice it out so that no block keeps pointing at it.
      for (ProfileBlock* b = record.innermost; b; b = b->m_parent) {
        if (b->m_parent == this) {
          b->m_parent = m_parent;
          break;
        }
      }
    }
    m_open = false;
  }
  if (m_node) m_node->own_overhead += local.elapsed();
}

void ProfileBlock::calibrate() {
  g_calibrated.store(true);
  // With the hidden cost at zero, the runs below charge only what their own timers see. Overhead
  // left in the node by earlier calibrations is noted first and subtracted afterwards.
  g_hidden_cost.store(0);
  ProfileThreadRecord& record = *thread_record();
  uint64_t overhead_before = 0;
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    const ProfileNode& parent = record.innermost ? *record.innermost->m_node : record.root;
    const auto it = parent.children.find(g_measure_name);
    if (it != parent.children.end()) overhead_before = it->second.own_overhead;
  }
  constexpr uint64_t runs = 100;
  ProfileNode* node = nullptr;
  HiResTimer timer;
  timer.start();
  for (uint64_t i = 0; i < runs; ++i) {
    ProfileBlock block(g_measure_name);
    node = block.m_node;
  }
  const uint64_t elapsed = timer.elapsed();
  uint64_t seen = 0;
  {
    std::lock_guard<std::mutex> lock(record.mutex);
    seen = node->own_overhead > overhead_before ? node->own_overhead - overhead_before : 0;
  }
  // If 100 runs take 5000 ticks and their counters saw 3200, each later opening is charged 18
  // more.
  g_hidden_cost.store(elapsed > seen ? (elapsed - seen) / runs : 0);
}

// The caller holds the record's mutex. The time so far is banked and the timer restarted, so a
// block reported after 5 seconds and closed 3 seconds later totals 8. Restarting after the
// children are done keeps this walk out of the measured time.
void ProfileBlock::checkpoint(ProfileBlock& block) {
  HiResTimer local;
  local.start();
  ProfileNode& node = *block.m_node;
  node.measured += block.m_timer.elapsed();
  for (auto& entry : node.children) {
    if (entry.second.active) checkpoint(*entry.second.active);
  }
  block.m_timer.restart();
  node.own_overhead += local.elapsed();
}

std::string ProfileBlock::report_text(float threshold) {
  std::string out;
  for (ProfileThreadRecord* record : all_records()) {
    std::lock_guard<std::mutex> lock(record->mutex);
    ProfileNode& root = record->root;
    for (auto& entry : root.children) {
      if (entry.second.active) checkpoint(*entry.second.active);
    }
    // The root has no block or timer, so its time is rebuilt as the sum of its children at each
    // report. Open blocks must be banked before this, and overhead settled before shares are
    // taken.
    root.measured = 0;
    for (const auto& entry : root.children) root.measured += entry.second.measured;
    settle_overhead(root);
    set_percentages(root, root.shown);
    char lost[64];
    std::snprintf(lost, sizeof lost, "Time lost on profile: %g\n",
                  static_cast<double>(HiResTimer::to_seconds(root.cumulative_overhead)));
    out += lost;
    write_node(out, std::string(), "all", root, threshold);
  }
  return out;
}

bool ProfileBlock::report_to_log(float threshold, const std::string& path) {
  // The text is built first: no thread's tree stays locked while the file is written.
  const std::string text = report_text(threshold);
  File file;
  if (!file.open(path, AbstractFile::out | AbstractFile::trunc)) return false;
  const bool written = file.write_all(text.data(), text.size()) == text.size() && file.flush();
  // close comes first in the condition, so the file is closed even after a failed write.
  return file.close() && written;
}

void ProfileBlock::reset_node(ProfileNode& node) {
  node.measured = 0;
  node.shown = 0;
  node.cumulative_overhead = 0;
  node.own_overhead = 0;
  node.share = 0.0;
  node.count = 0;
  // start sets active before m_open and releases the lock while calibrating, so a node can point
  // at a block that is not counted yet; start will count that one itself.
  if (node.active && node.active->m_open) {
    node.count = 1;
    node.active->m_timer.restart();
  }
  for (auto& entry : node.children) reset_node(entry.second);
}

void ProfileBlock::clean_results() {
  for (ProfileThreadRecord* record : all_records()) {
    std::lock_guard<std::mutex> lock(record->mutex);
    reset_node(record->root);
  }
}

}  // namespace varok

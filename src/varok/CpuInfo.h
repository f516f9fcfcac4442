#pragma once
// What the processor says about itself: its generation, its vendor, the features the timer and
// the math code care about, and how fast its cycle counter runs.
#include <array>
#include <cstdint>
#include <vector>

namespace varok {

class CpuInfo {
 public:
  // Detection parts.
  static constexpr unsigned detect_features = 1;
  static constexpr unsigned detect_frequency = 2;

  // Feature bits.
  static constexpr uint8_t feature_fpu = 0x01;
  static constexpr uint8_t feature_cycle_counter = 0x02;
  static constexpr uint8_t feature_fast_system_call = 0x04;
  static constexpr uint8_t feature_fxsr = 0x08;
  static constexpr uint8_t feature_sse = 0x10;

  // Vendor codes.
  static constexpr int32_t vendor_intel = 0;
  static constexpr int32_t vendor_amd = 1;
  static constexpr int32_t vendor_cyrix = 2;
  static constexpr int32_t vendor_centaur = 3;
  static constexpr int32_t vendor_umc = 4;
  static constexpr int32_t vendor_nexgen = 5;
  static constexpr int32_t vendor_rise = 6;
  static constexpr int32_t vendor_transmeta = 7;
  static constexpr int32_t vendor_unknown = -1;

  // One identification answer as EAX, EBX, EDX, ECX: the order in which leaf 0 spells the vendor.
  using Leaf = std::array<uint32_t, 4>;

  // Identifies the processor on a thread bound to it (the cycle counters of processors need not
  // agree), or on the calling thread when the index is negative. When the thread cannot be bound
  // nothing is detected and every value keeps its default.
  CpuInfo(int processor, unsigned parts);
  // From recorded answers (standard leaves from 0, extended leaves from 0x80000000), as if the
  // processor had given them; the frequency is not measured.
  CpuInfo(std::vector<Leaf> standard, std::vector<Leaf> extended);

  // 3 for a 386, 4 for a 486 or later, -1 when not detected (or not an x86).
  int32_t family() const { return m_family; }
  // 2 when the division test marks a Cyrix part, else -1.
  int32_t vendor_hint() const { return m_vendor_hint; }
  // From the vendor text of leaf 0; the vendor hint without identification answers.
  int32_t vendor() const;
  // Cycle-counter ticks per second; 0 until measured.
  uint64_t frequency() const { return m_frequency; }
  uint8_t features() const { return m_features; }
  bool has_fpu() const { return (m_features & feature_fpu) != 0; }
  bool has_cycle_counter() const { return (m_features & feature_cycle_counter) != 0; }
  bool has_fast_system_call() const { return (m_features & feature_fast_system_call) != 0; }
  bool has_fxsr() const { return (m_features & feature_fxsr) != 0; }
  bool has_sse() const { return (m_features & feature_sse) != 0; }

  bool has_table() const { return !m_table.empty(); }
  // The answer of a standard or extended leaf; null when the processor has no such leaf.
  const Leaf* leaf(uint32_t id) const;

  // The vendor code of a 12-character vendor text.
  static int32_t vendor_code(const char* text12);

  void detect(unsigned parts);

 private:
  void read_leaves();
  void read_features();
  uint64_t measure_frequency() const;

  int32_t m_family = -1;
  int32_t m_vendor_hint = -1;
  uint64_t m_frequency = 0;
  std::vector<Leaf> m_table;
  uint32_t m_standard_count = 0;
  uint8_t m_features = 0;
};

// The process-wide identification of processor 0 with both parts, made at the first call.
const CpuInfo& cpu_info();

}  // namespace varok

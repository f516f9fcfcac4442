/*
 * Builds a picture of an x86 processor from flag probes and CPUID answers. Detection settles the
 * family first, then copies the leaves into one table, derives the feature bits from it, and last
 * times the cycle counter, which depends on those bits. Recorded answers can stand in for the live
 * leaves and then pass through the same feature code. Lookups go through leaf(), which serves both
 * vendor() and read_features(), while cpu_info() keeps one shared result for the process.
 */
#include "src/varok/CpuInfo.h"

#include <cstring>
#include <utility>

#include "platform/Clock.h"
#include "platform/Cpu.h"

namespace varok {
namespace {

constexpr uint32_t extended_base = 0x80000000u;
// A hypervisor may report any highest leaf; no processor has more than a few dozen.
constexpr uint32_t max_leaves = 256;
constexpr uint64_t fallback_frequency = 100000000;

CpuInfo::Leaf ask(uint32_t id) {
  const platform::CpuidLeaf r = platform::cpuid(id);
  // EDX goes before ECX, so index 2 of a Leaf is EDX and index 3 is ECX; vendor() relies on this
  // to spell the text from indexes 1, 2 and 3 in turn.
  return {r.eax, r.ebx, r.edx, r.ecx};
}

void spell(uint32_t word, char* out) {
  // The lowest byte comes first: 0x756E6547 gives 47, 65, 6E, 75, which reads "Genu". No
  // terminator is written.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((word >> (8 * i)) & 0xFF);
}

}  // namespace

CpuInfo::CpuInfo(int processor, unsigned parts) {
  if (processor < 0) {
    detect(parts);
    return;
  }
  // The context pointer carries the object and the parts to the callback. The job is a local, so
  // the callback has to finish before run_on_processor() returns.
  struct Job {
    CpuInfo* self;
    unsigned parts;
  } job{this, parts};
  platform::run_on_processor(
      processor, [](void* context) {
        auto* j = static_cast<Job*>(context);
        j->self->detect(j->parts);
      },
      &job);
}

CpuInfo::CpuInfo(std::vector<Leaf> standard, std::vector<Leaf> extended) {
  m_family = 4;
  m_standard_count = static_cast<uint32_t>(standard.size());
  m_table = std::move(standard);
  // Extended answers without standard ones are dropped, so an empty standard list leaves
  // has_table() false.
  if (m_standard_count != 0) m_table.insert(m_table.end(), extended.begin(), extended.end());
  read_features();
}

int32_t CpuInfo::vendor() const {
  const Leaf* l0 = leaf(0);
  // The hint counts only without leaf 0; a text that is present but not known gives vendor_unknown
  // even when a hint is set.
  if (!l0) return m_vendor_hint;
  char text[12];
  spell((*l0)[1], text);
  spell((*l0)[2], text + 4);
  spell((*l0)[3], text + 8);
  return vendor_code(text);
}

int32_t CpuInfo::vendor_code(const char* text12) {
  static const struct {
    const char* text;
    int32_t code;
  } known[] = {
      {"GenuineIntel", vendor_intel}, {"AuthenticAMD", vendor_amd},      {"AMD ISBETTER", vendor_amd},
      {"CyrixInstead", vendor_cyrix}, {"CentaurHauls", vendor_centaur},  {"UMC UMC UMC ", vendor_umc},
      {"NexGenDriven", vendor_nexgen}, {"RiseRiseRise", vendor_rise},    {"GenuineTMx86", vendor_transmeta},
  };
  for (const auto& k : known) {
    if (std::memcmp(text12, k.text, 12) == 0) return k.code;
  }
  return vendor_unknown;
}

const CpuInfo::Leaf* CpuInfo::leaf(uint32_t id) const {
  if (id < extended_base) return id < m_standard_count ? &m_table[id] : nullptr;
  // Extended leaves follow the standard ones directly. With 5 standard and 3 extended leaves,
  // 0x80000002 has index 2, which is below 8 - 5, and lands on m_table[7].
  const uint32_t index = id - extended_base;
  return index < m_table.size() - m_standard_count ? &m_table[m_standard_count + index] : nullptr;
}

void CpuInfo::detect(unsigned parts) {
  if (!platform::cpu_is_x86()) return;
  m_family = 3;
  bool has_id = false;
  if (platform::cpu_alignment_flag_toggles()) {
    m_family = 4;
    has_id = platform::cpu_id_flag_toggles();
  }
  if (has_id && platform::cpu_division_keeps_flags()) m_vendor_hint = vendor_cyrix;
  // Frequency alone also needs the leaves and features, because measure_frequency() first asks
  // whether there is a cycle counter.
  if ((parts & (detect_features | detect_frequency)) != 0) {
    if (has_id) read_leaves();
    read_features();
  }
  if ((parts & detect_frequency) != 0) m_frequency = measure_frequency();
}

void CpuInfo::read_leaves() {
  m_table.clear();
  const Leaf first = ask(0);
  // Leaf 0 names the highest leaf, so the count is one more: 0x16 gives 23 leaves. Comparing
  // before adding keeps 0xFFFFFFFF from wrapping to 0.
  const uint32_t standard = first[0] < max_leaves ? first[0] + 1 : max_leaves;
  for (uint32_t i = 0; i < standard; ++i) m_table.push_back(i == 0 ? first : ask(i));
  m_standard_count = standard;
  // Older processors answer an unknown leaf with leaf 0's answer (or with garbage); only a
  // distinct answer with the top bit set names a real highest extended leaf.
  const Leaf ext = ask(extended_base);
  if (ext != first && (ext[0] & extended_base) != 0) {
    const uint32_t count = ext[0] - extended_base < max_leaves ? ext[0] - extended_base + 1 : max_leaves;
    for (uint32_t i = 0; i < count; ++i) m_table.push_back(i == 0 ? ext : ask(extended_base + i));
  }
}

void CpuInfo::read_features() {
  m_features = 0;
  const Leaf* l1 = leaf(1);
  const uint32_t edx = l1 ? (*l1)[2] : 0;
  if (has_table()) {
    if ((edx & (1u << 0)) != 0) m_features |= feature_fpu;
    if ((edx & (1u << 4)) != 0) {
      // The counter is read once here, before the timer relies on it, so that a processor that
      // claims it but faults on it fails at detection and not in the middle of a run.
      (void)platform::cycle_counter();
      m_features |= feature_cycle_counter;
    }
    if ((edx & (1u << 11)) != 0) {
      // Early Pentium Pro steppings report SYSENTER without supporting it.
      const uint32_t signature = (*l1)[0];
      const uint32_t family = (signature >> 8) & 0xF;
      const uint32_t model = (signature >> 4) & 0xF;
      const uint32_t stepping = signature & 0xF;
      // Signature 0x612 splits into family 6, model 1, stepping 2 and counts as faulty for this
      // vendor; 0x633 does not.
      const bool faulty = vendor() == vendor_intel && family == 6 && model < 3 && stepping < 3;
      if (!faulty) m_features |= feature_fast_system_call;
    }
  } else if (platform::cpu_fpu_answers()) {
    m_features |= feature_fpu;
  }
  // FXSR is recorded only when the SSE bit is set too, and SSE itself also has to pass an
  // execution test.
  if ((edx & (1u << 25)) != 0) {
    if ((edx & (1u << 24)) != 0) m_features |= feature_fxsr;
    if (platform::cpu_sse_executes()) m_features |= feature_sse;
  }
}

uint64_t CpuInfo::measure_frequency() const {
  const int64_t performance_frequency = platform::performance_frequency();
  if (!has_cycle_counter() || performance_frequency <= 0) return fallback_frequency;
  constexpr int passes = 20;
  long double sum = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const int64_t p0 = platform::performance_counter();
    const uint64_t c0 = platform::cycle_counter();
    int64_t p1 = p0;
    for (int i = 0; i < 1000; ++i) p1 = platform::performance_counter();
    const uint64_t c1 = platform::cycle_counter();
    // A counter that did not move (or went back) cannot time anything.
    if (p1 <= p0) return fallback_frequency;
    // Ticks per second for this pass: 75000 cycles over 250 counts of a 10000000 Hz counter give
    // 3000000000. Floating point keeps the product from overflowing 64 bits.
    sum += static_cast<long double>(c1 - c0) * performance_frequency / static_cast<long double>(p1 - p0);
  }
  return static_cast<uint64_t>(sum / passes);
}

const CpuInfo& cpu_info() {
  static const CpuInfo info(0, CpuInfo::detect_features | CpuInfo::detect_frequency);
  return info;
}

}  // namespace varok

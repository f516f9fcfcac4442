/*
 * Checks how processor facts are derived from a table of CPUID leaves. Most tests hand CpuInfo
 * recorded leaves built by the helpers here, so vendor and feature rules can be checked for
 * processors other than the one running. Leaf 0 yields the vendor, leaf 1 the signature and
 * feature bits, and some features depend on both. The last tests detect the real machine and
 * accept that there may be nothing to detect.
 */
#include "src/varok/CpuInfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/Cpu.h"

namespace {

using varok::CpuInfo;

// Packs four characters as a little-endian register holds them, first character lowest: "Genu"
// gives 0x756E6547. The step through unsigned char keeps a character above 127 from spreading its
// sign over the higher bytes.
uint32_t word(const char* four) {
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) w |= static_cast<uint32_t>(static_cast<unsigned char>(four[i])) << (8 * i);
  return w;
}

// Leaf 0 as EAX, EBX, EDX, ECX: the vendor text reads from the second word on.
CpuInfo::Leaf vendor_leaf(const char* text12, uint32_t highest = 1) {
  // The first word is the highest leaf number. The text follows in three pieces, for Intel "Genu",
  // "ineI" and "ntel", and must be twelve characters long, as fewer would be read past their end.
  return {highest, word(text12), word(text12 + 4), word(text12 + 8)};
}

// The feature bits go third, because EDX is stored before ECX in a leaf.
CpuInfo::Leaf leaf1(uint32_t signature, uint32_t edx) { return {signature, 0, edx, 0}; }

// Only the base fields are filled, so each number must fit in four bits: family 15, model 1,
// stepping 0 gives 0xF10.
uint32_t signature(uint32_t family, uint32_t model, uint32_t stepping) {
  return (family << 8) | (model << 4) | stepping;
}

// Bits of the EDX word that leaf 1 returns.
constexpr uint32_t fpu = 1u << 0;
constexpr uint32_t tsc = 1u << 4;
constexpr uint32_t sep = 1u << 11;
constexpr uint32_t fxsr = 1u << 24;
constexpr uint32_t sse = 1u << 25;

}  // namespace

TEST(CpuInfo, VendorCodesFollowTheVendorText) {
  const struct {
    const char* text;
    int32_t code;
  } cases[] = {
      {"GenuineIntel", 0}, {"AuthenticAMD", 1}, {"AMD ISBETTER", 1}, {"CyrixInstead", 2}, {"CentaurHauls", 3},
      {"UMC UMC UMC ", 4}, {"NexGenDriven", 5}, {"RiseRiseRise", 6}, {"GenuineTMx86", 7}, {"HygonGenuine", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CpuInfo::vendor_code(c.text), c.code) << c.text;
    // The same text goes through the packed words of leaf 0 as well, which would expose a wrong
    // register order. An unlisted vendor gives -1, and both AMD texts give 1.
    const CpuInfo recorded({vendor_leaf(c.text)}, {});
    EXPECT_EQ(recorded.vendor(), c.code) << c.text << " read from leaf 0";
  }
}

TEST(CpuInfo, WithoutAnIdentificationTableTheVendorIsTheHint) {
  // Spelled out: two bare braces would pick the constructor that detects this machine.
  const CpuInfo info(std::vector<CpuInfo::Leaf>{}, std::vector<CpuInfo::Leaf>{});
  EXPECT_FALSE(info.has_table());
  EXPECT_EQ(info.leaf(0), nullptr);
  EXPECT_EQ(info.vendor(), info.vendor_hint());
  EXPECT_EQ(info.vendor(), -1);
}

TEST(CpuInfo, FeaturesComeFromLeafOne) {
  const CpuInfo info({vendor_leaf("AuthenticAMD"), leaf1(signature(15, 1, 0), fpu | tsc)}, {});
  EXPECT_TRUE(info.has_fpu());
  EXPECT_TRUE(info.has_cycle_counter());
  EXPECT_FALSE(info.has_fast_system_call());
  EXPECT_FALSE(info.has_fxsr());
  EXPECT_FALSE(info.has_sse());

  const CpuInfo bare({vendor_leaf("AuthenticAMD"), leaf1(signature(15, 1, 0), 0)}, {});
  EXPECT_EQ(bare.features(), 0);
}

// The fast system call bit is set in every case, so only the signature and vendor decide. Refusal
// takes Intel, family 6, and both a low model and a low stepping: 1 and 1 is refused, while model
// 3 with stepping 1 and model 1 with stepping 3 pass. AMD with the refused numbers passes too.
TEST(CpuInfo, FastSystemCallIsRefusedOnlyToEarlyPentiumPros) {
  const struct {
    const char* vendor;
    uint32_t family, model, stepping;
    bool usable;
  } cases[] = {
      {"GenuineIntel", 6, 1, 1, false}, {"GenuineIntel", 6, 2, 2, false}, {"GenuineIntel", 6, 3, 1, true},
      {"GenuineIntel", 6, 1, 3, true},  {"GenuineIntel", 5, 1, 1, true},  {"AuthenticAMD", 6, 1, 1, true},
  };
  for (const auto& c : cases) {
    const CpuInfo info({vendor_leaf(c.vendor), leaf1(signature(c.family, c.model, c.stepping), sep)}, {});
    EXPECT_EQ(info.has_fast_system_call(), c.usable)
        << c.vendor << " family " << c.family << " model " << c.model << " stepping " << c.stepping;
  }
}

TEST(CpuInfo, FxsrAndSseCountOnlyWithTheSseBit) {
  // The fxsr bit alone is not enough: has_fxsr stays false until the sse bit is there as well.
  const CpuInfo without({vendor_leaf("GenuineIntel"), leaf1(0, fxsr)}, {});
  EXPECT_FALSE(without.has_fxsr());
  EXPECT_FALSE(without.has_sse());

  const CpuInfo with({vendor_leaf("GenuineIntel"), leaf1(0, fxsr | sse)}, {});
  EXPECT_TRUE(with.has_fxsr());
  // The recorded bit is not the whole answer here: the result also depends on the machine that
  // runs the test, so it is compared with the platform's own trial.
  EXPECT_EQ(with.has_sse(), platform::cpu_sse_executes()) << "SSE is believed only once it has run";
}

TEST(CpuInfo, LeavesAreFoundByStandardAndExtendedNumber) {
  // The second list holds the extended leaves, counted from 0x80000000. 0x80000001 is thus its
  // second entry, the one with 0x55; the number in its first entry is the highest one present.
  const CpuInfo info({vendor_leaf("GenuineIntel", 1), leaf1(7, 0)},
                     {{0x80000001u, 1, 2, 3}, {0, 0, 0, 0x55}});
  ASSERT_NE(info.leaf(1), nullptr);
  EXPECT_EQ((*info.leaf(1))[0], 7u);
  EXPECT_EQ(info.leaf(2), nullptr);
  ASSERT_NE(info.leaf(0x80000001u), nullptr);
  EXPECT_EQ((*info.leaf(0x80000001u))[3], 0x55u);
  EXPECT_EQ(info.leaf(0x80000002u), nullptr);
}

TEST(CpuInfo, TheProcessorIdentifiesItself) {
  const CpuInfo& info = varok::cpu_info();
  // Elsewhere than on x86 there is no CPUID to ask, so the shared info must report nothing and the
  // rest of the test is left out.
  if (!platform::cpu_is_x86()) {
    EXPECT_EQ(info.family(), -1);
    EXPECT_EQ(info.features(), 0) << "the timer falls back to the performance counter";
    return;
  }
  // Asks for the features only, so the frequency is expected to stay 0 below even where a cycle
  // counter exists.
  const CpuInfo here(-1, CpuInfo::detect_features);
  EXPECT_EQ(here.family(), 4);
  ASSERT_TRUE(here.has_table());
  ASSERT_NE(here.leaf(0), nullptr);
  // The first word of leaf 0 is the highest leaf number, so this looks up the last standard leaf.
  EXPECT_NE(here.leaf((*here.leaf(0))[0]), nullptr) << "every leaf up to the highest is kept";
  EXPECT_TRUE(here.has_fpu());
  EXPECT_EQ(here.frequency(), 0u) << "the frequency is a part of its own";
  // The shared info may lack a table even on x86, so it is compared with the fresh one only when
  // it has one.
  if (info.has_table()) {
    EXPECT_EQ(info.vendor(), here.vendor());
    EXPECT_EQ(info.has_cycle_counter(), here.has_cycle_counter());
    if (info.has_cycle_counter()) {
      EXPECT_GT(info.frequency(), 0u);
    }
  } else {
    EXPECT_EQ(info.family(), -1) << "processor 0 could not be bound: nothing detected";
  }
}

TEST(CpuInfo, NoPartsMeansNoTable) {
  const CpuInfo info(-1, 0);
  EXPECT_FALSE(info.has_table());
  EXPECT_EQ(info.features(), 0);
  EXPECT_EQ(info.frequency(), 0u);
}

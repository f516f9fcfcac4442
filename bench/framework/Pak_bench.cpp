// Reads from a pak archive beside memcpy of the same bytes: a large entry read in 64 KB blocks
// (the descrambling copy out of the mapping), and many small files opened, read and closed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/media/PakFormat.h"
#include "framework/media/PakInterface.h"

namespace {

// Measures pak reads against memcpy of the same bytes. The first benchmark to run builds one
// archive holding a 16 MB entry and 256 small files cut from it, writes it to /tmp and adds it to
// the global pak interface; both benchmarks then share it. Each iteration times the pak half and
// the memcpy half separately and sums them. The benchmark's own time covers both halves, so the
// comparison is in the counters.
constexpr size_t kLarge = 16 << 20;
constexpr int kSmallFiles = 256;
// 256 files of 4096 bytes take the first 1 MB of the large entry, so each slice has its full
// length.
constexpr size_t kSmall = 4096;

struct Archive {
  std::string path = "/tmp/pak_bench_" + std::to_string(::getpid()) + ".pak";
  std::string large;
  Archive() {
    large.resize(kLarge);
    // The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0, byte 256 is
    // 2.
    for (size_t i = 0; i < kLarge; ++i) large[i] = static_cast<char>(i * 131 + (i >> 7));
    std::vector<PakSource> entries{{"data\\large.bin", large, 0}};
    for (int i = 0; i < kSmallFiles; ++i)
      entries.push_back({"data\\small\\" + std::to_string(i) + ".xml", large.substr(i * kSmall, kSmall), 0});
    std::string pak, error;
    BuildPak(entries, pak, error);
    // The temporary stream closes at the end of this statement, so the archive is complete on disk
    // before it is added below.
    std::ofstream(path, std::ios::binary) << pak;
    gPakInterface->AddPakFile(path);
  }
  ~Archive() { std::remove(path.c_str()); }
};

Archive& archive() {
  static Archive a;
  return a;
}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PakLargeRead_vs_memcpy(benchmark::State& state) {
  Archive& a = archive();
  std::vector<char> target(kLarge);
  double pak_time = 0, copy_time = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    PakFile* f = p_fopen("data/large.bin", "rb");
    // 16 MB is exactly 256 blocks of 65536, so the last full block ends at the buffer's end.
    for (size_t done = 0; done < kLarge;) done += p_fread(target.data() + done, 1, 65536, f);
    p_fclose(f);
    pak_time += seconds_since(t0);
    benchmark::DoNotOptimize(target.data());
    auto t1 = Clock::now();
    for (size_t done = 0; done < kLarge; done += 65536) std::memcpy(target.data() + done, a.large.data() + done, 65536);
    copy_time += seconds_since(t1);
    benchmark::ClobberMemory();
  }
  double mb = static_cast<double>(kLarge) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["pak_MBps"] = mb / pak_time;
  state.counters["memcpy_MBps"] = mb / copy_time;
  // Speed relative to memcpy: 4 ms of copying against 8 ms of pak reads gives 0.5.
  state.counters["pak_vs_memcpy"] = copy_time / pak_time;
}
BENCHMARK(BM_PakLargeRead_vs_memcpy)->Unit(benchmark::kMillisecond);

void BM_PakSmallFiles_vs_memcpy(benchmark::State& state) {
  Archive& a = archive();
  std::vector<char> target(kSmall);
  std::vector<std::string> names;
  // Capitals and forward slashes, where the entries were stored in lower case with backslashes, so
  // each open also exercises the name matching.
  for (int i = 0; i < kSmallFiles; ++i) names.push_back("Data/Small/" + std::to_string(i) + ".xml");
  double pak_time = 0, copy_time = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (const std::string& name : names) {
      PakFile* f = p_fopen(name.c_str(), "rb");
      p_fread(target.data(), 1, kSmall, f);
      p_fclose(f);
      benchmark::DoNotOptimize(target.data());
    }
    pak_time += seconds_since(t0);
    auto t1 = Clock::now();
    for (int i = 0; i < kSmallFiles; ++i) {
      std::memcpy(target.data(), a.large.data() + i * kSmall, kSmall);
      benchmark::DoNotOptimize(target.data());
    }
    copy_time += seconds_since(t1);
  }
  double mb = static_cast<double>(kSmall) * kSmallFiles * static_cast<double>(state.iterations()) / 1e6;
  state.counters["pak_MBps"] = mb / pak_time;
  state.counters["memcpy_MBps"] = mb / copy_time;
  state.counters["pak_vs_memcpy"] = copy_time / pak_time;
}
BENCHMARK(BM_PakSmallFiles_vs_memcpy);

}  // namespace

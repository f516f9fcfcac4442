// Writing and reading a save-sized object graph through the object streams, in memory and
// through a file, beside plain fwrite/fread of the same bytes and beside Boost.Serialization's
// binary archives carrying the same graph in memory. The ratios printed at the end (our graphs
// per second over Boost's, medians of the paired runs) should be at least 1.5 both ways; run
// with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true to pair them.
//
// The loops above measure streams whose bookkeeping is warm; the player's first load and save
// of a run are not. The FirstUse benchmarks therefore start this program again for every
// iteration and time one write or read in the new process (its processor time, page faults
// included), with the memory it touches for the first time beside it ("fresh_KB", from the
// minor page faults); their ratios to Boost's (whose first use sets up its own tables) should be
// at least 1.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#ifdef VAROK_BOOST_SERIALIZATION
#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#endif

#include "src/varok/AbstractFactory.h"
#include "src/varok/FileBuf.h"
#include "src/varok/Log.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/Stream.h"

namespace {

using namespace varok;

// Something like a level object of a save: texts, numbers, a few containers and links.
class SaveItem : public io::Object {
 public:
  std::string name;
  std::string picture;
  std::vector<float> position;
  std::map<std::string, int32_t> counters;
  std::vector<PtrRefsHandle<SaveItem>> parts;
  PtrRefsHandle<SaveItem> group;  // shared by many
  SaveItem* owner = nullptr;      // a plain back pointer
  uint32_t state = 0;
  bool taken = false;

  void write(io::OStream& out) const override {
    out.write_u8(0);
    out.write_string(name);
    out.write_string(picture);
    io::write_value(out, position);
    io::write_value(out, counters);
    io::write_value(out, parts);
    io::write_value(out, group);
    io::write_ptr(out, owner);
    out.write_u32(state).write_bool(taken);
  }
  void read(io::IStream& in) override {
    in.read_u8();
    in.read_string(name);
    in.read_string(picture);
    io::read_value(in, position);
    io::read_value(in, counters);
    io::read_value(in, parts);
    io::read_value(in, group);
    owner = io::read_ptr<SaveItem>(in);
    state = in.read_u32();
    taken = in.read_bool();
  }
};
Factory<SaveItem> save_item_factory("class varok::bench::SaveItem");

// The program runs with every log level off unless its ".log.ini" says otherwise; so do these
// runs, or the discarded object trace would be timed as if someone read it.
const bool log_off = [] {
  log_set_global_levels(log_all_levels, 0);
  return true;
}();

constexpr int group_count = 20;
constexpr int item_count = 200;
constexpr int parts_per_item = 20;
constexpr int object_count = 1 + group_count + item_count * (1 + parts_per_item);

PtrRefsHandle<SaveItem> make_graph() {
  auto root = make_refs<SaveItem>();
  root->name = "level";
  std::vector<PtrRefsHandle<SaveItem>> groups;
  for (int g = 0; g < group_count; ++g) {
    auto group = make_refs<SaveItem>();
    group->name = "group_" + std::to_string(g);
    groups.push_back(group);
  }
  for (int i = 0; i < item_count; ++i) {
    auto item = make_refs<SaveItem>();
    item->name = "object_" + std::to_string(i);
    item->picture = "data/levels/garden/objects/object_" + std::to_string(i) + ".png";
    item->position = {float(i), float(i) * 0.5f, 1.0f};
    item->counters = {{"clicks", i}, {"hints", i % 3}};
    item->group = groups[static_cast<size_t>(i % group_count)];
    item->owner = root.get();
    for (int p = 0; p < parts_per_item; ++p) {
      auto part = make_refs<SaveItem>();
      part->name = "part_" + std::to_string(p);
      part->position = {float(p), 0.0f};
      part->owner = item.get();
      part->group = item->group;
      item->parts.push_back(part);
    }
    root->parts.push_back(item);
  }
  return root;
}

void write_graph(std::streambuf& buffer, const PtrRefsHandle<SaveItem>& root) {
  io::OStream out(&buffer);
  out.write_header();
  io::write_value(out, root);
}

void read_graph(std::streambuf& buffer) {
  io::IStream in(&buffer);
  in.read_header();
  PtrRefsHandle<SaveItem> root;
  io::read_value(in, root);
  benchmark::DoNotOptimize(root.get());
}

std::string serialized(const PtrRefsHandle<SaveItem>& root) {
  io::MemBuf buffer;
  write_graph(buffer, root);
  return std::string(buffer.data(), buffer.size());
}

std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void set_counters(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["objects"] =
      benchmark::Counter(object_count, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}

void BM_ObjectStream_WriteMemory(benchmark::State& state) {
  auto root = make_graph();
  size_t bytes = 0;
  for (auto _ : state) {
    io::MemBuf buffer;
    write_graph(buffer, root);
    bytes = buffer.size();
  }
  set_counters(state, bytes);
}
BENCHMARK(BM_ObjectStream_WriteMemory);

void BM_ObjectStream_ReadMemory(benchmark::State& state) {
  std::string bytes = serialized(make_graph());
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    buffer.pubseekpos(0, std::ios_base::in);
    read_graph(buffer);
  }
  set_counters(state, bytes.size());
}
BENCHMARK(BM_ObjectStream_ReadMemory);

void BM_ObjectStream_WriteFile(benchmark::State& state) {
  auto root = make_graph();
  const std::string path = temp_path("varok_object_stream_bench.bin");
  size_t bytes = serialized(root).size();
  for (auto _ : state) {
    io::FileBuf file(path, AbstractFile::out | AbstractFile::trunc | AbstractFile::binary);
    write_graph(file, root);
    file.close();
  }
  std::filesystem::remove(path);
  set_counters(state, bytes);
}
BENCHMARK(BM_ObjectStream_WriteFile);

void BM_ObjectStream_ReadFile(benchmark::State& state) {
  std::string bytes = serialized(make_graph());
  const std::string path = temp_path("varok_object_stream_bench_read.bin");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  for (auto _ : state) {
    io::FileBuf file(path, AbstractFile::in | AbstractFile::binary);
    read_graph(file);
  }
  std::filesystem::remove(path);
  set_counters(state, bytes.size());
}
BENCHMARK(BM_ObjectStream_ReadFile);

// The peers: the same bytes through stdio, with no objects made or walked.
void BM_Raw_Fwrite(benchmark::State& state) {
  std::string bytes = serialized(make_graph());
  const std::string path = temp_path("varok_object_stream_bench_raw.bin");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::filesystem::remove(path);
  set_counters(state, bytes.size());
}
BENCHMARK(BM_Raw_Fwrite);

void BM_Raw_Fread(benchmark::State& state) {
  std::string bytes = serialized(make_graph());
  const std::string path = temp_path("varok_object_stream_bench_raw_read.bin");
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string back(bytes.size(), '\0');
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(back.data(), 1, back.size(), f));
    std::fclose(f);
  }
  std::filesystem::remove(path);
  set_counters(state, bytes.size());
}
BENCHMARK(BM_Raw_Fread);

#ifdef VAROK_BOOST_SERIALIZATION
// The same graph for Boost.Serialization: shared pointers where ours has counted handles, the
// back pointer raw in both. Boost tracks every object written through a pointer, so a shared
// group and a back pointer are written once and read back as the same object, as ours are.
class BoostItem {
 public:
  std::string name;
  std::string picture;
  std::vector<float> position;
  std::map<std::string, int32_t> counters;
  std::vector<std::shared_ptr<BoostItem>> parts;
  std::shared_ptr<BoostItem> group;
  BoostItem* owner = nullptr;
  uint32_t state = 0;
  bool taken = false;

  template <class Archive>
  void serialize(Archive& archive, unsigned /*version*/) {
    archive & name & picture & position & counters & parts & group & owner & state & taken;
  }
};

// A copy of our graph, object for object, with the same sharing.
std::shared_ptr<BoostItem> boost_graph(const PtrRefsHandle<SaveItem>& root) {
  std::unordered_map<const SaveItem*, std::shared_ptr<BoostItem>> made;
  auto copy = [&](auto& self, const SaveItem* item) -> std::shared_ptr<BoostItem> {
    if (!item) return nullptr;
    if (auto it = made.find(item); it != made.end()) return it->second;
    auto twin = std::make_shared<BoostItem>();
    made.emplace(item, twin);
    twin->name = item->name;
    twin->picture = item->picture;
    twin->position = item->position;
    twin->counters = item->counters;
    for (const auto& part : item->parts) twin->parts.push_back(self(self, part.get()));
    twin->group = self(self, item->group.get());
    twin->owner = self(self, item->owner).get();
    twin->state = item->state;
    twin->taken = item->taken;
    return twin;
  };
  return copy(copy, root.get());
}

void write_boost(std::streambuf& buffer, const std::shared_ptr<BoostItem>& root) {
  boost::archive::binary_oarchive out(buffer);
  out << root;
}

void BM_Boost_WriteMemory(benchmark::State& state) {
  auto graph = make_graph();
  auto root = boost_graph(graph);
  size_t bytes = 0;
  for (auto _ : state) {
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    write_boost(buffer, root);
    bytes = static_cast<size_t>(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::out));
  }
  set_counters(state, bytes);
}
BENCHMARK(BM_Boost_WriteMemory);

void BM_Boost_ReadMemory(benchmark::State& state) {
  std::stringbuf buffer(std::ios_base::in | std::ios_base::out | std::ios_base::binary);
  auto graph = make_graph();
  write_boost(buffer, boost_graph(graph));
  const size_t bytes = buffer.str().size();
  for (auto _ : state) {
    buffer.pubseekpos(0, std::ios_base::in);
    boost::archive::binary_iarchive in(buffer);
    std::shared_ptr<BoostItem> root;
    in >> root;
    benchmark::DoNotOptimize(root.get());
  }
  set_counters(state, bytes);
}
BENCHMARK(BM_Boost_ReadMemory);
#endif

// ---------------------------------------------------------------------------------------------
// First use, each in a process of its own.

enum class FirstUse { ours_write, ours_read, boost_write, boost_read };
constexpr const char* first_use_names[] = {"ours_write", "ours_read", "boost_write", "boost_read"};
constexpr const char* child_flag = "--first-use-child";

std::string first_use_file(bool boost) {
  return temp_path(boost ? "varok_object_stream_bench_first_boost.bin" : "varok_object_stream_bench_first.bin");
}

std::string file_bytes(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.append(chunk, got);
    std::fclose(f);
  }
  return bytes;
}

void put_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The processor time of this thread (page faults included) and its minor faults so far.
struct Usage {
  double seconds;
  long faults;
  static Usage now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return {static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9, r.ru_minflt};
  }
};

// Runs one first use in this (new) process and prints its seconds and minor faults. What it
// works on (the graph, the bytes to read) is made before the clock starts; what it made is
// destroyed after the clock stops, on both sides alike.
int run_first_use_child(const char* what) {
  int kind = -1;
  for (int k = 0; k < 4; ++k) {
    if (std::strcmp(what, first_use_names[k]) == 0) kind = k;
  }
  Usage before{};
  Usage after{};
  switch (static_cast<FirstUse>(kind)) {
    case FirstUse::ours_write: {
      auto root = make_graph();
      io::MemBuf buffer;
      before = Usage::now();
      write_graph(buffer, root);
      after = Usage::now();
      break;
    }
    case FirstUse::ours_read: {
      const std::string bytes = file_bytes(first_use_file(false));
      if (bytes.empty()) return 1;
      io::MemBuf buffer;
      buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      PtrRefsHandle<SaveItem> root;
      before = Usage::now();
      {
        io::IStream in(&buffer);
        in.read_header();
        io::read_value(in, root);
      }
      after = Usage::now();
      if (!root) return 1;
      break;
    }
#ifdef VAROK_BOOST_SERIALIZATION
    case FirstUse::boost_write: {
      auto graph = make_graph();
      auto root = boost_graph(graph);
      std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
      before = Usage::now();
      write_boost(buffer, root);
      after = Usage::now();
      break;
    }
    case FirstUse::boost_read: {
      const std::string bytes = file_bytes(first_use_file(true));
      if (bytes.empty()) return 1;
      std::stringbuf buffer(bytes, std::ios_base::in | std::ios_base::binary);
      std::shared_ptr<BoostItem> root;
      before = Usage::now();
      {
        boost::archive::binary_iarchive in(buffer);
        in >> root;
      }
      after = Usage::now();
      if (!root) return 1;
      break;
    }
#endif
    default:
      return 1;
  }
  std::printf("%.9f %ld\n", after.seconds - before.seconds, after.faults - before.faults);
  return 0;
}

// Starts this program for one first use; false when it could not tell.
bool first_use_in_new_process(FirstUse kind, double& seconds, long& faults) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return false;
  self[n] = 0;
  const std::string command =
      std::string("'") + self + "' " + child_flag + " " + first_use_names[static_cast<int>(kind)];
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return false;
  const bool read = std::fscanf(child, "%lf %ld", &seconds, &faults) == 2;
  return pclose(child) == 0 && read;
}

void first_use(benchmark::State& state, FirstUse kind) {
  if (kind == FirstUse::ours_read) put_file(first_use_file(false), serialized(make_graph()));
#ifdef VAROK_BOOST_SERIALIZATION
  if (kind == FirstUse::boost_read) {
    std::stringbuf buffer(std::ios_base::out | std::ios_base::binary);
    auto graph = make_graph();
    write_boost(buffer, boost_graph(graph));
    put_file(first_use_file(true), buffer.str());
  }
#endif
  long faults_sum = 0;
  for (auto _ : state) {
    double seconds = 0;
    long faults = 0;
    if (!first_use_in_new_process(kind, seconds, faults)) {
      state.SkipWithError("the first use in a new process failed");
      break;
    }
    state.SetIterationTime(seconds);
    faults_sum += faults;
  }
  if (state.iterations() > 0) {
    state.counters["fresh_KB"] = static_cast<double>(faults_sum) / static_cast<double>(state.iterations()) *
                                 static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
  }
  state.counters["objects"] = benchmark::Counter(object_count, benchmark::Counter::kIsIterationInvariantRate);
}

// Every iteration starts a process: a fixed count keeps a run to a second or two.
constexpr int first_use_iterations = 15;

void BM_ObjectStream_FirstUseWrite(benchmark::State& state) { first_use(state, FirstUse::ours_write); }
BENCHMARK(BM_ObjectStream_FirstUseWrite)->UseManualTime()->Iterations(first_use_iterations);
void BM_ObjectStream_FirstUseRead(benchmark::State& state) { first_use(state, FirstUse::ours_read); }
BENCHMARK(BM_ObjectStream_FirstUseRead)->UseManualTime()->Iterations(first_use_iterations);
#ifdef VAROK_BOOST_SERIALIZATION
void BM_Boost_FirstUseWrite(benchmark::State& state) { first_use(state, FirstUse::boost_write); }
BENCHMARK(BM_Boost_FirstUseWrite)->UseManualTime()->Iterations(first_use_iterations);
void BM_Boost_FirstUseRead(benchmark::State& state) { first_use(state, FirstUse::boost_read); }
BENCHMARK(BM_Boost_FirstUseRead)->UseManualTime()->Iterations(first_use_iterations);
#endif

// Keeps the processor time per graph of every run (the benchmark thread's own time, so that
// waiting for a core on a busy machine counts against neither side), for the ratios.
class RunTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // A first use is timed by the process it started, which reports its own processor time.
      const bool first_use = run.run_name.function_name.find("FirstUse") != std::string::npos;
      const double seconds = (first_use ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                             benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Iteration) {
        each[run.run_name.function_name].push_back(seconds);
      } else if (run.aggregate_name == "median") {
        medians[run.run_name.function_name] = seconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // With random interleaving the n-th runs of every benchmark share one round, so they are
  // paired; the median of the pairs' ratios is printed with their range. When only the
  // aggregates were reported, the ratio of the medians stands alone.
  void print_ratio(const char* what, const std::string& ours, const std::string& peer, double goal = 1.5) const {
    std::vector<double> ratios;
    const auto a = each.find(ours);
    const auto b = each.find(peer);
    if (a != each.end() && b != each.end()) {
      for (size_t i = 0; i < std::min(a->second.size(), b->second.size()); ++i) {
        if (a->second[i] > 0) ratios.push_back(b->second[i] / a->second[i]);
      }
    }
    if (ratios.empty()) {
      const auto m = medians.find(ours);
      const auto n = medians.find(peer);
      if (m == medians.end() || n == medians.end() || m->second <= 0) return;
      std::printf("%s: ours / Boost's rate %.2f (medians; goal >= %.1f)\n", what, n->second / m->second, goal);
      return;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 == 1 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("%s: ours / Boost's rate %.2f (%.2f-%.2f over %zu paired runs; goal >= %.1f)\n", what,
                median, ratios.front(), ratios.back(), n, goal);
  }

  std::map<std::string, std::vector<double>> each;
  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], child_flag) == 0) return run_first_use_child(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RunTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");
#ifdef VAROK_BOOST_SERIALIZATION
  reporter.print_ratio("writing in memory", "BM_ObjectStream_WriteMemory", "BM_Boost_WriteMemory");
  reporter.print_ratio("reading from memory", "BM_ObjectStream_ReadMemory", "BM_Boost_ReadMemory");
  reporter.print_ratio("first write in a process", "BM_ObjectStream_FirstUseWrite", "BM_Boost_FirstUseWrite",
                       1.0);
  reporter.print_ratio("first read in a process", "BM_ObjectStream_FirstUseRead", "BM_Boost_FirstUseRead",
                       1.0);
#else
  std::printf("Built without Boost.Serialization: no peer to compare with (scripts/bench.sh installs it).\n");
#endif
  return 0;
}

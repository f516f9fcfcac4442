// The results file written as every completed level writes it, with 10^3, 10^4 and 10^5 level
// records held, beside fwrite of the same bytes (with and without the fsync that a crash-safe
// write needs). The goal: within three times fwrite with its fsync. Bytes are the file's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Core/BestResults.h"
#include "Core/ResultsManager.h"
#include "Core/StreamFile.h"
#include "src/varok/Log.h"

namespace {

using namespace varok::game::core;

// The program runs with every log level off unless its ".log.ini" says otherwise; so do these
// runs, or the discarded object trace would be timed as if someone read it.
const bool results_log_off = [] {
  varok::log_set_global_levels(varok::log_all_levels, 0);
  return true;
}();

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varok-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// Ten best rows and n records spread over 50 levels, as years of play would leave them, in the
// file at the path; the manager that loaded it.
std::unique_ptr<ResultsManager> filled(const std::string& path, int64_t n) {
  ResultsManager results(std::string(), best_results_limit);
  for (int i = 0; i < best_results_limit; ++i)
    results.add_entry(best_results_table_name, ResultEntry("player " + std::to_string(i), std::make_shared<GameScoreResult>(i * 100)));
  for (int64_t i = 0; i < n; ++i) {
    const std::string level = std::to_string(i % 5) + ";" + std::to_string(i % 10);
    results.add_result(std::make_shared<ScoreLevelResult>(varok::StrDup("Player"), varok::StrDup(level), static_cast<int32_t>(i)));
  }
  std::string error;
  write_stream_file(path, [&](varok::io::OStream& out) { results.write(out); }, error);
  return std::make_unique<ResultsManager>(path, best_results_limit);
}

// A completed level: its record handed in, the whole file written again.
void BM_ResultsSave(benchmark::State& state) {
  Folder folder;
  const std::string path = folder.path + "/results.bin";
  auto results = filled(path, state.range(0));
  if (results->level_records().empty()) state.SkipWithError("the file was not read");
  int32_t score = 0;
  for (auto _ : state) {
    if (!results->add_result(std::make_shared<ScoreLevelResult>(varok::StrDup("Player"), varok::StrDup("0;1"), ++score)))
      state.SkipWithError("the save failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}

void Fwrite(benchmark::State& state, bool sync) {
  Folder folder;
  const std::string path = folder.path + "/results.bin";
  auto results = filled(path, state.range(0));
  const std::string bytes = stream_bytes([&](varok::io::OStream& out) { results->write(out); });
  const std::string target = folder.path + "/plain.bin";
  for (auto _ : state) {
    FILE* file = std::fopen(target.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    if (sync) ::fsync(::fileno(file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_Fwrite(benchmark::State& state) { Fwrite(state, false); }
void BM_FwriteFsync(benchmark::State& state) { Fwrite(state, true); }

}  // namespace

BENCHMARK(BM_ResultsSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteFsync)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fwrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

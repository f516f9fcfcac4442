#pragma once
// The times of a peer that a Python script measures: the script runs once, on the first ask, and
// prints one line per case, "<name> <milliseconds>"; each case becomes a benchmark row of
// manual time beside ours.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace varok::bench {

inline std::map<std::string, double> read_script_times(const std::string& command) {
  std::map<std::string, double> found;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char name[16];
    double ms = 0;
    while (std::fscanf(pipe, "%15s %lf", name, &ms) == 2) found[name] = ms;
    pclose(pipe);
  }
  return found;
}

// The row of one case; a case the script did not print skips the row with the reason.
inline void report_script_time(benchmark::State& state, const std::map<std::string, double>& times,
                               const std::string& name, const char* missing) {
  const auto it = times.find(name);
  if (it == times.end()) {
    state.SkipWithError(missing);
    return;
  }
  for (auto _ : state) state.SetIterationTime(it->second / 1000);
  state.SetLabel(name);
}

}  // namespace varok::bench

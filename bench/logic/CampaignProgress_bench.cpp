// The open levels of a graph campaign of 1,000 levels (four chapters of 250, each level opened
// by up to three earlier levels of its chapter), asked as the campaign map asks every frame, with
// the first two chapters complete and the third half complete. bench/logic/progress_networkx.py
// builds the same campaign and times networkx answering the same question. Goal: under 0.1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Core/Campaign.h"
#include "Core/CampaignProgress.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace {

using namespace varok::game::core;

// The same generator as the Python script, so both ask about the very same campaign.
struct ProgressLcg {
  uint32_t state = 12345;
  uint32_t next() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFFu;
  }
};

constexpr int kChapters = 4;
constexpr int kLevels = 250;

std::string campaign_text() {
  ProgressLcg rng;
  std::string text = "<root><campaign type=\"graph\" num_fouls_for_level=\"3\">";
  for (int i = 0; i < kChapters; ++i) {
    text += "<chapter" + std::to_string(i) + " background=\"c\">";
    for (int j = 0; j < kLevels; ++j) {
      text += "<level" + std::to_string(j) + " level_button_id=\"b\"";
      const uint32_t n = j == 0 ? 0 : rng.next() % 4;
      for (uint32_t k = 0; k < n; ++k)
        text += " level_for_activation_" + std::to_string(k) + "=\"" + std::to_string(rng.next() % static_cast<uint32_t>(j)) + "\"";
      text += "><action0 type=\"game\" fname=\"x\"/></level" + std::to_string(j) + ">";
    }
    text += "</chapter" + std::to_string(i) + ">";
  }
  return text + "</campaign></root>";
}

void BM_GraphOpenLevels1000(benchmark::State& state) {
  const std::string path = "/tmp/campaign_progress_bench_" + std::to_string(::getpid()) + ".xml";
  std::ofstream(path) << campaign_text();
  varok::gleam::XmlAttributesReader xml;
  xml.load(path);
  std::remove(path.c_str());
  CampaignGraph campaign(xml);
  CampaignGraphProgress progress;
  progress.init(campaign);
  for (int i = 0; i < kChapters; ++i)
    for (int j = 0; j < kLevels; ++j)
      if (i < 2 || (i == 2 && j < kLevels / 2)) progress.level_info(level_id_of(i, j)).complete = true;
  size_t open = 0;
  for (auto _ : state) {
    auto levels = progress.open_levels();
    open = levels.size();
    benchmark::DoNotOptimize(levels);
  }
  state.counters["open_levels"] = static_cast<double>(open);
}
BENCHMARK(BM_GraphOpenLevels1000)->Unit(benchmark::kMicrosecond);

}  // namespace

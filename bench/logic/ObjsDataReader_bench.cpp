// Reading a Static.xml of 2,000 objects through the object data reader, in records per second,
// beside xmllint --noout checking the same file (a parse with no records built).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Core/ObjsDataReader.h"
#include "Ratios.h"
#include "src/varok/gleam/XmlAttributesReader.h"

// Times the object data reader against an outside XML checker on one generated file. static_file
// writes that file on its first call and hands both benchmarks the same path. One side loads and
// converts the document in this process; the other starts xmllint anew in each iteration, so its
// time includes starting a process, which gets this environment. Both count 2,000 items per
// iteration, which makes their rates comparable.
extern char** environ;

namespace {

constexpr int records = 2000;

// A document like the demo data's: half single-presentation records, half with two states and
// reactions, keys and title keys.
const std::string& static_file() {
  // The static runs the lambda once. The stream closes as the lambda returns, so the text is fully
  // written before a caller can open the file.
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "varok_bench_Static.xml").string();
    std::ofstream out(file, std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<root>\n";
    for (int n = 0; n < records; ++n) {
      const std::string name = "bench_obj_" + std::to_string(n);
      out << "  <obj" << n << ">\n    <name value=\"" << name << "\"/>\n    <group value=\"Bench\"/>\n"
          << "    <item value=\"false\"/>\n    <randomable value=\"true\"/>\n";
      // Record 2 gets one presentation; record 3 gets bench_obj_3_0 and bench_obj_3_1, and a click
      // in either state sets the other, as 1 - s swaps 0 and 1.
      if (n % 2 == 0) {
        out << "    <presentation id=\"" << name << "\" file_name=\"" << name << ".png\" title_key=\"obj/" << name
            << "\" junction_point=\"1.5; 2\" key0=\"metal\" key1=\"round\"/>\n";
      } else {
        for (int s = 0; s < 2; ++s)
          out << "    <state_" << s << ">\n      <presentation id=\"" << name << "_" << s << "\" file_name=\"" << name
              << "_" << s << ".png\" title_key=\"obj/" << name << "\" takeable=\"" << (s ? "false" : "true")
              << "\"/>\n      <reactions>\n        <reaction_0>\n          <event type=\"click\"/>\n"
              << "          <action type=\"set_state\" state_index=\"" << (1 - s) << "\"/>\n"
              << "        </reaction_0>\n      </reactions>\n    </state_" << s << ">\n";
      }
      out << "  </obj" << n << ">\n";
    }
    out << "</root>\n";
    return file;
  }();
  return path;
}

void BM_ReadStaticObjects(benchmark::State& state) {
  varok::game::core::ObjsDataReader reader;
  for (auto _ : state) {
    varok::gleam::XmlAttributesReader document;
    document.load(static_file());
    varok::game::core::ObjDataList objs;
    varok::game::core::PresentationDataList presentations;
    reader.load_static_objs(document, objs, presentations);
    // A reader that dropped records would look fast, so a wrong count fails the run.
    if (objs.size() != records) state.SkipWithError("wrong record count");
    benchmark::DoNotOptimize(objs.data());
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ReadStaticObjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State& state) {
  const std::string file = static_file();
  for (auto _ : state) {
    char* argv[] = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"), const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xmllint", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("xmllint is missing");
      // Leaves before waitpid, which with a child of 0 would wait for any child in the process
      // group.
      break;
    }
    int status = 0;
    // Without the wait just the launch would be timed, and finished children would pile up.
    waitpid(child, &status, 0);
  }
  state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // UseRealTime adds the /real_time suffix. Wall time is needed because xmllint's work happens in
  // another process.
  return varok::bench::run_with_ratios(argc, argv,
                                       {{"BM_ReadStaticObjects/real_time", "BM_XmllintNoout/real_time"}});
}

// XML parsing beside tinyxml2, on a configuration-sized document and on a generated ~5 MB level
// document: our pull parser walks every element, tinyxml2 builds its document.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <chrono>
#include <string>

#include "framework/media/XMLParser.h"

namespace {

// Measures two XML parsers against each other on the same text. Each benchmark builds its document
// once, in a static string, and passes it to the shared run, which sends it through both parsers
// in every iteration and times each with its own clock reads. The benchmark's own time column
// therefore covers both parsers together; the separate speeds and their ratio are in the counters.
std::string config_document() {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n"
         "  <app\r\n    dt=\"0.0320000015\"\r\n    dt_fixed=\"true\"\r\n    mouse_hover_time=\"-1\"\r\n"
         "    use_visual_property_holders=\"false\"/>\r\n"
         "  <data\r\n    music_playlist=\"Data/Music/playlist.txt\"\r\n    path=\"Data/\"/>\r\n"
         "  <debug\r\n    cheating=\"false\"\r\n    developer_keys=\"0\"/>\r\n"
         "  <editor\r\n    place_radius=\"12\"/>\r\n"
         "  <game\r\n    camera_speed=\"0.25\"\r\n    hint_delay=\"30\"/>\r\n"
         "  <music\r\n    fadein_speed=\"0.00999999978\"\r\n    fadeout_speed=\"0.00999999978\"/>\r\n"
         "  <screen\r\n    lx=\"1024\"\r\n    ly=\"768\"/>\r\n</root>\r\n";
}

std::string level_document() {
  std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<level name=\"generated\" mode=\"title\">\n";
  // The size is tested before each object, so the text passes 5,242,880 bytes by less than one
  // object, plus the closing tag. Object 1500 gets x 476, y 732 and layer 2.
  for (int i = 0; doc.size() < (5 << 20); ++i) {
    std::string n = std::to_string(i);
    doc += "  <object. id=\"obj" + n + "\" x=\"" + std::to_string(i % 1024) + "\" y=\"" + std::to_string(i % 768) +
           "\" layer=\"" + std::to_string(i % 7) + "\" image=\"Data/Levels/Kitchen/obj" + n + ".png\">\n"
           "    <shadow. x=\"2\" y=\"3\"/>\n"
           "    <title>An object &amp; its title number " + n + "</title>\n"
           "  </object.>\n";
  }
  return doc + "</level>\n";
}

using Clock = std::chrono::steady_clock;

void run(benchmark::State& state, const std::string& doc) {
  double ours = 0, theirs = 0;
  size_t elements = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Gleam::XMLParser parser;
    parser.OpenMemory(doc);
    Gleam::XMLElement e;
    while (parser.NextElement(e)) ++elements;
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    if (parser.Failed()) state.SkipWithError("parse error");

    auto t1 = Clock::now();
    tinyxml2::XMLDocument tiny;
    tiny.Parse(doc.data(), doc.size());
    benchmark::DoNotOptimize(tiny.RootElement());
    // Both parsers are destroyed at the end of the iteration, after this last clock read, so
    // freeing the tinyxml2 tree counts for neither side.
    theirs += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  benchmark::DoNotOptimize(elements);
  double mb = static_cast<double>(doc.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["ours_MBps"] = mb / ours;
  state.counters["tinyxml2_MBps"] = mb / theirs;
  // Above 1 our parser is the faster: 0.2 s against 0.6 s gives 3.
  state.counters["ours_vs_tinyxml2"] = theirs / ours;
}

void BM_XmlParse_Config(benchmark::State& state) {
  static const std::string doc = config_document();
  run(state, doc);
}
BENCHMARK(BM_XmlParse_Config);

void BM_XmlParse_Level5MB(benchmark::State& state) {
  static const std::string doc = level_document();
  run(state, doc);
}
BENCHMARK(BM_XmlParse_Level5MB)->Unit(benchmark::kMillisecond);

}  // namespace

// The XML documents as maps of attribute paths, and the configuration reader, beside tinyxml2
// building its document of the same file and visiting every attribute. Documents of 1.1 MB: a
// level-like one of flat records, the same records 90 elements deep, and 1,360 deep (the parser's
// limit on the path), where a reader that builds every key from the whole path pays the depth
// for every attribute. tinyxml2 reads no document deeper than 100 elements: beside the deepest,
// the peer is our parser walking the elements alone. The configuration refuses the deepest as
// damaged (its keys would be sixty times its size): there it is the time to refuse. Besides the
// speed, each run reports the most memory it held at once per byte of the document.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "framework/media/XMLParser.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace {

std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};

void* counted_allocation(size_t size, bool nothrow = false) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  const size_t live = g_live += malloc_usable_size(p);
  for (size_t peak = g_peak; live > peak && !g_peak.compare_exchange_weak(peak, live);) {
  }
  return p;
}

void counted_release(void* p) noexcept {
  g_live -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see through the replacement and calls
// the inlined pair mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) { return counted_allocation(size); }
void* operator new[](size_t size) { return counted_allocation(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
void operator delete(void* p, size_t) noexcept { counted_release(p); }
void operator delete[](void* p, size_t) noexcept { counted_release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_release(p); }

namespace {

// glibc hands what a run freed back to the system and takes it again page by page in the next
// run, a page fault each: kept, the runs measure the readers and not the kernel's zeroing of
// pages (the same as GLIBC_TUNABLES=glibc.malloc.trim_threshold=536870912:
// glibc.malloc.mmap_threshold=33554432 for another program).
const bool kMemoryKept = [] {
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  return true;
}();

constexpr size_t kDocumentBytes = 1100 << 10;

std::string records(std::string doc, const std::string& indent) {
  for (int i = 0; doc.size() < kDocumentBytes; ++i) {
    const std::string n = std::to_string(i);
    doc += indent + "<object. id=\"obj" + n + "\" x=\"" + std::to_string(i % 1024) + "\" y=\"" + std::to_string(i % 768) +
           "\" layer=\"" + std::to_string(i % 7) + "\" image=\"Data/Levels/Kitchen/obj" + n + ".png\">\n" + indent +
           "  <shadow. x=\"2\" y=\"3\"/>\n" + indent + "</object.>\n";
  }
  return doc;
}

std::string flat_document() { return records("<?xml version=\"1.0\"?>\n<level>\n", "  ") + "</level>\n"; }

std::string deep_document(int depth) {
  std::string doc = "<?xml version=\"1.0\"?>\n<level>";
  for (int i = 0; i < depth; ++i) doc += "<g.>";
  doc = records(doc + "\n", "");
  for (int i = 0; i < depth; ++i) doc += "</g.>";
  return doc + "</level>\n";
}

// "level/g./g./.../object./shadow.": three characters a level within the parser's 4,096.
constexpr int kDeepest = (Gleam::XMLParser::kMaxPathLength - 21) / 3;

// The document as a file, as the readers take it.
class DocumentFile {
 public:
  DocumentFile(const std::string& name, const std::string& text)
      : path((std::filesystem::temp_directory_path() / ("xml_attributes_bench_" + name + ".xml")).string()), size(text.size()) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size()) std::abort();
    std::fclose(f);
  }
  ~DocumentFile() { std::remove(path.c_str()); }
  const std::string path;
  const size_t size;
};

const DocumentFile& flat_file() {
  static const DocumentFile file("flat", flat_document());
  return file;
}
const DocumentFile& deep_file() {
  static const DocumentFile file("deep", deep_document(90));
  return file;
}
const DocumentFile& deepest_file() {
  static const DocumentFile file("deepest", deep_document(kDeepest));
  return file;
}

using Clock = std::chrono::steady_clock;

// tinyxml2's document of the file, every attribute visited.
size_t tinyxml2_attributes(const std::string& path) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) std::abort();
  size_t count = 0;
  for (const tinyxml2::XMLNode* node = doc.FirstChild(); node != nullptr;) {
    if (const tinyxml2::XMLElement* e = node->ToElement())
      for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) ++count;
    if (node->FirstChild() != nullptr) {
      node = node->FirstChild();
      continue;
    }
    while (node != nullptr && node->NextSibling() == nullptr) node = node->Parent();
    if (node != nullptr) node = node->NextSibling();
  }
  return count;
}

// Our parser alone: every element of the file.
size_t parser_elements(const std::string& path) {
  Gleam::XMLParser parser;
  if (!parser.OpenFile(path)) std::abort();
  Gleam::XMLElement e;
  size_t count = 0;
  while (parser.NextElement(e)) ++count;
  return count;
}

using Peer = size_t (*)(const std::string&);

template <typename Read>
void run(benchmark::State& state, const DocumentFile& file, Read read, Peer peer = tinyxml2_attributes) {
  double ours = 0, theirs = 0;
  size_t peak = 0;
  for (auto _ : state) {
    g_peak = g_live.load();
    const size_t before = g_live;
    auto t0 = Clock::now();
    if (!read(file.path)) state.SkipWithError("read failed");
    ours += std::chrono::duration<double>(Clock::now() - t0).count();
    peak = std::max(peak, g_peak - before);

    auto t1 = Clock::now();
    benchmark::DoNotOptimize(peer(file.path));
    theirs += std::chrono::duration<double>(Clock::now() - t1).count();
  }
  const double mb = static_cast<double>(file.size) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["ours_MBps"] = mb / ours;
  state.counters["peer_MBps"] = mb / theirs;
  state.counters["ours_vs_peer"] = theirs / ours;
  state.counters["peak_bytes_per_byte"] = static_cast<double>(peak) / static_cast<double>(file.size);
}

bool read_attributes(const std::string& path) {
  varok::gleam::XmlAttributesReader reader;
  const bool read = reader.load(path) && reader.error().empty();
  benchmark::DoNotOptimize(reader.exists("object.00001/@id"));
  return read;
}

// A configuration whose keys would be many times its size is refused as damaged: the deepest
// document is, and the time is the time to refuse it.
bool read_config(const std::string& path) {
  varok::gleam::Config config;
  const bool read = config.load(path);
  benchmark::DoNotOptimize(config.exists("object./@id"));
  return read || path == deepest_file().path;
}

void BM_XmlAttributes_Flat(benchmark::State& state) {
  run(state, flat_file(), read_attributes);
}
BENCHMARK(BM_XmlAttributes_Flat)->Unit(benchmark::kMillisecond);

void BM_XmlAttributes_Deep90(benchmark::State& state) {
  run(state, deep_file(), read_attributes);
}
BENCHMARK(BM_XmlAttributes_Deep90)->Unit(benchmark::kMillisecond);

void BM_XmlAttributes_Deepest_ParserPeer(benchmark::State& state) {
  run(state, deepest_file(), read_attributes, parser_elements);
}
BENCHMARK(BM_XmlAttributes_Deepest_ParserPeer)->Unit(benchmark::kMillisecond);

void BM_ConfigLoad_Flat(benchmark::State& state) {
  run(state, flat_file(), read_config);
}
BENCHMARK(BM_ConfigLoad_Flat)->Unit(benchmark::kMillisecond);

void BM_ConfigLoad_Deep90(benchmark::State& state) {
  run(state, deep_file(), read_config);
}
BENCHMARK(BM_ConfigLoad_Deep90)->Unit(benchmark::kMillisecond);

void BM_ConfigLoad_Deepest_ParserPeer(benchmark::State& state) {
  run(state, deepest_file(), read_config, parser_elements);
}
BENCHMARK(BM_ConfigLoad_Deepest_ParserPeer)->Unit(benchmark::kMillisecond);

}  // namespace

/*
 * Checks how XML attributes become a flat map from element path and attribute name to value,
 * including numbered elements, damaged input, text conversion and cost. Most tests write a
 * document to a temporary folder, load it and compare the map. The numbering is also compared,
 * over random documents, with a plain second implementation built on the same parser. The
 * program's new and delete are replaced by versions that count bytes, and the last test uses these
 * counts to bound the memory a load needs.
 */
#include "src/varok/gleam/XmlAttributesReader.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/media/XMLParser.h"

#include "support/PakFiles.h"
#include "support/TempFolder.h"

// Every allocation of this test program is counted, so that a test can tell the most memory a
// reader held at once.
namespace {
// Bytes held now and the most held since the peak was last set. Both are constant-initialised, so
// allocations made while other static objects are being built are counted correctly, and atomic,
// so threads may allocate at the same time.
std::atomic<size_t> g_live_bytes{0};
std::atomic<size_t> g_peak_bytes{0};

void* counted_allocation(size_t size, bool nothrow = false) {
  // malloc may return null for a size of 0, whereas operator new has to return a real pointer, so
  // at least one byte is asked for.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  // Counts the block's usable size and not the size asked for, because the release can find out
  // the same figure from the pointer alone and the two then cancel out.
  const size_t live = g_live_bytes += malloc_usable_size(p);
  // Raises the peak to live unless it is already as high. A failed exchange loads the current peak
  // into the local variable, so the loop ends once another thread has stored a higher one.
  for (size_t peak = g_peak_bytes; live > peak && !g_peak_bytes.compare_exchange_weak(peak, live);) {
  }
  return p;
}

void counted_release(void* p) noexcept {
  // The size has to be read before the block is freed. A null pointer counts as 0 bytes and free
  // ignores it, so deleting null changes nothing.
  g_live_bytes -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see through the replacement and calls
// the inlined pair mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) { return counted_allocation(size); }
void* operator new[](size_t size) { return counted_allocation(size); }
// The nothrow forms ask for a null result, since an exception leaving a noexcept function would
// end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted_allocation(size, true); }
void operator delete(void* p) noexcept { counted_release(p); }
void operator delete[](void* p) noexcept { counted_release(p); }
// The size passed in is not needed, as the count goes by the block's usable size.
void operator delete(void* p, size_t) noexcept { counted_release(p); }
void operator delete[](void* p, size_t) noexcept { counted_release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_release(p); }

namespace {

using testing_support::TempFolder;
using testing_support::WriteBytes;
using varok::gleam::XmlAttributesReader;

// Loads the text through a real file and returns a copy of the map, which outlives the reader and
// the folder. A damaged document passes the check too, because load still returns true for it.
std::map<std::string, std::string> Keys(const std::string& xml) {
  TempFolder temp;
  WriteBytes(temp / "doc.xml", xml);
  XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(temp / "doc.xml"));
  return reader.values();
}

using Map = std::map<std::string, std::string>;

TEST(XmlAttributesReader, KeysStartBelowTheOutermostElement) {
  Map keys = Keys("<root a=\"1\"><app dt=\"5\"/><b><c x=\"2\"/></b></root>");
  // The outermost element's name stays for its own attributes and is left out of the keys below
  // it.
  EXPECT_EQ(keys, (Map{{"root/@a", "1"}, {"app/@dt", "5"}, {"b/c/@x", "2"}}));
}

TEST(XmlAttributesReader, FloatValues) {
  TempFolder temp;
  WriteBytes(temp / "doc.xml", "<root><a f=\"2.5\" n=\"-1e2\" x=\"abc\" s=\" 1\"/></root>");
  XmlAttributesReader reader;
  ASSERT_TRUE(reader.load(temp / "doc.xml"));
  EXPECT_EQ(reader.float_value("a/@f"), 2.5f);
  EXPECT_EQ(reader.float_value_or("a/@n", 7), -100.0f);
  EXPECT_EQ(reader.float_value("a/@none"), 0);
  EXPECT_EQ(reader.float_value_or("a/@none", 7), 7);
  // The default stands in for a missing key, not for a bad value: a text that is no number, or one
  // with a space in front, throws.
  for (const char* key : {"a/@x", "a/@s"}) {
    try {
      reader.float_value_or(key, 7);
      ADD_FAILURE() << key << " converts";
    } catch (const std::domain_error& e) {
      EXPECT_NE(std::string(e.what()).find("Cannot convert value to float"), std::string::npos) << key;
    }
  }
}

TEST(XmlAttributesReader, NumbersElementsEndingInAFullStopPerParent) {
  Map keys = Keys(
      "<root><p><item. v=\"a\"/><item. v=\"b\"><sub. w=\"x\"/></item.></p>"
      "<p><item. v=\"c\"/></p><plain v=\"1\"/><plain v=\"2\"/></root>");
  // The counter for "item." starts again in the second p, so "c" gets the key p/item.00001/@v and
  // replaces "a". Closing an item. drops the counters below it but keeps its own, which is how "b"
  // gets number 2. Names without a full stop get no number, so the later plain wins.
  EXPECT_EQ(keys, (Map{{"p/item.00001/@v", "c"},
                       {"p/item.00002/@v", "b"},
                       {"p/item.00002/sub.00001/@w", "x"},
                       {"plain/@v", "2"}}));
}

TEST(XmlAttributesReader, ElementsWithoutAttributesAreNeitherKeyedNorCounted) {
  Map keys = Keys("<root><n./><n. v=\"1\"/></root>");
  EXPECT_EQ(keys, (Map{{"n.00001/@v", "1"}}));
}

TEST(XmlAttributesReader, DamagedFileKeepsWhatWasReadAndMissingFileFails) {
  TempFolder temp;
  WriteBytes(temp / "cut.xml", "<root><a v=\"1\"/><b v=\"2\"></c>");
  XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(temp / "cut.xml"));
  EXPECT_TRUE(reader.exists("a/@v"));
  EXPECT_EQ(reader.value("b/@v"), "2");
  // An element has no key of its own; just its attributes do.
  EXPECT_FALSE(reader.exists("b"));
  EXPECT_EQ(reader.value("none/@v", "dflt"), "dflt");
  EXPECT_EQ(reader.value("none/@v"), "");
  // A load that fails also clears the keys of the load before it.
  EXPECT_FALSE(reader.load(temp / "missing.xml"));
  EXPECT_TRUE(reader.values().empty());
}

// The numbering rule as it reads: counters keyed by the raw element path, every component
// numbered whose path has a counter, and an end element dropping each counter whose path holds
// the closed path's text with more after it.
Map ReferenceKeys(const std::string& xml) {
  std::map<std::string, int> counters;
  Map keys;
  Gleam::XMLParser parser;
  parser.OpenMemory(xml);
  Gleam::XMLElement e;
  auto narrow = [](const std::u16string& text) { return std::string(text.begin(), text.end()); };
  while (parser.NextElement(e)) {
    if (e.kind == Gleam::XMLElement::KindStart && !e.attributes.empty()) {
      // For the outermost element the parser's path is empty, which gives "/root". Cutting the key
      // after its first slash then keeps "root/@a", while "root/app/@dt" becomes "app/@dt".
      const std::string path = narrow(e.path) + "/" + narrow(e.text);
      if (path.back() == '.') ++counters[path];
      std::string numbered;
      for (size_t begin = 0;;) {
        const size_t end = path.find('/', begin);
        if (begin > 0) numbered += '/';
        numbered += path.substr(begin, end - begin);
        // The lookup uses the raw path up to this component, not the numbered one, since that is
        // how the counters are keyed.
        if (auto it = counters.find(path.substr(0, end)); it != counters.end()) {
          char number[16];
          std::snprintf(number, sizeof number, "%05d", it->second);
          numbered += number;
        }
        if (end == std::string::npos) break;
        begin = end + 1;
      }
      for (const auto& [name, value] : e.attributes) {
        std::string key = numbered + "/@" + narrow(name);
        keys[key.substr(key.find('/') + 1)] = narrow(value);
      }
    } else if (e.kind == Gleam::XMLElement::KindEnd) {
      const std::string closed = narrow(e.path);
      std::erase_if(counters, [&](const auto& counter) {
        // The match is on text, not on whole components: closing "root/it" also drops the counters
        // of "root/it." and "root/item.", whose paths go on after it. A path that ends with the
        // closed text keeps its counter, so siblings go on counting.
        for (size_t at = counter.first.find(closed); at != std::string::npos; at = counter.first.find(closed, at + 1))
          if (at + closed.size() < counter.first.size()) return true;
        return false;
      });
    }
  }
  return keys;
}

// Documents of a few levels whose names begin like one another ("it", "it.", "item.", ...),
// with and without attributes, some cut short.
TEST(XmlAttributesReader, NumberingAgreesWithTheRuleOverRandomDocuments) {
  const char* const names[] = {"i", "i.", "it", "it.", "item.", "x.", "x"};
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    // mt19937 yields the same numbers everywhere, and the plain remainder, unlike a standard
    // distribution, keeps the documents equal between libraries, so a reported seed can be run
    // again.
    auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    std::string xml = "<root>";
    std::vector<std::string> open;
    for (int step = 0; step < 60; ++step) {
      if (!open.empty() && pick(3) == 0) {
        xml += "</" + open.back() + ">";
        open.pop_back();
        continue;
      }
      const std::string name = names[pick(std::size(names))];
      xml += "<" + name;
      // The value is the step number, so when two elements share a key the map shows which one was
      // kept.
      if (pick(3) != 0) xml += " v=\"" + std::to_string(step) + "\"";
      if (open.size() < 4 && pick(2) == 0) {
        xml += ">";
        open.push_back(name);
      } else {
        xml += "/>";
      }
    }
    // About one document in four is left without its end tags, so the keys read before the damage
    // are compared as well.
    if (pick(4) != 0) {
      while (!open.empty()) {
        xml += "</" + open.back() + ">";
        open.pop_back();
      }
      xml += "</root>";
    }
    EXPECT_EQ(Keys(xml), ReferenceKeys(xml)) << "seed " << seed << ": " << xml;
  }
}

// Each element costs its own name and keys, not the numbered elements or levels before it.
TEST(XmlAttributesReader, ManyNumberedElementsAndDeepNestingStayCheap) {
  std::string wide = "<root>";
  // The names differ, so each n element is number 1 and adds two keys, its own and that of its c.
  for (int i = 0; i < 20000; ++i) wide += "<n" + std::to_string(i) + ". v=\"" + std::to_string(i) + "\"><c. w=\"1\"/></n" + std::to_string(i) + ".>";
  Map keys = Keys(wide + "</root>");
  EXPECT_EQ(keys.size(), 40000u);
  EXPECT_EQ(keys["n19999.00001/c.00001/@w"], "1");

  std::string deep = "<root>";
  for (int i = 0; i < 100000; ++i) deep += "<a. v=\"" + std::to_string(i) + "\">";
  keys = Keys(deep);
  ASSERT_FALSE(keys.empty()) << "the keys before the nesting limit are kept";
  // A level adds at least three characters to the path and gives one key, so the limit on the
  // path's length also bounds the number of keys.
  EXPECT_LT(keys.size(), Gleam::XMLParser::kMaxPathLength);
  EXPECT_EQ(keys["a.00001/@v"], "0");
}

TEST(XmlAttributesReader, DamageIsReportedWithTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* error;  // after the file's name; empty for a whole document
  };
  const Case cases[] = {
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\"></c>\n</root>", " is damaged at line 3: End 'c' Doesn't Match Start 'b'"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\"/>\n", " is damaged at line 4: Unexpected End of File"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2", " is damaged at line 3: Unexpected End of File"},
      {"<root>\n<a v=\"1\"/>\n<b v=\"2\">text</b><c/></root>\n", ""},
      {"<?xml version=\"1.0\"?><!-- a note --><root><a v=\"1\"/></root>", ""},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    WriteBytes(temp / "doc.xml", c.text);
    XmlAttributesReader reader;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(reader.load(temp / "doc.xml"));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(reader.value("a/@v"), "1") << c.text;
    if (*c.error == 0) {
      EXPECT_EQ(reader.error(), "") << c.text;
      EXPECT_EQ(printed, "") << c.text;
    } else {
      EXPECT_EQ(reader.error(), temp / "doc.xml" + c.error) << c.text;
      EXPECT_NE(printed.find(reader.error()), std::string::npos) << printed;
    }
  }
}

TEST(XmlAttributesReader, NarrowsTextToWindows1251) {
  // The UTF-8 pairs D0 96 and D0 B8 are U+0416 and U+0438, which windows-1251 writes as C6 and E8.
  // The reference &#1046; below is U+0416 again, hence the C6 at the end.
  Map keys = Keys("\xEF\xBB\xBF<root name=\"\xD0\x96\xD0\xB8\"/>");
  EXPECT_EQ(keys["root/@name"], "\xC6\xE8");
  // An 8-bit document's bytes are windows-1251 text already; references are converted.
  keys = Keys("<?xml version=\"1.0\" encoding=\"windows-1251\"?><root name=\"\xC6\xE8 &#1046;\"/>");
  EXPECT_EQ(keys["root/@name"], "\xC6\xE8 \xC6");
}

// The most memory a load holds at once, the parser's own included, stays within ten times the
// document's size, however deep its elements sit and however many keys it gives.
TEST(XmlAttributesReader, AHostileDocumentCostsAtMostTenTimesItsSize) {
  constexpr size_t kBytes = 300 << 10;
  // Repeats numbered elements after the given beginning until the document reaches kBytes, then
  // closes it, so the cases have nearly the same size whatever they contain.
  auto fill = [](std::string doc, const std::function<std::string(int)>& element, const std::string& close) {
    for (int i = 0; doc.size() < kBytes; ++i) doc += element(i);
    return doc + close;
  };
  // Open elements up to the parser's limit on the path; without attributes they are not counted,
  // so each is "a." in the keys below them.
  std::string deep = "<root>", deepEnd = "</root>", deepKey;
  // Room is left for the records' names.
  for (size_t path = 4; path + 3 + 8 < Gleam::XMLParser::kMaxPathLength; path += 3) {
    deep += "<a.>";
    deepEnd = "</a.>" + deepEnd;
    deepKey += "a./";
  }
  struct Case {
    const char* name;
    std::string xml;
    std::string key;  // one key the document gives
  };
  const Case cases[] = {
      {"numbered records deep down", fill(deep, [](int i) { return "<b. x=\"" + std::to_string(i) + "\"/>"; }, deepEnd),
       deepKey + "b.00007/@x"},
      {"many attributes deep down",
       fill(deep, [](int i) { return "<c" + std::to_string(i % 50) + " p=\"\" q=\"\" r=\"\" s=\"\" t=\"\"/>"; }, deepEnd),
       deepKey + "c3/@t"},
      {"a few elements of many short attributes",
       fill("<root><d", [](int i) { return " a" + std::to_string(i) + "=\"\"" + (i % 5000 == 4999 ? "/><d" : ""); }, "/></root>"),
       "d/@a17"},
      {"siblings of different numbered names",
       fill("<root>", [](int i) { return "<n" + std::to_string(i) + ". v=\"1\"/>"; }, "</root>"), "n123.00001/@v"},
      {"flat records",
       fill("<root>", [](int i) { return "<obj. id=\"o" + std::to_string(i) + "\" x=\"1\" y=\"2\"><s. w=\"1\"/></obj.>"; }, "</root>"),
       "obj.00003/s.00001/@w"},
  };
  TempFolder temp;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(temp / "doc.xml", c.xml);
    XmlAttributesReader reader;
    // The document's own strings and the empty reader already exist here, so the difference taken
    // below is what the load itself adds.
    const size_t before = g_live_bytes;
    g_peak_bytes = before;
    ASSERT_TRUE(reader.load(temp / "doc.xml"));
    // Taken right after the load, before the checks below can allocate and raise the peak.
    const size_t peak = g_peak_bytes - before;
    EXPECT_EQ(reader.error(), "");
    EXPECT_TRUE(reader.exists(c.key)) << c.key;
    EXPECT_LE(peak, 10 * c.xml.size()) << peak << " bytes for a document of " << c.xml.size();
  }
}

}  // namespace

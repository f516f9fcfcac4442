#pragma once
// An XML text loaded into the attribute reader through a scratch file.
#include <fstream>
#include <string>

#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::game::logic::test {

struct XmlDoc {
  testing_support::TempFolder folder;
  gleam::XmlAttributesReader reader;

  explicit XmlDoc(const std::string& body) {
    const std::string path = folder / "doc.xml";
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?>\n<root>" << body << "</root>\n";
    reader.load(path);
  }
};

}  // namespace varok::game::logic::test

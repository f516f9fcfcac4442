#include "logic/XmlValues.h"

#include <gtest/gtest.h>

#include <string>

#include "logic/XmlDoc.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {
namespace {

TEST(XmlValuesBounded, ALevelValueOutsideItsRangeNamesTheKeyAndTheFile) {
  test::XmlDoc doc("<obj alpha=\"1.5\" count=\"-1\" step=\"1e-10\" ok=\"0.5\" n=\"7\"/>");
  EXPECT_FLOAT_EQ(attribute_float(doc.reader, "obj/@ok", 0.0f, bounds::unit), 0.5f);
  EXPECT_FLOAT_EQ(attribute_float(doc.reader, "obj/@none", 0.25f, bounds::unit), 0.25f);
  EXPECT_EQ(attribute_unsigned(doc.reader, "obj/@n", 1, {1, 7}), 7u);
  EXPECT_EQ(attribute_signed_int(doc.reader, "obj/@n", 0, {-7, 7}), 7);
  try {
    attribute_float(doc.reader, "obj/@alpha", 0.0f, bounds::unit);
    ADD_FAILURE() << "no error";
  } catch (const ValueError& e) {
    EXPECT_EQ(e.key(), "obj/@alpha");
    EXPECT_EQ(e.file(), doc.reader.path());
  }
  EXPECT_THROW(attribute_float(doc.reader, "obj/@step", 1.0f, {1e-3f, 10.0f}), std::domain_error);
  EXPECT_THROW(attribute_signed_int(doc.reader, "obj/@count", 0, {0, 10}), std::domain_error);
  EXPECT_THROW(attribute_unsigned(doc.reader, "obj/@count", 0, {0, 10}), std::domain_error);
}

// Pairs and leading numbers of a level document: read as the unbounded readers read them, each
// number then held to its range at both ends; past an end, NaN, inf or past int the whole text is
// refused with the key and the file.
TEST(XmlValuesBounded, PairsAndLeadingNumbersHaveTwoEnds) {
  // Integers are read as atoi reads them: "nan" reads 0 and "3e9" reads 3, both then taken.
  const struct {
    const char* text;
    bool float_taken;
    Vector2F floats;
    bool int_taken;
    Vector2I ints;
  } cases[] = {
      {"12;-3", true, {12, -3}, true, {12, -3}},
      {"4096; -4096", true, {4096, -4096}, true, {4096, -4096}},
      {"7", true, {7, 0}, true, {7, 0}},
      {"4097;0", false, {}, false, {}},
      {"0;-4097", false, {}, false, {}},
      {"nan;0", false, {}, true, {0, 0}},
      {"0;inf", false, {}, true, {0, 0}},
      {"3e9;1", false, {}, true, {3, 1}},
      {"99999999999;1", false, {}, false, {}},
      {"-1e30;1", false, {}, true, {-1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    test::XmlDoc doc(std::string("<obj at=\"") + c.text + "\"/>");
    try {
      EXPECT_EQ(attribute_vector2f(doc.reader, "obj/@at", {}, bounds::place_f), c.floats);
      EXPECT_TRUE(c.float_taken);
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.float_taken);
      EXPECT_EQ(e.key(), "obj/@at");
      EXPECT_EQ(e.file(), doc.reader.path());
      EXPECT_EQ(e.text(), c.text);
    }
    try {
      EXPECT_EQ(attribute_vector2i(doc.reader, "obj/@at", {}, bounds::place), c.ints);
      EXPECT_TRUE(c.int_taken);
    } catch (const ValueError& e) {
      EXPECT_FALSE(c.int_taken);
      EXPECT_EQ(e.key(), "obj/@at");
    }
  }
  test::XmlDoc doc(R"(<obj t="60" u="60.01" v="-0.001" w="0.5x" nan="nan"/>)");
  EXPECT_EQ(attribute_vector2i(doc.reader, "obj/@none", {3, 4}, bounds::place), (Vector2I{3, 4}));
  EXPECT_FLOAT_EQ(leading_float_in(doc.reader, "obj/@t", 0, bounds::effect_seconds), 60.0f);
  EXPECT_FLOAT_EQ(leading_float_in(doc.reader, "obj/@w", 0, bounds::effect_seconds), 0.5f);
  EXPECT_FLOAT_EQ(leading_float_in(doc.reader, "obj/@none", 2, bounds::effect_seconds), 2.0f);
  for (const char* key : {"obj/@u", "obj/@v", "obj/@nan"}) {
    EXPECT_THROW(leading_float_in(doc.reader, key, 0, bounds::effect_seconds), ValueError) << key;
  }
}

// A number the document must hold: missing is reported and reads the range's nearest value to 0;
// outside its range it is refused.
TEST(XmlValuesBounded, ARequiredIntegerHasTwoEnds) {
  test::XmlDoc doc(R"(<obj a="1000" b="1001" c="-1"/>)");
  EXPECT_EQ(read_required_int(doc.reader, "obj/@a", {0, 1000}), 1000);
  EXPECT_THROW(read_required_int(doc.reader, "obj/@b", {0, 1000}), ValueError);
  EXPECT_THROW(read_required_int(doc.reader, "obj/@c", {0, 1000}), ValueError);
  EXPECT_EQ(read_required_int(doc.reader, "obj/@none", {1, 1000}), 1);
}

// An element's attribute read through the document tree: its leading integer held to the range,
// the refusal naming the element's path; the document's file is added by the caller that knows it.
TEST(XmlValuesBounded, AnElementsIntegerHasTwoEndsAndGetsItsFile) {
  gleam::xml::Node node("obj");
  set_attribute(node, "a", "7x");
  set_attribute(node, "b", "1001");
  set_attribute(node, "c", "-2");
  set_attribute(node, "d", "99999999999");
  EXPECT_EQ(node_int(node, "a", 0, object_counts, "level/list"), 7);
  EXPECT_EQ(node_int(node, "none", 5, object_counts, "level/list"), 5);
  EXPECT_EQ(node_int(node, "c", 0, {-2, 0}, "level/list"), -2);
  for (const char* name : {"b", "c", "d"}) {
    SCOPED_TRACE(name);
    try {
      with_document_file("level.xml", [&] { node_int(node, name, 0, object_counts, "level/list"); });
      ADD_FAILURE() << "taken";
    } catch (const ValueError& e) {
      EXPECT_EQ(e.key(), std::string("level/list/@") + name);
      EXPECT_EQ(e.file(), "level.xml");
    }
  }
}

}  // namespace
}  // namespace varok::game::logic

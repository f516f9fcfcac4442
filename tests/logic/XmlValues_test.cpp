#include "logic/XmlValues.h"

#include <gtest/gtest.h>

#include <string>

#include "logic/XmlDoc.h"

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

}  // namespace
}  // namespace varok::game::logic

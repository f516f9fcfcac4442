#include "src/varok/gleam/a3d/A3dDescription.h"

#include <gtest/gtest.h>

#include <string>

namespace varok::gleam::a3d {
namespace {

// A description keeps each number to the range the .a3d reader holds it to, so that every file
// the tool makes reads back: a number outside (or NaN) is an error naming the line and the
// statement, and the ends themselves are taken.
TEST(A3dDescriptionTest, ANumberOutsideItsRangeIsAnErrorOfItsLine) {
  const struct {
    const char* statement;
    const char* refused;  // null: taken
  } cases[] = {
      {"vertex 4096 -4096 0 0 1 ffffffff", nullptr},
      {"vertex 4097 0 0 0 0 ffffffff", "vertex value 4097 is outside"},
      {"vertex 0 0 0 nan 0 ffffffff", "vertex value nan is outside"},
      {"position 3600 1 2 3", nullptr},
      {"position 3601 1 2 3", "position value 3601 is outside"},
      {"position -1 1 2 3", "position value -1 is outside"},
      {"scale 1 1 1e30 1", "scale value 1e30 is outside"},
      {"rotation 1 0 0 0 inf", "rotation value inf is outside"},
      {"alpha 1", nullptr},
      {"alpha 1.5", "alpha value 1.5 is outside"},
      {"alpha_key 1 -0.5", "alpha_key value -0.5 is outside"},
      {"sequence 1000 60 3600", nullptr},
      {"sequence 4 61 0", "sequence value 61 is outside"},
      {"sequence 1001 0.25 0", "sequence value 1001 is outside"},
      {"sequence 4294967297 0.25 0", "sequence value 4294967297 is outside"},
      {"switcher -1 2", "switcher value -1 is outside"},
      {"triangle 0 1 -1", "triangle value -1 is outside"},
      {"channel u_offset 1 5000", "channel value 5000 is outside"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    std::string error;
    const auto made = parse_description(std::string("object\n") + c.statement + "\n", error);
    EXPECT_EQ(made == nullptr, c.refused != nullptr) << error;
    if (c.refused) EXPECT_EQ(error.rfind(std::string("line 2: ") + c.refused, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace varok::gleam::a3d

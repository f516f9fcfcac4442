#pragma once
// A common skin of plain values for the picture tests: "path/@attribute" to text. It gives the
// visible-pixel alpha every test of the process shares, since the program reads it only once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <string>

#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui::test {

class TableSkin : public gleam::SkinAccess {
 public:
  TableSkin() { values["menu/game/@visible_pixel_alpha"] = "128"; }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return values.count(path + "/@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : it->second;
  }
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : it->second == "true" || it->second == "1";
  }
  float float_value_or(const std::string& path, const std::string& attribute, float fallback) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? fallback : std::strtof(it->second.c_str(), nullptr);
  }
  // A missing value is the skin's read error.
  float float_value(const std::string& path, const std::string& attribute) override {
    auto it = values.find(path + "/@" + attribute);
    return it == values.end() ? SkinAccess::float_value(path, attribute) : std::strtof(it->second.c_str(), nullptr);
  }
  // Integers as the program's skin reads them: whole, through the one number reader.
  int int_value_or(const std::string& path, const std::string& attribute, int fallback) override {
    return int_value_in(path, attribute, fallback, {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
  }
  // The file the reports name.
  std::string value_file() const override { return file; }
  std::map<std::string, std::string> values;
  std::string file = "the skin";
};

class ContourSkinTest : public ::testing::Test {
 protected:
  ContourSkinTest() { gleam::set_common_skin_access(&skin); }
  ~ContourSkinTest() override { gleam::set_common_skin_access(nullptr); }
  TableSkin skin;
};

}  // namespace varok::game::gui::test

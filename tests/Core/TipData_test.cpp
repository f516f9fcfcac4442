#include "Core/TipData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Core/TextConversions.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::core {
namespace {

// A common skin that holds the tips' texts or not.
class TipsSkin : public gleam::SkinAccess {
 public:
  TipsSkin() { gleam::set_common_skin_access(this); }
  ~TipsSkin() override { gleam::set_common_skin_access(nullptr); }
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return texts.count(path + "@" + attribute) != 0;
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    auto it = texts.find(path + "@" + attribute);
    return it == texts.end() ? fallback : it->second;
  }
  std::map<std::string, std::string> texts;
};

// The tip data's kind is the index of its type's name; a number is no name, and neither is a name
// in other letters.
TEST(TipDataTest, TipDataTakeTheirKindFromTheTypesName) {
  const struct {
    const char* type;  // null: no type
    int32_t kind;
    bool reported;
  } cases[] = {{nullptr, 0, false},        {"stars_by_contour", 0, false}, {"loupe", 1, false},
               {"1", tip_types_count, true}, {"Loupe", tip_types_count, true}};
  for (const auto& c : cases) {
    for (int which = 0; which < 2; ++which) {
      const std::string where = std::string(c.type != nullptr ? c.type : "(none)") + ", tip_data_" + std::to_string(which);
      TipsSkin skin;
      if (c.type != nullptr) skin.texts["menu/game/tip/tip_data_" + std::to_string(which) + "@type"] = c.type;
      logic::test::LogCapture log;
      const std::shared_ptr<TipData> data = which == 0 ? tip_data_0() : tip_data_1();
      ASSERT_TRUE(data) << where;
      EXPECT_EQ(data->type, c.kind) << where;
      EXPECT_EQ(log.count(std::string("Not exists string = ") + (c.type != nullptr ? c.type : "")), c.reported ? 1 : 0)
          << where << ": " << log.text();
      // The other one's is not read.
      const std::shared_ptr<TipData> other = which == 0 ? tip_data_1() : tip_data_0();
      EXPECT_EQ(other->type, 0) << where;
    }
  }
}

}  // namespace
}  // namespace varok::game::core

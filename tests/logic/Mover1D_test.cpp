#include "logic/Mover1D.h"

#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "LogicTestSupport.h"
#include "logic/XmlValue.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"
#include "varok/LogTestSupport.h"

namespace varok::game::lib {
namespace {

using game::logic::test::Bytes;
using game::logic::test::LogCapture;
using game::logic::test::read_back;
using game::logic::test::written;

Bytes hex(std::initializer_list<int> bytes) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<char>(v));
  return b;
}

struct Step {
  float value, speed;
};

struct GoldenMove {
  float from, to;
  std::vector<Step> steps;  // dt 0.1; the last one lands
};

// accel 100, speed limit 50, braking 100: the speed rises by 10 a step, cruises, and falls by 10
// a step near the end; the last step lands exactly on the target.
TEST(Mover1DTest, GoldenMovesStepByStep) {
  const GoldenMove moves[] = {
      {0, 100, {{1, 10}, {3, 20}, {6, 30}, {10, 40}, {15, 50}, {20, 50}, {25, 50}, {30, 50}, {35, 50},
                {40, 50}, {45, 50}, {50, 50}, {55, 50}, {60, 50}, {65, 50}, {70, 50}, {75, 50}, {80, 50},
                {85, 50}, {90, 50}, {94, 40}, {97, 30}, {99, 20}, {100, 10}}},
      {10, 0, {{9, -10}, {7, -20}, {4, -30}, {0, -40}}},
  };
  for (const GoldenMove& move : moves) {
    Mover1D m;
    m.start(move.from, move.to, {100, 50, 100});
    EXPECT_EQ(m.value(), move.from);
    EXPECT_FALSE(m.finished());
    for (size_t i = 0; i < move.steps.size(); ++i) {
      EXPECT_FALSE(m.finished()) << i;
      m.update(0.1f);
      EXPECT_EQ(m.value(), move.steps[i].value) << move.from << " step " << i;
      EXPECT_EQ(m.speed(), move.steps[i].speed) << move.from << " step " << i;
    }
    EXPECT_TRUE(m.finished());
    m.update(0.1f);
    EXPECT_EQ(m.value(), move.to);
  }
}

TEST(Mover1DTest, StillMovesAndPassingStepsEndOnTheTarget) {
  Mover1D m;
  m.start(5, 5, {100, 50, 100});
  EXPECT_TRUE(m.finished());
  m.update(0.1f);
  EXPECT_EQ(m.value(), 5);
  EXPECT_EQ(m.speed(), 0);

  // Without braking the first step would pass the target: it ends there.
  m.start(0, 1, {1000, 1000, 0});
  m.update(0.1f);
  EXPECT_TRUE(m.finished());
  EXPECT_EQ(m.value(), 1);
}

// A parameter that a document left out reads 0; such a move would never leave its start.
TEST(Mover1DTest, AMoveThatCannotMoveIsReportedAndLandsAtTheNextUpdate) {
  const Mover1DParams still[] = {{0, 50, 100}, {100, 0, 100}, {0, 0, 0}};
  for (const Mover1DParams& params : still) {
    LogCapture log;
    Mover1D m;
    m.start(-3, 7, params);
    m.update(0.1f);
    EXPECT_TRUE(m.finished());
    EXPECT_EQ(m.value(), 7);
    EXPECT_TRUE(log.has("EXPECT: accel_abs != 0 && speed_max_abs != 0"));
  }
}

// The bytes are those of Python's struct.pack("<Bfff", 0, 100, 50, 100) and
// struct.pack("<Bffffff?", 0, 6, 100, 30, 100, 100, 50, False).
TEST(Mover1DTest, RecordsMatchTheirPackedBytesAndResumeTheMove) {
  const Bytes params_bytes = hex({0x00, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0x48, 0x42, 0x00, 0x00, 0xc8, 0x42});
  const Bytes mover_bytes = hex({0x00, 0x00, 0x00, 0xc0, 0x40, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0xf0, 0x41,
                                 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0xc8, 0x42, 0x00, 0x00, 0x48, 0x42, 0x00});
  const Mover1DParams params{100, 50, 100};
  EXPECT_EQ(written([&](io::OStream& out) { params.write(out); }), params_bytes);
  Mover1DParams params_back;
  ASSERT_TRUE(read_back(params_bytes, [&](io::IStream& in) { params_back.read(in); }));
  EXPECT_EQ(params_back, params);

  Mover1D m;
  m.start(0, 100, params);
  for (int i = 0; i < 3; ++i) m.update(0.1f);
  EXPECT_EQ(written([&](io::OStream& out) { m.write(out); }), mover_bytes);
  Mover1D back;
  ASSERT_TRUE(read_back(mover_bytes, [&](io::IStream& in) { back.read(in); }));
  while (!m.finished()) {
    m.update(0.1f);
    back.update(0.1f);
    EXPECT_EQ(back.value(), m.value());
  }
  EXPECT_TRUE(back.finished());
}

// The panel's speed given as a text, as a skin file gives it.
class FloatSkin : public gleam::SkinAccess {
 public:
  bool value_exist(const std::string& path, const std::string& attribute) override {
    return path == "menu/panel" && attribute == "speed_max_abs";
  }
  std::string string(const std::string& path, const std::string& attribute, const std::string& fallback) override {
    return value_exist(path, attribute) ? speed : fallback;
  }
  std::string speed = "7";
};

TEST(Mover1DTest, ParametersFromADocumentAndFromASkin) {
  testing_support::TempFolder folder;
  const std::string file = folder / "m.xml";
  varok::test::write_text(file, "<root><move accel_abs=\"2.5\" back_accel_abs=\"4\"/></root>");
  gleam::XmlAttributesReader reader;
  ASSERT_TRUE(reader.load(file));
  LogCapture log;
  EXPECT_EQ(Mover1D::read_params(reader, "move"), (Mover1DParams{2.5f, 0, 4}));
  EXPECT_EQ(log.count("EXPECT: Not exists value for: move/@speed_max_abs"), 1);
  EXPECT_EQ(log.count("Not exists value for"), 1);
  EXPECT_EQ(xml_value(reader, "nothing/@v"), 0);
  EXPECT_TRUE(log.has("EXPECT: Not exists value for: nothing/@v"));

  FloatSkin skin;
  EXPECT_EQ(Mover1D::read_params_skin(skin, "menu/panel"), (Mover1DParams{100, 7, 100}));
  // A speed of 0 or a little above it never arrives, one that is no number neither: each has a
  // least value above zero; a huge one keeps to the greatest.
  const struct {
    const char* text;
    float read;
  } speeds[] = {{"0", 0.01f}, {"0.001", 0.01f}, {"-3", 0.01f}, {"nan", 0.01f}, {"1e30", 100000.0f}, {"0.5", 0.5f}};
  for (const auto& c : speeds) {
    skin.speed = c.text;
    EXPECT_EQ(Mover1D::read_params_skin(skin, "menu/panel").speed_max_abs, c.read) << c.text;
  }
}

}  // namespace
}  // namespace varok::game::lib

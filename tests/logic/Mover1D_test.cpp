#include "logic/Mover1D.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>
#include <stdexcept>
#include <string>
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

// A document's rate has a least value above zero and a greatest: past either, or no number, the
// document is refused naming the key; a saved rate or value that is no number, or past its ends,
// fails the read as damaged.
TEST(Mover1DTest, RatesAndSavedValuesHaveTwoEnds) {
  testing_support::TempFolder folder;
  const std::string file = folder / "m.xml";
  varok::test::write_text(file, "<root><ends accel_abs=\"0.01\" speed_max_abs=\"100000\" back_accel_abs=\"1\"/>"
                                "<slow accel_abs=\"0.001\"/><fast speed_max_abs=\"100001\"/><no back_accel_abs=\"x\"/>"
                                "<zero accel_abs=\"0\"/></root>");
  gleam::XmlAttributesReader reader;
  ASSERT_TRUE(reader.load(file));
  LogCapture log;
  EXPECT_EQ(Mover1D::read_params(reader, "ends"), (Mover1DParams{0.01f, 100000, 1}));
  for (const char* path : {"slow", "fast", "no", "zero"}) {
    SCOPED_TRACE(path);
    try {
      Mover1D::read_params(reader, path);
      ADD_FAILURE() << "taken";
    } catch (const std::domain_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(path) + "/@"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
  }

  const Mover1DParams params{100, 50, 100};
  const Bytes params_bytes = written([&](io::OStream& out) { params.write(out); });
  Mover1D m;
  m.start(0, 100, params);
  m.update(0.1f);
  const Bytes mover_bytes = written([&](io::OStream& out) { m.write(out); });
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  using game::logic::test::float_bits;
  using game::logic::test::with_word;
  const struct {
    const char* what;
    bool mover;  // else the parameters
    size_t at;
    float value;
    bool ok;
  } cases[] = {
      {"parameter 0 (a document without it)", false, 1, 0.0f, true},
      {"parameter at its greatest", false, 5, 100000.0f, true},
      {"parameter below zero", false, 1, -1.0f, false},
      {"parameter NaN", false, 9, nan, false},
      {"parameter past its greatest", false, 5, 3e9f, false},
      {"value far out", true, 1, -1e9f, true},
      {"value NaN", true, 1, nan, false},
      {"target inf", true, 5, inf, false},
      {"speed past any", true, 9, 3e9f, false},
      {"acceleration turned", true, 13, -100.0f, true},
      {"acceleration NaN", true, 13, nan, false},
      {"greatest speed below zero", true, 21, -1.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes damaged = with_word(c.mover ? mover_bytes : params_bytes, c.at, float_bits(c.value));
    Mover1D mover_back;
    Mover1DParams params_back;
    EXPECT_EQ(read_back(damaged,
                        [&](io::IStream& in) {
                          if (c.mover)
                            mover_back.read(in);
                          else
                            params_back.read(in);
                        }),
              c.ok);
  }
}

}  // namespace
}  // namespace varok::game::lib

namespace varok::game::lib {
namespace {

// The seconds a move is said to take agree with the seconds the move takes, stepped finely: with
// braking and without, speed-limited and not; a move that cannot gain speed never arrives.
TEST(Mover1DTest, TheSecondsOfAMoveAreTheMovesOwn) {
  const struct {
    float distance;
    Mover1DParams params;
  } cases[] = {
      {100, {10, 5, 10}}, {100, {400, 1000, 400}}, {1, {12, 5, 12}}, {500, {50, 20, 0}}, {3, {50, 20, 0}},
      {1280, {3000, 1200, 3000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Mover1D move;
    move.start(0, c.distance, c.params);
    constexpr float dt = 0.001f;
    float seconds = 0;
    while (!move.finished() && seconds < 1000) {
      move.update(dt);
      seconds += dt;
    }
    EXPECT_NEAR(mover_seconds(c.distance, c.params), seconds, seconds * 0.05f + 0.01f);
  }
  EXPECT_EQ(mover_seconds(0, {0, 0, 0}), 0.0f);
  EXPECT_EQ(mover_seconds(10, {0, 5, 5}), INFINITY);
  EXPECT_EQ(mover_seconds(10, {5, 0, 5}), INFINITY);
  EXPECT_TRUE(std::isnan(mover_seconds(10, {NAN, 5, 5})) || std::isinf(mover_seconds(10, {NAN, 5, 5})));
}

}  // namespace
}  // namespace varok::game::lib

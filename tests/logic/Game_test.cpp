#include "logic/Game.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <stdexcept>
#include <string>

#include "LevelFixture.h"
#include "LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"

namespace varok::game::logic::test {
namespace {

// Whether a level in progress reads from the bytes: a read that throws is a failed one too.
bool game_loads(const Bytes& bytes) {
  bool threw = false;
  const bool ok = read_back(bytes, [&threw](io::IStream& in) {
    Game restored;
    try {
      restored.load(in, false);
    } catch (const std::exception&) {
      threw = true;
    }
  });
  return ok && !threw;
}

Bytes word_bytes(uint32_t word) { return with_word(Bytes(4, '\0'), 0, word); }

// The play screen's picture size and anchor for a presentation; a level without the callback
// reports and answers the default ones.
TEST(GameTest, ImageParamsComeFromTheHost) {
  LevelFixture fixture;
  Game& game = fixture.game;
  {
    LogCapture log;
    EXPECT_EQ(game.image_params(StrDup("vase")), (ObjDrawingImageParams{{128, 128}, {0.5f, 0.5f}}));
    EXPECT_TRUE(log.has("EXPECT: m_image_params_func"));
  }
  const ObjDrawingImageParams quad{{40, 30}, {0.25f, 1}};
  StrDup asked;
  int recreated = 0;
  game.host().image_params = [&](StrDup presentation) {
    asked = presentation;
    return quad;
  };
  game.host().recreate_renderers = [&](Obj&) { ++recreated; };
  EXPECT_EQ(game.image_params(StrDup("vase")), quad);
  EXPECT_EQ(asked, StrDup("vase"));
  // Reset empties only the callbacks that reach the play field's object list and the bus.
  game.reset();
  EXPECT_FALSE(game.host().send);
  EXPECT_EQ(game.image_params(StrDup("lamp")), quad);
  ASSERT_TRUE(game.host().recreate_renderers);
  EXPECT_EQ(recreated, 0);
}

// The play field's horizontal scroll moves the planes, each by its share.
TEST(GameTest, TheCameraScrollsThePlanes) {
  LevelFixture fixture;
  Game& game = fixture.game;
  game.planes() = build_planes({{2048, 768}, {1536, 768}, {1024, 768}}, 1024, 768);
  game.set_camera_pos(100);
  EXPECT_EQ(game.planes()[0]->offset().x, -612);
  EXPECT_EQ(game.planes()[1]->offset().x, -306);
  EXPECT_EQ(game.planes()[2]->offset().x, 0);
  game.set_camera_pos(-1000);
  EXPECT_EQ(game.planes()[0]->offset().x, 0);
}

// A level in progress is played, not edited: one saved in the editor's mode does not read back,
// since the level would come back without its editor, its clicks reaching nothing.
TEST(GameTest, ALevelSavedInTheEditorsModeIsRefused) {
  for (const int edit_mode : {0, 1}) {
    LevelFixture fixture;
    fixture.game.set_edit_mode(edit_mode);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      fixture.game.save(out);
    }
    buffer.pubseekpos(0, std::ios_base::in);
    Game restored;
    io::IStream in(&buffer);
    std::string failure;
    try {
      restored.load(in, false);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure.find("level in progress: saved in the editor's mode") != std::string::npos, edit_mode != 0)
        << edit_mode << ": " << failure;
    EXPECT_EQ(restored.edit_mode(), 0);
  }
}

// The numbers of a level in progress have two ends: a play time or a tip charge that is no number,
// a time limit below none, lives past any level's or a tip charged past full come only from a
// damaged save, and its read fails; the ends themselves and an endless limit read.
TEST(GameTest, ADamagedSavesNumbersFailItsRead) {
  LevelFixture fixture;
  fixture.game.add_tip_charge(-0.1875f);  // 0.8125: a pattern of bytes to find the field by
  const Bytes saved = written([&fixture](io::OStream& out) { fixture.game.save(out); });
  const size_t tip_at = saved.rfind(word_bytes(float_bits(0.8125f)));
  ASSERT_NE(tip_at, std::string::npos);
  constexpr size_t play_time_at = 2, limit_at = 6, lives_at = 10;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    size_t at;
    uint32_t word;
    bool ok;
  } cases[] = {
      {"as saved", tip_at, float_bits(0.8125f), true},
      {"play time NaN", play_time_at, float_bits(nan), false},
      {"play time below zero", play_time_at, float_bits(-1.0f), false},
      {"play time of a long night", play_time_at, float_bits(36000.0f), true},
      {"limit NaN", limit_at, float_bits(nan), false},
      {"limit below zero", limit_at, float_bits(-5.0f), false},
      {"no limit", limit_at, float_bits(inf), true},
      {"lives -1", lives_at, 0xFFFFFFFFu, false},
      {"lives 101", lives_at, 101u, false},
      {"lives 100", lives_at, 100u, true},
      {"tip NaN", tip_at, float_bits(nan), false},
      {"tip past full", tip_at, float_bits(1.5f), false},
      {"tip below none", tip_at, float_bits(-0.5f), false},
      {"tip full", tip_at, float_bits(1.0f), true},
      {"tips used -1", tip_at + 4, 0xFFFFFFFFu, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(game_loads(with_word(saved, c.at, c.word)), c.ok);
  }
}

// A level in progress saved with marked values; each marked field damaged in turn (no number, past
// its range, far past int) fails the load as damaged, and the ends of each range still load.
TEST(GameTest, ADamagedSavesPointsAndWindowsFailItsRead) {
  LevelFixture fixture;
  fixture.game.set_points(4242);
  fixture.game.windows().clear();
  fixture.game.windows().push_back({{123.25f, 77.5f}, {511.75f, 700.5f}});
  const Bytes saved = written([&fixture](io::OStream& out) { fixture.game.save(out); });
  const size_t points_at = saved.find(word_bytes(4242u));
  const size_t place_at = saved.rfind(word_bytes(float_bits(123.25f)));
  const size_t size_at = saved.rfind(word_bytes(float_bits(511.75f)));
  ASSERT_NE(points_at, std::string::npos);
  ASSERT_NE(place_at, std::string::npos);
  ASSERT_NE(size_at, std::string::npos);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    size_t at;
    uint32_t word;
    bool ok;
  } cases[] = {
      {"as saved", points_at, 4242u, true},
      {"points in debt", points_at, static_cast<uint32_t>(-1000000000), true},
      {"points past a purse", points_at, 1000000001u, false},
      {"points at int's low end", points_at, 0x80000000u, false},
      {"window place at the scene's end", place_at, float_bits(-4096.0f), true},
      {"window place NaN", place_at, float_bits(nan), false},
      {"window place 3e9", place_at, float_bits(3e9f), false},
      {"window place -inf", place_at + 4, float_bits(-inf), false},
      {"window size of the scene", size_at, float_bits(4096.0f), true},
      {"window size below none", size_at, float_bits(-1.0f), false},
      {"window size past the scene", size_at + 4, float_bits(4097.0f), false},
      {"window size NaN", size_at + 4, float_bits(nan), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(game_loads(with_word(saved, c.at, c.word)), c.ok);
  }
}

// An item held in a level in progress is held at least once and, each being an object taken in
// play, never past a million times: a count outside is damage and the read fails.
TEST(GameTest, ADamagedSavesItemCountFailsItsRead) {
  const struct {
    int32_t count;
    bool ok;
  } cases[] = {{1, true}, {1000000, true}, {1000001, false}, {0x7fffffff, false}, {0, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      ItemList{{{"key", 1}}}.write(out);
    }
    const Bytes bytes = with_word(Bytes(buffer.data(), buffer.size()), buffer.size() - 4, static_cast<uint32_t>(c.count));
    ItemList items;
    EXPECT_EQ(read_back(bytes, [&items](io::IStream& in) { items.read(in); }), c.ok);
    if (c.ok) EXPECT_EQ(items.items, (std::vector<std::pair<std::string, int>>{{"key", c.count}}));
  }
}

// The bad-click meter only falls toward 0: a saved one that is no number or below 0 is damage.
TEST(GameTest, ADamagedBadClicksMeterFailsItsRead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float value;
    bool ok;
  } cases[] = {{0.0f, true}, {2.5f, true}, {1e9f, true}, {-0.5f, false}, {nan, false}, {3e9f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      out.write_u8(0).write_f32(c.value);
    }
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    in.set_exceptions(0);
    BadClicksMeter meter;
    meter.read(in);
    EXPECT_EQ(in.ok(), c.ok);
    if (c.ok) EXPECT_EQ(meter.value(), c.value);
  }
}

}  // namespace
}  // namespace varok::game::logic::test

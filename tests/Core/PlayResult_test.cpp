/*
 * These tests pin down how results compare and what bytes they read and write. A result goes
 * through an in-memory stream in both directions, and the tests build the expected or damaged
 * bytes by hand from small pieces, so a change of layout fails here even if writing and reading
 * still agree with each other. The later tests add the stream's name, which the reports carry, and
 * shared pointers, whose identity and concrete kind must survive the trip.
 */
#include "Core/PlayResult.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/LogCapture.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::core {
namespace {

// The copy takes an explicit size because the bytes hold zeros, which would end a plain C string
// early.
std::string bytes_of(const PlayResultI& result) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  result.write(out);
  return std::string(buffer.data(), buffer.size());
}

// Nothing here checks the stream's state, so callers judge a read only by the fields it leaves
// behind.
void read_from(PlayResultI& result, const std::string& bytes) {
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  io::IStream in(&buffer);
  result.read(in);
}

// The value's bytes are copied in the machine's own order, so the comparisons hold only where that
// is also the order of the stream.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string text(const std::string& s) { return u32(static_cast<uint32_t>(s.size())) + s; }

TEST(PlayResultTest, ScoresRankHigherFirstAndTimesShorterFirst) {
  const struct {
    std::shared_ptr<PlayResultI> a, b;
    bool equal, a_worse;
  } cases[] = {
      {std::make_shared<ScoreLevelResult>(StrDup("p"), StrDup("0;0"), 60),
       std::make_shared<ScoreLevelResult>(StrDup("q"), StrDup("0;1"), 90), false, true},
      {std::make_shared<ScoreLevelResult>(StrDup("p"), StrDup("0;0"), 90),
       std::make_shared<ScoreLevelResult>(StrDup("q"), StrDup("0;1"), 90), true, false},
      {std::make_shared<GameScoreResult>(60), std::make_shared<GameScoreResult>(90), false, true},
      {std::make_shared<GameScoreResult>(-5), std::make_shared<GameScoreResult>(-5), true, false},
      {std::make_shared<GameTimeResult>(90), std::make_shared<GameTimeResult>(60), false, true},
      {std::make_shared<GameTimeResult>(60), std::make_shared<GameTimeResult>(90), false, false},
  };
  // In the second row the names and level ids differ but both scores are 90, and they must still
  // count as equal. For times the order turns round: 90 is worse than 60.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->equals(*c.b), c.equal);
    EXPECT_EQ(c.a->is_worse_than(*c.b), c.a_worse);
    // The table covers one direction only. For an equal pair the reverse must be false as well, so
    // that neither side is ranked below the other.
    EXPECT_FALSE(c.equal && c.b->is_worse_than(*c.a));
  }
}

TEST(PlayResultTest, BodiesReadBackAndAnotherVersionKeepsTheDefaults) {
  const ScoreLevelResult written(StrDup("Ann"), StrDup("0;2"), -40);
  // The base part comes first with its own version, name and level id, then the derived part with
  // a second version and the score: 4 + 7 + 7 + 4 + 4 = 26 bytes.
  EXPECT_EQ(bytes_of(written), u32(0) + text("Ann") + text("0;2") + u32(0) + u32(static_cast<uint32_t>(-40)));
  ScoreLevelResult back;
  read_from(back, bytes_of(written));
  EXPECT_EQ(back.player_name(), StrDup("Ann"));
  EXPECT_EQ(back.level_id().view(), "0;2");
  EXPECT_EQ(back.score(), -40);

  // A base part of version 1 reads nothing more of itself: its own version follows at once.
  ScoreLevelResult newer(StrDup("x"), StrDup("y"), 7);
  // The object starts with "x", "y" and 7, so an empty name afterwards proves that reading resets
  // the fields instead of leaving the old ones.
  read_from(newer, u32(1) + u32(0) + u32(77));
  EXPECT_EQ(newer.player_name().view(), "");
  EXPECT_EQ(newer.score(), 77);
  // Here the base part is readable and the derived version 3 is not. The score must fall to 0,
  // neither keeping the 77 of the read before nor taking the 77 that follows.
  read_from(newer, u32(0) + text("a") + text("b") + u32(3) + u32(77));
  EXPECT_EQ(newer.score(), 0);

  GameTimeResult time;
  read_from(time, u32(0) + u32(61));
  EXPECT_EQ(time.time(), 61);
  // The same object still holds 61 from the read above, so 0 can only come from a reset.
  read_from(time, u32(2) + u32(61));
  EXPECT_EQ(time.time(), 0);
}

// The results file holds every player's best results: a score or a value outside +-1e9 (1e9 is
// "none yet") is reported with the file and kept to the nearer end, and the result still reads.
TEST(PlayResultTest, AValueOutsideThePointsEndsIsReportedAndKept) {
  // The stored bits are taken as signed: 0x80000000 is far below the lower end and becomes
  // -1000000000, while 0xffffffff is simply -1 and passes without a report.
  const struct {
    uint32_t stored;
    int32_t read;
    bool reported;
  } cases[] = {{1000000000, 1000000000, false},
               {static_cast<uint32_t>(-1000000000), -1000000000, false},
               {1000000001, 1000000000, true},
               {0x7fffffff, 1000000000, true},
               {0x80000000, -1000000000, true},
               {0xffffffff, -1, false}};
  int index = 0;
  for (const auto& c : cases) {
    for (const bool level : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.stored << (level ? " level score" : " game value"));
      // A level score sits behind the base part and a second version, a game value behind a single
      // version.
      const std::string bytes = level ? u32(0) + text("a") + text("0;0") + u32(0) + u32(c.stored) : u32(0) + u32(c.stored);
      io::MemBuf buffer;
      buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      io::IStream in(&buffer);
      const std::string name = "results" + std::to_string(index++) + ".dat";
      in.set_name(name);
      logic::test::LogCapture log;
      ScoreLevelResult score;
      GameScoreResult value;
      if (level)
        score.read(in);
      else
        value.read(in);
      // A value out of range must not fail the stream, or whatever follows it in the file would be
      // lost.
      ASSERT_TRUE(in.ok());
      EXPECT_EQ(level ? score.score() : value.score(), c.read);
      EXPECT_EQ(log.has((level ? "result score in " : "result value in ") + name), c.reported) << log.text();
    }
  }
}

TEST(PlayResultTest, ASharedResultReadsBackAsItsOwnKindOnce) {
  io::MemBuf buffer;
  {
    // Both writes share one stream, as both reads do below, and the writer is gone before the
    // reader opens the buffer.
    io::OStream out(&buffer);
    const std::shared_ptr<PlayResultI> result = std::make_shared<GameScoreResult>(500);
    io::write_value(out, result);
    io::write_value(out, result);
  }
  io::IStream in(&buffer);
  std::shared_ptr<PlayResultI> a, b;
  io::read_value(in, a);
  io::read_value(in, b);
  ASSERT_TRUE(in.ok());
  // This compares addresses, not contents: two equal copies would fail.
  EXPECT_EQ(a, b);
  // The assertion stops the test here on a wrong kind, before the reference cast below could
  // throw.
  ASSERT_NE(dynamic_cast<GameScoreResult*>(a.get()), nullptr);
  EXPECT_EQ(dynamic_cast<GameScoreResult&>(*a).score(), 500);
}

}  // namespace
}  // namespace varok::game::core

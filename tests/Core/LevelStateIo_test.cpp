#include "Core/LevelStateIo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "DemoLevel.h"
#include "logic/DynamicObj.h"
#include "logic/Mission.h"
#include "logic/Obj.h"
#include "platform/Random.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"
#include "src/varok/gleam/Config.h"
#include "support/TempFolder.h"

namespace varok::game {

// A level object that counts the bad clicks it hears, attaching without any guard of its own: a
// level that attached it twice would make it count each bad click twice.
class BadClickCounter : public logic::Obj {
 public:
  static constexpr const char* type_name = "class varok::game::test::BadClickCounter";
  void write(io::OStream& out) const override {
    Obj::write(out);
    out.write_i32(heard);
  }
  void read(io::IStream& in) override {
    Obj::read(in);
    heard = in.read_i32();
  }
  void attach_to_sender() override {
    auto request = std::make_shared<logic::GameActionData_GamePacketSender>();
    logic::GameAction ask(logic::game_action_get_sender, request);
    game()->send(ask);
    if (!request->game_packet_sender) return;
    clients.push_back(std::make_shared<logic::GamePacketClient>());
    clients.back()->set_sender(request->game_packet_sender);
    clients.back()->subscribe(logic::game_action_bad_click, [this](logic::GameAction&) { ++heard; });
  }
  int heard = 0;
  std::vector<std::shared_ptr<logic::GamePacketClient>> clients;
};

namespace {

Factory<BadClickCounter> bad_click_counter_factory(BadClickCounter::type_name);

namespace fs = std::filesystem;

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The play field's blots as the save sees them: a count in the record, kept or reset, and from
// the first foul on a picture beside the save that names the count it goes with.
struct CountedBlots : core::SavedBlots {
  static std::string picture_of(uint32_t count) { return count ? "picture of " + std::to_string(count) : ""; }
  void save(io::OStream& out) override { out.write_u32(foul_count); }
  std::string picture_file() override { return picture_of(foul_count); }
  void restore(io::IStream& in, const std::string& path) override {
    foul_count = in.read_u32();
    picture = file_bytes(core::foul_blot_picture_path(path));
  }
  void reset_count() override { foul_count = 0; }
  uint32_t foul_count = 0;
  std::string picture;
};

// Holds the write lock of a file, as a writer of another process would: it is not replaced.
class WriterLock {
 public:
  explicit WriterLock(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_fd < 0 || flock(m_fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path);
  }
  ~WriterLock() { close(m_fd); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

 private:
  int m_fd;
};

// The game's own record, written to memory.
std::string game_record(logic::Game& game) {
  io::MemBuf buffer;
  io::OStream out(&buffer);
  game.save(out);
  return std::string(buffer.data(), buffer.size());
}

class LevelStateIoTest : public testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(VAROK_REPOSITORY);
    gleam::app_config().sync_values();
    save_path = folder / "player/level_garden";
  }
  void TearDown() override { fs::current_path(m_old); }

  // A level started afresh (the same seed gives the same level).
  std::unique_ptr<test::DemoLevel> fresh(unsigned seed = 27) {
    platform::srand(seed);
    auto level = std::make_unique<test::DemoLevel>();
    level->game.init(*level);
    level->game.update(0.01f);
    level->list().fill_output_group();
    return level;
  }
  // A level started from the save, as the play screen starts it.
  std::unique_ptr<test::DemoLevel> restored(LevelFileOutcome expected, std::string* error = nullptr) {
    auto level = std::make_unique<test::DemoLevel>();
    LevelStateIo record(info, level->game, blots, save_path);
    EXPECT_EQ(start_level(record, *level, error), expected);
    return level;
  }
  void save(test::DemoLevel& level) {
    LevelStateIo record(info, level.game, blots, save_path);
    std::string error;
    ASSERT_TRUE(save_level_file(record, &error)) << error;
  }

  fs::path m_old;
  testing_support::TempFolder folder;
  std::string save_path;
  gui::LevelInfo info{{StrDup("garden"), 2}, "garden", "data/logic/levels/garden"};
  CountedBlots blots;
};

TEST_F(LevelStateIoTest, AHalfPlayedLevelRestoresInAFreshGraphAndFinishesAsTheOriginalWould) {
  auto original = fresh();
  const std::vector<std::string> titles = original->titles_left();
  ASSERT_EQ(titles.size(), 4u);
  original->click(original->where(titles[0]));
  original->click({5, 5});  // a bad click fills the meter a little
  original->click(original->where(titles[1]));
  auto chest = original->game.find_dyn_obj("chest");
  ASSERT_TRUE(chest);
  original->click(original->where(chest));  // the chest opens along its transition
  for (int i = 0; i < 100 && chest->phase() != 0; ++i) original->game.update(0.01f);
  ASSERT_EQ(chest->dyn_state_index(), 1u);
  blots.foul_count = 2;
  save(*original);
  const std::string saved = file_bytes(save_path);

  blots = CountedBlots();
  gui::LevelInfo read_info;
  std::swap(info, read_info);
  auto copy = restored(LevelFileOutcome::restored);
  EXPECT_EQ(info, read_info);
  EXPECT_EQ(blots.foul_count, 2u);  // a restored level keeps its blots' count
  EXPECT_EQ(copy->titles_left(), original->titles_left());
  EXPECT_EQ(copy->game.find_dyn_obj("chest")->dyn_state_index(), 1u);
  EXPECT_EQ(copy->game.bad_clicks_meter().value(), original->game.bad_clicks_meter().value());
  EXPECT_EQ(copy->game.objs().size(), original->game.objs().size());

  // Saved again, the restored level gives the same bytes.
  fs::rename(save_path, save_path + ".first");
  save(*copy);
  EXPECT_EQ(file_bytes(save_path), saved);
  original->game.update(0.01f);
  copy->game.update(0.01f);

  // The same clicks are judged the same on both.
  for (const std::string& title : {titles[2], std::string(), titles[3]}) {
    for (test::DemoLevel* level : {original.get(), copy.get()}) {
      level->click(title.empty() ? logic::Vector2F{5, 5} : level->where(title));
    }
    EXPECT_EQ(copy->titles_left(), original->titles_left());
    EXPECT_EQ(copy->game.bad_clicks_meter().value(), original->game.bad_clicks_meter().value());
  }
  EXPECT_EQ(copy->game.mission()->status(), logic::Mission::completed);
  EXPECT_EQ(copy->completions, 1);
  EXPECT_EQ(copy->takes, 2);  // each take heard once
}

TEST_F(LevelStateIoTest, ARestoredObjectHearsEachActionOnce) {
  auto original = fresh();
  original->game.add_obj(std::make_shared<BadClickCounter>());
  save(*original);
  auto copy = restored(LevelFileOutcome::restored);
  std::shared_ptr<BadClickCounter> counter;
  for (const auto& o : copy->game.objs()) {
    if (auto c = std::dynamic_pointer_cast<BadClickCounter>(o)) counter = c;
  }
  ASSERT_TRUE(counter);
  copy->game.update(0.01f);
  copy->click({5, 5});
  EXPECT_EQ(counter->heard, 1);
  const float meter = copy->game.bad_clicks_meter().value();
  EXPECT_GT(meter, 0);
  const std::string title = copy->titles_left().front();
  copy->click(copy->where(title));
  EXPECT_EQ(copy->takes, 1);
  EXPECT_EQ(copy->titles_left().size(), 3u);
}

TEST_F(LevelStateIoTest, RecordEdgesOfTheLevelInProgress) {
  auto level = fresh();
  logic::Game& game = level->game;
  // An object waiting for removal is not saved.
  const size_t before = game.objs().size();
  game.erase_obj(game.objs().back().get());
  // The separate window holds the chest, which the list holds too.
  auto chest = game.find_dyn_obj("chest");
  game.set_dyn_obj_in_separate_window(chest);
  const std::string record = game_record(game);
  EXPECT_EQ(game.objs().size(), before - 1);

  for (bool restore : {false, true}) {
    SCOPED_TRACE(restore);
    test::DemoLevel other;
    int posted = 0;
    other.sender.subscribe(logic::game_action_objs_created, [&](logic::GameAction&) { ++posted; });
    other.game.host() = other.host();
    io::MemBuf buffer;
    buffer.sputn(record.data(), static_cast<std::streamsize>(record.size()));
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    other.game.load(in, restore);
    ASSERT_TRUE(in.ok());
    EXPECT_EQ(other.game.objs().size(), before - 1);
    auto shown = other.game.dyn_obj_in_separate_window().lock();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, other.game.find_dyn_obj("chest"));
    EXPECT_EQ(posted, restore ? 1 : 0);
    EXPECT_EQ(other.game.objs().front()->game(), restore ? &other.game : nullptr);
    EXPECT_EQ(other.game.task_list()->attached(), restore);
    EXPECT_FALSE(other.game.mission()->held());
    other.game.set_dyn_obj_in_separate_window({});
  }
}

TEST_F(LevelStateIoTest, OlderRecordVersionsAreRead) {
  auto level = fresh();
  const std::string v3 = game_record(level->game);
  // Versions 0 to 2 carry one byte after the limit; version 2 keeps the completion byte, 1 drops it.
  struct Case {
    uint8_t version;
    bool completion_byte;
  };
  for (const Case& c : {Case{2, true}, Case{1, false}}) {
    std::string bytes = v3;
    bytes[0] = static_cast<char>(c.version);
    bytes.insert(10, 1, '\x55');
    if (!c.completion_byte) bytes.pop_back();
    test::DemoLevel other;
    io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    other.game.load(in, false);
    EXPECT_TRUE(in.ok()) << int(c.version);
    EXPECT_EQ(in.bytes_left(), 0) << int(c.version);
    EXPECT_EQ(other.game.play_mode(), logic::by_title);
    EXPECT_EQ(other.game.objs().size(), level->game.objs().size());
  }
}

TEST_F(LevelStateIoTest, ADamagedSaveIsReportedKeptAsideAndTheLevelStartsAfresh) {
  auto level = fresh();
  level->click(level->where(level->titles_left().front()));
  save(*level);
  const std::string good = file_bytes(save_path);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[3] ^= 0x20;
  // A save of the form before the positions carried their quads says so by its record version.
  const size_t record_at = std::string("varok::io::Stream").size() + 4;
  ASSERT_EQ(good[record_at], 2);
  std::string older = good;
  older[record_at] = 1;
  const Case cases[] = {{"empty", ""}, {"truncated", good.substr(0, good.size() / 2)}, {"header", flipped},
                        {"tail cut", good.substr(0, good.size() - 3)}, {"older form", older}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(save_path, std::ios::binary) << c.bytes;
    blots.foul_count = 5;
    std::string error;
    auto copy = restored(LevelFileOutcome::damaged, &error);
    EXPECT_NE(error.find(save_path), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(save_path));
    ASSERT_TRUE(fs::exists(save_path + ".damaged"));
    EXPECT_EQ(file_bytes(save_path + ".damaged"), c.bytes);
    fs::remove(save_path + ".damaged");
    EXPECT_EQ(copy->titles_left().size(), 4u);  // a fresh level
    EXPECT_EQ(blots.foul_count, 0u);
    EXPECT_TRUE(copy->game.running());
  }
  // Without any save the level starts afresh too, its blots' count reset.
  blots.foul_count = 5;
  auto copy = restored(LevelFileOutcome::missing);
  EXPECT_EQ(blots.foul_count, 0u);
}

// A good save was renamed ".damaged" for any error of the start, its level's own files missing
// included, and then the error left the start altogether. The level now starts afresh and the
// save stays for a later start.
TEST_F(LevelStateIoTest, AGoodSaveStaysWhenItsLevelCannotStartFromIt) {
  auto level = fresh();
  save(*level);
  const std::string good = file_bytes(save_path);
  // The level's files fail the start from the save only, as a file that went missing for a while.
  struct MissingOnce : test::DemoLevel {
    std::string level_path() override {
      return asked++ == 0 ? "data/logic/levels/none/none" : test::DemoLevel::level_path();
    }
    int asked = 0;
  } missing;
  blots.foul_count = 5;
  LevelStateIo record(info, missing.game, blots, save_path);
  std::string error;
  EXPECT_EQ(start_level(record, missing, &error), LevelFileOutcome::kept);
  EXPECT_NE(error.find(save_path), std::string::npos) << error;
  EXPECT_NE(error.find("the save stays"), std::string::npos) << error;
  EXPECT_EQ(file_bytes(save_path), good);
  EXPECT_FALSE(fs::exists(save_path + ".damaged"));
  EXPECT_TRUE(missing.game.running()) << "the level begins anew";
  EXPECT_EQ(missing.titles_left().size(), 4u);
  EXPECT_EQ(blots.foul_count, 0u);

  // Whose level cannot start at all: the fresh start's own error is the one that is thrown.
  struct Missing : test::DemoLevel {
    std::string level_path() override { return "data/logic/levels/none/none"; }
  } never;
  LevelStateIo again(info, never.game, blots, save_path);
  EXPECT_ANY_THROW(start_level(again, never));
  EXPECT_EQ(file_bytes(save_path), good);
}

// A folder where the save should be was reported with whatever error came before, and moved
// aside as if it were a damaged save.
TEST_F(LevelStateIoTest, AFolderAtTheSavesPathIsReportedAndLeft) {
  fs::create_directories(fs::path(save_path) / "inside");
  errno = ENOSPC;
  std::string error;
  auto copy = restored(LevelFileOutcome::damaged, &error);
  EXPECT_NE(error.find(save_path + ": not a regular file"), std::string::npos) << error;
  EXPECT_EQ(error.find("space"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(fs::path(save_path) / "inside"));
  EXPECT_FALSE(fs::exists(save_path + ".damaged"));
  EXPECT_EQ(copy->titles_left().size(), 4u);
}

// A save names its level; one of another level id or path is not taken for the level asked for:
// it is kept aside, and nothing of it reaches the game.
TEST_F(LevelStateIoTest, ASaveOfAnotherLevelIsKeptAside) {
  const gui::LevelInfo others[] = {{{StrDup("pier"), 2}, "garden", "data/logic/levels/garden"},
                                   {{StrDup("garden"), 2}, "garden", "../../elsewhere/garden"}};
  for (const gui::LevelInfo& other : others) {
    auto level = fresh();
    save(*level);
    test::DemoLevel asked;
    gui::LevelInfo read = other;
    LevelStateIo record(read, asked.game, blots, save_path);
    record.expect_level(other);
    EXPECT_EQ(restore_level_file(record, asked), LevelFileOutcome::damaged) << other.level_dir;
    EXPECT_FALSE(fs::exists(save_path));
    EXPECT_TRUE(fs::exists(save_path + ".damaged")) << other.level_dir;
    EXPECT_EQ(read, other) << "the level information asked for stays";
    fs::remove(save_path + ".damaged");
  }
}

// The items lived only in the running level: a key taken before a save was gone after it.
TEST_F(LevelStateIoTest, TheItemsHeldAreKeptWithTheLevel) {
  auto level = fresh();
  const std::string without_items = game_record(level->game);
  for (const char* item : {"key", "coin", "key"}) level->game.add_item(item);
  save(*level);
  auto copy = restored(LevelFileOutcome::restored);
  EXPECT_EQ(copy->game.items().items, level->game.items().items);
  EXPECT_TRUE(copy->game.spend_item("key"));
  EXPECT_TRUE(copy->game.has_item("key"));
  // A level without items keeps the record it always had.
  level->game.items().items.clear();
  EXPECT_EQ(game_record(level->game), without_items);
}

TEST_F(LevelStateIoTest, TheRecordBeginsWithTheLevelInformation) {
  struct Case {
    gui::LevelInfo info;
    std::string head;
  };
  const Case cases[] = {
      {{{StrDup(), 7}, "nm", "dir"}, std::string("\2\1\0\0\0\0\7\0\0\0\3\0\0\0dir\2\0\0\0nm", 23)},
      {{{StrDup("g"), 1}, "", "d"}, std::string("\2\1\1\0\0\0g\1\0\0\0\1\0\0\0d\0\0\0\0", 20)},
  };
  for (const Case& c : cases) {
    logic::Game game;
    gui::LevelInfo i = c.info;
    LevelStateIo record(i, game, blots, save_path);
    io::MemBuf buffer;
    {
      io::OStream out(&buffer);
      record.write(out);
    }
    const std::string bytes(buffer.data(), buffer.size());
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head);
    // The blots close the record: version, counter, offset, the two pixel counts.
    EXPECT_EQ(bytes.substr(bytes.size() - 21), std::string(21, '\0'));
  }
}

TEST_F(LevelStateIoTest, ASaveOfAnotherLevelIsKeptAsideAndTheLevelStartsAfresh) {
  auto level = fresh();
  level->click(level->where(level->titles_left().front()));
  save(*level);
  const std::string other = file_bytes(save_path);
  info = gui::LevelInfo::with_id({StrDup("pier"), 2}, "pier");
  std::string error;
  auto copy = restored(LevelFileOutcome::damaged, &error);
  EXPECT_NE(error.find("another level"), std::string::npos) << error;
  EXPECT_EQ(file_bytes(save_path + ".damaged"), other);
  EXPECT_EQ(copy->titles_left().size(), 4u);
  EXPECT_EQ(info.level_name, "pier");
}

TEST_F(LevelStateIoTest, LevelInformationOfBothVersionsAndItsLevel) {
  const gui::LevelInfo garden = gui::LevelInfo::from_name("garden");
  EXPECT_EQ(garden, (gui::LevelInfo{{}, "garden", "data/logic/levels/garden"}));
  gleam::app_config().set<std::string>("levels/@dir", "elsewhere");
  const gui::LevelInfo moved = gui::LevelInfo::with_id({StrDup("0;3"), 4}, "garden");
  gleam::app_config().set<std::string>("levels/@dir", "data/logic/levels");
  EXPECT_EQ(moved.level_dir, "elsewhere/garden");
  EXPECT_TRUE(garden.same_level(gui::LevelInfo::with_id({StrDup("0;3"), 4}, "garden")));
  EXPECT_FALSE(garden.same_level(moved));
  EXPECT_TRUE(gui::level_info_dir_differs(garden, moved));

  // Form 0 holds no level id: the directory and the name follow at once.
  const std::string version0("\0" "\1\0\0\0d" "\2\0\0\0nm", 12);
  io::MemBuf buffer;
  buffer.sputn(version0.data(), static_cast<std::streamsize>(version0.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  gui::LevelInfo read{{StrDup("0;3"), 4}, "", ""};
  gui::LevelInfo::read(in, read);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(in.bytes_left(), 0);
  EXPECT_EQ(read, (gui::LevelInfo{{}, "nm", "d"}));
  io::MemBuf again;
  {
    io::OStream out(&again);
    gui::LevelInfo::write(out, read);
  }
  EXPECT_EQ(std::string(again.data(), again.size()), std::string("\1" "\0\0\0\0" "\0\0\0\0" "\1\0\0\0d" "\2\0\0\0nm", 20));

  // Any other first byte is no form of it: the stream fails rather than reading on.
  std::string unknown = version0;
  unknown[0] = 7;
  io::MemBuf damaged;
  damaged.sputn(unknown.data(), static_cast<std::streamsize>(unknown.size()));
  damaged.pubseekpos(0, std::ios_base::in);
  io::IStream bad(&damaged);
  gui::LevelInfo not_read;
  EXPECT_THROW(gui::LevelInfo::read(bad, not_read), std::exception);
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(not_read.level_dir.empty());
}

TEST_F(LevelStateIoTest, SavePathsStayInThePlayersFolder) {
  EXPECT_EQ(saved_game_path("p", "garden"), "p/level_garden");
  for (const char* id : {"", "..", ".", "../x", "a/b", "a\\b"}) EXPECT_EQ(saved_game_path("p", id), "") << id;
}

TEST_F(LevelStateIoTest, ASaveWritesThroughNoLinkAtATemporaryName) {
  logic::Game game;
  fs::create_directories(folder / "player");
  std::ofstream(folder / "victim") << "keep";
  for (const std::string& name : {std::string("temp"), "level_garden.tmp" + std::to_string(getpid())})
    fs::create_symlink(folder / "victim", folder / ("player/" + name));
  LevelStateIo record(info, game, blots, save_path);
  ASSERT_TRUE(save_level_file(record));
  EXPECT_EQ(file_bytes(folder / "victim"), "keep");
  EXPECT_FALSE(fs::is_symlink(save_path));
  EXPECT_GT(file_bytes(save_path).size(), 21u);
}

// What a reader finds on disk, once what a cut save left is settled: the save's record, its
// blots' count and the picture beside it.
void read_save(const std::string& save_path, logic::Game& game, CountedBlots& blots) {
  core::settle_blot_picture(save_path);
  const std::string bytes = file_bytes(save_path);
  io::MemBuf buffer;
  buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  buffer.pubseekpos(0, std::ios_base::in);
  io::IStream in(&buffer);
  gui::LevelInfo info;
  LevelStateIo record(info, game, blots, save_path);
  in.read_header();
  record.read(in, nullptr);
  if (!in.ok() || in.bytes_left() != 0) throw std::runtime_error("the save does not read whole");
}

struct BlotPair {
  uint32_t count = 0;
  std::string picture;
  bool operator==(const BlotPair&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BlotPair& pair) {
  return out << pair.count << " with \"" << pair.picture << "\"";
}

BlotPair pair_on_disk(const std::string& save_path) {
  logic::Game game;
  CountedBlots blots;
  read_save(save_path, game, blots);
  return {blots.foul_count, blots.picture};
}

// The blot picture was written before its save: a save refused or cut after it left an older
// record ruling a newer picture. A reader now finds the older pair or the newer one, whole.
TEST_F(LevelStateIoTest, ASaveAndItsBlotPictureAreReplacedTogether) {
  logic::Game game;
  const std::string picture_path = core::foul_blot_picture_path(save_path);
  const std::string pending = picture_path + ".pending";
  const struct Case {
    const char* what;
    uint32_t before;
    uint32_t after;
    const char* held;  // the file a writer of another process holds during the save
    bool saved;
  } cases[] = {
      {"the save refused", 1, 2, "save", false},
      {"the save refused, no picture before", 0, 2, "save", false},
      {"the save refused, no picture after", 1, 0, "save", false},
      {"the picture held after the save went in", 1, 2, "picture", true},
      {"the older picture held, none after", 1, 0, "picture", true},
      {"nothing in the way", 1, 2, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder / "player");
    blots.foul_count = c.before;
    LevelStateIo first(info, game, blots, save_path);
    ASSERT_TRUE(save_level_file(first));
    const BlotPair older{c.before, CountedBlots::picture_of(c.before)};
    ASSERT_EQ(pair_on_disk(save_path), older);
    {
      std::optional<WriterLock> lock;
      if (std::string(c.held) == "save") lock.emplace(save_path);
      if (std::string(c.held) == "picture") lock.emplace(picture_path);
      blots.foul_count = c.after;
      LevelStateIo record(info, game, blots, save_path);
      std::string error;
      EXPECT_EQ(save_level_file(record, &error), c.saved) << error;
      // A picture that could not follow its save waits beside it.
      EXPECT_EQ(fs::exists(pending), std::string(c.held) == "picture");
    }
    const BlotPair newer{c.after, CountedBlots::picture_of(c.after)};
    EXPECT_EQ(pair_on_disk(save_path), c.saved ? newer : older);
    EXPECT_FALSE(fs::exists(pending));
  }
  // A pending file that no save wrote (cut, or of another save) is dropped; the pair stands.
  for (const std::string& stray : {std::string("junk"), std::string("blotpair\x05\0\0\0\0\0\0\0short", 21)}) {
    std::ofstream(pending, std::ios::binary) << stray;
    EXPECT_EQ(pair_on_disk(save_path), (BlotPair{2, CountedBlots::picture_of(2)}));
    EXPECT_FALSE(fs::exists(pending));
  }
}

// A save read once goes with the blot picture beside it: a later save then finds no picture that
// belongs to no save.
TEST_F(LevelStateIoTest, ASaveDeletedTakesItsBlotPictureAlong) {
  logic::Game game;
  blots.foul_count = 3;
  LevelStateIo record(info, game, blots, save_path);
  ASSERT_TRUE(save_level_file(record));
  const std::string picture_path = core::foul_blot_picture_path(save_path);
  ASSERT_TRUE(fs::exists(picture_path));
  std::ofstream(picture_path + ".pending", std::ios::binary) << "left by a cut save";
  EXPECT_TRUE(core::delete_level_save(save_path));
  EXPECT_FALSE(fs::exists(save_path));
  EXPECT_FALSE(fs::exists(picture_path));
  EXPECT_FALSE(fs::exists(picture_path + ".pending"));
  EXPECT_TRUE(core::delete_level_save(save_path)) << "nothing to delete is no failure";
}

// A child saves over and over, each save a little different; it is killed at random moments.
// Whatever moment it died at, the save file is one whole save, the previous one or the new one,
// and the blot picture a reader finds beside it is that save's own.
// The rest of a half-played level, as both processes below play it: what each click leaves.
std::string finish(test::DemoLevel& level) {
  std::string outcome;
  const int takes_before = level.takes;
  level.game.update(0.01f);
  for (int step = 0; step < 3; ++step) {
    const std::vector<std::string> left = level.titles_left();
    if (step == 1 || left.empty()) {
      level.click({5, 5});
    } else {
      level.click(level.where(left.front()));
    }
    for (const std::string& title : level.titles_left()) outcome += title + ",";
    outcome += " meter " + std::to_string(level.game.bad_clicks_meter().value()) + "\n";
  }
  outcome += "status " + std::to_string(level.game.mission()->status()) + " completions " +
             std::to_string(level.completions) + " takes " + std::to_string(level.takes - takes_before) + "\n";
  return outcome;
}

// Started by the test below in a process of its own: nothing of the saving process is left in it
// (no registrations made at run time, no generator state, no cached data).
TEST_F(LevelStateIoTest, FinishesTheSaveNamedByItsParent) {
  const char* saved = std::getenv("VAROK_TEST_SAVED_LEVEL");
  if (!saved) GTEST_SKIP() << "started by AHalfPlayedLevelFinishesInAFreshProcess";
  save_path = saved;
  auto copy = restored(LevelFileOutcome::restored);
  std::ofstream(save_path + ".outcome") << finish(*copy);
}

TEST_F(LevelStateIoTest, AHalfPlayedLevelFinishesInAFreshProcess) {
  auto original = fresh();
  const std::vector<std::string> titles = original->titles_left();
  ASSERT_EQ(titles.size(), 4u);
  original->click(original->where(titles[0]));
  original->click({5, 5});
  original->click(original->where(titles[1]));
  save(*original);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("VAROK_TEST_SAVED_LEVEL", save_path.c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    execl(self.c_str(), self.c_str(), "--gtest_filter=LevelStateIoTest.FinishesTheSaveNamedByItsParent",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh process failed: " << status;
  const std::string expected = finish(*original);
  EXPECT_NE(expected.find("completions 1"), std::string::npos) << expected;
  EXPECT_EQ(file_bytes(save_path + ".outcome"), expected);
}

TEST_F(LevelStateIoTest, KillingTheWriterMidSaveLeavesAWholeSave) {
  logic::Game game;
  game.set_running(true);
  for (int i = 0; i < 100; ++i) game.add_obj(std::make_shared<BadClickCounter>());
  std::mt19937 random(28);
  int last_points = 0;
  {
    LevelStateIo first(info, game, blots, save_path);
    ASSERT_TRUE(save_level_file(first));
  }
  int whole = 0;
  // A save waits for the disk; on a busy machine it can take long, so the moments of the kills
  // spread further while no save gets through.
  int longest_wait_us = 20000;
  // The rounds go on past their time until a second save has got through: a loaded machine may need
  // many rounds of the longest wait for that.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  for (int round = 0; round < 200; ++round) {
    if ((round >= 60 || std::chrono::steady_clock::now() >= deadline) && last_points >= 1 && whole > 5) break;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int points = last_points + 1;; ++points) {
        game.set_points(points);
        blots.foul_count = static_cast<uint32_t>(points);
        LevelStateIo record(info, game, blots, save_path);
        if (!save_level_file(record)) _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(500, longest_wait_us)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    logic::Game back;
    CountedBlots read_blots;
    ASSERT_NO_THROW(read_save(save_path, back, read_blots)) << "round " << round;
    ASSERT_EQ(back.objs().size(), 100u);
    if (back.points() > 0) {
      ASSERT_EQ(read_blots.foul_count, static_cast<uint32_t>(back.points()));
      ASSERT_EQ(read_blots.picture, CountedBlots::picture_of(read_blots.foul_count)) << "round " << round;
    }
    ASSERT_GE(back.points(), last_points);  // never an older save than one already seen
    if (back.points() == last_points) longest_wait_us = std::min(longest_wait_us * 2, 400000);
    last_points = back.points();
    ++whole;
  }
  EXPECT_GT(whole, 5);
  EXPECT_GE(last_points, 1);  // new saves replaced old ones, not only the first one stood
}

}  // namespace
}  // namespace varok::game

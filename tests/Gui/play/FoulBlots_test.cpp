#include "Gui/play/FoulBlots.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "Core/Session.h"
#include "Gui/scene/CharacterTestSupport.h"
#include "framework/media/ImageLib.h"
#include "logic/CursorManager.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/Mission.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "support/TempFolder.h"

namespace varok::game::gui {
namespace {

namespace fs = std::filesystem;

// Every cursor has a picture, so the manager keeps the type it was given.
class QuietCursorHost : public CursorHost {
 public:
  int framework_cursor() const override { return 0; }
  void set_framework_cursor(int) override {}
  std::shared_ptr<Gleam::Image> image(const std::string&) override {
    auto picture = std::make_shared<Gleam::MemoryImage>();
    picture->CreateBlank(1, 1);
    return picture;
  }
  std::optional<math::Point2<int>> offset(const std::string&) override { return std::nullopt; }
  void show_system_cursor(bool) override {}
  bool cursor_pos_marked() const override { return false; }
};

const std::string kBlot = "data/Gui/Game/Fouls/FoulBlot/blot_";

// A play field of its own whose fouls are the session's parameters made here; the skin values
// are set before it is built, since it reads its blot settings then.
class FoulsTest : public test::CharacterTest {
 protected:
  FoulsTest() {
    skin.values["menu/game/fouls/FoulBlot/BrushParams/@size"] = "40";
    skin.values["menu/game/fouls/FoulBlot/BrushParams/@smooth_len"] = "4";
    skin.add(kBlot + "0", 60, 40, 1, 0xff101040u);
    skin.add(kBlot + "1", 40, 60, 1, 0xc0201010u);
  }
  GameDesktop& field(core::FoulsType type, float hide_time = 2) {
    fouls.type = type;
    auto params = std::make_unique<core::FoulCursorHideParams>();
    params->value = hide_time;
    fouls.params = std::move(params);
    own = std::make_unique<GameDesktop>(
        GameDesktop::Services{&level.game, &level.sender, &images, "objects", progress.get(), &fouls});
    own->set_sound_player([this](const std::string& path) { sounds.push_back(path); });
    cursors.create_cursors(true);
    own->set_cursor_manager(&cursors);
    own->set_level_running(true);
    return *own;
  }
  // One play-field step with the pointer at the point.
  void step(math::Point2<int> at) {
    own->set_cursor_pos(at);
    own->update();
  }
  // The pointer sweeps the play area row by row, a step every `stride` pixels.
  template <class Check>
  void sweep(int stride, Check&& check) {
    for (int y = 0; y < 768; y += stride)
      for (int x = 0; x < 1024; x += stride) {
        step({(y / stride) % 2 ? 1023 - x : x, y});
        check();
      }
  }
  void foul() { own->post_game_action(logic::game_action_foul); }

  core::FoulsParams fouls;
  QuietCursorHost cursor_host;
  CursorManager cursors{cursor_host};
  std::unique_ptr<GameDesktop> own;
};

TEST(BlotGrowthTest, TheDefaultsDrawOneTwoThreeBlotsGrowingFromAQuarterToWhole) {
  const BlotGrowth growth;
  const struct {
    unsigned count;
    int number;
    float scale;
  } cases[] = {{1, 1, 0.25f}, {2, 2, 0.25f}, {3, 3, 0.25f}, {4, 3, 0.5f}, {5, 3, 0.75f}, {6, 3, 1.0f}, {9, 3, 1.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(growth.blots_number(c.count), c.number) << c.count;
    EXPECT_FLOAT_EQ(growth.blot_scale(c.count), c.scale) << c.count;
  }
}

// Each kind of penalty, and the foul's sound after every one.
TEST_F(FoulsTest, EachKindOfFoulTakesItsPenaltyAndPlaysTheFoulSound) {
  skin.values["menu/game/fouls/@value"] = "10";
  for (core::FoulsType type : {core::fouls_type_empty, core::fouls_type_score, core::fouls_type_cursor_hide,
                               core::fouls_type_blot}) {
    SCOPED_TRACE(type);
    GameDesktop& f = field(type, 2);
    level.game.set_mission(std::make_shared<logic::Mission>());
    progress->inc_score(3, logic::score_coin);
    const int32_t score = progress->score(logic::location_level);
    sounds.clear();
    foul();
    EXPECT_EQ(count("data//sound//game//foul"), 1u);
    const bool score_kind = type == core::fouls_type_score;
    EXPECT_EQ(progress->score(logic::location_level), score_kind ? 0 : score);
    EXPECT_EQ(level.game.mission()->status(), score_kind ? logic::Mission::failed : logic::Mission::in_progress);
    const float play = level.game.play_time();
    if (type == core::fouls_type_cursor_hide) {
      EXPECT_FLOAT_EQ(f.cursor_hidden_until(), play + 2);
      EXPECT_FALSE(cursors.is_system_cursor_shown());
      foul();  // a second foul while hidden extends by the whole time
      EXPECT_FLOAT_EQ(f.cursor_hidden_until(), play + 4);
      cursors.show_system_cursor();
    } else {
      EXPECT_EQ(f.cursor_hidden_until(), std::numeric_limits<float>::infinity());
    }
    EXPECT_EQ(f.foul_blots().has_layer(), type == core::fouls_type_blot);
    EXPECT_EQ(f.game_clicks_enabled(), type != core::fouls_type_blot);
    if (!score_kind) progress->dec_score(progress->score(logic::location_level), logic::score_foul);
  }
}

// However the pointer wanders, the count kept near the brush equals a count of the whole layer,
// and the field takes clicks again exactly when the share rubbed off is reached.
TEST_F(FoulsTest, RubbingKeepsTheCountOfTheWholeLayerAndFreesTheFieldAtTheNeed) {
  for (const char* need : {"1.0", "0.5"}) {
    skin.values["menu/game/fouls/FoulBlot/@erased_part_need"] = need;
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(need) + " seed " + std::to_string(seed));
      platform::srand(seed);
      GameDesktop& f = field(core::fouls_type_blot);
      FoulBlots& blots = f.foul_blots();
      for (int i = 0; i < 4; ++i) foul();  // three blots at half scale
      ASSERT_TRUE(blots.rubbing());
      const float share = 1 - blots.erased_part_need();
      const uint32_t total = blots.record().visible_total;
      ASSERT_GT(total, 0u);
      std::mt19937 random(seed);
      math::Point2<int> p{512, 384};
      for (int move = 0; move < 3000 && blots.rubbing(); ++move) {
        p.x = std::clamp(p.x + std::uniform_int_distribution<int>(-60, 60)(random), -20, 1040);
        p.y = std::clamp(p.y + std::uniform_int_distribution<int>(-60, 60)(random), -20, 780);
        step(p);
        if (!blots.rubbing()) break;
        const BlotRecord r = blots.record();
        ASSERT_GT(static_cast<double>(r.visible_left) / total, share);
        ASSERT_FALSE(f.game_clicks_enabled());
        if (move % 16 == 0) ASSERT_EQ(r.visible_left, static_cast<uint32_t>(count_visible(*blots.picture(), 100))) << move;
      }
      sweep(16, [] {});
      EXPECT_FALSE(blots.rubbing());
      EXPECT_FALSE(blots.has_layer());
      EXPECT_TRUE(f.game_clicks_enabled());
      EXPECT_LE(static_cast<double>(blots.record().visible_left) / total, share);
      if (share == 0) EXPECT_EQ(blots.record().visible_left, 0u);
    }
  }
}

// The blots' cursor shows over the play area only, and the cursor before it comes back.
TEST_F(FoulsTest, TheBlotsCursorShowsOverThePlayAreaAndGivesTheOldOneBack) {
  GameDesktop& f = field(core::fouls_type_blot);
  f.set_play_area_rect({0, 0, 1024, 600});
  cursors.set_cursor(logic::magnify);
  foul();
  step({500, 300});
  EXPECT_EQ(cursors.cursor_type(), FoulBlots::kCursorType);
  foul();  // a new layer keeps the cursor to give back
  step({500, 310});
  step({500, 700});
  EXPECT_EQ(cursors.cursor_type(), logic::magnify);
  step({500, 300});
  f.give_back_cursor();
  EXPECT_EQ(cursors.cursor_type(), logic::magnify);
}

// Layers that cannot be made as asked: no picture, a blot as large as the layer, no visible
// pixel. Each is reported, and the field is free again at the next step instead of dividing by 0.
TEST_F(FoulsTest, ALayerWithNothingToRubIsDroppedAtOnce) {
  const struct {
    const char* what;
    bool pictures;
    math::Rect2<int> area;
    const char* alpha;
  } cases[] = {{"no blot picture", false, {0, 0, 1024, 768}, "100"},
               {"a blot fills the layer", true, {0, 0, 15, 10}, "100"},
               {"no pixel visible", true, {0, 0, 1024, 768}, "256"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    skin.pictures.erase(kBlot + "0");
    if (c.pictures) skin.add(kBlot + "0", 60, 40, 1, 0xff101040u);
    images.clear();
    skin.values["menu/game/fouls/FoulBlot/@visible_pixel_alpha"] = c.alpha;
    GameDesktop& f = field(core::fouls_type_blot);
    f.set_play_area_rect(c.area);
    foul();
    EXPECT_EQ(f.foul_blots().record().visible_total, 0u);
    step({5, 5});
    EXPECT_FALSE(f.foul_blots().has_layer());
    EXPECT_TRUE(f.game_clicks_enabled());
  }
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BlotSaveTest : public FoulsTest {
 protected:
  // The record; the picture goes beside the save as the level's save puts it there.
  std::string save(FoulBlots& blots) {
    io::MemBuf buffer;
    io::OStream out(&buffer);
    blots.save(out);
    const std::string picture = blots.picture_file();
    if (picture.empty())
      fs::remove(picture_path);
    else
      std::ofstream(picture_path, std::ios::binary) << picture;
    return std::string(buffer.data(), buffer.size());
  }
  void restore(FoulBlots& blots, const std::string& bytes, const std::string& path) {
    io::MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    buffer.pubseekpos(0, std::ios_base::in);
    io::IStream in(&buffer);
    blots.restore(in, path);
  }
  testing_support::TempFolder folder;
  std::string save_path = folder / "level_garden";
  std::string picture_path = folder / "level_garden_foul_blot.png";
};

TEST_F(BlotSaveTest, TheLayerAsRubbedComesBackBesideTheSaveAndRubbingGoesOn) {
  platform::srand(3);
  GameDesktop& f = field(core::fouls_type_blot);
  for (int i = 0; i < 4; ++i) foul();
  // Rubbed until some of it is gone, not all.
  const auto untouched = [&f] { return f.foul_blots().record().visible_left == f.foul_blots().record().visible_total; };
  for (int y = 0; y < 768 && untouched(); y += 16)
    for (int x = 0; x < 1024 && untouched(); x += 8) step({x, y});
  const BlotRecord kept = f.foul_blots().record();
  ASSERT_LT(kept.visible_left, kept.visible_total);
  ASSERT_GT(kept.visible_left, 0u);
  const std::string bytes = save(f.foul_blots());
  ASSERT_EQ(bytes.size(), 21u);
  EXPECT_EQ(bytes[0], 0);
  std::unique_ptr<ImageLib::Image> png(ImageLib::ReadPngImage(picture_path));
  ASSERT_TRUE(png);
  const auto& layer = *f.foul_blots().picture();
  ASSERT_EQ(png->GetWidth(), layer.Width());
  EXPECT_TRUE(std::equal(png->GetBits(), png->GetBits() + 1024 * 768,
                         const_cast<Gleam::MemoryImage&>(layer).GetBits()));

  // A level start that is not a restore counts anew and leaves the layer where it is.
  f.foul_blots().reset_count();
  EXPECT_EQ(f.foul_blots().count(), 0u);
  EXPECT_TRUE(f.foul_blots().rubbing());

  GameDesktop& other = field(core::fouls_type_blot);
  restore(other.foul_blots(), bytes, save_path);
  const BlotRecord back = other.foul_blots().record();
  EXPECT_EQ(back.count, 4u);
  EXPECT_EQ(back.visible_left, kept.visible_left);
  EXPECT_EQ(back.visible_total, kept.visible_total);
  EXPECT_TRUE(other.foul_blots().has_layer());
  EXPECT_TRUE(other.game_clicks_enabled());
  step({10, 10});
  EXPECT_TRUE(other.foul_blots().rubbing());
  EXPECT_FALSE(other.game_clicks_enabled());
  EXPECT_EQ(count_visible(*other.foul_blots().picture(), 100), static_cast<int>(kept.visible_left));

  // Rubbed clean, the blots have no picture to leave beside the next save.
  sweep(16, [] {});
  ASSERT_FALSE(other.foul_blots().has_layer());
  EXPECT_TRUE(other.foul_blots().picture_file().empty());
}

// The record's counts ruled the picture beside it: the record of a newer layer over an older
// picture kept the field blocked for good, as the pixels left could never fall far enough. The
// pixels left are counted on the picture itself: whatever record comes with it, rubbing the
// picture off frees the field, and a picture with nothing visible, or none, frees it at once.
TEST_F(BlotSaveTest, ARestoredLayerIsCountedOnItsOwnPicture) {
  platform::srand(5);
  GameDesktop& f = field(core::fouls_type_blot);
  foul();
  const std::string first_record = save(f.foul_blots());
  const std::string first_picture = file_bytes(picture_path);
  const BlotRecord first = f.foul_blots().record();
  for (int i = 0; i < 3; ++i) foul();
  const std::string later_record = save(f.foul_blots());
  const std::string later_picture = file_bytes(picture_path);
  // More ink left by the later record than the first picture holds at all.
  ASSERT_GT(f.foul_blots().record().visible_left, first.visible_total);
  std::string zeros = later_record;
  for (size_t i = 13; i < 21; ++i) zeros[i] = 0;
  std::unique_ptr<ImageLib::Image> clear(ImageLib::NewImage(1024, 768, false));
  std::fill(clear->GetBits(), clear->GetBits() + 1024 * 768, 0x30ffffffu);
  std::string clear_picture;
  ASSERT_TRUE(ImageLib::EncodePng(clear.get(), clear_picture));
  const std::string none;
  const struct {
    const char* what;
    const std::string& record;
    const std::string& picture;
    bool rubbing;
  } cases[] = {{"the record of a newer layer", later_record, first_picture, true},
               {"the record of an older layer", first_record, later_picture, true},
               {"a record of 0 of 0", zeros, later_picture, true},
               {"its own record", later_record, later_picture, true},
               {"no picture", later_record, none, false},
               {"a picture with nothing visible", later_record, clear_picture, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.picture.empty())
      fs::remove(picture_path);
    else
      std::ofstream(picture_path, std::ios::binary) << c.picture;
    GameDesktop& other = field(core::fouls_type_blot);
    restore(other.foul_blots(), c.record, save_path);
    step({10, 10});
    ASSERT_EQ(other.foul_blots().rubbing(), c.rubbing);
    if (c.rubbing) {
      EXPECT_EQ(static_cast<int>(other.foul_blots().record().visible_left),
                count_visible(*other.foul_blots().picture(), 100));
      EXPECT_FALSE(other.game_clicks_enabled());
      sweep(16, [] {});
    }
    EXPECT_FALSE(other.foul_blots().has_layer());
    EXPECT_TRUE(other.game_clicks_enabled()) << "the field is free";
  }
}

// The layer is drawn at its origin, a place on the play field: an origin past the place range comes
// only from damage and fails the level's read naming the field.
TEST_F(BlotSaveTest, AnOriginPastThePlaceRangeFailsTheRead) {
  platform::srand(5);
  GameDesktop& f = field(core::fouls_type_blot);
  foul();
  const std::string record = save(f.foul_blots());
  ASSERT_EQ(record.size(), 21u);
  const struct {
    int32_t origin;
    bool ok;
  } cases[] = {{0, true}, {4096, true}, {-4096, true}, {4097, false}, {-4097, false}, {INT32_MAX, false}, {INT32_MIN, false}};
  for (const size_t at : {size_t{5}, size_t{9}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (at == 5 ? "x " : "y ") << c.origin);
      std::string bytes = record;
      for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(static_cast<uint32_t>(c.origin) >> (8 * i));
      GameDesktop& other = field(core::fouls_type_blot);
      if (c.ok) {
        restore(other.foul_blots(), bytes, save_path);
        EXPECT_EQ(at == 5 ? other.foul_blots().record().origin_x : other.foul_blots().record().origin_y, c.origin);
      } else {
        try {
          restore(other.foul_blots(), bytes, save_path);
          ADD_FAILURE() << "read";
        } catch (const io::Failure& e) {
          EXPECT_NE(std::string(e.what()).find(at == 5 ? "foul blots origin x" : "foul blots origin y"), std::string::npos)
              << e.what();
        }
      }
    }
  }
}

// A save killed at any moment leaves beside it the picture of its own record: the pixels the
// record counts visible are the ones the picture shows.
TEST_F(BlotSaveTest, ASaveKilledAtAnyMomentKeepsItsOwnPicture) {
  GameDesktop& f = field(core::fouls_type_blot);
  logic::Game game;
  LevelInfo info{{StrDup("garden"), 0}, "garden", "data/logic/levels/garden"};
  const auto save_level = [&] {
    LevelStateIo record(info, game, f.foul_blots(), save_path);
    return save_level_file(record);
  };
  foul();
  ASSERT_TRUE(save_level());
  std::mt19937 random(11);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        foul();
        if (!save_level()) _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(2000, 200000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    ASSERT_TRUE(core::settle_blot_picture(save_path));
    const std::string bytes = file_bytes(save_path);
    ASSERT_GE(bytes.size(), 21u);
    uint32_t left = 0;
    std::memcpy(&left, bytes.data() + bytes.size() - 8, 4);
    std::unique_ptr<ImageLib::Image> png(ImageLib::ReadPngImage(picture_path));
    ASSERT_TRUE(png) << "round " << round;
    Gleam::MemoryImage picture;
    picture.SetBits(png->GetBits(), png->GetWidth(), png->GetHeight(), true);
    ASSERT_EQ(count_visible(picture, 100), static_cast<int>(left)) << "round " << round;
  }
}

}  // namespace
}  // namespace varok::game::gui

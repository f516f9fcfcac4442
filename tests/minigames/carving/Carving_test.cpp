// Carving over a document and pictures of the test's own: a tablet of 40 x 30 beside a pattern
// picture of twice its size, two instruments with a 5 x 5 mark. The settings and what they refuse, the
// stamps' index order, the completion test, one stamp's pixels against a golden picture, the
// fresh tablet, the cursor, and random play.
#include "minigames/carving/Carving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/carving/CarvedPointIndex.h"
#include "minigames/carving/CarvingSettings.h"
#include "platform/Random.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/Pictures.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

namespace varok::carving {
namespace {

constexpr int kTabletW = 40, kTabletH = 30;
constexpr Point2I kLayersPos{100, 50};
// Marks on the pattern picture (80 x 60): instrument 0's three, instrument 1's one.
const std::vector<Point2I> kMarks0 = {{10, 10}, {20, 10}, {60, 40}};
const std::vector<Point2I> kMarks1 = {{30, 50}};

std::shared_ptr<Gleam::MemoryImage> picture(int width, int height, uint32_t fill) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->CreateBlank(width, height);
  std::fill_n(image->GetBits(), width * height, fill);
  image->MarkBitsChanged();
  return image;
}

std::shared_ptr<Gleam::MemoryImage> marks_picture(const std::vector<Point2I>& marks) {
  auto image = picture(80, 60, 0x00000000u);
  for (const Point2I& p : marks) image->GetBits()[p.y * 80 + p.x] = 0xFF000000u;
  // A faint pixel is no mark.
  image->GetBits()[0] = 0x64000000u;
  return image;
}

// Pictures by name, each load a copy of its own (the game carves into what it loads).
class CarvingSkin : public gleam::SkinAccess {
 public:
  CarvingSkin() {
    gleam::set_skin_access(this);
    pictures["c/original"] = picture(80, 60, 0xFF806040u);
    // The upper layer's pixels tell their place; the lower one is plain.
    auto upper = picture(kTabletW, kTabletH, 0);
    for (int i = 0; i < kTabletW * kTabletH; ++i) upper->GetBits()[i] = 0xFF000000u | static_cast<uint32_t>(i * 37);
    pictures["c/up"] = upper;
    pictures["c/down"] = picture(kTabletW, kTabletH, 0xFF304050u);
    pictures["c/instrument_0_marks_orig"] = marks_picture(kMarks0);
    pictures["c/instrument_1_marks_orig"] = marks_picture(kMarks1);
    for (const char* n : {"0", "1"}) {
      const std::string dir = std::string("c/Instrument_") + n;
      auto mask = picture(5, 5, 0);
      auto shadow = picture(5, 5, 0xFFFFFFFFu);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
          const int d = std::abs(x - 2) + std::abs(y - 2);
          mask->GetBits()[y * 5 + x] = static_cast<uint32_t>(std::max(0, 255 - 70 * d)) << 24;
          const auto grey = static_cast<uint32_t>(std::min(255, 90 + 40 * d));
          shadow->GetBits()[y * 5 + x] = 0x10000000u | grey << 16 | std::min(255u, grey + 20) << 8 | grey;
        }
      pictures[dir + "/mark_mask"] = mask;
      pictures[dir + "/mark_shadow"] = shadow;
      pictures[dir + "/cursor"] = picture(3, 3, 0xFF00FF00u);
    }
  }
  ~CarvingSkin() override { gleam::set_skin_access(nullptr); }
  CarvingSkin(const CarvingSkin&) = delete;
  CarvingSkin& operator=(const CarvingSkin&) = delete;
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : std::make_shared<Gleam::MemoryImage>(*it->second);
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
};

std::string carving_element(const std::map<std::string, std::string>& changed = {},
                            const std::string& instruments =
                                "<instrument_0 cursor_shift=\"1;1\"/><instrument_1 cursor_shift=\"0;2\"/>") {
  std::map<std::string, std::string> attributes = {{"graphics_dir", "c"},        {"layer_upper_relative_path", "up"},
                                                   {"layer_lower_relative_path", "down"}, {"layers_pos", "100;50"},
                                                   {"original_pos", "10;20"},    {"error_dist_max", "2"}};
  for (const auto& [name, value] : changed) attributes[name] = value;
  std::string element = "<k";
  for (const auto& [name, value] : attributes)
    if (!value.empty()) element += " " + name + "=\"" + value + "\"";
  return element + "><instruments>" + instruments + "</instruments></k>";
}

struct CarvingGame {
  explicit CarvingGame(const std::string& element = carving_element()) {
    std::ofstream(folder / "mini_games.xml") << "<mini_games>" << element << "</mini_games>";
    EXPECT_TRUE(reader.load(folder / "mini_games.xml"));
  }
  std::shared_ptr<CarvingSettings> read() {
    return std::make_shared<CarvingSettings>(
        reader, "k", [this] { return on_top; }, [this] { return cursor; }, [this] { return cursor_shown; },
        [this](bool show) {
          cursor_shown = show;
          ++cursor_switches;
        });
  }
  void create() {
    settings = read();
    settings->on_event = [this] { ++events; };
    game = std::make_unique<Carving>();
    game->create(settings, nullptr);
  }
  // A click at a tablet point.
  void stamp(Point2I on_tablet) {
    cursor = kLayersPos + on_tablet;
    game->select_press();
    game->select_release();
  }
  // The tablet point where a mark of the pattern picture lands.
  static Point2I at_mark(Point2I mark) { return {mark.x / 2, mark.y / 2}; }

  testing_support::TempFolder folder;
  CarvingSkin skin;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<CarvingSettings> settings;
  std::unique_ptr<Carving> game;
  Point2I cursor{-100, -100};
  bool on_top = true;
  bool cursor_shown = true;
  int cursor_switches = 0;
  int events = 0;
};

TEST(CarvingTest, ReadsTheSettingsAndTheMarks) {
  CarvingGame t(carving_element({}, "<instrument_0 cursor_shift=\"1;1\"/><instrument_1 cursor_shift=\"0;2\"/>"
                                    "<instrument_3 cursor_shift=\"5;5\"/>"));
  t.create();
  const CarvingSettings& s = *t.settings;
  EXPECT_EQ(s.layers_pos, kLayersPos);
  EXPECT_EQ(s.original_pos, (Point2I{10, 20}));
  EXPECT_EQ(s.error_dist_max, 2.0f);
  ASSERT_EQ(s.instruments.size(), 2u) << "the list ends at the first gap";
  EXPECT_EQ(s.instruments[1].cursor_shift, (Point2I{0, 2}));
  EXPECT_EQ(s.instrument_path(1, "/cursor"), "c/Instrument_1/cursor");
  EXPECT_EQ(t.game->marks(0), kMarks0) << "by column, each from the top; the faint pixel is none";
  EXPECT_EQ(t.game->marks(1), kMarks1);
  EXPECT_EQ(t.game->tablet(), (math::Rect2<int>(100, 50, 140, 80)));
  EXPECT_EQ(t.game->layer_shadow()->GetBits()[0], 0xFFFFFFFFu) << "the shadow starts white";
  EXPECT_FALSE(t.game->is_finished());
}

// Settings and pictures the game could never be won with are refused with the key that says so.
TEST(CarvingTest, RefusesWhatCouldNeverBeCarved) {
  const struct {
    const char* what;
    std::map<std::string, std::string> changed;
    const char* instruments;
    // Removed, or replaced by a picture of 41 x 30 when it ends in "!", by one of faint pixels only
    // when it ends in "?", by one opaque pixel when it ends in "1".
    const char* picture;
    const char* key;
  } cases[] = {
      {"no instrument 0", {}, "<instrument_1 cursor_shift=\"0;2\"/>", nullptr, "k/instruments/instrument_0/@cursor_shift"},
      {"no reach", {{"error_dist_max", ""}}, nullptr, nullptr, "k/@error_dist_max"},
      {"a reach below 0", {{"error_dist_max", "-3"}}, nullptr, nullptr, "k/@error_dist_max"},
      {"a reach beyond any tablet", {{"error_dist_max", "1e30"}}, nullptr, nullptr, "k/@error_dist_max"},
      {"no upper layer", {}, nullptr, "c/up", "k/@layer_upper_relative_path"},
      {"no upper layer named", {{"layer_upper_relative_path", "none"}}, nullptr, nullptr, "k/@layer_upper_relative_path"},
      {"no lower layer", {}, nullptr, "c/down", "k/@layer_lower_relative_path"},
      {"layers of two sizes", {}, nullptr, "c/down!", "k/@layer_lower_relative_path"},
      {"no original", {}, nullptr, "c/original", "k/@graphics_dir"},
      {"no marks picture of the second instrument", {}, nullptr, "c/instrument_1_marks_orig", "k/@graphics_dir"},
      {"no marks on the first instrument's picture", {}, nullptr, "c/instrument_0_marks_orig?", "k/@graphics_dir"},
      {"a marks picture of another size than the pattern", {}, nullptr, "c/instrument_0_marks_orig1", "k/@graphics_dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CarvingGame t(c.instruments != nullptr ? carving_element(c.changed, c.instruments) : carving_element(c.changed));
    if (c.picture != nullptr) {
      std::string name = c.picture;
      if (name.back() == '!') {
        name.pop_back();
        t.skin.pictures[name] = picture(41, 30, 0xFF000000u);
      } else if (name.back() == '?') {
        name.pop_back();
        t.skin.pictures[name] = marks_picture({});
      } else if (name.back() == '1') {
        name.pop_back();
        t.skin.pictures[name] = picture(1, 1, 0xFF000000u);
      } else {
        t.skin.pictures.erase(name);
      }
    }
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// Entries come back by row, then by left edge, then in the order they went in; a query finds
// exactly the 1 x 1 stamps inside its half-open box.
TEST(CarvingTest, TheIndexAnswersByRowLeftAndInsertion) {
  CarvedPointIndex index;
  const std::vector<Point2I> points = {{5, 3}, {2, 3}, {9, 1}, {2, 3}, {0, 7}, {4, 3}, {7, 1}};
  for (size_t i = 0; i < points.size(); ++i)
    index.insert({points[i].x, points[i].y, points[i].x + 1, points[i].y + 1}, static_cast<int32_t>(i));
  EXPECT_EQ(index.size(), points.size());
  std::vector<int32_t> order;
  for (const auto& e : index.query({0, 0, 10, 10})) order.push_back(e.number);
  EXPECT_EQ(order, (std::vector<int32_t>{6, 2, 1, 3, 5, 0, 4}));
  const struct {
    math::Rect2<int> box;
    std::vector<int32_t> found;
  } cases[] = {
      {{2, 3, 4, 4}, {1, 3}}, {{2, 3, 5, 4}, {1, 3, 5}}, {{3, 3, 5, 4}, {5}}, {{2, 3, 6, 4}, {1, 3, 5, 0}},
      {{7, 1, 10, 2}, {6, 2}}, {{0, 0, 10, 7}, {6, 2, 1, 3, 5, 0}}, {{-5, -5, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> found;
    for (const auto& e : index.query(c.box)) found.push_back(e.number);
    EXPECT_EQ(found, c.found) << c.box.left << "," << c.box.top << "," << c.box.right << "," << c.box.bottom;
  }
}

// The completion test over stamps of the test's own: each mark needs a stamp of its own within
// the reach, and there are no more stamps than marks.
TEST(CarvingTest, MarksAreCarvedOnlyWhenAMatchingCoversThemAll) {
  const struct {
    const char* what;
    std::vector<Point2I> marks, stamps;
    math::Vector2<float> scale;
    bool carved;
  } cases[] = {
      {"each on its mark", {{10, 10}, {20, 10}}, {{10, 10}, {20, 10}}, {1, 1}, true},
      {"fewer stamps", {{10, 10}, {20, 10}}, {{10, 10}}, {1, 1}, false},
      {"more stamps", {{10, 10}}, {{10, 10}, {11, 10}}, {1, 1}, false},
      {"two close marks, both stamps near both: paired crosswise", {{10, 10}, {12, 10}}, {{12, 11}, {10, 9}}, {1, 1},
       true},
      {"both stamps near the first mark only", {{10, 10}, {20, 10}}, {{9, 10}, {11, 10}}, {1, 1}, false},
      {"the reach is a box, its far edge open", {{10, 10}}, {{12, 8}}, {1, 1}, false},
      {"inside the box", {{10, 10}}, {{11, 8}}, {1, 1}, true},
      {"a pattern picture twice the tablet: half the coordinates", {{20, 40}}, {{10, 20}}, {0.5f, 0.5f}, true},
      {"no marks, no stamps", {}, {}, {1, 1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CarvedPointIndex index;
    for (size_t i = 0; i < c.stamps.size(); ++i)
      index.insert({c.stamps[i].x, c.stamps[i].y, c.stamps[i].x + 1, c.stamps[i].y + 1}, static_cast<int32_t>(i));
    EXPECT_EQ(marks_carved(c.marks, index, c.scale, 2), c.carved);
  }
}

// The game won by one stamp per mark with the right instrument; a stamp with the wrong instrument
// counts for none; a click outside the tablet or twice on one point stamps nothing; the test
// button's fresh tablet lets a spoilt try start again. Each stamp is heard and counts as activity.
TEST(CarvingTest, StampsWinTheGameAndAFreshTabletUndoesThem) {
  CarvingGame t;
  t.create();
  int stamps_heard = 0;
  t.game->set_sound_player([&stamps_heard](const std::string& path) {
    EXPECT_EQ(path, "data//sound//game//carving//stamp");
    ++stamps_heard;
  });
  for (const Point2I& mark : kMarks0) t.stamp(CarvingGame::at_mark(mark));
  EXPECT_EQ(t.events, 3);
  EXPECT_EQ(stamps_heard, 3) << "each stamp is heard";
  EXPECT_FALSE(t.game->is_finished()) << "instrument 1's mark is still uncarved";
  t.stamp(CarvingGame::at_mark(kMarks1[0]));
  EXPECT_EQ(t.game->carved(0).size(), 4u) << "instrument 0's stamp";
  EXPECT_FALSE(t.game->is_finished());

  t.game->restore_tablet();
  EXPECT_EQ(t.game->carved(0).size(), 0u);
  EXPECT_EQ(t.game->layer_shadow()->GetBits()[5 * kTabletW + 5], 0xFFFFFFFFu);
  EXPECT_EQ(t.game->layer_upper()->GetBits()[5 * kTabletW + 5], t.skin.pictures["c/up"]->GetBits()[5 * kTabletW + 5]);
  for (const Point2I& mark : kMarks0) t.stamp(CarvingGame::at_mark(mark));
  t.stamp(CarvingGame::at_mark(kMarks0[0]));
  EXPECT_EQ(t.game->carved(0).size(), 3u) << "a second click on a stamped point";
  t.stamp({-1, 5});
  t.stamp({kTabletW, 5});
  t.stamp({5, kTabletH});
  EXPECT_EQ(t.game->carved(0).size(), 3u) << "outside the tablet";
  EXPECT_EQ(stamps_heard, 7) << "nothing heard for a click that stamps nothing";
  t.game->select_instrument(1);
  t.stamp(CarvingGame::at_mark(kMarks0[0]));
  EXPECT_EQ(t.game->carved(1).size(), 1u) << "the same point with another instrument";
  EXPECT_FALSE(t.game->is_finished());
  t.game->restore_tablet();
  t.game->select_instrument(0);
  for (const Point2I& mark : kMarks0) t.stamp(CarvingGame::at_mark(mark));
  t.game->select_instrument(1);
  t.stamp(CarvingGame::at_mark(kMarks1[0]) + Point2I{1, -1});
  EXPECT_TRUE(t.game->is_finished());
  // The last column and row are on the tablet.
  t.stamp({kTabletW - 1, kTabletH - 1});
  EXPECT_EQ(t.game->carved(1).size(), 2u);
  EXPECT_FALSE(t.game->is_finished()) << "a stray stamp";
}

// One stamp in the tablet's corner: only the pixels inside the tablet change, the mask carves
// the upper layer's alpha (never raising it) and the shadow darkens by its lower channels;
// against the golden picture of the upper layer and the shadow side by side.
TEST(CarvingTest, OneStampsPixelsAreGolden) {
  CarvingGame t;
  t.create();
  t.stamp({1, 1});
  t.stamp({2, 1});
  t.stamp({20, 15});
  Gleam::MemoryImage both;
  both.CreateBlank(2 * kTabletW, kTabletH);
  for (int y = 0; y < kTabletH; ++y)
    for (int x = 0; x < kTabletW; ++x) {
      both.GetBits()[y * 2 * kTabletW + x] = t.game->layer_upper()->GetBits()[y * kTabletW + x];
      both.GetBits()[y * 2 * kTabletW + kTabletW + x] = t.game->layer_shadow()->GetBits()[y * kTabletW + x];
    }
  both.MarkBitsChanged();
  testing_support::ExpectMatchesGoldenAt(both, "carving/stamps.png");
  // Alpha 255 - 255 in the middle of a stamp; beside it the mask's 185 leaves 70.
  EXPECT_EQ(t.game->layer_upper()->GetBits()[15 * kTabletW + 20] >> 24, 0u);
  EXPECT_EQ(t.game->layer_upper()->GetBits()[15 * kTabletW + 21] >> 24, 70u);
  EXPECT_EQ(t.game->layer_shadow()->GetBits()[15 * kTabletW + 20], 0xFF5A6E5Au);
}

// Over the tablet, while the screen is on top, the game hides the system cursor and draws the
// instrument's; off the tablet or under another screen it shows it again, and so does its end.
TEST(CarvingTest, TheSystemCursorHidesOverTheTablet) {
  CarvingGame t;
  t.create();
  Gleam::MemoryImage frame;
  frame.CreateBlank(200, 100);
  auto draw = [&] {
    Gleam::Graphics g(&frame);
    t.game->draw(g);
  };
  t.cursor = {120, 60};
  draw();
  EXPECT_FALSE(t.cursor_shown);
  // The cursor picture from its hot spot, the mark's mask over it.
  const uint32_t cursor = frame.GetBits()[59 * 200 + 119];
  EXPECT_TRUE((cursor >> 8 & 0xFF) > 100 && (cursor >> 16 & 0xFF) == 0) << std::hex << cursor;
  t.on_top = false;
  draw();
  EXPECT_TRUE(t.cursor_shown);
  t.on_top = true;
  draw();
  EXPECT_FALSE(t.cursor_shown);
  t.cursor = {99, 60};
  draw();
  EXPECT_TRUE(t.cursor_shown);
  t.cursor = {139, 79};
  draw();
  EXPECT_FALSE(t.cursor_shown);
  t.game.reset();
  EXPECT_TRUE(t.cursor_shown);
  EXPECT_EQ(t.cursor_switches, 6);
}

// Two marks each for two instruments, a brute force over every assignment of stamps to marks.
bool brute_force_carved(const std::vector<Point2I>& marks, const std::vector<Point2I>& stamps) {
  if (marks.size() != stamps.size()) return false;
  std::vector<size_t> order(stamps.size());
  std::iota(order.begin(), order.end(), 0);
  do {
    bool all = true;
    for (size_t k = 0; k < marks.size() && all; ++k) {
      const float cx = static_cast<float>(marks[k].x) / 2, cy = static_cast<float>(marks[k].y) / 2;
      const Point2I s = stamps[order[k]];
      all = static_cast<int>(cx - 2) <= s.x && s.x < static_cast<int>(cx + 2) && static_cast<int>(cy - 2) <= s.y &&
            s.y < static_cast<int>(cy + 2);
    }
    if (all) return true;
  } while (std::next_permutation(order.begin(), order.end()));
  return false;
}

// Random clicks near the marks and anywhere, instrument changes and fresh tablets over many
// seeds: the game is won exactly when a brute force finds every mark its own stamp, stamps never
// repeat a point, and nothing outside the tablet counts.
TEST(CarvingTest, RandomPlayWinsExactlyWhenEveryMarkHasItsOwnStamp) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    CarvingGame t;
    t.create();
    std::vector<std::vector<Point2I>> stamps(2);
    for (int step = 0; step < 12; ++step) {
      const int r = platform::rand() % 10;
      if (r == 0) {
        t.game->restore_tablet();
        stamps.assign(2, {});
      } else if (r == 1) {
        t.game->select_instrument(platform::rand() % 2);
      } else {
        const std::vector<Point2I>& marks = platform::rand() % 2 == 0 ? kMarks0 : kMarks1;
        Point2I at = CarvingGame::at_mark(marks[static_cast<size_t>(platform::rand()) % marks.size()]) +
                     Point2I{platform::rand() % 7 - 3, platform::rand() % 7 - 3};
        if (r == 2) at = {platform::rand() % 50 - 5, platform::rand() % 40 - 5};
        const auto n = static_cast<size_t>(t.game->instrument());
        const bool inside = at.x >= 0 && at.y >= 0 && at.x < kTabletW && at.y < kTabletH;
        const bool fresh = std::find(stamps[n].begin(), stamps[n].end(), at) == stamps[n].end();
        t.stamp(at);
        if (inside && fresh) stamps[n].push_back(at);
      }
      ASSERT_EQ(t.game->carved(0).size(), stamps[0].size());
      ASSERT_EQ(t.game->carved(1).size(), stamps[1].size());
      ASSERT_EQ(t.game->is_finished(), brute_force_carved(kMarks0, stamps[0]) && brute_force_carved(kMarks1, stamps[1]));
    }
  }
}

}  // namespace
}  // namespace varok::carving

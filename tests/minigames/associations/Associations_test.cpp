// The associations over questions and answers of the test's own: the settings and the right
// answers they refuse, pairing in either order, moving and swapping answers, the glides, on_event
// per move, the check, and random play over many seeds.
#include "minigames/associations/Associations.h"

#include <gtest/gtest.h>

#include <iterator>

#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "Core/MiniGamesXml.h"
#include "minigames/associations/AssociationElement.h"
#include "minigames/associations/AssociationsSettings.h"
#include "src/varok/gleam/Control.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Statics.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::associations {
namespace {

constexpr math::Point2<int> kShift{200, 0};

// Texts of "w/...", every caption 200 x 20 in a font of 10-pixel characters.
class WordsSkin : public gleam::SkinAccess {
 public:
  WordsSkin() { gleam::set_skin_access(this); }
  ~WordsSkin() override { gleam::set_skin_access(nullptr); }
  WordsSkin(const WordsSkin&) = delete;
  WordsSkin& operator=(const WordsSkin&) = delete;
  std::u16string text(const std::string& key) const override {
    auto it = texts.find(key);
    return it != texts.end() ? it->second : std::u16string(key.begin(), key.end());
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
  math::Dimensions2 dimensions(const std::string& /*path*/) override { return {200, 20}; }
  Gleam::Font* font_at(const std::string& /*path*/) override { return &font; }

  std::map<std::string, std::u16string> texts{{"w/task_text", u"Pair them"}, {"w/question_0", u"keeper"},
                                              {"w/question_1", u"captain"},  {"w/question_2", u"gull"},
                                              {"w/answer_0", u"tide"},       {"w/answer_1", u"lamp"},
                                              {"w/answer_2", u"wind"}};
  testing_support::SpotTestFont font{10};
};

// Questions at (10, 10) one under another every 40, answers at (420, 10) every 40; a paired
// answer rests 200 right of its question, clear of it and of the unpaired answers. The glide takes
// a few steps.
struct WordsGame {
  explicit WordsGame(const std::string& right = "question_0=\"1\" question_1=\"0\" question_2=\"2\"") {
    std::ofstream(folder / "mini_games.xml")
        << "<mini_games><w lang_xml_path=\"w\" graphics_dir=\"g\"><questions pos=\"10;10\" interval=\"0;40\" "
           "answer_shift=\"200;0\"/><answers pos=\"420;10\" interval=\"0;40\" accel_abs=\"20000\" "
           "speed_max_abs=\"2000\" back_accel_abs=\"20000\"/><answers_right "
        << right << "/></w></mini_games>";
    reader.load(folder / "mini_games.xml");
  }
  void create() {
    settings = std::make_shared<AssociationsSettings>(&root, "s", reader, "w", [this] { return cursor; });
    settings->on_event = [this] { ++events; };
    game.create(settings, nullptr);
  }
  AssociationQuestion& question(int n) { return *game.questions()[static_cast<size_t>(n)]; }
  AssociationAnswer& answer(int n) { return *game.answers()[static_cast<size_t>(n)]; }
  void click(const AssociationElement& e) { click_at(e.position() + math::Point2<int>{2, 2}); }
  void click_at(math::Point2<int> at) {
    cursor = at;
    game.select_press();
    game.select_release();
  }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) game.update(1.0f / 50);
  }
  bool settle() {
    for (int i = 0; i < 200; ++i) {
      bool resting = true;
      for (const auto& e : game.elements()) resting = resting && !e->moving();
      if (resting) return true;
      step();
    }
    return false;
  }

  testing_support::TempFolder folder;
  WordsSkin skin;
  gleam::Control root;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<AssociationsSettings> settings;
  Associations game;
  math::Point2<int> cursor{-100, -100};
  int events = 0;
};

TEST(AssociationsTest, ReadsTheSettingsAndBuildsTheColumns) {
  WordsGame t;
  // After a gap nothing more is read.
  t.skin.texts["w/question_4"] = u"heron";
  t.skin.texts["w/answer_4"] = u"reeds";
  t.create();
  const AssociationsSettings& s = *t.settings;
  EXPECT_EQ(s.graphics_dir, "g");
  EXPECT_EQ(s.background_path, "g/background");
  EXPECT_EQ(s.answer_shift, kShift);
  EXPECT_EQ(s.answer_move.speed_max_abs, 2000.0f);
  EXPECT_EQ(s.answers_right, (std::vector<int>{1, 0, 2}));
  ASSERT_EQ(t.game.questions().size(), 3u);
  ASSERT_EQ(t.game.answers().size(), 3u);
  EXPECT_EQ(t.question(2).position(), (math::Point2<int>{10, 90}));
  EXPECT_EQ(t.answer(1).position(), (math::Point2<int>{420, 50}));
  EXPECT_EQ(t.answer(1).caption(0).text(), u"lamp");
  EXPECT_EQ(t.answer(1).linked_question(), -1);
}

TEST(AssociationsTest, RefusesRightAnswersThatCannotBeMet) {
  const struct {
    const char* what;
    const char* right;
    const char* key;
  } cases[] = {
      {"an answer out of range", "question_0=\"3\"", "w/answers_right/@question_0"},
      {"a negative answer", "question_0=\"1\" question_1=\"-1\"", "w/answers_right/@question_1"},
      {"a question that does not exist", "question_0=\"0\" question_1=\"1\" question_2=\"2\" question_3=\"0\"",
       "w/answers_right/@question_3"},
      {"one answer for two questions", "question_0=\"1\" question_1=\"1\"", "w/answers_right/@question_1"},
      // A question without its answer would count as right untouched.
      {"a question without its answer", "question_0=\"1\" question_1=\"0\" question_3=\"2\"",
       "w/answers_right/@question_2"},
      {"no right answer at all", "", "w/answers_right/@question_0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WordsGame t(c.right);
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// Answers that would glide away for ever (a negative or zero move) or stand off the screen are
// refused with their key.
TEST(AssociationsTest, MovesAndPlacesOutsideTheirRangeAreRefused) {
  const struct {
    const char* from;
    const char* to;
    const char* key;
  } cases[] = {
      {"accel_abs=\"20000\"", "accel_abs=\"-20000\"", "w/answers/@accel_abs"},
      {"speed_max_abs=\"2000\"", "speed_max_abs=\"0\"", "w/answers/@speed_max_abs"},
      {"back_accel_abs=\"20000\"", "", "w/answers/@back_accel_abs"},
      {"pos=\"420;10\"", "pos=\"420;100000\"", "w/answers/@pos"},
      {"interval=\"0;40\"", "interval=\"0;-2000\"", "w/questions/@interval"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    WordsGame t;
    const std::string path = t.folder / "mini_games.xml";
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream(path) << text;
    t.reader = gleam::XmlAttributesReader();
    t.reader.load(path);
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

// Pairing in either order, moving a paired answer to another question, swapping two answers, a
// question that has an answer given a free one: the links and the places each ends with, and the
// moves that told on_event.
TEST(AssociationsTest, PairsInEitherOrderAndMovesAndSwapsAnswers) {
  const struct {
    const char* what;
    // q<n> and a<n> click question or answer n; "-" clicks beside everything.
    std::vector<std::string> clicks;
    std::vector<int> links;  // per answer
    int events;
  } cases[] = {
      {"question first", {"q0", "a1"}, {-1, 0, -1}, 1},
      {"answer first", {"a1", "q0"}, {-1, 0, -1}, 1},
      {"a click beside keeps the choice", {"q0", "-", "a1"}, {-1, 0, -1}, 1},
      {"a second question replaces the first", {"q0", "q1", "a1"}, {-1, 1, -1}, 1},
      {"a second free answer replaces the first", {"a0", "a1", "q2"}, {-1, 2, -1}, 1},
      {"a paired answer moved to another question", {"q0", "a1", "a1", "q2"}, {-1, 2, -1}, 2},
      {"two paired answers swap", {"q0", "a1", "q1", "a0", "a0", "a1"}, {0, 1, -1}, 4},
      {"a paired and a free answer swap", {"q0", "a1", "a1", "a2"}, {-1, -1, 0}, 3},
      {"a question's answer pushed out by a free one", {"q0", "a1", "q0", "a2"}, {-1, -1, 0}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WordsGame t;
    t.create();
    for (const std::string& click : c.clicks) {
      if (click == "-") t.click_at({300, 300});
      else if (click[0] == 'q') t.click(t.question(click[1] - '0'));
      else t.click(t.answer(click[1] - '0'));
      ASSERT_TRUE(t.settle());
    }
    std::vector<int> links;
    for (AssociationAnswer* a : t.game.answers()) links.push_back(a->linked_question());
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(t.events, c.events);
    for (int n = 0; n < 3; ++n) {
      const AssociationAnswer& a = t.answer(n);
      if (a.linked_question() >= 0)
        EXPECT_EQ(a.position(), t.question(a.linked_question()).position() + kShift) << n;
    }
    EXPECT_EQ(t.game.selected_question(), nullptr);
    EXPECT_EQ(t.game.selected_answer(), nullptr);
  }
}

// The check: every pair right wins; one pair swapped does not and changes nothing; an answer still
// gliding does not count; a moving answer under the cursor is never active.
TEST(AssociationsTest, TheCheckWinsOnlyWithEveryPairRestingRight) {
  WordsGame t;
  t.create();
  t.click(t.question(0));
  t.click(t.answer(0));
  t.click(t.question(1));
  t.click(t.answer(1));
  t.click(t.question(2));
  t.click(t.answer(2));
  ASSERT_TRUE(t.settle());
  t.game.check_answers();
  EXPECT_FALSE(t.game.is_finished()) << "the first two swapped";
  EXPECT_EQ(t.answer(0).linked_question(), 0) << "nothing resets";
  t.click(t.answer(0));
  t.click(t.answer(1));
  EXPECT_TRUE(t.answer(0).moving());
  t.cursor = t.answer(0).position() + math::Point2<int>{2, 2};
  EXPECT_FALSE(t.game.is_active(t.answer(0)));
  t.game.check_answers();
  EXPECT_FALSE(t.game.is_finished()) << "still gliding";
  ASSERT_TRUE(t.settle());
  t.game.check_answers();
  EXPECT_TRUE(t.game.is_finished());
}

// Under a point the first element hit wins, unless a later one hit is moving; the rectangle is the
// box the skin gives the caption at rest (at least its words), whichever look shows.
TEST(AssociationsTest, TheElementUnderAPoint) {
  WordsGame t;
  t.create();
  const math::Dimensions2 rest = t.answer(0).size();
  const math::Rect2<int> box = t.answer(0).rect();
  EXPECT_GE(box.width(), rest.width);
  EXPECT_GE(box.height(), rest.height);
  EXPECT_EQ(t.answer(0).caption(2).dimensions(), t.answer(0).caption(0).dimensions());
  EXPECT_EQ(t.game.element_at({420 + box.width() - 1, 10}), &t.answer(0));
  EXPECT_EQ(t.game.element_at({420 + box.width(), 10}), nullptr);
  // Answer 1 glides from question 2 up to question 0 over answer 0, which rests beside question
  // 1: where it passes, the later but moving answer is the one hit; a moving element is never
  // active, so a click there does nothing.
  t.click(t.question(1));
  t.click(t.answer(0));
  t.click(t.question(2));
  t.click(t.answer(1));
  ASSERT_TRUE(t.settle());
  t.click(t.answer(1));
  t.click(t.question(0));
  for (int i = 0; i < 2000 && t.answer(1).moving() && t.answer(1).position().y > 52; ++i) t.game.update(0.002f);
  ASSERT_TRUE(t.answer(1).moving());
  const math::Point2<int> over = t.answer(1).position() + math::Point2<int>{2, 2};
  ASSERT_TRUE(t.answer(0).rect().contains(over.x, over.y));
  EXPECT_EQ(t.game.element_at(over), &t.answer(1));
  const int events = t.events;
  t.click_at(over);
  EXPECT_EQ(t.game.selected_answer(), nullptr);
  EXPECT_EQ(t.events, events);
}

// Random clicks on the captions and beside them, steps and checks over many seeds: each question
// has at most one answer, a resting paired answer lies beside its question, at most one of the
// two choices is set, and the game is won exactly after a check that found every pair right.
TEST(AssociationsTest, RandomPlayKeepsThePairsSound) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    WordsGame t;
    t.create();
    for (int move = 0; move < 200; ++move) {
      const int what = static_cast<int>(random() % 10);
      if (what < 6) {
        const auto& elements = t.game.elements();
        if (what < 5) t.click(*elements[random() % elements.size()]);
        else t.click_at({static_cast<int>(random() % 700), static_cast<int>(random() % 200)});
      } else if (what < 7) {
        bool right = true;
        for (int q = 0; q < 3; ++q) {
          const AssociationAnswer* a = t.game.answer_of(t.question(q));
          right =
              right && a != nullptr && !a->moving() && a->index() == t.settings->answers_right[static_cast<size_t>(q)];
        }
        t.game.check_answers();
        EXPECT_EQ(t.game.is_finished(), right);
      } else {
        t.step(1 + static_cast<int>(random() % 5));
      }
      std::vector<int> per_question(3, 0);
      for (AssociationAnswer* a : t.game.answers()) {
        if (a->linked_question() < 0) continue;
        ASSERT_LT(a->linked_question(), 3);
        ++per_question[static_cast<size_t>(a->linked_question())];
        if (!a->moving())
          EXPECT_EQ(a->position(), t.question(a->linked_question()).position() + kShift);
      }
      for (int count : per_question) EXPECT_LE(count, 1);
      EXPECT_FALSE(t.game.selected_question() != nullptr && t.game.selected_answer() != nullptr);
    }
  }
}

}  // namespace
}  // namespace varok::associations

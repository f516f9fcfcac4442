// The radio over a document and skin of the test's own: the alphabet's format, the code lookup,
// the settings it refuses, the signal's timing, the target's draws, the tuning buttons' limits,
// the match effect and its fade-in, the sending with a wrong signal, and random play over many
// seeds.
#include "minigames/radio/Radio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <map>
#include <string>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "minigames/radio/RadioSettings.h"
#include "platform/Random.h"
#include "support/RadioTestGame.h"

namespace varok::radio {
namespace {

using test::RadioDocument;
using test::RadioGame;

struct ParsedEntry {
  char16_t key;
  char16_t letter;
  std::string code;
  bool first_form;
};

std::vector<ParsedEntry> entries(const Alphabet& alphabet) {
  std::vector<ParsedEntry> out;
  for (const auto& [key, e] : alphabet) out.push_back({key, e.letter, e.code, e.first_form});
  return out;
}

bool operator==(const ParsedEntry& a, const ParsedEntry& b) {
  return a.key == b.key && a.letter == b.letter && a.code == b.code && a.first_form == b.first_form;
}

// The example of the format, a second form outside A to Z, letters without a code (at the very
// end, with and without a second form: nothing is read past the text), and separators that
// become letters of their own.
TEST(RadioAlphabetTest, ParsesLettersSecondFormsAndCodes) {
  const struct {
    const char* what;
    std::u16string text;
    std::vector<ParsedEntry> parsed;
  } cases[] = {
      {"S and O with their small forms", u"Ss...Oo---", {{u'o', u'O', "---", true}, {u's', u'S', "...", true}}},
      {"a Cyrillic capital and its small form",
       u"\u0416\u0436...-",
       {{u'\u0416', u'\u0416', "...-", true}, {u'\u0436', u'\u0436', "...-", false}}},
      {"a letter without code at the end", u"A.-B", {{u'a', u'A', ".-", true}, {u'b', u'B', "", true}}},
      {"a second form at the end", u"A.-Bb", {{u'a', u'A', ".-", true}, {u'b', u'B', "", true}}},
      {"a second form of another key at the end",
       u"A.-\u0416\u0436",
       {{u'a', u'A', ".-", true}, {u'\u0416', u'\u0416', "", true}, {u'\u0436', u'\u0436', "", false}}},
      {"a space is a letter", u"E. T-", {{u' ', u' ', "-", true}, {u'e', u'E', ".", true}, {u't', u't', "-", false}}},
      {"a later entry replaces an earlier one", u"E.e..", {{u'e', u'e', "..", true}}},
      {"nothing", u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(entries(parse_alphabet(c.text)), c.parsed);
  }
}

// Message characters fold A to Z only; a character without an entry has no code.
TEST(RadioAlphabetTest, LooksMessageCharactersUp) {
  const Alphabet alphabet = parse_alphabet(u"Ss...Oo---\u0416\u0436...-");
  const struct {
    char16_t c;
    const char* code;
  } cases[] = {{u'S', "..."},       {u's', "..."}, {u'O', "---"}, {u'\u0436', "...-"},
               {u'\u0416', "...-"}, {u'?', ""},    {u' ', ""},    {u'Q', ""}};
  for (const auto& c : cases) EXPECT_EQ(alphabet_code(alphabet, c.c), c.code) << static_cast<int>(c.c);
}

TEST(RadioTest, ASignalIsADotOnlyStrictlyBelowTheShortTime) {
  const struct {
    float held;
    char signal;
  } cases[] = {{0, '.'}, {0.1f, '.'}, {0.2999f, '.'}, {0.3f, '-'}, {0.3001f, '-'}, {2, '-'}};
  for (const auto& c : cases) EXPECT_EQ(radio_signal(c.held, 0.3f), c.signal) << c.held;
}

TEST(RadioTest, ThePhaseWrapsIntoOnePeriod) {
  const struct {
    float phase, speed, length, dt;
  } cases[] = {{0, 50, 100, 0.05f}, {6.2f, 50, 100, 0.05f}, {0, 1e9f, 1, 1000}, {0, -50, 100, 0.5f}, {3, 0, 100, 1}};
  for (const auto& c : cases) {
    const float p = advance_wave_phase(c.phase, c.speed, c.length, c.dt);
    EXPECT_GE(p, 0.0f);
    EXPECT_LT(p, 6.2831855f);
  }
  EXPECT_NEAR(advance_wave_phase(0, 50, 100, 0.5f), 3.1415927f * 0.5f, 1e-5f);
}

// New targets lie more than a step from the player in both values; when the range leaves no such
// value the draws stop at their bound and the last draw is kept.
TEST(RadioTest, TargetDrawsAreBoundedAndAwayFromThePlayer) {
  const RadioChangingParams length{40, 120, 10, 40};
  const RadioChangingParams amplitude{10, 50, 5, 20};
  const RadioChangingParams narrow{10, 15, 5, 20};
  const struct {
    const char* what;
    RadioChangingParams amplitude;
    float user_length, user_amplitude;
    bool away;
  } cases[] = {{"room", amplitude, 60, 20, true},
               {"at an edge", amplitude, 40, 50, true},
               {"no room", narrow, 60, 12.5f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned seed = 1; seed <= 50; ++seed) {
      platform::srand(seed);
      const RadioTarget t = draw_radio_target(length, c.amplitude, c.user_length, c.user_amplitude);
      EXPECT_GE(t.length, length.value_min);
      EXPECT_LE(t.length, length.value_max);
      if (c.away) {
        EXPECT_GT(std::fabs(t.length - c.user_length), length.step_abs);
        EXPECT_GT(std::fabs(t.amplitude - c.user_amplitude), c.amplitude.step_abs);
        EXPECT_LT(t.draws, RadioSettings::max_target_draws);
      } else {
        EXPECT_EQ(t.draws, RadioSettings::max_target_draws);
      }
    }
  }
}

TEST(RadioSettingsTest, ReadsEveryValueUnderTheKey) {
  RadioGame t(RadioDocument());
  t.create();
  const RadioSettings& s = *t.settings;
  EXPECT_EQ(s.graphics_dir, "radio");
  EXPECT_EQ(s.display_path(), "radio/display");
  EXPECT_EQ(s.wave_dst_change_time_interval.x, 2.0f);
  EXPECT_EQ(s.wave_dst_change_time_interval.y, 4.0f);
  EXPECT_EQ(s.wave_matched_color.green, 255);
  EXPECT_EQ(s.wave_matched_color.alpha, 255);
  EXPECT_EQ(s.background_1_pos, (math::Point2<int>{100, 50}));
  EXPECT_EQ(s.wave_dst_params.length, 100.0f);
  EXPECT_EQ(s.wave_dst_params.box_size, (math::Point2<int>{200, 80}));
  EXPECT_EQ(s.wave_user_params.speed, 80.0f);
  EXPECT_EQ(s.changing_amplitude.step_abs, 5.0f);
  EXPECT_EQ(s.click_short_time, 0.3f);
  EXPECT_EQ(s.alphabet.size(), 3u);
  EXPECT_EQ(s.alphabet_elements_num_in_col, 2u);
  EXPECT_EQ(s.alphabet_elements_interval, (math::Point2<int>{60, 20}));
  EXPECT_EQ(s.message, u"SOS");
  EXPECT_EQ(s.message_size, (math::Point2<int>{200, 40}));
  EXPECT_EQ(s.dots_and_dashes_curr_color.blue, 12);
  EXPECT_EQ(s.transmitting_indicator.text, u"radio/transmitting_indicator") << "the key itself when missing";
  EXPECT_EQ(s.transmitting_indicator.position, (math::Point2<int>{20, 120}));
}

// The text with its first `from` replaced.
std::string With(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Values the radio cannot be played with are refused, each named by its key.
TEST(RadioSettingsTest, RefusesWhatCannotBePlayed) {
  const struct {
    const char* what;
    std::string document;
    const char* key;
  } cases[] = {
      {"no length", RadioDocument("", ""), "radio/wave_dst_params/@length"},
      {"a length of 0", RadioDocument("", "length=\"0\""), "radio/wave_dst_params/@length"},
      {"a range of two steps", RadioDocument("", "length=\"100\"", "value_min=\"10\" value_max=\"20\""),
       "radio/changing_amplitude/@value_max"},
      {"a range the wrong way", RadioDocument("", "length=\"100\"", "value_min=\"50\" value_max=\"10\""),
       "radio/changing_amplitude/@value_max"},
      {"no rows in a column",
       RadioDocument("", "length=\"100\"", "value_min=\"10\" value_max=\"50\"", "elements_num_in_col=\"0\""),
       "radio/alphabet/@elements_num_in_col"},
      {"no dot can be sent", With(RadioDocument(), "click_short_time=\"0.3\"", "click_short_time=\"0\""),
       "radio/@click_short_time"},
      {"no short time at all", With(RadioDocument(), "click_short_time=\"0.3\"", ""), "radio/@click_short_time"},
      {"a box twenty million wide", With(RadioDocument(), "dimensions=\"200;80\"", "dimensions=\"20000000;80\""),
       "radio/wave_dst_params/out_box/@dimensions"},
      {"a box off the screen", With(RadioDocument(), "position=\"10;20\"", "position=\"10;5000\""),
       "radio/wave_dst_params/out_box/@position"},
      {"a target that never changes", With(RadioDocument(), "\"2;4\"", "\"2;1e9\""),
       "radio/@wave_dst_change_time_interval"},
      {"an interval of one number", With(RadioDocument(), "\"2;4\"", "\"2\""), "radio/@wave_dst_change_time_interval"},
      {"an interval of no number", With(RadioDocument(), "\"2;4\"", "\"abc\""), "radio/@wave_dst_change_time_interval"},
      {"a colour of no number", With(RadioDocument(), "\"255;0;0\"", "\"abc\""), "radio/wave_dst_params/@color"},
      {"a colour of NaN", With(RadioDocument(), "\"255;0;0\"", "\"nan;0;0\""), "radio/wave_dst_params/@color"},
      {"a channel past a byte", With(RadioDocument(), "\"0;255;0\"", "\"0;2147483648;0\""),
       "radio/@wave_matched_color"},
      {"a spring that pushes away", With(RadioDocument(), "wave_vibration_k=\"80\"", "wave_vibration_k=\"-1\""),
       "radio/@wave_vibration_k"},
      {"a spring too stiff for its step", With(RadioDocument(), "wave_vibration_k=\"80\"", "wave_vibration_k=\"3901\""),
       "radio/@wave_vibration_k"},
      {"a friction that pushes", With(RadioDocument(), "friction_k=\"3\"", "friction_k=\"-1\""),
       "radio/@wave_vibration_friction_k"},
      {"a friction that overshoots", With(RadioDocument(), "friction_k=\"3\"", "friction_k=\"32\""),
       "radio/@wave_vibration_friction_k"},
      {"a wave stepped down to no length", With(RadioDocument(), "value_min=\"40\"", "value_min=\"0\""),
       "radio/changing_length/@value_min"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RadioGame t(c.document);
    try {
      t.create();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key);
    }
  }
}

// The radio reads its alphabet and message from the language: without either there is nothing to
// read or send, and a message of no letter the alphabet codes would be sent by the first press.
TEST(RadioSettingsTest, RefusesMissingTextsAndAMessageWithNothingToSend) {
  // Targets held long enough to be tuned to.
  const std::string playable = With(RadioDocument(), "\"2;4\"", "\"8;10\"");
  const struct {
    const char* what;
    std::map<std::string, std::u16string> texts;
  } cases[] = {
      {"no alphabet", {{"radio/message", u"SOS"}}},
      {"no message", {{"radio/alphabet", u"S...O---E."}}},
      {"an empty message", {{"radio/alphabet", u"S...O---E."}, {"radio/message", u""}}},
      {"a message of no coded letter", {{"radio/alphabet", u"S...O---E."}, {"radio/message", u"?! x"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RadioGame t(playable);
    t.skin.texts = c.texts;
    try {
      t.create();
      t.game.require_playable();
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), "radio/@lang_xml_path");
    }
  }
  RadioGame t(playable);
  t.skin.texts["radio/message"] = u"?S!";
  t.create();
  t.game.require_playable();
}

// The match effect's spring at the ends of its stiffness and friction stays within the box's
// reach, also when the game's step is longer than the one the ends were found for.
TEST(RadioTest, TheMatchSpringStaysBoundedAtItsEnds) {
  for (const char* k : {"0", "3900"})
    for (const char* friction : {"0", "31"})
      for (const float dt : {0.032f, 0.1f}) {
        SCOPED_TRACE(std::string(k) + " " + friction + " " + std::to_string(dt));
        std::string document = With(RadioDocument(), "wave_vibration_k=\"80\"", std::string("wave_vibration_k=\"") + k + "\"");
        document = With(document, "friction_k=\"3\"", std::string("friction_k=\"") + friction + "\"");
        document = With(document, "wave_matched_effect_time=\"0.5\"", "wave_matched_effect_time=\"10\"");
        RadioGame t(document);
        t.create();
        t.tune();
        t.step(1, dt);
        ASSERT_EQ(t.game.state(), Radio::state_matched);
        float widest = 0;
        for (int i = 0; i < 200 && t.game.state() == Radio::state_matched; ++i) {
          t.step(1, dt);
          widest = std::max(widest, std::fabs(t.game.user_wave().amplitude));
        }
        EXPECT_LT(widest, 1000.0f) << "40 px/s of first swing";
      }
}

// The buttons step within the range and stop a step short of its ends; each press is activity.
TEST(RadioTest, TheTuningButtonsStopAtTheLimits) {
  RadioGame t;
  t.create();
  for (int i = 0; i < 10; ++i) t.game.inc_wave_user_length();
  EXPECT_EQ(t.game.user_wave().length, 120.0f);
  for (int i = 0; i < 20; ++i) t.game.dec_wave_user_length();
  EXPECT_EQ(t.game.user_wave().length, 40.0f);
  for (int i = 0; i < 20; ++i) t.game.inc_wave_user_amplitude();
  EXPECT_EQ(t.game.user_wave().amplitude, 50.0f);
  EXPECT_EQ(t.events, 50);
  EXPECT_EQ(t.game.state(), Radio::state_tuning);
}

// The target drifts towards new values when their time comes; the player's wave matching those
// values (not the moving wave) starts the effect; after its half second the second background
// takes a quarter second to show, and then transmitting begins by itself.
TEST(RadioTest, TuningMatchesThenTheEffectAndTheFadeInLeadToTransmitting) {
  platform::srand(3);
  RadioGame t;
  t.create();
  const float change = t.game.next_change_time();
  EXPECT_GE(change, 2.0f);
  EXPECT_LE(change, 4.0f);
  t.step(static_cast<int>(change / 0.05f) + 1);
  EXPECT_GT(t.game.next_change_time(), change) << "new targets were drawn";
  EXPECT_GT(std::fabs(t.game.target_length() - 60), 10.0f);
  const float before = t.game.dst_wave().length;
  t.step();
  EXPECT_NEAR(std::fabs(t.game.dst_wave().length - before), std::min(2.0f, std::fabs(t.game.target_length() - before)),
              1e-3f)
      << "40 per second";
  t.tune();
  EXPECT_EQ(t.game.state(), Radio::state_tuning);
  t.step();
  EXPECT_EQ(t.game.state(), Radio::state_matched);
  EXPECT_EQ(t.second_events, 1);
  int frames = 0;
  while (t.game.match_progress() < 1 && frames < 100) {
    t.step();
    ++frames;
  }
  EXPECT_EQ(frames, 10) << "0.5 s in steps of 0.05 s";
  EXPECT_EQ(t.game.user_wave().green, 255);
  EXPECT_EQ(t.game.dst_wave().alpha, 0);
  while (t.game.state() == Radio::state_matched && frames < 100) {
    t.step();
    ++frames;
  }
  EXPECT_EQ(t.game.state(), Radio::state_transmitting);
  EXPECT_EQ(t.game.progress(), 255.0f);
  EXPECT_GE(frames, 14);
}

// "SOS": three short, three long, three short. A long signal in the middle of the second S clears
// only that letter; the signals before the switch reaches state 2 change nothing.
TEST(RadioTest, SendingSOSAndAWrongSignalMidLetter) {
  RadioGame t;
  t.create();
  t.game.on_transmitter_on();
  t.game.on_transmitter_off();
  EXPECT_EQ(t.game.message_char_index(), 0u);
  t.tune();
  t.step();
  for (int i = 0; i < 100 && t.game.state() != Radio::state_transmitting; ++i) t.step();
  ASSERT_EQ(t.game.state(), Radio::state_transmitting);
  t.send("...");
  EXPECT_EQ(t.game.message_sent(), u"S");
  t.send("--");
  EXPECT_EQ(t.game.dots_and_dashes_curr(), "--");
  t.send("-");
  EXPECT_EQ(t.game.message_sent(), u"SO");
  EXPECT_EQ(t.game.dots_and_dashes_curr(), "");
  t.send("..");
  t.signal(0.5f);
  EXPECT_EQ(t.game.message_sent(), u"SO") << "the letters sent stay";
  EXPECT_EQ(t.game.dots_and_dashes_curr(), "");
  EXPECT_EQ(t.game.code_char_index(), 0u);
  t.send("...");
  EXPECT_EQ(t.game.message_sent(), u"SOS");
  EXPECT_EQ(t.game.state(), Radio::state_sent);
  EXPECT_TRUE(t.game.is_finished());
  t.send(".");
  EXPECT_EQ(t.game.message_sent(), u"SOS");
}

// Characters without a code are sent at the first release before the signal is judged; a message
// with nothing to signal ends there.
TEST(RadioTest, CharactersWithoutCodeGoByThemselves) {
  const struct {
    std::u16string message;
    std::u16string sent_after_one_dot;
    int state;
  } cases[] = {{u"  E", u"  E", Radio::state_sent},
               {u"E!", u"E!", Radio::state_sent},
               {u"", u"", Radio::state_sent},
               {u"?!", u"?!", Radio::state_sent},
               {u" S", u" ", Radio::state_transmitting}};
  for (const auto& c : cases) {
    RadioGame t;
    t.skin.texts["radio/message"] = c.message;
    t.to_transmitting();
    ASSERT_EQ(t.game.state(), Radio::state_transmitting);
    t.send(".");
    EXPECT_EQ(t.game.message_sent(), c.sent_after_one_dot);
    EXPECT_EQ(t.game.state(), c.state);
  }
}

// A frame of each state draws without reports: the display, the waves, the table and the texts.
TEST(RadioTest, EachStateDraws) {
  RadioGame t;
  game::logic::test::LogCapture log;
  Gleam::MemoryImage canvas;
  canvas.CreateBlank(640, 400);
  Gleam::Graphics g(&canvas);
  t.create();
  t.game.draw(g);
  t.tune();
  t.step(12);
  t.game.draw(g);
  for (int i = 0; i < 100 && t.game.state() != Radio::state_transmitting; ++i) t.step();
  t.send("..");
  t.skin.font.drawn.clear();
  t.game.draw(g);
  std::vector<std::u16string> texts;
  for (const auto& d : t.skin.font.drawn) texts.push_back(d.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"radio/transmitting_indicator", u"E .", u"O ---", u"S ...", u"SOS",
                                                u"", u".."}));
  EXPECT_FALSE(log.has("EXPECT")) << log.text();
}

// Random presses of the five buttons and the switch, held for random times, over many seeds:
// the state never goes back, the sent text is always the message's start, the current signals are
// a start of the current letter's code, and a sent radio stays sent.
TEST(RadioTest, RandomPlayKeepsTheInvariants) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    platform::srand(seed);
    std::mt19937 random(seed);
    RadioGame t;
    t.create();
    int last_state = 0;
    for (int step = 0; step < 600; ++step) {
      switch (random() % 8) {
        case 0:
          t.game.inc_wave_user_length();
          break;
        case 1:
          t.game.dec_wave_user_length();
          break;
        case 2:
          t.game.inc_wave_user_amplitude();
          break;
        case 3:
          t.game.dec_wave_user_amplitude();
          break;
        case 4:
          t.game.submit_wave_user();
          break;
        case 5:
          t.signal(static_cast<float>(random() % 60) / 100);
          break;
        default:
          t.step(1, static_cast<float>(random() % 10) / 100);
          break;
      }
      // Near the end the player tunes on purpose, so that every seed also sends.
      if (step == 300) t.tune();
      const RadioSettings& s = *t.settings;
      ASSERT_GE(t.game.state(), last_state);
      last_state = t.game.state();
      ASSERT_EQ(t.game.message_sent(), s.message.substr(0, t.game.message_char_index()));
      ASSERT_EQ(t.game.dots_and_dashes_curr().size(), t.game.code_char_index());
      if (t.game.message_char_index() < s.message.size()) {
        const std::string code = alphabet_code(s.alphabet, s.message[t.game.message_char_index()]);
        ASSERT_EQ(code.compare(0, t.game.code_char_index(), t.game.dots_and_dashes_curr()), 0);
      }
      if (t.game.state() == Radio::state_tuning) {
        ASSERT_GE(t.game.user_wave().length, s.changing_length.value_min);
        ASSERT_LE(t.game.user_wave().length, s.changing_length.value_max);
      }
      ASSERT_GE(t.game.user_wave().phase, 0.0f);
      ASSERT_LT(t.game.user_wave().phase, 6.2831855f);
    }
  }
}

}  // namespace
}  // namespace varok::radio

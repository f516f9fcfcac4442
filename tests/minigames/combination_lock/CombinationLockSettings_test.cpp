// The combination lock's settings: every value read under its key, the roller places parsed as
// float points truncated toward zero, and the values a lock cannot be opened with refused with
// their key.
#include "minigames/combination_lock/CombinationLockSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "Core/MiniGamesXml.h"
#include "support/LockTestGame.h"

namespace varok::combination_lock {
namespace {

using test::LockDocument;
using test::LockGame;

// Values this test does not pass itself, such as the radius of 30 and the pitch of 14, come from
// what LockDocument writes by default, so a change to those defaults must be matched here.
TEST(CombinationLockSettingsTest, ReadsEveryValueUnderTheKey) {
  LockGame t(LockDocument("", "<roller0 position=\"120;45.9\"/><roller1 position=\"180.8;0.5\"/>",
                          "image_path=\"lock/open\" play_time=\"1.5\" position=\"300;12\""));
  t.create();
  const CombinationLockSettings& s = *t.settings;
  EXPECT_EQ(s.graphics_dir, "lock");
  EXPECT_EQ(s.background, "lock/background");
  EXPECT_EQ(s.lang_xml_path, "lock");
  EXPECT_EQ(s.image_fname, "lock/body");
  EXPECT_EQ(s.image_num_rows, 4);
  EXPECT_EQ(s.font_id, "digits");
  // Exact comparison holds for the floats here because 0.25, 30, 14 and 1.5 all have exact binary
  // forms.
  EXPECT_EQ(s.rotation_time, 0.25f);
  EXPECT_EQ(s.radius, 30.0f);
  EXPECT_EQ(s.symbol_ly_for_init_pos, 14.0f);
  EXPECT_EQ(s.symbol_drawing_num_rows, 8);
  // Fatal on a wrong count, since the lines below index both elements.
  ASSERT_EQ(s.roller_positions.size(), 2u);
  // The fraction is dropped, not rounded: 45.9 gives 45, where rounding would give 46.
  EXPECT_EQ(s.roller_positions[0], (math::Point2<int>{120, 45}));
  EXPECT_EQ(s.roller_positions[1], (math::Point2<int>{180, 0})) << "toward zero";
  EXPECT_EQ(s.complete_animation.image_path, "lock/open");
  EXPECT_EQ(s.complete_animation.play_time, 1.5f);
  EXPECT_EQ(s.complete_animation.position, (math::Point2<int>{300, 12}));
  EXPECT_EQ(s.shadow_path(), "lock/roller_shadow");
  EXPECT_EQ(s.reflex_path(), "lock/roller_reflex");
  EXPECT_EQ(s.roller_chars_key(1), "lock/rollers/roller1");
  // Checks only that a cursor source is set, not what it returns.
  EXPECT_TRUE(static_cast<bool>(s.mouse_position));
}

// Each refused value names its key; the roller places stop at the first missing one.
TEST(CombinationLockSettingsTest, RefusesWhatTheLockCannotBeOpenedWith) {
  // The limits lean on the document's defaults: with a radius of 30 the diameter is 60, so a pitch
  // of 61 is just past it, and the step angle, twice the arcsine of pitch over diameter, would
  // have no value.
  const struct {
    const char* what;
    // One name="value" pair to put in place of the document's own, or empty to leave the document
    // as it is.
    std::string rollers_attributes;
    std::string rollers;
    // Replaces the skin's whole text table, so a key left out here is a missing text, which is a
    // different case from an empty one.
    std::map<std::string, std::u16string> texts;
    const char* key;
  } cases[] = {
      {"a roller whose symbol text is empty", "", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
       {{"lock", u"12"}, {"lock/rollers/roller0", u"0123"}, {"lock/rollers/roller1", u""}}, "lock/rollers/roller1"},
      {"a roller without a symbol text", "", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
       {{"lock", u"12"}, {"lock/rollers/roller0", u"0123"}}, "lock/rollers/roller1"},
      {"a code longer than the rollers", "", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
       {{"lock", u"123"}, {"lock/rollers/roller0", u"0123"}, {"lock/rollers/roller1", u"0123"}}, "lock"},
      {"a code shorter than the rollers", "", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
       {{"lock", u"1"}, {"lock/rollers/roller0", u"0123"}, {"lock/rollers/roller1", u"0123"}}, "lock"},
      {"a code symbol its roller lacks", "", "<roller0 position=\"0;0\"/><roller1 position=\"50;0\"/>",
       {{"lock", u"19"}, {"lock/rollers/roller0", u"0123"}, {"lock/rollers/roller1", u"0123"}}, "lock"},
      {"no rollers", "", "<roller1 position=\"50;0\"/>", {{"lock", u""}}, "lock/rollers/roller0/@position"},
      {"a body of no frames", "image_num_rows=\"0\"", "<roller0 position=\"0;0\"/>",
       {{"lock", u"1"}, {"lock/rollers/roller0", u"0123"}}, "lock/rollers/@image_num_rows"},
      {"a turn of no time", "rotation_time=\"0\"", "<roller0 position=\"0;0\"/>",
       {{"lock", u"1"}, {"lock/rollers/roller0", u"0123"}}, "lock/rollers/@rotation_time"},
      {"a cylinder of no radius", "radius=\"0\"", "<roller0 position=\"0;0\"/>",
       {{"lock", u"1"}, {"lock/rollers/roller0", u"0123"}}, "lock/rollers/@radius"},
      {"a pitch beyond the diameter", "symbol_ly_for_init_pos=\"61\"", "<roller0 position=\"0;0\"/>",
       {{"lock", u"1"}, {"lock/rollers/roller0", u"0123"}}, "lock/rollers/@symbol_ly_for_init_pos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Attributes given twice would be no XML: the test's ones replace the document's.
    std::string document = LockDocument("", c.rollers);
    if (!c.rollers_attributes.empty()) {
      const std::string name = c.rollers_attributes.substr(0, c.rollers_attributes.find('='));
      // The first match is taken, and the attribute must already be in the document: with no
      // match, replace() would throw std::out_of_range.
      const size_t at = document.find(name + "=\"");
      // The search for the closing quote starts at the value's first character. For
      // image_num_rows="4" the name has 14 characters, the value starts at 16, the quote is at 17,
      // and 18 characters are replaced.
      document.replace(at, document.find('"', at + name.size() + 2) + 1 - at, c.rollers_attributes);
    }
    LockGame t(document);
    // Must come before create(), which checks the texts against the rollers.
    t.skin.texts = c.texts;
    try {
      t.create();
      // Reached only when create() returns normally; it is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const game::gui::MiniGameSettingsError& e) {
      EXPECT_EQ(e.key(), c.key) << e.what();
    }
  }
}

}  // namespace
}  // namespace varok::combination_lock

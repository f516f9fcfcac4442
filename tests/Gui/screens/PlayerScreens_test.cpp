/*
 * Checks the two rules for a new player's name: blanks around the typed text are dropped, and what
 * remains must be non-empty and differ from each existing name. The comparison is exact, so a
 * change of case makes a new name.
 */
#include "Gui/screens/PlayerScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/Profile.h"
#include "Core/ProfilesList.h"

namespace varok::game::gui {
namespace {

TEST(PlayerScreensTest, ANewNameMustBeNonEmptyAndNoPlayersNameByteForByte) {
  core::ProfilesList profiles;
  // The last name is stored as four single bytes, while its typed form below is four UTF-16
  // letters. Refusing that form shows that typed text is converted to the stored encoding before
  // it is compared.
  for (const char* name : {"Ann", "Bob", "\xcf\xb8\xf2\xf0"}) profiles.add_unique(std::make_shared<core::Profile>(name));
  struct Case {
    std::u16string name;
    bool acceptable;
  };
  // Spaces around a name are not part of it: "Bob " is Bob again, and spaces alone are no name.
  for (const Case& c : {Case{u"", false}, Case{u"Ann", false}, Case{u"ann", true}, Case{u"ANN", true},
                        Case{u"Anna", true}, Case{u"Bob", false}, Case{u"Bob ", false}, Case{u"  Bob", false},
                        Case{u" ", false}, Case{u"   ", false}, Case{u" \t\u00A0 ", false}, Case{u"  Anna  ", true},
                        Case{u"Bob Lee ", true}, Case{u"\u041f\u0451\u0442\u0440", false},
                        Case{u" \u041f\u0451\u0442\u0440 ", false}, Case{u"\u043f\u0451\u0442\u0440", true}}) {
    // Narrowing the characters garbles non-Latin names, but this text is just the label of a
    // failure.
    EXPECT_EQ(new_player_name_acceptable(c.name, profiles), c.acceptable) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(PlayerScreensTest, ATypedNameLosesTheBlanksBeforeAndAfterItOnly) {
  struct Case {
    std::u16string typed;
    std::u16string kept;
  };
  // The no-break space U+00A0 and the tab count as blanks too. Blanks inside a name stay as typed,
  // even two in a row.
  for (const Case& c : {Case{u"", u""}, Case{u"   ", u""}, Case{u"\t\u00A0", u""}, Case{u"Anna", u"Anna"},
                        Case{u"  Anna  ", u"Anna"}, Case{u" Ann Lee\t", u"Ann Lee"}, Case{u"A  B", u"A  B"},
                        Case{u"\u00A0\u043f\u0451\u0442\u0440 ", u"\u043f\u0451\u0442\u0440"}}) {
    EXPECT_EQ(trimmed_player_name(c.typed), c.kept) << std::string(c.typed.begin(), c.typed.end());
  }
}

}  // namespace
}  // namespace varok::game::gui

/*
 * Checks which names a new player may take beside three existing profiles.
 */
#include "Gui/PlayerScreens.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Core/Profile.h"
#include "Core/ProfilesList.h"

namespace varok::game::gui {
namespace {

TEST(PlayerScreensTest, ANewNameMustBeNonEmptyAndNoPlayersNameByteForByte) {
  core::ProfilesList profiles;
  for (const char* name : {"Ann", "Bob", "\xcf\xb8\xf2\xf0"}) profiles.add_unique(std::make_shared<core::Profile>(name));
  struct Case {
    std::u16string name;
    bool acceptable;
  };
  // A difference in case or a trailing space makes a name new, so "ann" and "Bob " pass.
  // Candidates are UTF-16 while the profiles hold single bytes, so the last pair also tests the
  // conversion.
  for (const Case& c : {Case{u"", false}, Case{u"Ann", false}, Case{u"ann", true}, Case{u"ANN", true},
                        Case{u"Anna", true}, Case{u"Bob", false}, Case{u"Bob ", true}, Case{u"\u041f\u0451\u0442\u0440", false},
                        Case{u"\u043f\u0451\u0442\u0440", true}}) {
    EXPECT_EQ(new_player_name_acceptable(c.name, profiles), c.acceptable) << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace
}  // namespace varok::game::gui

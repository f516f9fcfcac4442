/*
 * A profile and a result entry are written to memory and read back, to show what a reader keeps
 * when keys repeat and that copies of an entry share one result. Each writer lives in its own
 * block and ends before the reader starts on the same buffer.
 */
#include "Core/Profile.h"

#include <gtest/gtest.h>

#include "Core/CampaignPlayer.h"
#include "Core/PlayResult.h"
#include "src/varok/MemBuf.h"
#include "src/varok/PtrRefs.h"

namespace varok::game::core {
namespace {

TEST(ProfileTest, APlayerPropertyComesWithTheFirstLogInAndALaterKeyWins) {
  Profile profile("Ann");
  EXPECT_EQ(profile.campaign_player(), nullptr);
  EXPECT_FALSE(profile.has_campaign_player());

  // Two entries under the player's key: the file's later one is kept.
  io::MemBuf buffer;
  {
    // The profile is written by hand, since its own writer could not be made to repeat a key: a
    // number, the name, the count of entries, then each key with its value.
    io::OStream out(&buffer);
    out.write_i32(5);
    out.write_string("Bob");
    out.write_u32(2);
    for (const bool single : {false, true}) {
      auto player = std::make_shared<CampaignPlayer>();
      player->set_mode(single ? CampaignPlayer::single_mode : CampaignPlayer::campaign_mode);
      out.write_string(CampaignPlayer::type_name);
      io::write_value(out, std::shared_ptr<ProfileProperty>(player));
    }
  }
  io::IStream in(&buffer);
  profile.read(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(profile.name(), "Bob");
  ASSERT_TRUE(profile.has_campaign_player());
  EXPECT_EQ(profile.properties().size(), 1u);
  // The single-mode player was written second, so this mode shows that the later entry replaced
  // the earlier one.
  EXPECT_EQ(profile.campaign_player()->mode(), CampaignPlayer::single_mode);
}

TEST(ProfileTest, AResultEntrySharesItsResultAndReadsBack) {
  const ResultEntry entry("Ann", std::make_shared<GameScoreResult>(300));
  const ResultEntry copy = entry;
  EXPECT_EQ(copy.result, entry.result);
  io::MemBuf buffer;
  {
    io::OStream out(&buffer);
    entry.write(out);
  }
  io::IStream in(&buffer);
  ResultEntry back;
  back.read(in);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(back.name, "Ann");
  ASSERT_TRUE(back.result);
  EXPECT_TRUE(back.result->equals(*entry.result));
}

}  // namespace
}  // namespace varok::game::core

/*
 * Checks that a name has one live holder at a time, within a process and across forked ones, by
 * means of a lock file in a folder chosen from the environment. The fixture points XDG_RUNTIME_DIR
 * at a fresh folder, and the tests then build several holders of one name. The order of building
 * and destroying them is what matters: the earliest owns, later ones can name and signal it, and
 * its end frees the name. The last tests settle where the lock goes when the runtime folder is
 * unset, unusable or someone else's.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ScopedEnv;

class SingleInstanceTest : public ::testing::Test {
 protected:
  testing_support::TempFolder temp;
  // Must stay below temp: members are built in declaration order, and this initializer reads
  // temp's path.
  ScopedEnv runtime{"XDG_RUNTIME_DIR", temp.path()};
};

}  // namespace

TEST_F(SingleInstanceTest, TheFirstOwnsTheNameAndALaterOneDefersToIt) {
  platform::SingleInstance first("ProductMutex");
  EXPECT_TRUE(first.owns());
  EXPECT_FALSE(first.already_running());
  EXPECT_TRUE(std::filesystem::exists(temp / "ProductMutex.lock"));

  // Both holders live in this one process, so the refusal has to work between two objects and not
  // just between two processes. That is also why the owner's id equals getpid() for both.
  platform::SingleInstance second("ProductMutex");
  EXPECT_FALSE(second.owns());
  EXPECT_TRUE(second.already_running());
  EXPECT_EQ(second.owner_process(), getpid()) << "the later one can name the owner";
  EXPECT_EQ(first.owner_process(), getpid());

  platform::SingleInstance other("OtherMutex");
  EXPECT_TRUE(other.owns());
}

TEST_F(SingleInstanceTest, ALaterInstanceWakesTheOwnerOncePerSignal) {
  platform::SingleInstance first("ProductMutex");
  EXPECT_EQ(first.take_signals(), 0);
  {
    platform::SingleInstance second("ProductMutex");
    EXPECT_TRUE(second.signal_owner());
    EXPECT_TRUE(second.signal_owner());
  }
  // The sender is already destroyed here, so signals outlast it. Two signals count as 2 rather
  // than merging, and reading takes them away, so the next call gives 0.
  EXPECT_EQ(first.take_signals(), 2);
  EXPECT_EQ(first.take_signals(), 0);
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainOnceTheOwnerIsGone) {
  {
    platform::SingleInstance first("ProductMutex");
    ASSERT_TRUE(first.owns());
  }
  platform::SingleInstance again("ProductMutex");
  EXPECT_TRUE(again.owns());
}

// The desktop's message box runs in a child forked without exec, which lives on when the owner is
// killed while the box shows: the child must not keep the name, or no later start would run.
TEST_F(SingleInstanceTest, AChildForkedByTheOwnerDoesNotKeepTheNameWhenTheOwnerDies) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t owner = fork();
  ASSERT_GE(owner, 0);
  if (owner == 0) {
    platform::SingleInstance held("ProductMutex");
    // A value of -1 tells the test that the name was not taken or that the second fork failed. In
    // the grandchild the value is 0, and it then waits with whatever descriptors it inherited.
    const pid_t box = held.owns() ? fork() : -1;
    if (box == 0) {
      for (;;) pause();
    }
    const int said = static_cast<int>(box);
    if (write(pipe_ends[1], &said, sizeof said) != sizeof said) _exit(1);
    // The owner never leaves this scope, so no destructor of held runs; only the kill below ends
    // its hold.
    for (;;) pause();
  }
  // While the parent kept its own write end open, read could never report end of file.
  close(pipe_ends[1]);
  int box = -1;
  const bool told = read(pipe_ends[0], &box, sizeof box) == sizeof box;
  close(pipe_ends[0]);
  std::optional<platform::SingleInstance> while_owned;
  if (told && box > 0) while_owned.emplace("ProductMutex");
  kill(owner, SIGKILL);
  // Waits until the owner is really gone; without it the next holder could be built while the
  // dying process still has the lock.
  waitpid(owner, nullptr, 0);
  platform::SingleInstance after("ProductMutex");
  const bool owns_after = after.owns();
  // The waiting grandchild is killed before the first ASSERT that could leave the test early, or
  // it would outlive the run. That ASSERT also guards while_owned, which is empty when the setup
  // failed.
  if (box > 0) kill(box, SIGKILL);
  ASSERT_TRUE(told && box > 0) << "the owner could not take the name or fork";
  EXPECT_TRUE(while_owned->already_running());
  EXPECT_EQ(while_owned->owner_process(), owner);
  EXPECT_TRUE(owns_after) << "the forked child still holds the name of the killed owner";
}

TEST_F(SingleInstanceTest, NoOwnerMeansNoOneToSignal) {
  std::optional<platform::SingleInstance> owner(std::in_place, "ProductMutex");
  platform::SingleInstance later("ProductMutex");
  owner.reset();
  // The later holder was refused when it was built and does not take over when the owner goes, so
  // there is nobody to signal.
  EXPECT_FALSE(later.signal_owner());
}

TEST_F(SingleInstanceTest, LocksLiveInTheRuntimeFolderElseThePerUserOneNeverInTheTemporaryOne) {
  EXPECT_EQ(platform::SingleInstance::runtime_folder(), temp.path() + "/");
  testing_support::TempFolder shared;
  testing_support::TempFolder user;
  ScopedEnv tmpdir("TMPDIR", shared.path());
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  EXPECT_EQ(platform::SingleInstance::runtime_folder(), "");
  {
    // A name cannot reach out of the folder, and a missing per-user folder is made.
    platform::SingleInstance odd("../a/b\\c", user / "Product/Publisher");
    EXPECT_TRUE(odd.owns());
    // Slashes and backslashes become underscores and dots stay, so ../a/b\c gives .._a_b_c.
    EXPECT_TRUE(std::filesystem::exists(user / "Product/Publisher/.._a_b_c.lock"));
  }
  // The holder below names no folder of its own, so its lock follows this variable.
  ScopedEnv data("XDG_DATA_HOME", user / "data");
  platform::SingleInstance first("ProductMutex");
  EXPECT_TRUE(first.owns());
  EXPECT_TRUE(std::filesystem::exists(user / "data/ProductMutex.lock"));
  EXPECT_TRUE(std::filesystem::is_empty(shared.path())) << "nothing in the shared temporary folder";
}

// A directory at the lock's path cannot be opened for writing even by root, so the fallback is
// forced whoever runs the test.
TEST_F(SingleInstanceTest, ARuntimeFolderThatTakesNoLockFallsBackToThePerUserOne) {
  // Nothing can be opened under the lock's name in the runtime folder.
  std::filesystem::create_directory(temp / "ProductMutex.lock");
  testing_support::TempFolder user;
  platform::SingleInstance first("ProductMutex", user.path());
  EXPECT_TRUE(first.owns());
  EXPECT_TRUE(std::filesystem::is_regular_file(user / "ProductMutex.lock"));
  // A second copy falls back the same way and still finds the first.
  platform::SingleInstance second("ProductMutex", user.path());
  EXPECT_TRUE(second.already_running());
  EXPECT_TRUE(second.signal_owner());
  EXPECT_EQ(first.take_signals(), 1);
}

TEST_F(SingleInstanceTest, AnotherUsersRuntimeFolderIsNotUsed) {
  // A folder of someone else's: as root, one given away; otherwise the root folder.
  testing_support::TempFolder theirs;
  std::string foreign = "/";
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(theirs.path().c_str(), 65534, 65534), 0);
    foreign = theirs.path();
  }
  ScopedEnv runtime("XDG_RUNTIME_DIR", foreign);
  EXPECT_EQ(platform::SingleInstance::runtime_folder(), "");
  testing_support::TempFolder user;
  platform::SingleInstance first("ProductMutex", user.path());
  EXPECT_TRUE(first.owns());
  EXPECT_TRUE(std::filesystem::is_regular_file(user / "ProductMutex.lock"));
  EXPECT_FALSE(std::filesystem::exists(theirs / "ProductMutex.lock")) << "the name is not taken where they could hold it";
}

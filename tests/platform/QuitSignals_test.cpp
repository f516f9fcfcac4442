#include "platform/QuitSignals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

// The handlers are the process's own, installed once: every case plays in a child process of its
// own, which reports through a pipe and its end.
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A child running `body` with the write end of a pipe; the parent reads the other end.
class Program {
 public:
  template <class Body>
  explicit Program(Body body) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::close(ends[0]);
      body(ends[1]);
      ::_exit(0);
    }
    ::close(ends[1]);
    m_report = ends[0];
  }
  ~Program() {
    if (m_pid > 0 && !m_ended) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_report >= 0) ::close(m_report);
  }
  bool started() const { return m_pid > 0 && m_report >= 0; }
  pid_t pid() const { return m_pid; }

  // The next line the child wrote, within `limit`; empty at its end or when none came.
  std::string line(milliseconds limit = milliseconds(5000)) {
    const Steady::time_point end = Steady::now() + limit;
    for (;;) {
      if (const size_t at = m_pending.find('\n'); at != std::string::npos) {
        std::string taken = m_pending.substr(0, at);
        m_pending.erase(0, at + 1);
        return taken;
      }
      const auto left = std::chrono::duration_cast<milliseconds>(end - Steady::now()).count();
      pollfd wait{m_report, POLLIN, 0};
      if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) return {};
      char buffer[256];
      const ssize_t n = ::read(m_report, buffer, sizeof buffer);
      if (n <= 0) return {};
      m_pending.append(buffer, static_cast<size_t>(n));
    }
  }
  // Waits for the child's end; its status, or -1 when it still ran after `limit`.
  int end_within(milliseconds limit) {
    const Steady::time_point end = Steady::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_ended = true;
        return status;
      }
      if (Steady::now() >= end) return -1;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }

 private:
  pid_t m_pid = -1;
  int m_report = -1;
  bool m_ended = false;
  std::string m_pending;
};

void say(int report, const std::string& text) {
  const std::string line = text + "\n";
  [[maybe_unused]] const ssize_t written = ::write(report, line.data(), line.size());
}

bool ended_by(int status, int signal) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal; }

class QuitSignalsTest : public testing::TestWithParam<int> {};
class QuitSignalsOnceTest : public testing::Test {};

INSTANTIATE_TEST_SUITE_P(TermAndInt, QuitSignalsTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Term" : "Int");
                         });

}  // namespace

TEST_P(QuitSignalsTest, TheSignalAsksAndAProgramThatEndsInTimeEndsAsItWill) {
  const int signal = GetParam();
  Program program([signal](int report) {
    platform::install_quit_signals(100);
    say(report, platform::quit_requested() ? "asked before" : "running");
    ::raise(signal);
    say(report, platform::quit_requested() ? "asked" : "not asked");
    platform::quit_finished();
    // Past the grace: a program that has ended in order is not ended by force.
    std::this_thread::sleep_for(milliseconds(400));
    ::_exit(7);
  });
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.line(), "running");
  EXPECT_EQ(program.line(), "asked");
  const int status = program.end_within(milliseconds(10000));
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
}

TEST_P(QuitSignalsTest, AProgramStillRunningAfterTheGraceEndsByTheSignal) {
  const int signal = GetParam();
  Program program([signal](int report) {
    platform::install_quit_signals(200);
    say(report, "asking");
    ::raise(signal);
    std::this_thread::sleep_for(milliseconds(20000));
  });
  ASSERT_TRUE(program.started());
  ASSERT_EQ(program.line(), "asking");
  const Steady::time_point asked = Steady::now();
  const int status = program.end_within(milliseconds(10000));
  EXPECT_TRUE(ended_by(status, signal)) << status;
  EXPECT_GE(Steady::now() - asked, milliseconds(150)) << "the grace is given";
  EXPECT_LT(Steady::now() - asked, milliseconds(3000));
}

TEST_P(QuitSignalsTest, ASecondSignalEndsTheProgramAtOnce) {
  const int signal = GetParam();
  Program program([signal](int report) {
    platform::install_quit_signals(60000);
    ::raise(signal);
    say(report, "asked once");
    std::this_thread::sleep_for(milliseconds(100));
    ::raise(signal);
    std::this_thread::sleep_for(milliseconds(60000));
  });
  ASSERT_TRUE(program.started());
  ASSERT_EQ(program.line(), "asked once");
  EXPECT_TRUE(ended_by(program.end_within(milliseconds(10000)), signal));
}

// A write under way when the grace is over completes before the end.
TEST_F(QuitSignalsOnceTest, AForcedEndWaitsForAWriteUnderWay) {
  Program program([](int report) {
    platform::install_quit_signals(100);
    std::thread under_way([report] {
      const platform::WholeFileWrite whole;
      say(report, "writing");
      // Past the grace, well within what the end waits for a write.
      std::this_thread::sleep_for(milliseconds(170));
      say(report, "written");
    });
    std::this_thread::sleep_for(milliseconds(20));
    ::raise(SIGTERM);
    under_way.join();
    std::this_thread::sleep_for(milliseconds(20000));
  });
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.line(), "writing");
  EXPECT_EQ(program.line(), "written");
  EXPECT_TRUE(ended_by(program.end_within(milliseconds(10000)), SIGTERM));
}

// Once the end is under way (it waits here for a write that never ends), no write begins.
TEST_F(QuitSignalsOnceTest, NoWriteBeginsOnceAForcedEndIsUnderWay) {
  Program program([](int report) {
    platform::install_quit_signals(100);
    std::thread endless([] {
      const platform::WholeFileWrite whole;
      std::this_thread::sleep_for(milliseconds(60000));
    });
    endless.detach();
    ::raise(SIGTERM);
    // Halfway through what the end waits for the endless write.
    std::this_thread::sleep_for(milliseconds(100 + platform::kQuitWriteWaitMs / 2));
    say(report, "beginning a write");
    const platform::WholeFileWrite whole;
    say(report, "a write began after the end");
  });
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.line(), "beginning a write");
  EXPECT_EQ(program.line(), "");
  EXPECT_TRUE(ended_by(program.end_within(milliseconds(10000)), SIGTERM));
}

// A child forked to show something for the program (a desktop message box) sleeps until it is
// ended; the pipe's other end closes when it is gone.
namespace {

pid_t fork_box() {
  const pid_t box = ::fork();
  if (box == 0) {
    for (;;) ::pause();
  }
  return box;
}

// The box's end as the pipe it held shows it: true when it went within `limit`.
bool box_gone(int watched, milliseconds limit) {
  pollfd wait{watched, POLLIN, 0};
  if (::poll(&wait, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte = 0;
  return ::read(watched, &byte, 1) == 0;
}

}  // namespace

TEST_F(QuitSignalsOnceTest, ABoundChildEndsWithTheProgramThatForkedIt) {
  int watch[2];
  ASSERT_EQ(::pipe(watch), 0);
  Program program([&watch](int report) {
    ::close(watch[0]);
    pid_t box = -1;
    {
      const platform::BoundChildren bound;
      // Holds its copy of the pipe's write end until it ends.
      box = fork_box();
    }
    ::close(watch[1]);
    say(report, std::to_string(box));
    std::this_thread::sleep_for(milliseconds(60000));
  });
  ::close(watch[1]);
  ASSERT_TRUE(program.started());
  const pid_t box = static_cast<pid_t>(std::stol("0" + program.line()));
  ASSERT_GT(box, 0);
  EXPECT_FALSE(box_gone(watch[0], milliseconds(100))) << "the box lives while the program does";
  ::kill(program.pid(), SIGKILL);
  program.end_within(milliseconds(10000));
  const bool gone = box_gone(watch[0], milliseconds(3000));
  EXPECT_TRUE(gone) << "the box outlived the program that was killed";
  if (!gone) ::kill(box, SIGKILL);
  ::close(watch[0]);
}

// The program waits for its box as SDL does, retrying the wait a signal breaks off: the quit signal
// ends the box, and so the wait, and the program goes on to end in order.
TEST_P(QuitSignalsTest, TheSignalEndsABoundChildThatTheProgramWaitsFor) {
  const int signal = GetParam();
  Program program([](int report) {
    platform::install_quit_signals(60000);
    pid_t box = -1;
    int status = 0;
    {
      const platform::BoundChildren bound;
      box = fork_box();
      say(report, "box shown");
      pid_t waited = -1;
      do {
        waited = ::waitpid(box, &status, 0);
      } while (waited < 0 && errno == EINTR);
    }
    // Killed, or gone by itself when the signal came before it could be found.
    const bool ended = WIFSIGNALED(status) || WEXITSTATUS(status) != 0;
    say(report, std::string(ended ? "box ended" : "box answered") + (platform::quit_requested() ? ", asked to end" : ""));
    platform::quit_finished();
  });
  ASSERT_TRUE(program.started());
  ASSERT_EQ(program.line(), "box shown");
  ::kill(program.pid(), signal);
  EXPECT_EQ(program.line(), "box ended, asked to end");
  const int status = program.end_within(milliseconds(10000));
  EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Sent to the box itself (Ctrl+C reaches every process of the terminal's group), the signal ends
// it: the program's handlers, which only ask, are not the box's.
TEST_P(QuitSignalsTest, TheSignalSentToABoundChildEndsIt) {
  const int signal = GetParam();
  Program program([](int report) {
    platform::install_quit_signals(60000);
    const platform::BoundChildren bound;
    const pid_t box = fork_box();
    say(report, std::to_string(box));
    int status = 0;
    while (::waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    say(report, WIFSIGNALED(status) ? "box ended by " + std::to_string(WTERMSIG(status)) : "box answered");
    say(report, platform::quit_requested() ? "asked to end" : "running");
  });
  ASSERT_TRUE(program.started());
  const pid_t box = static_cast<pid_t>(std::stol("0" + program.line()));
  ASSERT_GT(box, 0);
  ::kill(box, signal);
  EXPECT_EQ(program.line(), "box ended by " + std::to_string(signal));
  EXPECT_EQ(program.line(), "running");
  program.end_within(milliseconds(10000));
}

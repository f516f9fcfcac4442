#include "platform/Audio.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Crash.h"
#include "support/ScopedEnv.h"

namespace {

std::shared_ptr<platform::SoundData> Sound16(int channels, int rate, const std::vector<int16_t>& samples) {
  auto sound = std::make_shared<platform::SoundData>();
  sound->format = {channels, rate, 16};
  sound->bytes.resize(samples.size() * 2);
  std::memcpy(sound->bytes.data(), samples.data(), sound->bytes.size());
  return sound;
}

std::vector<int16_t> Ramp(size_t n, int start, int step) {
  std::vector<int16_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(start + step * static_cast<int>(i));
  return out;
}

std::vector<int16_t> Mix(platform::Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2);
  mixer.mix(out.data(), frames);
  return out;
}

// The sound card's decibel scale, written out again here: hundredths of a decibel of amplitude.
double Gain(int hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); }

int16_t ExpectedSample(double value) { return static_cast<int16_t>(std::clamp(std::round(value * 32768.0), -32768.0, 32767.0)); }

}  // namespace

TEST(MixerTest, VoicesAddWithTheirVolumesAndPans) {
  platform::Mixer mixer;
  std::vector<int16_t> a = Ramp(300, -9000, 61);
  std::vector<int16_t> b = Ramp(400, 12000, -53);  // stereo: 200 frames
  auto va = mixer.create_voice(Sound16(1, platform::kMixRate, a));
  auto vb = mixer.create_voice(Sound16(2, platform::kMixRate, b));
  va->set_volume(-605);
  va->set_pan(-2500);  // the right side drops 25 dB
  vb->set_volume(-1138);
  vb->set_pan(700);
  va->play(false);
  vb->play(false);
  std::vector<int16_t> out = Mix(mixer, 350);
  for (size_t i = 0; i < 350; ++i) {
    double left = 0, right = 0;
    if (i < 300) {
      left += a[i] / 32768.0 * Gain(-605);
      right += a[i] / 32768.0 * Gain(-605) * Gain(-2500);
    }
    if (i < 200) {
      left += b[2 * i] / 32768.0 * Gain(-1138) * Gain(-700);
      right += b[2 * i + 1] / 32768.0 * Gain(-1138);
    }
    ASSERT_NEAR(out[2 * i], ExpectedSample(left), 1) << "frame " << i;
    ASSERT_NEAR(out[2 * i + 1], ExpectedSample(right), 1) << "frame " << i;
  }
  EXPECT_FALSE(va->is_playing());
  EXPECT_FALSE(vb->is_playing());
}

TEST(MixerTest, SumsBeyondFullScaleAreClippedAndMasterScalesEverything) {
  platform::Mixer mixer;
  std::vector<int16_t> loud(100, 30000);
  for (int i = 0; i < 3; ++i) mixer.create_voice(Sound16(1, platform::kMixRate, loud))->play(true);
  std::vector<int16_t> out = Mix(mixer, 100);
  EXPECT_EQ(out[0], 32767);
  mixer.set_master(65535 / 4);
  out = Mix(mixer, 10);
  EXPECT_NEAR(out[0], 3 * 30000 / 4, 2);
  mixer.set_master(0);
  out = Mix(mixer, 10);
  EXPECT_EQ(out[0], 0);
}

TEST(MixerTest, RateDecidesTheStepAndLoopingWraps) {
  platform::Mixer mixer;
  // 22050 Hz played at 44100: every source frame on the even outputs, the midpoints between.
  auto voice = mixer.create_voice(Sound16(1, 22050, {0, 1000, 2000, 3000}));
  voice->play(true);
  std::vector<int16_t> out = Mix(mixer, 10);
  std::vector<int16_t> left;
  for (size_t i = 0; i < 10; ++i) left.push_back(out[2 * i]);
  EXPECT_EQ(left, (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
  EXPECT_TRUE(voice->is_playing());
  voice->set_frequency(1);
  EXPECT_EQ(voice->frequency(), platform::kMinFrequency);
  voice->set_frequency(1000000);
  EXPECT_EQ(voice->frequency(), platform::kMaxFrequency);
}

TEST(MixerTest, StoppedAndRemovedVoicesAreSilent) {
  platform::Mixer mixer;
  auto voice = mixer.create_voice(Sound16(1, platform::kMixRate, std::vector<int16_t>(64, 8000)));
  voice->play(true);
  EXPECT_NE(Mix(mixer, 4)[0], 0);
  voice->stop();
  EXPECT_EQ(Mix(mixer, 4)[0], 0);
  voice->play(true);
  mixer.remove(voice);
  EXPECT_EQ(Mix(mixer, 4)[0], 0);
  EXPECT_EQ(mixer.create_voice(nullptr), nullptr);
}

TEST(AudioDeviceTest, TheDummyDriverOpensADeviceThatMixes) {
  testing_support::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(platform::AudioDevice::open());
  EXPECT_STREQ(platform::AudioDevice::driver_name(), "dummy");
  platform::AudioDevice::close();
  EXPECT_FALSE(platform::AudioDevice::is_open());
}

namespace {

class SlowSource : public platform::StreamSource {
 public:
  size_t read(float* stereo, size_t frames) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::fill(stereo, stereo + frames * 2, 0.0f);
    return frames;
  }
};

}  // namespace

TEST(AudioDeviceDeathTest, AProgramThatOpenedTheDeviceExitsAndSoDoesAChildItForked) {
  // At exit the device is closed, so its mixing thread stops before the statics it reads; a
  // child forked with the device open has no such thread and must not wait for it.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing_support::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        if (!platform::AudioDevice::open()) std::_Exit(3);
        // A slow source keeps the mixing thread inside its lock when the child is forked.
        platform::AudioDevice::mixer().create_stream(std::make_unique<SlowSource>())->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const pid_t child = fork();
        if (child == 0) std::exit(0);
        int status = 0;
        pid_t ended = 0;
        for (int i = 0; i < 600 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
          kill(child, SIGKILL);
          std::_Exit(4);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

namespace {

// Deep enough to run out of any stack; the store after the call keeps it a real recursion.
__attribute__((noinline)) int RecurseInTheMixer(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  int result = depth < (1 << 30) ? RecurseInTheMixer(depth + 1) : 0;
  frame[1] = 0;
  return result + frame[0];
}

class OverflowingSource : public platform::StreamSource {
 public:
  size_t read(float* /*stereo*/, size_t frames) override { return frames + static_cast<size_t>(RecurseInTheMixer(0)); }
};

void ReportTheCode(const platform::CrashState& crash) {
  std::fprintf(stderr, "reported code=%u\n", crash.code);
  std::fflush(stderr);
}

}  // namespace

TEST(AudioDeviceDeathTest, AStackOverflowOnTheAudioThreadIsReported) {
  // The child starts afresh, without the threads of earlier tests.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The address sanitizer gives every thread an alternate stack of its own; the child goes
  // without, as a program built without it does.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  testing_support::ScopedEnv options("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":use_sigaltstack=0");
  EXPECT_EXIT(
      {
        testing_support::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
        platform::install_crash_hook(ReportTheCode);
        if (!platform::AudioDevice::open()) std::_Exit(3);
        platform::AudioDevice::mixer().create_stream(std::make_unique<OverflowingSource>())->play();
        for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      },
      ::testing::KilledBySignal(SIGSEGV), "reported code=3221225725\n");
  GTEST_FLAG_SET(death_test_style, style);
}

/*
 * Checks the sound loaders by comparing decoded bytes with an outside reference or with files
 * built in memory. Sample files go through the parser and through python3, sox or oggdec, so a
 * missing tool fails the test instead of skipping it. The Put helpers append to a byte vector, and
 * the Wav and Au builders use them to write headers whose declared sizes can disagree with the
 * data that follows. Each parse returns a pointer that tests as false on failure and fills an
 * error string. The last test writes a cache file and reads it back through a callback that
 * decides whether it is still valid.
 */
#include "framework/media/SoundFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/Sounds.h"

using namespace testing_support;

namespace {

// Reads two digits per byte, so "0aff" becomes 0x0A, 0xFF. An odd last digit is dropped, and
// std::stoi throws if a pair does not begin with a hex digit.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

Gleam::SoundDataPtr Parse(const std::vector<uint8_t>& bytes, std::string& error) {
  return Gleam::ParseWav(bytes.data(), bytes.size(), error);
}

// WAV fields are little-endian and AU fields big-endian, hence the flag. The value 36 is written
// as 24 00 00 00 by default and as 00 00 00 24 when big is set.
void PutU32(std::vector<uint8_t>& out, uint32_t v, bool big = false) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (big ? 24 - 8 * i : 8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// Copies exactly four characters without a terminator, so the tag must have at least four. "fmt "
// needs its trailing space.
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// dataSize is only what the header declares, while dataBytes is how many sample bytes are really
// written. Keeping them apart lets a test declare far more data than the file holds.
std::vector<uint8_t> Wav(int formatTag, int channels, int rate, int bits, uint32_t dataSize, size_t dataBytes,
                         bool fmtFirst = true) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36. A huge dataSize wraps around: 0xFFFFFFF0 gives 20.
  PutU32(out, 36 + dataSize);
  PutTag(out, "WAVE");
  auto fmt = [&] {
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, static_cast<uint32_t>(formatTag));
    PutU16(out, static_cast<uint32_t>(channels));
    PutU32(out, static_cast<uint32_t>(rate));
    PutU32(out, static_cast<uint32_t>(rate * channels * bits / 8));
    PutU16(out, static_cast<uint32_t>(channels * bits / 8));
    PutU16(out, static_cast<uint32_t>(bits));
  };
  if (fmtFirst) fmt();
  PutTag(out, "data");
  PutU32(out, dataSize);
  for (size_t i = 0; i < dataBytes; ++i) out.push_back(static_cast<uint8_t>(i * 7));
  if (!fmtFirst) fmt();
  return out;
}

// The tag and five fields make a 24-byte header, so offset 24 puts the data right after it. Zero
// padding fills up to a larger offset but stops at 64 bytes, so offset 4096 with 8 data bytes
// gives a 72-byte file whose offset points past its end.
std::vector<uint8_t> Au(uint32_t offset, uint32_t size, uint32_t encoding, uint32_t rate, uint32_t channels,
                        const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  PutTag(out, ".snd");
  for (uint32_t v : {offset, size, encoding, rate, channels}) PutU32(out, v, true);
  while (out.size() < offset && out.size() < 64) out.push_back(0);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

TEST(SoundFileTest, WavSamplesMatchPythonsWaveModule) {
  for (const char* name : {"tone16m.wav", "tone8s.wav"}) {
    ProgramRun run = PythonWave(TestSound(name));
    ASSERT_EQ(run.exitCode, 0) << "/usr/bin/python3 is needed";
    std::istringstream lines(run.output);
    // The script's output is read as four whitespace-separated fields, the samples coming last as
    // one run of hex digits.
    int channels, rate, bits;
    std::string hex;
    lines >> channels >> rate >> bits >> hex;
    std::string error;
    Gleam::SoundDataPtr sound = Parse(FileBytes(TestSound(name)), error);
    ASSERT_TRUE(sound) << name << ": " << error;
    EXPECT_EQ(sound->format.channels, channels) << name;
    EXPECT_EQ(sound->format.rate, rate) << name;
    EXPECT_EQ(sound->format.bits, bits) << name;
    EXPECT_EQ(sound->bytes, FromHex(hex)) << name;
  }
}

TEST(SoundFileTest, AuSamplesMatchSox) {
  struct Case {
    const char* file;
    // The output format sox must convert to before the bytes can be compared: mu-law is expected
    // to expand to signed 16-bit, and 8-bit linear to become unsigned.
    std::vector<std::string> soxOutput;
    int bits;
  } cases[] = {
      {"tone_ulaw.au", {"-e", "signed", "-b", "16"}, 16},
      {"tone_lin8.au", {"-e", "unsigned", "-b", "8"}, 8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sox", "-V1", TestSound(c.file), "-t", "raw"};
    args.insert(args.end(), c.soxOutput.begin(), c.soxOutput.end());
    args.push_back("-");
    ProgramRun run = RunProgram(args);
    ASSERT_EQ(run.exitCode, 0) << "sox is needed";
    std::string error;
    std::vector<uint8_t> bytes = FileBytes(TestSound(c.file));
    Gleam::SoundDataPtr sound = Gleam::ParseAu(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(sound) << c.file << ": " << error;
    EXPECT_EQ(sound->format.bits, c.bits);
    EXPECT_EQ(sound->format.rate, 8000);
    EXPECT_EQ(std::string(sound->bytes.begin(), sound->bytes.end()), run.output) << c.file;
  }
}

TEST(SoundFileTest, OggDecodesWithinTwoStepsOfOggdec) {
  for (const char* name : {"tone.ogg", "mono.ogg"}) {
    // Asks for headerless, signed, little-endian 16-bit samples on standard output, so the result
    // can be compared sample by sample.
    ProgramRun run = RunProgram({"oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", "-", TestSound(name)});
    ASSERT_EQ(run.exitCode, 0) << "oggdec (vorbis-tools) is needed";
    std::vector<int16_t> reference = AsSamples(run.output);
    std::string error;
    std::vector<uint8_t> bytes = FileBytes(TestSound(name));
    Gleam::SoundDataPtr sound = Gleam::DecodeOgg(bytes.data(), bytes.size(), error);
    ASSERT_TRUE(sound) << name << ": " << error;
    std::vector<int16_t> ours = AsSamples(sound->bytes);
    // Equal lengths must be established before the loop, which indexes both vectors by the size of
    // one. The minimum of 1000 samples keeps two empty results from passing.
    ASSERT_EQ(ours.size(), reference.size()) << name;
    ASSERT_GT(ours.size(), 1000u);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - reference[i]));
    EXPECT_LE(worst, 2) << name;
  }
}

// G.711, as sox and every AU writer expect; not the table that stops at 1020.
TEST(SoundFileTest, MuLawFollowsG711) {
  // The code's bits are inverted before decoding. 0x80 becomes 0x7F, with exponent 7 and mantissa
  // 15: ((15 * 8 + 132) << 7) - 132 = 32124. 0xFF and 0x7F both mean zero, and 0xF0 and 0xEF
  // straddle the step from exponent 0 to 1.
  struct Case {
    uint8_t code;
    int16_t sample;
  } cases[] = {{0xFF, 0}, {0x7F, 0}, {0x80, 32124}, {0x00, -32124}, {0x81, 31100}, {0x01, -31100}, {0xF0, 120}, {0xEF, 132}};
  for (const Case& c : cases) EXPECT_EQ(Gleam::MuLawToLinear(c.code), c.sample) << int(c.code);
}

TEST(SoundFileTest, DataBeforeFormatPlaysAsMono22050SixteenBits) {
  std::string error;
  // The late fmt chunk says stereo, 44100 Hz and 8 bits, each different from the expected
  // defaults, so the test would notice if it were applied.
  Gleam::SoundDataPtr sound = Parse(Wav(1, 2, 44100, 8, 8, 8, false), error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->format.channels, 1);
  EXPECT_EQ(sound->format.rate, 22050);
  EXPECT_EQ(sound->format.bits, 16);
  EXPECT_EQ(sound->bytes.size(), 8u);
}

TEST(SoundFileTest, DamagedFilesGiveAnErrorAndNoSound) {
  // This file is 108 bytes long, 44 of header and 64 of samples. Cutting at 60 leaves 16 sample
  // bytes, and cutting at 36 ends right after the fmt chunk.
  std::vector<uint8_t> good = Wav(1, 1, 22050, 16, 64, 64);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 60);
  std::vector<uint8_t> badMagic = good;
  badMagic[0] = 'X';
  std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool au;
  } cases[] = {
      {"empty", {}, false},
      {"wrong magic", badMagic, false},
      {"cut in the samples", truncated, false},
      {"no data chunk", noData, false},
      {"huge declared data", Wav(1, 1, 22050, 16, 0xFFFFFFF0u, 16), false},
      {"format tag 3 (float)", Wav(3, 1, 22050, 32, 64, 64), false},
      {"24-bit samples", Wav(1, 1, 22050, 24, 66, 66), false},
      {"no channels", Wav(1, 0, 22050, 16, 64, 64), false},
      {"rate 0", Wav(1, 1, 0, 16, 64, 64), false},
      {"AU encoding 3", Au(24, 8, 3, 8000, 1, std::vector<uint8_t>(8)), true},
      {"AU offset past the end", Au(4096, 8, 1, 8000, 1, std::vector<uint8_t>(8)), true},
      {"AU huge size", Au(24, 0x7FFFFFFF, 1, 8000, 1, std::vector<uint8_t>(8)), true},
      {"AU 3 channels", Au(24, 8, 1, 8000, 3, std::vector<uint8_t>(8)), true},
      {"AU cut header", std::vector<uint8_t>{'.', 's', 'n', 'd', 0, 0}, true},
      {"AU wrong magic", Wav(1, 1, 22050, 16, 64, 64), true},
  };
  // The empty case passes size 0, and data() of an empty vector may be null, so the parser has to
  // check the size before reading.
  for (const Case& c : cases) {
    std::string error;
    Gleam::SoundDataPtr sound = c.au ? Gleam::ParseAu(c.bytes.data(), c.bytes.size(), error) : Parse(c.bytes, error);
    EXPECT_FALSE(sound) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  std::vector<uint8_t> junk = FileBytes(TestSound("tone16m.wav"));
  junk.resize(junk.size() / 3);
  std::string error;
  EXPECT_FALSE(Gleam::DecodeOgg(junk.data(), junk.size(), error));
  std::vector<uint8_t> cutOgg = FileBytes(TestSound("tone.ogg"));
  cutOgg.resize(cutOgg.size() / 2);
  EXPECT_FALSE(Gleam::DecodeOgg(cutOgg.data(), cutOgg.size(), error)) << "a cut stream is not a whole sound";
}

TEST(SoundFileTest, AuWithUnknownLengthRunsToTheEnd) {
  std::string error;
  // A size of 0xFFFFFFFF marks the length as unknown, so all three bytes after the header count as
  // samples. They are signed 8-bit and come back unsigned, shifted by 128: 0x00 becomes 0x80, 0x7F
  // becomes 0xFF and 0x80 becomes 0x00.
  std::vector<uint8_t> au = Au(24, 0xFFFFFFFFu, 2, 8000, 1, {0x00, 0x7F, 0x80});
  Gleam::SoundDataPtr sound = Gleam::ParseAu(au.data(), au.size(), error);
  ASSERT_TRUE(sound) << error;
  EXPECT_EQ(sound->bytes, (std::vector<uint8_t>{0x80, 0xFF, 0x00}));
}

TEST(SoundFileTest, CacheFileReadsBackAndNamesItsSource) {
  platform::SoundData sound;
  sound.format = {2, 11025, 16};
  for (int i = 0; i < 40; ++i) sound.bytes.push_back(static_cast<uint8_t>(i * 13));
  uint64_t time = Gleam::FileTimeFromUnixSeconds(1700000000);
  std::string file = Gleam::BuildCacheWav(sound, "data\\sound\\x.ogg", time, 0x5A);
  std::vector<uint8_t> bytes(file.begin(), file.end());
  // The top byte is widened to unsigned first, because shifting a promoted int left by 24 could
  // reach its sign bit.
  uint32_t riffSize = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
  EXPECT_EQ(riffSize, 40u + 36u) << "the dep and xor chunks are not counted";
  EXPECT_GT(bytes.size(), 40u + 44u);

  std::string seenPath;
  uint64_t seenTime = 0;
  std::string error;
  // The callback receives the source path and time stored in the cache. Returning true accepts the
  // file, and the captured values show that both survived the round trip.
  Gleam::SoundDataPtr back = Gleam::ParseWav(bytes.data(), bytes.size(), error, [&](const std::string& p, uint64_t t) {
    seenPath = p;
    seenTime = t;
    return true;
  });
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->bytes, sound.bytes);
  EXPECT_EQ(back->format.channels, 2);
  EXPECT_EQ(back->format.rate, 11025);
  EXPECT_EQ(seenPath, "data\\sound\\x.ogg");
  EXPECT_EQ(seenTime, time);
  // The same bytes parsed just above, so only the callback's false answer can cause this refusal.
  EXPECT_FALSE(Gleam::ParseWav(bytes.data(), bytes.size(), error, [](const std::string&, uint64_t) { return false; }))
      << "a changed source makes the cache stale";
}

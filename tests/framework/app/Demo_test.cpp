/*
 * Checks the demo file format at the byte level, on an app object that Init is never called on.
 * One group of tests records, saves and compares the bytes on disk. The other builds a file with
 * MakeDemoFile, damages or varies one thing in it, and checks what LoadDemoRecording accepts or
 * which error text it gives. All of them go through the one path in app.demoFileName, so a test
 * writes or saves that file before loading it.
 */
#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/common/Buffer.h"
#include "framework/app/DemoFiles.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "support/TempFolder.h"

using Gleam::Buffer;
using Gleam::GleamAppBase;

namespace {

using namespace demo_files;

// Still a block of four bytes, holding a count of zero; its length field in the file therefore
// says 4, not 0.
Bytes NoMarkers() { return {0, 0, 0, 0}; }

class DemoTest : public ::testing::Test {
 protected:
  // The version has to equal the "1.0" that MakeDemoFile writes, or hand-made files would be
  // refused for their version before reaching the check under test.
  void SetUp() override {
    app.productVersion = "1.0";
    app.demoFileName = folder / "test.dmo";
  }
  // Only for loads that must fail: a load that succeeds fails the test here. Tests expecting
  // success call LoadDemoRecording themselves.
  std::string Load() {
    std::string error;
    EXPECT_FALSE(app.LoadDemoRecording(error));
    return error;
  }

  testing_support::TempFolder folder;
  GleamAppBase app;
};

TEST_F(DemoTest, LongGapsAreBridgedByFillerRecords) {
  app.HandleCommandLineParam("-record", "");
  for (int i = 0; i < 40; ++i) app.RunUpdate();
  Buffer block;
  block.PutByte(0x41);
  app.ExchangeDemoBlock(block);
  app.SaveDemoRecording();
  Bytes file = ReadFile(app.demoFileName);
  ASSERT_GE(file.size(), 9u);
  // Two fillers of 15, then delta 10, long type 18, length 1 in 32 bits and the byte 0x41.
  Bytes stream(file.end() - 9, file.end());
  // A record's delta has four bits, so 40 updates are split as 15 + 15 + 10. Each filler takes 10
  // bits: delta 15, a 0 bit and type 31. With 10 bits of header, 32 of length and 8 of data the
  // stream has 70 bits, which fill nine bytes.
  EXPECT_EQ(stream, (Bytes{0xEF, 0xBF, 0xAF, 0x64, 0x00, 0x00, 0x00, 0x40, 0x10}));
}

TEST_F(DemoTest, FileHeaderIsWrittenByteForByte) {
  app.HandleCommandLineParam("-record", "");
  app.randomSeed = 1000;
  for (int i = 0; i < 500; ++i) app.RunUpdate();
  app.SaveDemoRecording();
  Bytes file = ReadFile(app.demoFileName);
  // Numbers are stored lowest byte first: seed 1000 is E8 03 and end update 500 is F4 01. Nothing
  // follows the end update, as updates without a record add no fillers.
  Bytes expected = {0x78, 0xEF, 0xBE, 0x42, 0x02, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x03, 0x00, 0x31,
                    0x2E, 0x30, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x01, 0x00, 0x00};
  EXPECT_EQ(file, expected);
}

TEST_F(DemoTest, NothingIsSavedUnlessRecording) {
  app.SaveDemoRecording();
  EXPECT_TRUE(ReadFile(app.demoFileName).empty());
}

TEST_F(DemoTest, RecordedTextIsReplayedAndTheSeedRestored) {
  app.HandleCommandLineParam("-record", "");
  app.randomSeed = 4242;
  app.RunUpdate();
  EXPECT_EQ(app.ExchangeDemoText("recorded"), "recorded") << "recording leaves the data alone";
  app.SaveDemoRecording();

  // Cleared so that 4242 can only come back from the file.
  app.randomSeed = 0;
  app.HandleCommandLineParam("-play", "");
  std::string error;
  ASSERT_TRUE(app.LoadDemoRecording(error)) << error;
  EXPECT_EQ(app.randomSeed, 4242u);
  EXPECT_TRUE(app.GetDemoMarkers().empty());
  EXPECT_EQ(app.ExchangeDemoText("live"), "recorded");
}

TEST_F(DemoTest, ExchangesLeaveDataAloneWhenNeitherRecordingNorPlaying) {
  EXPECT_EQ(app.ExchangeDemoText("live"), "live");
}

TEST_F(DemoTest, MarkersAreReadFromTheFile) {
  WriteFile(app.demoFileName, MakeDemoFile(2, MarkerBlock({{"start", 10}, {"end", 99}}), {0x07}));
  std::string error;
  ASSERT_TRUE(app.LoadDemoRecording(error)) << error;
  ASSERT_EQ(app.GetDemoMarkers().size(), 2u);
  EXPECT_EQ(app.GetDemoMarkers()[0].name, "start");
  EXPECT_EQ(app.GetDemoMarkers()[0].update, 10);
  EXPECT_EQ(app.GetDemoMarkers()[1].name, "end");
  EXPECT_EQ(app.GetDemoMarkers()[1].update, 99);
  EXPECT_EQ(app.randomSeed, 7u);
}

TEST_F(DemoTest, VersionOneHasNoMarkerBlock) {
  WriteFile(app.demoFileName, MakeDemoFile(1, {}, {0x07}));
  std::string error;
  // Were a block length read here, the end update 3 would be taken for it, with just one byte left
  // behind it.
  EXPECT_TRUE(app.LoadDemoRecording(error)) << error;
}

TEST_F(DemoTest, MissingFileIsReportedWithItsName) {
  EXPECT_EQ(Load(), "Demo file not found: " + app.demoFileName);
}

TEST_F(DemoTest, WrongMagicIsInvalid) {
  Bytes file = MakeDemoFile(2, NoMarkers(), {0x07});
  file[0] = 0x79;
  WriteFile(app.demoFileName, file);
  EXPECT_EQ(Load(), "Invalid demo file.");
}

TEST_F(DemoTest, OtherProductVersionIsNamed) {
  WriteFile(app.demoFileName, MakeDemoFile(2, NoMarkers(), {0x07}));
  app.productVersion = "2.0";
  EXPECT_EQ(Load(), "This demo file appears to be for '1.0'");
}

TEST_F(DemoTest, MarkerBlockAsLongAsTheRestIsInvalid) {
  Bytes file = MakeDemoFile(2, NoMarkers(), {0x07});
  // The marker block length field sits after the 3-character version text.
  file[17] = static_cast<uint8_t>(file.size() - 21);
  WriteFile(app.demoFileName, file);
  EXPECT_EQ(Load(), "Invalid demo file.");
}

TEST_F(DemoTest, MoreMarkersCountedThanHeldIsInvalid) {
  WriteFile(app.demoFileName, MakeDemoFile(2, {5, 0, 0, 0}, {0x07}));
  EXPECT_EQ(Load(), "Invalid demo file.");
}

TEST_F(DemoTest, AMarkerNameLongerThanItsBlockIsInvalid) {
  Bytes block = MarkerBlock({{"start", 10}});
  // The name's length (after the count) claims more bytes than the block holds.
  block[4] = 200;
  WriteFile(app.demoFileName, MakeDemoFile(2, block, {0x07}));
  EXPECT_EQ(Load(), "Invalid demo file.");
  // Nor may the name leave no room for its update.
  block = MarkerBlock({{"start", 10}});
  // Cuts the four-byte update in half. MakeDemoFile takes the length field from the shortened
  // block, so only reading the marker itself can reveal the damage.
  block.resize(block.size() - 2);
  WriteFile(app.demoFileName, MakeDemoFile(2, block, {0x07}));
  EXPECT_EQ(Load(), "Invalid demo file.");
}

TEST_F(DemoTest, OnlyARegularFileOfASaneSizeIsOpened) {
  const std::string fifo = folder / "fifo.dmo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  app.demoFileName = fifo;
  // A FIFO without a writer would hold the start up for ever.
  EXPECT_EQ(Load(), "Demo file is not a regular file: " + fifo);

  // Sparse: taking no room on the disk, yet larger than any recording.
  app.demoFileName = folder / "huge.dmo";
  WriteFile(app.demoFileName, MakeDemoFile(2, NoMarkers(), {0x07}));
  // One byte over the limit, behind a valid header, so that size alone is the reason for refusal.
  std::filesystem::resize_file(app.demoFileName, (std::uintmax_t{64} << 20) + 1);
  EXPECT_EQ(Load(), "Demo file is too large (more than 64 MB): " + app.demoFileName);
}

TEST_F(DemoTest, SavingMakesTheFolderAndAFailureIsReported) {
  app.demoFileName = folder / "fresh/user/folder/test.dmo";
  app.HandleCommandLineParam("-record", "");
  app.SaveDemoRecording();
  EXPECT_FALSE(ReadFile(app.demoFileName).empty());

  // Below a plain file no folder can be made.
  WriteFile(folder / "plain", {1});
  app.demoFileName = folder / "plain/test.dmo";
  // The error log is written in the current folder.
  const std::string previous = platform::current_folder();
  platform::set_current_folder(folder.path());
  ::testing::internal::CaptureStderr();
  app.SaveDemoRecording();
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The current folder belongs to the whole process, so it is put back before anything is checked.
  platform::set_current_folder(previous);
  const std::string expected = "The demo could not be saved to " + app.demoFileName;
  EXPECT_NE(said.find(expected), std::string::npos) << said;
  EXPECT_NE(platform::read_whole_file(folder / "ScrError.txt").value_or("").find(expected), std::string::npos);
}

TEST_F(DemoTest, EveryTruncationFailsCleanly) {
  Bytes file = MakeDemoFile(2, NoMarkers(), {0x07});
  // Stops one short of the full 30 bytes. The last case, 29, has a complete header but no stream
  // byte, and that is invalid too.
  for (size_t length = 0; length < file.size(); ++length) {
    WriteFile(app.demoFileName, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    std::string error;
    EXPECT_FALSE(app.LoadDemoRecording(error)) << length;
    EXPECT_EQ(error, "Invalid demo file.") << length;
  }
}

}  // namespace

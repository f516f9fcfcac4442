#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/common/Buffer.h"
#include "framework/app/DemoFiles.h"
#include "support/TempFolder.h"

using Gleam::Buffer;
using Gleam::GleamAppBase;

namespace {

using namespace demo_files;

Bytes NoMarkers() { return {0, 0, 0, 0}; }

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.productVersion = "1.0";
    app.demoFileName = folder / "test.dmo";
  }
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
  EXPECT_EQ(stream, (Bytes{0xEF, 0xBF, 0xAF, 0x64, 0x00, 0x00, 0x00, 0x40, 0x10}));
}

TEST_F(DemoTest, FileHeaderIsWrittenByteForByte) {
  app.HandleCommandLineParam("-record", "");
  app.randomSeed = 1000;
  for (int i = 0; i < 500; ++i) app.RunUpdate();
  app.SaveDemoRecording();
  Bytes file = ReadFile(app.demoFileName);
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

TEST_F(DemoTest, EveryTruncationFailsCleanly) {
  Bytes file = MakeDemoFile(2, NoMarkers(), {0x07});
  for (size_t length = 0; length < file.size(); ++length) {
    WriteFile(app.demoFileName, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    std::string error;
    EXPECT_FALSE(app.LoadDemoRecording(error)) << length;
    EXPECT_EQ(error, "Invalid demo file.") << length;
  }
}

}  // namespace

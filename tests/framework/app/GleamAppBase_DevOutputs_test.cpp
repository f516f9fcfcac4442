/*
 * Checks what the app leaves behind outside itself: screenshots, the image list dump and the web
 * addresses it passes to an external opener, and also the version it reports for a program file.
 * Each test works in a temporary folder and reads the written files back, decoding the pictures to
 * compare pixels instead of trusting that a file exists. For the opener, a small shell script
 * takes the place of the real one and records its calls in the same folder. The app used here
 * counts shutdowns without carrying them out and keeps the addresses that failed.
 */
#include "framework/app/GleamAppBase.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "support/FakeDirectDraw.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"

using Gleam::GleamAppBase;
using testing_support::PngPicture;
using testing_support::ReadPng;
using testing_support::TempFolder;

namespace {

// Pixels are three bytes each, row after row from the top without padding. Both sizes stay 0 when
// the file could not be opened.
struct JpegPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// Decodes a whole file with libjpeg. A missing file gives an empty picture, which the size checks
// of the caller then report.
JpegPicture ReadJpeg(const std::string& path) {
  JpegPicture picture;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return picture;
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  // The error manager must be in place before the decompressor is created, as creation can already
  // report errors.
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Belongs between reading the header, which fills in the defaults, and starting, which fixes the
  // output format.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  // The output size is settled only once decompression has started.
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
  while (info.output_scanline < info.output_height) {
    // output_scanline is the next row to be read and advances with each call, so it also gives the
    // place in the buffer: row 2 of a picture 64 wide starts at 2 * 64 * 3 = 384.
    JSAMPROW row = picture.rgb.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(picture.width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return picture;
}

// Reads in binary so that line ends are compared as written. A missing file gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DevApp : public GleamAppBase {
 public:
  // Does not call the base class, so the app stays usable after a shutdown request and the test
  // can count it.
  void Shutdown() override { ++shutdowns; }
  // Notes the address and then lets the base class handle the failure as usual.
  void OnUrlOpenFailed(const std::string& url) override {
    failed.push_back(url);
    GleamAppBase::OnUrlOpenFailed(url);
  }
  int shutdowns = 0;
  std::vector<std::string> failed;
};

// Runs each test in a temporary working folder that is also the common application-data folder,
// with the opener put back afterwards.
class DevOutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    previousCommon = Gleam::GetCommonAppDataFolder();
    Gleam::SetCommonAppDataFolder(temp.path());
    // Setting an opener returns the one before, which TearDown puts back.
    previousOpener = platform::set_web_opener("xdg-open");
  }
  void TearDown() override {
    platform::set_web_opener(previousOpener);
    Gleam::SetCommonAppDataFolder(previousCommon);
    // Leaves the temporary folder before the fixture, and temp with it, is destroyed.
    std::filesystem::current_path(previousFolder);
  }

  TempFolder temp;
  std::filesystem::path previousFolder;
  std::string previousCommon;
  std::string previousOpener;
};

}  // namespace

// The next number is one above the highest in the folder: 1 to 7 give 8, and a lone 9 gives 10
// although 1 to 8 are free. The files put there hold just an "x", so only their names can count,
// and other.png has no number to add.
TEST_F(DevOutputsTest, ScreenshotsAreNumberedAfterTheHighestAndAreRealPngFiles) {
  DevApp app;
  app.width = 40;
  app.height = 30;
  const std::string folder = temp / "_screenshots";
  std::filesystem::create_directories(folder);
  for (int i = 1; i <= 7; ++i) std::ofstream(folder + "/image" + std::to_string(i) + ".png") << "x";
  std::ofstream(folder + "/other.png") << "x";
  app.TakeScreenshot();
  // Without a display the frame is drawn by the widgets into a cleared image.
  const PngPicture shot = ReadPng(folder + "/image8.png");
  ASSERT_EQ(shot.width, 40);
  ASSERT_EQ(shot.height, 30);
  // The app has no widgets that draw, so the cleared image comes out unchanged, alpha included.
  for (uint32_t pixel : shot.pixels) ASSERT_EQ(pixel, 0u);

  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/image9.png") << "x";
  app.TakeScreenshot();
  EXPECT_EQ(ReadPng(folder + "/image10.png").width, 40);
}

TEST_F(DevOutputsTest, AScreenshotOfTheDisplayHoldsTheFramesPixels) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!platform::video_available()) GTEST_SKIP() << "no video driver";
  // Declared outside the inner block because the fake library is made from a reference to it, so
  // it must outlive the app.
  testing_support::FakeDisplayScript script;
  {
    struct DisplayApp : DevApp {
      explicit DisplayApp(testing_support::FakeDisplayScript& s) {
        // Classes, library and size all have to be set before CreateMainWindow, which opens the
        // window and sets up the display from them.
        RegisterWindowClasses();
        SetDirectDrawLibrary(testing_support::MakeFakeLibrary(s));
        width = 640;
        height = 480;
        want3D = false;
      }
      ~DisplayApp() override {
        // Both windows go while the app object they belong to still exists.
        DestroyAppWindow(GetMainWindow());
        DestroyAppWindow(GetInvisibleWindow());
      }
    } app(script);
    app.CreateMainWindow();
    ASSERT_NE(app.GetDisplayDevice(), nullptr);
    ASSERT_NE(app.GetDisplayDevice()->drawSurface, nullptr);
    Gleam::DDImage* screen = app.GetDisplayDevice()->GetScreenImage();
    screen->FillRect(Gleam::Rect(0, 0, 640, 480), Gleam::Color(0x10, 0x20, 0x30), 0);
    // Position, then size: the rectangle covers columns 100 to 119 and rows 50 to 59.
    screen->FillRect(Gleam::Rect(100, 50, 20, 10), Gleam::Color(0xC0, 0x80, 0x40), 0);
    app.TakeScreenshot();
    const PngPicture shot = ReadPng(temp / "_screenshots/image1.png");
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // The display may hold fewer bits per channel than the colours drawn.
    auto close = [](uint32_t a, uint32_t b) {
      // Compares red, green and blue and leaves out the alpha byte. A channel cut to 5 bits loses
      // up to 7, which the limit of 8 allows.
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 8) return false;
      return true;
    };
    EXPECT_TRUE(close(shot.pixels[0], 0x102030u)) << std::hex << shot.pixels[0];
    // Index 55 * 640 + 110 is the pixel (110, 55) inside the rectangle. The two after it, (99, 50)
    // and (110, 60), lie just left of it and just below it and must still show the background.
    EXPECT_TRUE(close(shot.pixels[55 * 640 + 110], 0xC08040u)) << std::hex << shot.pixels[55 * 640 + 110];
    EXPECT_TRUE(close(shot.pixels[50 * 640 + 99], 0x102030u)) << std::hex << shot.pixels[50 * 640 + 99];
    EXPECT_TRUE(close(shot.pixels[60 * 640 + 110], 0x102030u)) << std::hex << shot.pixels[60 * 640 + 110];
  }
  // Removes what the destroyed windows left in the queue, after the app is gone.
  platform::clear_messages();
}

TEST_F(DevOutputsTest, TheImageListWritesThePageAndEveryImageAsPngAndThumbnail) {
  DevApp app;
  // Two colours side by side: the thumbnail samples each half.
  std::vector<uint32_t> pixels(128 * 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) pixels[static_cast<size_t>(y * 128 + x)] = x < 64 ? 0xFFFF0000u : 0x800000FFu;
  Gleam::MemoryImage large(&app);
  // At 4 bytes a pixel this image takes 128 * 32 * 4 = 16,384 bytes and the small one 4 * 4 * 4 =
  // 64, which gives the total of 16,448 expected on the page.
  large.SetBits(pixels.data(), 128, 32, true);
  large.filePath = "data/big.png";
  std::vector<uint32_t> small(4 * 4, 0xFF00FF00u);
  Gleam::MemoryImage little(&app);
  little.SetBits(small.data(), 4, 4, true);
  // A stale file goes with the folder.
  std::filesystem::create_directories(temp / "_dump");
  std::ofstream(temp / "_dump/stale.txt") << "x";

  app.WriteImageListDump();

  EXPECT_FALSE(std::filesystem::exists(temp / "_dump/stale.txt"));
  const std::string page = ReadText(temp / "_dump/imagelist.html");
  // A reverse search limited to position 0 matches only at the very start of the page.
  EXPECT_EQ(page.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
  EXPECT_NE(page.find("Total Image Allocation: 16,448 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\n"),
            std::string::npos);
  // Largest first.
  EXPECT_NE(page.find("<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                      "<TD ALIGN=RIGHT>128 x 32<BR>16,384 bytes</TD>\n<TD>mBits<BR>16,384</TD>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<TD>data/big.png</TD>\n</TR>\n"), std::string::npos);
  EXPECT_NE(page.find("<TD ALIGN=RIGHT>4 x 4<BR>64 bytes</TD>"), std::string::npos);
  EXPECT_NE(page.find("<TD>Totals</TD>\n<TD>16,448</TD>\n<TD>16,448</TD>\n"), std::string::npos);
  EXPECT_NE(page.find("</TABLE></CENTER></BODY></HTML>\n"), std::string::npos);

  const PngPicture img = ReadPng(temp / "_dump/img0000.png");
  ASSERT_EQ(img.width, 128);
  ASSERT_EQ(img.height, 32);
  // The right half has an alpha of 0x80, so equality also shows that the PNG keeps transparency
  // and does not blend it in.
  EXPECT_EQ(img.pixels, pixels);
  EXPECT_EQ(ReadPng(temp / "_dump/img0001.png").pixels, small);

  const JpegPicture thumb = ReadJpeg(temp / "_dump/thumb0000.jpg");
  ASSERT_EQ(thumb.width, 64);
  ASSERT_EQ(thumb.height, 64);
  auto near = [](int value, int expected) { return std::abs(value - expected) <= 12; };
  // Row 32, column 10, with column 54 as its counterpart. Both are far from the colour change at
  // column 32, where JPEG compression blurs the halves, and a tolerance of 12 covers the remaining
  // loss.
  const uint8_t* left = &thumb.rgb[(32 * 64 + 10) * 3];
  const uint8_t* right = &thumb.rgb[(32 * 64 + 54) * 3];
  EXPECT_TRUE(near(left[0], 255) && near(left[1], 0) && near(left[2], 0));
  // Full blue in spite of the half alpha: the thumbnail takes the colour without its transparency.
  EXPECT_TRUE(near(right[0], 0) && near(right[1], 0) && near(right[2], 255));
  // The 4 x 4 image is enlarged to the same thumbnail width.
  EXPECT_EQ(ReadJpeg(temp / "_dump/thumb0001.jpg").width, 64);
}

TEST_F(DevOutputsTest, OnlyWebAddressesAreOpenedAndNothingStaysPending) {
  DevApp app;
  // Would record any call; none may come.
  const std::string recorder = temp / "recorder.sh";
  std::ofstream(recorder) << "#!/bin/sh\necho called > '" << (temp / "called") << "'\n";
  // The script must be executable; otherwise a missing record would not prove that it was never
  // called.
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  platform::set_web_opener(recorder);
  for (const char* url : {"file:///etc/passwd", "ftp://example.com/", "javascript:alert(1)", "", "http://",
                          "https://example.com/\nsecond", "/usr/bin/xterm", "-https://example.com"}) {
    EXPECT_FALSE(app.OpenUrl(url, false)) << url;
    // Not pending: asking again is refused again rather than answered as already opening.
    EXPECT_FALSE(app.OpenUrl(url, false)) << url;
  }
  // Eight addresses asked for twice each: every refusal is reported, the repeated ones too.
  EXPECT_EQ(app.failed.size(), 16u);
  // Now the address is acceptable but the opener does not exist, and the failure to start it must
  // come back as false.
  platform::set_web_opener(temp / "no-such-opener");
  EXPECT_FALSE(app.OpenUrl("https://example.com/", false));
  EXPECT_FALSE(std::filesystem::exists(temp / "called"));
}

TEST_F(DevOutputsTest, TheOpenerGetsTheAddressAsItsOnlyArgument) {
  DevApp app;
  const std::string recorder = temp / "recorder.sh";
  const std::string out = temp / "args";
  // Each argument on a line of its own, the count first; written whole, then renamed into place.
  std::ofstream(recorder) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << out
                          << ".tmp'\nmv '" << out << ".tmp' '" << out << "'\n";
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  platform::set_web_opener(recorder);

  // Holds characters that a shell would split or run: blanks, both kinds of quotes, a semicolon, a
  // command substitution and a pipe. They must arrive unchanged in one argument.
  const std::string url = "https://example.com/a b;touch 'hacked' $(touch hacked2)&q=\"1\"|x";
  ASSERT_TRUE(app.OpenUrl(url, true));
  // Already being opened: answered at once.
  EXPECT_TRUE(app.OpenUrl(url, true));
  // The opener runs on its own; wait for its record, however long the machine takes.
  for (int i = 0; i < 6000 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The wait above gives up after 6000 rounds of 10 ms, about a minute; the text is then empty and
  // this check fails. The leading 1 is the argument count.
  EXPECT_EQ(ReadText(out), "1\n" + url + "\n");
  // The touch commands name relative paths, so had a shell run them, the files would be in the
  // working folder, which is temp.
  EXPECT_FALSE(std::filesystem::exists(temp / "hacked"));
  EXPECT_FALSE(std::filesystem::exists(temp / "hacked2"));

  // Asking for the shutdown with the second argument does not trigger it yet; it follows when the
  // address is reported as opened.
  EXPECT_EQ(app.shutdowns, 0);
  app.OnUrlOpened(url);
  EXPECT_EQ(app.shutdowns, 1);
  EXPECT_TRUE(app.failed.empty());
}

TEST_F(DevOutputsTest, TheProgramFileAnswersTheDeclaredVersionAndOtherFilesNone) {
  DevApp app;
  app.productVersion = "1.2.3";
  char self[4096] = {};
  // readlink adds no terminator. The zeroed buffer and the size reduced by one keep the path a
  // valid string.
  ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  // Only the path of the running program gets the declared version; another path or an empty one
  // gets an empty string.
  EXPECT_EQ(app.GetProductVersion(self), "1.2.3");
  EXPECT_EQ(app.GetProductVersion(temp / "other.exe"), "");
  EXPECT_EQ(app.GetProductVersion(""), "");
}

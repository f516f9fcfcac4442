/*
 * Checks the image readers and writers by comparing decoded pixels with those of outside decoders,
 * then with small hand-made files whose results are known. Sample pictures are read from a shared
 * data folder, while whatever a test writes goes to its temporary folder. The fixture reloads the
 * JPEG 2000 codec and restores the alpha fill colour, since both are global state that one test
 * could leave changed for the next. A failed read shows as a null image, with the reason in the
 * library's last error text.
 */
#include "framework/media/ImageLib.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "platform/FileSystem.h"
#include "support/PakFiles.h"
#include "support/ReferenceDecoders.h"
#include "support/TempFolder.h"

namespace {

using ImageLib::Image;
using testing_support::ImageDataFolder;
using testing_support::ReadBytes;
using testing_support::RgbaPicture;
using testing_support::TempFolder;
using testing_support::WriteBytes;

std::string DataFile(const std::string& name) { return ImageDataFolder() + "/" + name; }

// The raw pointer that the reader returns is owned by the caller, so it is wrapped at once. Alpha
// lookup is off unless asked for, which keeps a neighbouring file from changing a plain decode.
std::unique_ptr<Image> Read(const std::string& path, bool lookForAlpha = false) {
  return std::unique_ptr<Image>(ImageLib::ReadImageFile(path, lookForAlpha));
}

// Every pixel equal; the first few differences are named.
void ExpectSamePicture(const Image& got, const RgbaPicture& want, const std::string& what) {
  // Checked first so that a reference tool that could not run is reported as such and not as a
  // wrong size. An ASSERT here leaves this helper alone; the calling test carries on after it.
  ASSERT_TRUE(want.failure.empty()) << want.failure;
  // The loop below is bounded by the reference's pixel count, so the sizes must agree first or a
  // smaller image would be read past its end.
  ASSERT_EQ(got.GetWidth(), want.width) << what;
  ASSERT_EQ(got.GetHeight(), want.height) << what;
  int reported = 0;
  for (size_t i = 0; i < want.pixels.size() && reported < 5; ++i) {
    if (got.GetBits()[i] != want.pixels[i]) {
      // The index is turned back into column and row: in a picture 20 wide, index 45 is pixel 5,
      // 2. The position is printed before std::hex, so it stays decimal while the two colours are
      // hexadecimal.
      ADD_FAILURE() << what << ": pixel " << i % static_cast<size_t>(want.width) << ", "
                    << i / static_cast<size_t>(want.width) << " is " << std::hex << got.GetBits()[i] << ", not "
                    << want.pixels[i];
      ++reported;
    }
  }
}

// Pillow keeps the colour of a fully transparent pixel; our GIF reader makes it 0.
RgbaPicture TransparentAsZero(RgbaPicture picture) {
  // The top byte is alpha: 0x00102030 becomes 0, while 0x01102030 keeps its colour.
  for (uint32_t& p : picture.pixels)
    if ((p >> 24) == 0) p = 0;
  return picture;
}

// GoogleTest builds a new fixture object for each test, but ImageLib's codec and fill colour
// outlive it. TearDown also runs after a failed ASSERT, so a test may free the codec or change the
// colour and return early.
class ImageLibTest : public ::testing::Test {
 protected:
  void SetUp() override { ImageLib::LoadJ2kCodec(); }
  void TearDown() override {
    ImageLib::LoadJ2kCodec();
    ImageLib::AlphaFillColor = 0xFFFFFF;
  }
  TempFolder temp;
};

// The sample's file name is kept apart from the test's name because GoogleTest allows only
// letters, digits and underscores in the latter, and it must be unique within a suite.
struct FileCase {
  const char* file;
  const char* name;
};

std::string CaseName(const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; }

// --- Against Pillow ---

class PillowFiles : public ImageLibTest, public ::testing::WithParamInterface<FileCase> {};

// For PNG and TGA the reference is used as decoded, so even the colour beneath a zero alpha has to
// agree. Only GIFs have that colour wiped before the comparison.
TEST_P(PillowFiles, DecodeToPillowsPixels) {
  const std::string path = DataFile(GetParam().file);
  auto image = Read(path);
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  RgbaPicture reference = testing_support::PillowDecode(path);
  if (path.ends_with(".gif")) reference = TransparentAsZero(reference);
  ExpectSamePicture(*image, reference, path);
}

// A new sample needs just one more entry here; it then runs as a test of its own, such as
// ImageLib/PillowFiles.DecodeToPillowsPixels/Rgba.
INSTANTIATE_TEST_SUITE_P(ImageLib, PillowFiles,
                         ::testing::Values(FileCase{"palette_trns.png", "PaletteWithTransparency"},
                                           FileCase{"rgb.png", "RgbWithoutAlpha"}, FileCase{"rgba.png", "Rgba"},
                                           FileCase{"grey.png", "Grey"}, FileCase{"grey_alpha.png", "GreyAlpha"},
                                           FileCase{"bilevel.png", "OneBit"},
                                           FileCase{"rgba16.png", "SixteenBitChannels"},
                                           FileCase{"interlaced.png", "InterlacedPng"},
                                           FileCase{"plain87a.gif", "Gif87a"},
                                           FileCase{"transparent89a.gif", "Gif89aTransparent"},
                                           FileCase{"interlaced.gif", "InterlacedGif"},
                                           FileCase{"animated.gif", "AnimatedGifFirstFrame"},
                                           FileCase{"bottom_up.tga", "TgaBottomRowFirst"},
                                           FileCase{"top_down.tga", "TgaTopRowFirst"}),
                         CaseName);

// --- Against the libraries' own tools ---

class GifFiles : public ImageLibTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(GifFiles, OpaquePixelsMatchGif2rgb) {
  const std::string path = DataFile(GetParam().file);
  auto image = Read(path);
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  // The tool is given our image's width and height, so the loop below can index both pictures
  // alike.
  RgbaPicture reference = testing_support::Gif2RgbDecode(path, image->GetWidth(), image->GetHeight());
  // gif2rgb paints transparent pixels in their palette colour; ours are 0 and are left out.
  for (size_t i = 0; i < reference.pixels.size(); ++i)
    if (image->GetBits()[i] == 0) reference.pixels[i] = 0;
  ExpectSamePicture(*image, reference, path);
}

INSTANTIATE_TEST_SUITE_P(ImageLib, GifFiles,
                         ::testing::Values(FileCase{"plain87a.gif", "Gif87a"},
                                           FileCase{"transparent89a.gif", "Gif89aTransparent"},
                                           FileCase{"interlaced.gif", "Interlaced"},
                                           FileCase{"interlaced_twin.gif", "NotInterlaced"}),
                         CaseName);

class JpegFiles : public ImageLibTest, public ::testing::WithParamInterface<FileCase> {};

// The match is exact, without a tolerance, so the reader has to use the same inverse transform and
// colour upsampling as djpeg. For the truncated sample, the rows after the cut must agree as well.
TEST_P(JpegFiles, MatchDjpeg) {
  const std::string path = DataFile(GetParam().file);
  auto image = Read(path);
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  ExpectSamePicture(*image, testing_support::DjpegDecode(path), path);
}

INSTANTIATE_TEST_SUITE_P(ImageLib, JpegFiles,
                         ::testing::Values(FileCase{"colour.jpg", "Colour"}, FileCase{"grey.jpg", "Grey"},
                                           FileCase{"progressive.jpg", "Progressive"},
                                           // Cut short: decoded as far as it goes, like djpeg does.
                                           FileCase{"truncated.jpg", "Truncated"}),
                         CaseName);

class J2kFiles : public ImageLibTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(J2kFiles, MatchOpjDecompress) {
  const std::string path = DataFile(GetParam().file);
  auto image = Read(path);
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  // opj_decompress picks its output format by extension: PGM holds one component, PPM three. The
  // choice rests on the sample's file name, so a new grey sample needs "grey" in it.
  bool grey = std::string(GetParam().file).find("grey") != std::string::npos;
  ExpectSamePicture(*image, testing_support::OpjDecode(path, temp / (grey ? "out.pgm" : "out.ppm")), path);
}

INSTANTIATE_TEST_SUITE_P(ImageLib, J2kFiles,
                         ::testing::Values(FileCase{"lossless.j2k", "CodeStream"},
                                           FileCase{"lossless.jp2", "Jp2File"}, FileCase{"grey.j2k", "Grey"}),
                         CaseName);

// --- What the readers promise ---

TEST_F(ImageLibTest, AnInterlacedGifGivesThePixelsOfItsTwin) {
  auto interlaced = Read(DataFile("interlaced.gif"));
  auto plain = Read(DataFile("interlaced_twin.gif"));
  ASSERT_NE(interlaced, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(interlaced->GetHeight(), plain->GetHeight());
  // Both samples are taken to be 23 by 37, which makes 851 pixels; replacing them with samples of
  // another size means changing these numbers too.
  std::vector<uint32_t> a(interlaced->GetBits(), interlaced->GetBits() + 23 * 37);
  std::vector<uint32_t> b(plain->GetBits(), plain->GetBits() + 23 * 37);
  EXPECT_EQ(a, b);
}

TEST_F(ImageLibTest, TheTransparentIndexGivesZeroAndOtherPixelsAreOpaque) {
  auto image = Read(DataFile("transparent89a.gif"));
  ASSERT_NE(image, nullptr);
  // Counted so that a picture with no transparent pixel fails at the end; otherwise an image that
  // is opaque throughout would satisfy the loop.
  int transparent = 0;
  for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) {
    // Two kinds of pixel are allowed: exactly 0, or alpha 0xFF. Something like 0x00102030,
    // transparent but still coloured, fails.
    uint32_t p = image->GetBits()[i];
    if (p == 0) ++transparent;
    else EXPECT_EQ(p >> 24, 0xFFu);
  }
  EXPECT_GT(transparent, 0);
}

TEST_F(ImageLibTest, AGreyJpegGivesGreyOpaquePixelsAndAPngWithoutAlphaIsOpaque) {
  for (const char* file : {"grey.jpg", "rgb.png", "grey.png"}) {
    auto image = Read(DataFile(file));
    ASSERT_NE(image, nullptr) << file;
    for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) {
      uint32_t p = image->GetBits()[i];
      ASSERT_EQ(p >> 24, 0xFFu) << file;
      // Grey means equal red, green and blue, as in 0xFF7F7F7F. The file name decides whether this
      // is checked, so rgb.png is tested for opacity alone.
      if (std::string(file).find("grey") != std::string::npos) {
        ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF) << file;
        ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF) << file;
      }
    }
  }
}

TEST_F(ImageLibTest, A24BitTgaAndAnEmptyJpegGiveNothingWithAReason) {
  EXPECT_EQ(Read(DataFile("rgb24.tga")), nullptr);
  // The error text is read straight after the read it belongs to, before the next failure can
  // replace it. Only a fragment is matched, which leaves the rest of the wording free to change.
  EXPECT_NE(ImageLib::GetLastError().find("24 bits"), std::string::npos) << ImageLib::GetLastError();
  WriteBytes(temp / "empty.jpg", "");
  EXPECT_EQ(Read(temp / "empty.jpg"), nullptr);
  EXPECT_NE(ImageLib::GetLastError().find("JPEG"), std::string::npos) << ImageLib::GetLastError();
}

TEST_F(ImageLibTest, WithoutTheJ2kCodecJpeg2000GivesNothingAndTheRestStillLoads) {
  // One call is enough to unload, although SetUp and the TearDown of earlier tests may have loaded
  // the codec several times: loads are not counted. That is why the second call has nothing left
  // to free.
  EXPECT_TRUE(ImageLib::FreeJ2kCodec());
  EXPECT_FALSE(ImageLib::FreeJ2kCodec()) << "nothing loaded the second time";
  EXPECT_EQ(Read(DataFile("lossless.j2k")), nullptr);
  EXPECT_EQ(Read(DataFile("lossless.jp2")), nullptr);
  EXPECT_NE(Read(DataFile("rgb.png")), nullptr);
  EXPECT_NE(Read(DataFile("colour.jpg")), nullptr);
  // Loading again after a free must bring the reader back within the same process.
  ImageLib::LoadJ2kCodec();
  EXPECT_NE(Read(DataFile("lossless.j2k")), nullptr);
}

// --- Finding the file ---

TEST_F(ImageLibTest, ANameWithoutExtensionTriesTheReadersInOrder) {
  // A GIF comes before a PNG; a TGA before both.
  WriteBytes(temp / "pic.png", ReadBytes(DataFile("rgb.png")));
  WriteBytes(temp / "pic.gif", ReadBytes(DataFile("plain87a.gif")));
  // The samples differ in width, 20 for the GIF and 9 for the TGA, so the width tells which file
  // was chosen.
  auto image = Read(temp / "pic");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 20) << "the GIF";
  WriteBytes(temp / "pic.tga", ReadBytes(DataFile("top_down.tga")));
  image = Read(temp / "pic");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 9) << "the TGA";
  // A damaged earlier file gives way to the next kind.
  WriteBytes(temp / "pic.tga", "not a picture at all");
  // The TGA is still found first, but its failure to decode must not end the search: the GIF is
  // read in its place, giving 20 again.
  image = Read(temp / "pic");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 20);
}

TEST_F(ImageLibTest, TheExtensionChoosesTheReaderWhateverItsCase) {
  WriteBytes(temp / "pic.png", ReadBytes(DataFile("rgb.png")));
  // The .bmp file holds a valid PNG, so its extension is the only thing that can make the read
  // fail.
  WriteBytes(temp / "pic.bmp", ReadBytes(DataFile("rgb.png")));
  // The disk has pic.png, so this needs case to be ignored twice: when the reader is chosen and
  // when the file is looked up.
  EXPECT_NE(Read(temp / "pic.PNG"), nullptr);
  EXPECT_EQ(Read(temp / "pic.bmp"), nullptr);
  EXPECT_NE(ImageLib::GetLastError().find(".bmp"), std::string::npos) << ImageLib::GetLastError();
  // The extension decides, not the contents.
  WriteBytes(temp / "other.jpg", ReadBytes(DataFile("rgb.png")));
  EXPECT_EQ(Read(temp / "other.jpg"), nullptr);
  EXPECT_EQ(Read(temp / "nothing.png"), nullptr);
  // The message has to name the file that was asked for, so that a missing picture can be traced.
  EXPECT_NE(ImageLib::GetLastError().find("nothing.png"), std::string::npos);
}

TEST_F(ImageLibTest, ImagesAreReadFromThePak) {
  testing_support::FreshPakInterface pak;
  // The entry is stored with a backslash and its extension, yet asked for below with a forward
  // slash and none. The pak lookup therefore has to bridge both differences.
  testing_support::WritePak(temp / "main.pak", {{"packed\\pic.gif", ReadBytes(DataFile("plain87a.gif"))}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  // The temporary folder holds main.pak and no folder named "packed", so the relative name below
  // can only be satisfied from the pak.
  testing_support::ScopedCurrentFolder here(temp.path());
  auto image = Read("packed/pic");
  ASSERT_NE(image, nullptr) << ImageLib::GetLastError();
  EXPECT_EQ(image->GetWidth(), 20);
}

// How often the folder itself is opened (a reading of its entries) while `action` runs.
template <typename Action>
int FolderOpenings(const std::string& folder, Action action) {
  // Non-blocking, so that the read loop further down ends once the queue is empty instead of
  // waiting for another event.
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // The closings are watched too: the queue merges an event with an equal one right before it.
  if (watcher < 0 || ::inotify_add_watch(watcher, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE) < 0) {
    if (watcher >= 0) ::close(watcher);
    // Lets the caller tell "could not watch" from a count of zero.
    return -1;
  }
  // The watch is in place before the action starts; the kernel queues the events meanwhile, and
  // they are counted afterwards.
  action();
  int openings = 0;
  // The bytes are read through an inotify_event pointer, hence the alignment. One read returns as
  // many whole events as fit, which is why there is a loop inside the loop.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = ::read(watcher, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The folder's own events have no name; its files' events name the file.
      if (event->len == 0 && (event->mask & IN_ISDIR) != 0 && (event->mask & IN_OPEN) != 0) ++openings;
      // Records vary in length: a 16-byte header, then the padded name. An event for pic.png has a
      // name field of 16 bytes, so the next record starts 32 bytes on; an event of the folder
      // itself takes 16.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watcher);
  return openings;
}

TEST_F(ImageLibTest, FindingAPictureReadsItsFolderOnce) {
  WriteBytes(temp / "pic.png", ReadBytes(DataFile("rgb.png")));
  for (int i = 0; i < 20; ++i) WriteBytes(temp / ("other" + std::to_string(i) + ".png"), "x");
  // The alpha files are missing, and so are, as written, the kinds tried before the PNG and
  // the names in another case: asked one by one, each would read the folder again. Opening a
  // file named in another case reads the folder once more, to find its name.
  const struct {
    const char* name;
    bool found;
    // An exact count, not an upper limit: a search that stopped reading the folder would fail here
    // too and need new numbers.
    int openings;
  } cases[] = {{"pic", true, 1}, {"PIC", true, 2}, {"pic.png", true, 1}, {"Pic.PNG", true, 2}, {"nothing", false, 1}};
  for (const auto& c : cases) {
    bool found = false;
    // Alpha lookup is on, so the search for the prefixed and suffixed names falls within the
    // counted openings.
    const int openings = FolderOpenings(temp.path(), [&] { found = Read(temp / c.name, true) != nullptr; });
    ASSERT_GE(openings, 0) << "no folder watch on this system";
    EXPECT_EQ(openings, c.openings) << c.name;
    EXPECT_EQ(found, c.found) << c.name;
  }
}

// --- Alpha files ---

std::unique_ptr<Image> Solid(int width, int height, std::vector<uint32_t> pixels) {
  // Pixels are given row by row and may differ from each other. The copy does no bounds check, so
  // the list must not be longer than width times height.
  std::unique_ptr<Image> image(ImageLib::NewImage(width, height));
  std::copy(pixels.begin(), pixels.end(), image->GetBits());
  return image;
}

TEST_F(ImageLibTest, APrefixedAlphaFileGivesItsBlueAsAlpha) {
  auto colour = Solid(2, 1, {0xFF102030, 0xFF405060});
  // Only the lowest byte counts: 0xFFFFFF11 has full red and green, yet gives alpha 0x11.
  auto alpha = Solid(2, 1, {0xFF0000AA, 0xFFFFFF11});
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "pic.png", colour.get()));
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "_pic.png", alpha.get()));
  // A decoy: were the suffixed file used, the first pixel's alpha would be its blue, 0x30, and not
  // 0xAA.
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "pic_.png", colour.get()));
  auto image = Read(temp / "pic.png", true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBits()[0], 0xAA102030u);
  EXPECT_EQ(image->GetBits()[1], 0x11405060u);
  // Without looking for alpha the file is as it is.
  EXPECT_EQ(Read(temp / "pic.png")->GetBits()[0], 0xFF102030u);
}

TEST_F(ImageLibTest, WithoutAPrefixedFileTheSuffixedOneOfAnyKindIsUsed) {
  auto colour = Solid(2, 1, {0xFF102030, 0xFF405060});
  // Blue 0x80 and 0x01 become the alpha values, while the colours of pic.png stay as they were.
  auto alpha = Solid(2, 1, {0xFF000080, 0xFF000001});
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "pic.png", colour.get()));
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "pic_.png", alpha.get()));
  auto image = Read(temp / "pic.png", true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBits()[0], 0x80102030u);
  EXPECT_EQ(image->GetBits()[1], 0x01405060u);
}

TEST_F(ImageLibTest, AnAlphaFileOfAnotherSizeIsNotCombined) {
  auto colour = Solid(2, 1, {0xFF102030, 0xFF405060});
  // One pixel against two. The colour picture is still returned, with its own alpha of 0xFF, so a
  // mismatch does not make the read fail.
  auto alpha = Solid(1, 1, {0xFF000080});
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "pic.png", colour.get()));
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "_pic.png", alpha.get()));
  auto image = Read(temp / "pic.png", true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
}

TEST_F(ImageLibTest, AnAlphaFileAloneIsPaintedInTheFillColour) {
  // No pic.png is written here. The alpha file's own red and green are dropped: 0xFF1234FE turns
  // into alpha 0xFE over the fill colour.
  auto alpha = Solid(2, 1, {0xFF000080, 0xFF1234FE});
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "_pic.png", alpha.get()));
  auto image = Read(temp / "pic.png", true);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetBits()[0], 0x80FFFFFFu);
  EXPECT_EQ(image->GetBits()[1], 0xFEFFFFFFu);
  // The fill is applied while reading, so the picture is read again to see the new colour.
  // TearDown puts the default back.
  ImageLib::AlphaFillColor = 0x336699;
  image = Read(temp / "pic.png", true);
  EXPECT_EQ(image->GetBits()[1], 0xFE336699u);
  // Without alpha lookup the lone _pic.png does not stand in for the missing file.
  EXPECT_EQ(Read(temp / "pic.png", false), nullptr);
}

// --- Writers, read back by Pillow ---

TEST_F(ImageLibTest, APngWrittenIsReadBackByPillowUnchanged) {
  auto source = Read(DataFile("rgba.png"));
  ASSERT_NE(source, nullptr);
  ASSERT_TRUE(ImageLib::WritePngFile(temp / "out.png", source.get()));
  // Pillow's view of the file tests the writer on its own; the next line then tests our reader on
  // that same file. A writer and reader sharing one mistake would agree with each other but not
  // with Pillow.
  ExpectSamePicture(*source, testing_support::PillowDecode(temp / "out.png"), "written PNG");
  ExpectSamePicture(*Read(temp / "out.png"), testing_support::PillowDecode(temp / "out.png"), "read back");
}

TEST_F(ImageLibTest, AJpegWrittenIsReadBackByPillowCloseToTheOriginal) {
  // A smooth picture, as photo codecs expect; alpha is dropped.
  std::unique_ptr<Image> source(ImageLib::NewImage(32, 24));
  // Each channel stays within its byte, so the shifts do not spill over: x * 8 reaches 248, y * 10
  // reaches 230, and 200 - x * 3 falls to 107. The last pixel is 0x80F8E66B.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      source->GetBits()[y * 32 + x] = 0x80000000u | static_cast<uint32_t>(x * 8) << 16 |
                                      static_cast<uint32_t>(y * 10) << 8 | static_cast<uint32_t>(200 - x * 3);
  ASSERT_TRUE(ImageLib::WriteJpegFile(temp / "out.jpg", source.get(), 80));
  // Both sides decode the same JPEG, so this match is exact; only the comparison with the source
  // allows for loss.
  ExpectSamePicture(*Read(temp / "out.jpg"), testing_support::PillowDecode(temp / "out.jpg"), "read back");
  RgbaPicture back = testing_support::PillowDecode(temp / "out.jpg");
  ASSERT_TRUE(back.failure.empty()) << back.failure;
  ASSERT_EQ(back.width, source->GetWidth());
  ASSERT_EQ(back.height, source->GetHeight());
  double error = 0;
  for (size_t i = 0; i < back.pixels.size(); ++i) {
    EXPECT_EQ(back.pixels[i] >> 24, 0xFFu);
    // Shifts 0, 8 and 16 cover blue, green and red. Alpha is left out of the error, since the
    // source's 0x80 is expected to come back as 0xFF.
    for (int shift = 0; shift < 24; shift += 8)
      error += std::abs(static_cast<int>((back.pixels[i] >> shift) & 0xFF) -
                        static_cast<int>((source->GetBits()[i] >> shift) & 0xFF));
  }
  // 32 by 24 pixels with three channels give 2304 values, so the differences may add up to just
  // under 6912.
  EXPECT_LT(error / (back.pixels.size() * 3.0), 3.0) << "mean error per channel";
}

TEST_F(ImageLibTest, AFailedWriteReportsItAndKeepsTheOldFile) {
  auto source = Read(DataFile("rgb.png"));
  // The writers do not create missing folders; they return false.
  EXPECT_FALSE(ImageLib::WritePngFile(temp / "no/such/folder/out.png", source.get()));
  EXPECT_FALSE(ImageLib::WriteJpegFile(temp / "no/such/folder/out.jpg", source.get(), 80));
  for (const char* name : {"empty.png", "empty.jpg", "held.png", "held.jpg"})
    testing_support::WriteBytes(temp / name, std::string("the old ") + name);
  // With nothing to encode, the write has to fail before the existing file is touched.
  EXPECT_FALSE(ImageLib::WritePngFile(temp / "empty.png", nullptr));
  Image empty;
  EXPECT_FALSE(ImageLib::WriteJpegFile(temp / "empty.jpg", &empty, 80));
  // A picture that encodes, over a file that another handle writes.
  std::vector<platform::FileHandle> writers;
  for (const char* name : {"held.png", "held.jpg"})
    writers.push_back(platform::open_file(temp / name, platform::kAccessWrite, platform::Disposition::OpenExisting));
  EXPECT_FALSE(ImageLib::WritePngFile(temp / "held.png", source.get()));
  EXPECT_FALSE(ImageLib::WriteJpegFile(temp / "held.jpg", source.get(), 80));
  for (platform::FileHandle writer : writers) EXPECT_TRUE(platform::close_file(writer));
  // Each file was filled with its own name, so emptied, partly written or swapped contents would
  // all show.
  for (const char* name : {"empty.png", "empty.jpg", "held.png", "held.jpg"})
    EXPECT_EQ(testing_support::ReadBytes(temp / name), std::string("the old ") + name);
}

}  // namespace

namespace {

// Covers the passing of a pixel buffer from the decoder's image to a MemoryImage: the same
// allocation changes owner, and the giver is left without pixels and with width 0.
TEST(ImageLibHandOver, AMemoryImageKeepsTheDecodedPixelsWithoutACopy) {
  std::unique_ptr<Image> decoded(ImageLib::NewImage(3, 2, false));
  ASSERT_NE(decoded, nullptr);
  const std::vector<uint32_t> pixels{1, 2, 3, 4, 5, 6};
  std::copy(pixels.begin(), pixels.end(), decoded->GetBits());
  // Remembered before the release, since afterwards the decoded image returns null. Comparing
  // addresses is what shows that nothing was copied.
  const uint32_t* buffer = decoded->GetBits();
  Gleam::MemoryImage image(nullptr);
  const int changes = image.changeCount;
  image.TakeBits(decoded->ReleasePixels(), 3, 2, false);
  EXPECT_EQ(decoded->GetBits(), nullptr);
  EXPECT_EQ(decoded->GetWidth(), 0);
  ASSERT_EQ(image.bits.get(), buffer);
  EXPECT_EQ(std::vector<uint32_t>(image.bits.get(), image.bits.get() + 6), pixels);
  // Index 6 is one past the 3 by 2 pixels. As the buffer is the one NewImage allocated, that
  // allocation must have room for width * height + 1 words.
  EXPECT_EQ(image.bits[6], Gleam::MemoryImage::kSentinel) << "the spare word past the last pixel";
  EXPECT_GT(image.changeCount, changes);
}

}  // namespace

/*
 * Drives the resource manager from manifest text to loaded pictures, sounds and fonts. A test
 * writes its media and a manifest into a scratch folder, reads the manifest into records, loads
 * groups by name, and then looks at the records, the error text and what the test host was asked
 * for. The host supplies shared images and the sound manager, and its request list shows whether a
 * load really fetched something. Reading must come before loading. A recorded error stays until a
 * group load or ClearError removes it, so the order of calls decides which text is seen.
 */
#include "framework/media/ResourceManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/media/ImageFont.h"
#include "framework/media/SysFont.h"
#include "support/PakFiles.h"
#include "support/PngFile.h"
#include "support/ResourceTestHost.h"
#include "support/Sounds.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Gleam::ImageAnimation;
using Gleam::ResourceManager;
using Gleam::ResourceManagerException;
using testing_support::ResourceTestHost;
using testing_support::TempFolder;

using ImageRes = ResourceManager::ImageRes;
using SoundRes = ResourceManager::SoundRes;
using FontRes = ResourceManager::FontRes;

std::string Manifest(const std::string& groups) {
  return "<?xml version=\"1.0\"?>\n<ResourceManifest>\n" + groups + "</ResourceManifest>\n";
}

// A PNG of the size with the pixel function's colours.
template <typename Pixel>
void WritePicture(const std::string& path, int width, int height, Pixel pixel) {
  // Pixels are stored row by row, so (x, y) lies at y * width + x. Each value has alpha in the top
  // byte, then red, green and blue.
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y * width + x)] = pixel(x, y);
  // The folder is made first because the picture may be the first file in it. ASSERT_TRUE leaves
  // only this helper, so the calling test goes on after a failed write.
  fs::create_directories(fs::path(path).parent_path());
  ASSERT_TRUE(testing_support::WritePng(path, width, height, pixels.data())) << path;
}

void WriteOpaque(const std::string& path, int width, int height, uint32_t colour = 0xFF336699) {
  WritePicture(path, width, height, [&](int, int) { return colour; });
}

// A manager on a test host, in a scratch folder made the working folder, so that manifests
// name their files as the game does ("data/...").
class ResourceManagerTest : public ::testing::Test {
 protected:
  ResourceManagerTest() : here(temp.path()) {}

  // Writes the manifest as data/<name> and reads it.
  bool Read(const std::string& body, const std::string& name = "resources.xml") {
    // The file is written by its full path but read by its relative one, so error texts show
    // "data/..." and not the scratch folder.
    testing_support::WriteBytes(temp / ("data/" + name), body);
    return manager.ReadManifestFile("data/" + name);
  }

  // The maps hold base records, and each map holds one kind, which makes the cast right. An
  // unknown id throws from at() and fails the test at that point.
  ImageRes& Image(const std::string& id) { return static_cast<ImageRes&>(*manager.Images().at(id)); }
  SoundRes& Sound(const std::string& id) { return static_cast<SoundRes&>(*manager.Sounds().at(id)); }
  FontRes& FontRecord(const std::string& id) { return static_cast<FontRes&>(*manager.Fonts().at(id)); }

  void CopySound(const std::string& testSound, const std::string& to) {
    fs::create_directories(fs::path(temp / to).parent_path());
    fs::copy_file(testing_support::TestSound(testSound), temp / to, fs::copy_options::overwrite_existing);
  }

  TempFolder temp;
  testing_support::ScopedCurrentFolder here;
  // The manager keeps using the host it is given, so the host is declared first and outlives it.
  ResourceTestHost host{temp / "cache"};
  ResourceManager manager{&host};
};

// --- Manifest: records ---

TEST_F(ResourceManagerTest, EntriesTakeThePathPrefixAndIdPrefixOfTheDefaultsInForce) {
  // Covers how path and id are put together. Without an id the file name minus its last extension
  // is used, so "logo.big.jpg" becomes "logo.big" and then "IMG_logo.big". A given id gets the
  // prefix as well. The backslash ending the default path gives way to one slash.
  ASSERT_TRUE(Read(Manifest(R"(
  <Resources id="Init">
    <Image path="plain.png"/>
    <SetDefaults path="data/images\" idprefix="IMG_"/>
    <Image path="logo.big.jpg"/>
    <Image id="named" path="sub/x.png"></Image>
    <Sound path="!program"/>
    <Font path="!sys:Arial" size="12"/>
    <Font path="!ref:named_font" id="copy"/>
  </Resources>
  <Resources id="Menu">
    <SetDefaults path=""/>
    <Image path="after.png"/>
  </Resources>)")))
      << manager.GetErrorText();

  struct Case {
    std::string id;
    std::string path;
  } cases[] = {{"plain", "plain.png"},
               {"IMG_logo.big", "data/images/logo.big.jpg"},
               {"IMG_named", "data/images/sub/x.png"},
               {"IMG_after", "/after.png"}};
  for (const Case& c : cases) {
    ASSERT_EQ(manager.Images().count(c.id), 1u) << c.id;
    EXPECT_EQ(Image(c.id).path, c.path) << c.id;
  }
  EXPECT_EQ(Image("IMG_after").group, "Menu") << "defaults carry across groups";
  EXPECT_EQ(Sound("IMG_!program").path, "!program") << "special paths are never prefixed";
  EXPECT_TRUE(Sound("IMG_!program").fromProgram);
  // The "!sys:" mark is taken off and remembered as a flag, while a "!ref:" path is stored whole.
  EXPECT_EQ(FontRecord("IMG_!sys:Arial").path, "Arial");
  EXPECT_TRUE(FontRecord("IMG_!sys:Arial").sysFont);
  EXPECT_EQ(FontRecord("IMG_copy").path, "!ref:named_font");
  EXPECT_FALSE(FontRecord("IMG_copy").fromProgram) << "only the exact !program";

  const auto* init = manager.GroupRecords("Init");
  ASSERT_NE(init, nullptr);
  std::vector<std::string> order;
  // Group records keep the order of the manifest across pictures, sounds and fonts. A font
  // reference depends on it, since the font it names has to be loaded first.
  for (const auto* record : *init) order.push_back(record->id);
  EXPECT_EQ(order, (std::vector<std::string>{"plain", "IMG_logo.big", "IMG_named", "IMG_!program", "IMG_!sys:Arial",
                                             "IMG_copy"}));
}

TEST_F(ResourceManagerTest, DefaultsAndGroupsCarryAcrossManifestFiles) {
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="A"><SetDefaults path="data/a" idprefix="p/"/>
    <Image path="one.png"/></Resources>)"),
                   "first.xml"));
  // The second file sets no defaults and names a group that exists already. Its record takes the
  // path and id prefix of the first file, with the slash at the end of "p/" dropped, and joins
  // group A.
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="A"><Image path="two.png"/></Resources>)"), "second.xml"));
  EXPECT_EQ(Image("ptwo").path, "data/a/two.png");
  EXPECT_EQ(manager.GroupRecords("A")->size(), 2u);
  EXPECT_EQ(manager.GetNumImages("A"), 2);
}

// Reading an attribute does not check its text strictly. Flags count when they are present,
// numbers take their leading digits so that " +3x" is 3, and animation names match in any case.
// Only the records are looked at here, and no picture file exists.
TEST_F(ResourceManagerTest, ImageAttributesAndAnimations) {
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G">
    <Image id="flags" path="f.png" nopal="0" a4r4g4b4="" ddsurface="no" nobits2d="1" minsubdivide="1"
           alphaimage="f_alpha.png" alphagrid="grid.png" alphacolor="ff8000" variant="Blue" rows=" +3x" cols="4"/>
    <Image id="plain" path="p.png" rows="abc" framedelay="9"/>
    <Image id="anim" path="a.png" rows="3" cols="4" anim="PingPong" framedelay="5" begindelay="7" enddelay="2"
           perframedelay="1,,3" framemap="3,2,1,0"/>
    <Image id="loop" path="l.png" cols="2" anim="LOOP"/>
  </Resources>)")))
      << manager.GetErrorText();

  const ImageRes& flags = Image("flags");
  // Even nopal="0" switches the palette off, because the value of a flag is not looked at.
  EXPECT_FALSE(flags.palettise);
  EXPECT_TRUE(flags.a4r4g4b4);
  EXPECT_FALSE(flags.a8r8g8b8);
  EXPECT_TRUE(flags.ddsurface) << "a flag counts by its presence";
  EXPECT_TRUE(flags.nobits) << "nobits2d without 3D drawing";
  EXPECT_TRUE(flags.minsubdivide);
  EXPECT_EQ(flags.alphaImagePath, "f_alpha.png");
  EXPECT_EQ(flags.alphaGridPath, "grid.png");
  EXPECT_EQ(flags.alphaColor, 0xFF8000u);
  EXPECT_EQ(flags.variant, "Blue");
  EXPECT_EQ(flags.rows, 3);
  EXPECT_EQ(flags.cols, 4);
  EXPECT_EQ(flags.animation.type, ImageAnimation::AnimNone);

  const ImageRes& plain = Image("plain");
  EXPECT_TRUE(plain.palettise);
  EXPECT_EQ(plain.rows, 0) << "no digits read as 0";
  EXPECT_EQ(plain.cols, 1);
  EXPECT_EQ(plain.alphaColor, 0xFFFFFFu);
  EXPECT_EQ(plain.animation.frameDelay, 1) << "delays are read only for an animation";

  const ImageAnimation& anim = Image("anim").animation;
  EXPECT_EQ(anim.type, ImageAnimation::AnimPingPong);
  EXPECT_EQ(anim.frameDelay, 5);
  // The expected animation is built by hand from the same values. The empty piece in "1,,3" stands
  // for a delay of 0 and still takes its place, so 3 goes to frame 2. SetUp gets 4 cels for 3 rows
  // and 4 columns, not 12.
  ImageAnimation expected;
  expected.type = ImageAnimation::AnimPingPong;
  expected.frameDelay = 5;
  expected.SetFrameDelay(0, 1);
  expected.SetFrameDelay(1, 0);
  expected.SetFrameDelay(2, 3);
  expected.frameMap = {3, 2, 1, 0};
  // SetUp comes last because it works out the frame count and the total time from the fields
  // filled in before.
  expected.SetUp(4, 7, 2);
  EXPECT_EQ(anim.frameCount, expected.frameCount);
  EXPECT_EQ(anim.frameDelays, expected.frameDelays);
  EXPECT_EQ(anim.totalTime, expected.totalTime);
  EXPECT_EQ(anim.frameMap, expected.frameMap);

  ImageAnimation loop;
  loop.type = ImageAnimation::AnimLoop;
  loop.SetUp(2, 0, 0);
  EXPECT_EQ(Image("loop").animation.type, ImageAnimation::AnimLoop);
  EXPECT_EQ(Image("loop").animation.frameCount, loop.frameCount);
}

// These values lie at the edge of what the manifest accepts, and one step beyond is refused in the
// error test below. Together they show that the total time still fits an int.
TEST_F(ResourceManagerTest, TheLargestCountsAndDelaysStillGiveATotalTime) {
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G">
    <Image id="wide" path="w" cols="8192" anim="pingpong" framedelay="100000" begindelay="100000"/>
    <Image id="low" path="l" rows="-2147483648" anim="loop" framedelay="-5" perframedelay="-1,100000"/>
    </Resources>)")));
  const ImageAnimation& wide = Image("wide").animation;
  // Ping-pong runs forward over 8192 cels and back without repeating either end: 8192 + 8190 =
  // 16382 frames. At 100000 each that makes 1638200000, below the int limit of 2147483647.
  EXPECT_EQ(wide.frameCount, 2 * 8192 - 2);
  EXPECT_EQ(wide.totalTime, 100000 * (2 * 8192 - 2));
  const ImageAnimation& low = Image("low").animation;
  EXPECT_EQ(low.frameCount, 1) << "counts below one still make one cel";
  // The single frame has a delay of -1, which counts as 1. The 100000 belongs to a second frame
  // that does not exist, so it adds nothing.
  EXPECT_EQ(low.totalTime, 1);
}

TEST_F(ResourceManagerTest, NoBitsFollowsTheDrawingKind) {
  // The drawing kind has to be set before reading, because the choice between nobits2d and
  // nobits3d is settled when the record is made.
  host.accelerated = true;
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="a" path="a" nobits3d="1"/>
    <Image id="b" path="b" nobits2d="1"/></Resources>)")));
  EXPECT_TRUE(Image("a").nobits);
  EXPECT_FALSE(Image("b").nobits);
}

TEST_F(ResourceManagerTest, SoundAndFontAttributes) {
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G">
    <Sound id="loud" path="data/s" volume="0.25" pan="-300"/>
    <Sound id="plain" path="data/t"/>
    <Sound id="odd" path="data/u" volume="x" pan="1.9"/>
    <Font id="sys" path="!sys:Tahoma" size="14" bold="0" underline="" tags="a, b"/>
    <Font id="strip" path="data/f.dat" image="data/f.png" size="3" bold="1"/>
  </Resources>)")))
      << manager.GetErrorText();
  // A volume of -1 means that none was given, and text without a number is treated the same way.
  // It has to differ from 0, which is a real volume. Pan is a whole number, so "1.9" reads as 1.
  EXPECT_DOUBLE_EQ(Sound("loud").volume, 0.25);
  EXPECT_EQ(Sound("loud").pan, -300);
  EXPECT_DOUBLE_EQ(Sound("plain").volume, -1.0);
  EXPECT_EQ(Sound("plain").pan, 0);
  EXPECT_DOUBLE_EQ(Sound("odd").volume, -1.0);
  EXPECT_EQ(Sound("odd").pan, 1);
  EXPECT_EQ(Sound("plain").soundId, -1);

  const FontRes& sys = FontRecord("sys");
  EXPECT_EQ(sys.path, "Tahoma");
  EXPECT_EQ(sys.pointSize, 14);
  EXPECT_TRUE(sys.bold);
  EXPECT_FALSE(sys.italic);
  EXPECT_TRUE(sys.underline);
  EXPECT_EQ(sys.tags, "a, b");
  const FontRes& strip = FontRecord("strip");
  EXPECT_FALSE(strip.sysFont);
  EXPECT_EQ(strip.imagePath, "data/f.png") << "the strip image path takes no prefix";
  EXPECT_EQ(strip.pointSize, 0) << "size and flags are for system fonts only";
  EXPECT_FALSE(strip.bold);
}

TEST_F(ResourceManagerTest, IdsAreUniquePerKindOnly) {
  // One id may serve a picture, a sound and a font at once, since each kind has its own map.
  // Within a kind it must be unique over all groups and files.
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="A"><Image id="x" path="a.png"/><Sound id="x" path="a"/>
    <Font id="x" path="!sys:Arial" size="9"/></Resources>)")));
  EXPECT_FALSE(Read(Manifest(R"(<Resources id="B"><Image id="y" path="b.png"/>
    <Image id="x" path="c.png"/></Resources>)"),
                    "second.xml"));
  EXPECT_EQ(manager.GetErrorText(), "Resource already defined. on Line 4 in File 'data/second.xml'");
  EXPECT_EQ(Image("x").group, "A");
  EXPECT_EQ(Image("y").group, "B") << "the entry before the failure stays";
  EXPECT_EQ(manager.GroupRecords("B")->size(), 1u);
}

// --- Manifest: errors ---

TEST_F(ResourceManagerTest, EveryManifestErrorNamesItsLineAndFile) {
  // Each case pairs a manifest with its full error text. The line is that of the offending element
  // or text, so the bodies hold line breaks to move it. The last cases go beyond the limits for
  // counts and delays; the framemap there has 16384 commas and so 16385 pieces, too many even
  // though each one is empty.
  struct Case {
    std::string body;
    std::string text;
  } cases[] = {
      {"\n<Other/>\n<ResourceManifest/>", "Expecting ResourceManifest tag on Line 2 in File 'data/bad.xml'"},
      {"", "Expecting ResourceManifest tag on Line 1 in File 'data/bad.xml'"},
      {"<ResourceManifest>\n<Resources>\n</Resources></ResourceManifest>",
       "No id specified. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest>\n<Resources id=\"\"/></ResourceManifest>", "No id specified. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest>\n\n<Group id=\"a\"/></ResourceManifest>", "Invalid Section 'Group' on Line 3 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Picture path=\"x\"/></Resources></ResourceManifest>",
       "Invalid Section 'Picture' on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">oops<Image path=\"x\"/></Resources></ResourceManifest>",
       "Element Not Expected 'oops' on Line 1 in File 'data/bad.xml'"},
      {"<ResourceManifest>stray</ResourceManifest>", "Element Not Expected 'stray' on Line 1 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\"><Image path=\"y\"/></Image></Resources></ResourceManifest>",
       "Unexpected element found. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Sound id=\"s\"/></Resources></ResourceManifest>",
       "No path specified. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n\n<Image path=\"x\" anim=\"bounce\"/></Resources></ResourceManifest>",
       "Invalid animation type. on Line 3 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Arial\"/></Resources></ResourceManifest>",
       "SysFont needs point size on Line 1 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\"><Font path=\"!sys:Arial\" size=\"0\"/></Resources></ResourceManifest>",
       "SysFont needs point size on Line 1 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\"/>", "Unexpected End of File on Line 2 in File 'data/bad.xml'"},
      // Counts and delays that would cost memory per cel or overflow the animation's total time.
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" cols=\"50000000\"/></Resources></ResourceManifest>",
       "Invalid cols value. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" rows=\"8193\"/></Resources></ResourceManifest>",
       "Invalid rows value. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n\n<Image path=\"x\" cols=\"3\" anim=\"loop\" framedelay=\"1000000000\"/>"
       "</Resources></ResourceManifest>",
       "Invalid framedelay value. on Line 3 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" anim=\"once\" begindelay=\"2147483647\"/></Resources>"
       "</ResourceManifest>",
       "Invalid begindelay value. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" anim=\"once\" enddelay=\"100001\"/></Resources>"
       "</ResourceManifest>",
       "Invalid enddelay value. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" anim=\"loop\" perframedelay=\"10,99999999999,10\"/>"
       "</Resources></ResourceManifest>",
       "Invalid perframedelay value. on Line 2 in File 'data/bad.xml'"},
      {"<ResourceManifest><Resources id=\"a\">\n<Image path=\"x\" anim=\"loop\" framemap=\"" + std::string(16384, ',') +
           "\"/></Resources></ResourceManifest>",
       "Invalid framemap value. on Line 2 in File 'data/bad.xml'"},
  };
  for (const Case& c : cases) {
    // Every case gets its own manager. The first error is kept and defaults carry over between
    // files, so a shared one would show the first case's text throughout.
    ResourceManager fresh(&host);
    testing_support::WriteBytes(temp / "data/bad.xml", c.body);
    EXPECT_FALSE(fresh.ReadManifestFile("data/bad.xml")) << c.body;
    EXPECT_TRUE(fresh.HadError()) << c.body;
    EXPECT_EQ(fresh.GetErrorText(), c.text) << c.body;
  }
}

TEST_F(ResourceManagerTest, MalformedXmlGivesTheParserText) {
  EXPECT_FALSE(Read("<ResourceManifest>\n<Resources id=\"a\">\n<Image path=\"x\" <</Resources>"));
  // The parser's own wording is left open. Just the line and file added behind it are fixed, which
  // lets the XML library word its messages as it likes.
  EXPECT_NE(manager.GetErrorText().find(" on Line 3 in File 'data/resources.xml'"), std::string::npos)
      << manager.GetErrorText();
}

TEST_F(ResourceManagerTest, AMissingManifestAndTheFirstErrorKept) {
  EXPECT_FALSE(manager.ReadManifestFile("data/absent.xml"));
  EXPECT_EQ(manager.GetErrorText(), "Resource file not found: data/absent.xml");
  // Reading a manifest does not clear an earlier error, so this second failure returns false
  // without changing the text.
  EXPECT_FALSE(Read(Manifest(R"(<Resources id="a"><Image path="x" anim="no"/></Resources>)")));
  EXPECT_EQ(manager.GetErrorText(), "Resource file not found: data/absent.xml") << "only the first error is kept";
}

TEST_F(ResourceManagerTest, AFailingRecordAfterItsMapInsertStaysDeclared) {
  EXPECT_FALSE(Read(Manifest(R"(<Resources id="a"><Image path="ok.png"/><Font id="f" path="!sys:Arial" size="0"/>
    <Image path="never.png"/></Resources>)")));
  // The font is put into its map before its size is checked. A failed read therefore leaves it
  // there, and its id stays taken.
  EXPECT_EQ(manager.Fonts().count("f"), 1u);
  EXPECT_EQ(manager.Images().count("ok"), 1u);
  EXPECT_EQ(manager.Images().count("never"), 0u) << "reading stops at the first failure";
}

// A group whose reading broke off is marked as damaged and keeps the reason. Loading it later
// gives that reason again instead of bringing up a group with parts missing.
TEST_F(ResourceManagerTest, AGroupCutShortByAManifestErrorLoadsNothingAndSaysWhy) {
  WriteOpaque(temp / "data/a.png", 2, 2);
  EXPECT_FALSE(Read(Manifest(R"(<Resources id="Whole"><Image id="w" path="data/a.png"/></Resources>
    <Resources id="Cut"><Image id="first" path="data/a.png" variant="1"/>
      <Image id="bad" path="data/a.png" anim="sideways"/><Image id="never" path="data/a.png"/></Resources>)")));
  const std::string error = "Invalid animation type. on Line 5 in File 'data/resources.xml'";
  EXPECT_EQ(manager.GetErrorText(), error);
  EXPECT_EQ(manager.GetGroupDamage("Cut"), error);
  EXPECT_EQ(manager.GetGroupDamage("Whole"), "");

  // The manifest error is still recorded here. The load clears it first, otherwise this good group
  // could not be loaded.
  EXPECT_TRUE(manager.LoadResources("Whole")) << "a group before the error is whole";
  // The requests of the good group are dropped so that the check below speaks for the damaged
  // group alone.
  host.requests.clear();
  EXPECT_FALSE(manager.LoadResources("Cut"));
  EXPECT_EQ(manager.GetErrorText(), error);
  EXPECT_TRUE(host.requests.empty()) << "no half group is loaded";
  EXPECT_FALSE(manager.IsGroupLoaded("Cut"));
  EXPECT_EQ(Image("first").image.GetMemoryImage(), nullptr);
  EXPECT_NE(manager.GetImageOrThrow("w").GetMemoryImage(), nullptr);

  EXPECT_FALSE(Read(Manifest("<Resources id=\"Broken\"><Image path=\"x.png\"\n<</Resources>"), "broken.xml"));
  EXPECT_NE(manager.GetGroupDamage("Broken").find("in File 'data/broken.xml'"), std::string::npos)
      << "malformed XML inside a group damages it too: " << manager.GetGroupDamage("Broken");
}

TEST_F(ResourceManagerTest, GroupsAfterTheRootEndAndCommentsAreRead) {
  // The root element is closed before the group begins. Such a second top-level element is still
  // read as part of the manifest, and comments are passed over at every level used here.
  ASSERT_TRUE(Read("<?xml version=\"1.0\"?><!-- c --><ResourceManifest><!-- c -->\n</ResourceManifest>\n"
                   "<Resources id=\"late\"><!-- c --><Image path=\"x.png\"/></Resources>"))
      << manager.GetErrorText();
  EXPECT_EQ(manager.GetNumImages("late"), 1);
}

TEST_F(ResourceManagerTest, AManifestFromAPak) {
  // The archive interface is fresh for this test, and the manifest exists only inside the archive.
  // Its name is asked for in another case and with a slash, as archive lookup allows.
  testing_support::FreshPakInterface pak;
  testing_support::WritePak(temp / "main.pak",
                            {{"data\\packed.xml", Manifest("<Resources id=\"P\"><Image path=\"p.png\"/></Resources>")}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  ASSERT_TRUE(manager.ReadManifestFile("Data/Packed.xml")) << manager.GetErrorText();
  EXPECT_EQ(manager.GetNumImages("P"), 1);
}

// --- Loading ---

TEST_F(ResourceManagerTest, LoadingAGroupLoadsEveryKindAndAppliesTheImageSettings) {
  // Each of the 48 pixels has its own colour: red is x * 30 and green y * 40, so the last one is
  // 0xFFD2C800. The flat picture next to it has a single colour.
  WritePicture(temp / "data/images/sprite.png", 8, 6, [](int x, int y) { return 0xFF000000u | (x * 30u << 16) | (y * 40u << 8); });
  WriteOpaque(temp / "data/images/flat.png", 4, 4);
  CopySound("tone16m.wav", "data/sounds/click.wav");
  // The widths 5 and 7 add up to the 12 pixels of the strip picture.
  testing_support::WriteBytes(temp / "data/fonts/strip.dat", "4 10\na 5 B 7\n");
  WriteOpaque(temp / "data/fonts/strip.png", 12, 12, 0xFFFFFFFF);
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="Init">
    <SetDefaults path="data"/>
    <Image id="sprite" path="images/sprite.png" rows="2" cols="4" anim="loop" a4r4g4b4="1" minsubdivide="1" nopal="1"/>
    <Image id="flat" path="images/flat.png" nobits="1"/>
    <Image id="made" path="!program"/>
    <Sound id="click" path="sounds/click" volume="0" pan="500"/>
    <Font id="sys" path="!sys:Arial" size="12" tags="one, two	three"/>
    <Font id="strip" path="fonts/strip.dat" image="data/fonts/strip.png" tags="x"/>
    <Font id="copy" path="!ref:sys"/>
  </Resources>)")))
      << manager.GetErrorText();

  ASSERT_TRUE(manager.LoadResources("Init")) << manager.GetErrorText();
  EXPECT_TRUE(manager.IsGroupLoaded("Init"));
  // Two pictures, one sound and three fonts make six.
  EXPECT_EQ(manager.GetNumResources("Init"), 6) << "the program's image does not count";

  Gleam::SharedImageHandle sprite = manager.GetImageOrThrow("sprite");
  Gleam::MemoryImage* image = sprite.GetMemoryImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 8);
  EXPECT_EQ(image->rows, 2);
  EXPECT_EQ(image->columns, 4);
  ASSERT_NE(image->animation, nullptr);
  EXPECT_EQ(image->animation->type, ImageAnimation::AnimLoop);
  // Two rows by four columns still give a loop of four frames, one for each column and not for
  // each cell.
  EXPECT_EQ(image->animation->frameCount, 4);
  // The A8R8G8B8 flag is there although the manifest does not ask for it; a4r4g4b4 is added to it
  // and does not replace it.
  EXPECT_EQ(image->flags, Gleam::MemoryImage::FlagA8R8G8B8 | Gleam::MemoryImage::FlagA4R4G4B4 |
                              Gleam::MemoryImage::FlagMinSubdivide);
  EXPECT_EQ(image->colourTable, nullptr) << "nopal keeps the 32-bit pixels";
  Gleam::MemoryImage* flat = manager.GetImageOrThrow("flat").GetMemoryImage();
  EXPECT_NE(flat->colourTable, nullptr) << "few colours: palettised";
  EXPECT_TRUE(flat->wantsBitsDropped);
  EXPECT_EQ(flat->animation, nullptr);
  EXPECT_THROW(manager.GetImageOrThrow("made"), ResourceManagerException) << "a program's image is never loaded";

  const int click = manager.GetSoundOrThrow("click");
  EXPECT_GE(click, 0);
  // The record holds the id under which the sound manager stored the sound. It was -1 before
  // loading.
  EXPECT_EQ(Sound("click").soundId, click);
  EXPECT_EQ(host.sounds.GetSoundCount(), 1);

  auto* sys = dynamic_cast<Gleam::SysFont*>(manager.GetFontOrThrow("sys"));
  ASSERT_NE(sys, nullptr);
  auto* strip = dynamic_cast<Gleam::ImageFont*>(manager.GetFontOrThrow("strip"));
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->HasTag("x"));
  EXPECT_NE(FontRecord("strip").fontImage, nullptr);
  // The reference finds "sys" because that font stands earlier in the same group and is loaded by
  // now.
  Gleam::Font* copy = manager.GetFontOrThrow("copy");
  EXPECT_NE(copy, sys) << "a reference is a copy";
  EXPECT_NE(dynamic_cast<Gleam::SysFont*>(copy), nullptr);
}

TEST_F(ResourceManagerTest, TagsOfAnImageFontAreSplitAtEveryListedSeparator) {
  testing_support::WriteBytes(temp / "data/f.dat", "4 10\na 5\n");
  WriteOpaque(temp / "data/f.png", 5, 12, 0xFFFFFFFF);
  // The carriage return, line feed and tab in the manifest below are written as character
  // references. An XML parser turns the bare characters inside an attribute into spaces, and then
  // only the space would be tested.
  std::string longTag(3000, 'q');
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Font id="f" path="data/f.dat" image="data/f.png"
      tags="a,b c&#13;d&#10;e&#9;f,,)" + longTag + R"("/></Resources>)")));
  ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
  auto* font = dynamic_cast<Gleam::ImageFont*>(manager.GetFontOrThrow("f"));
  ASSERT_NE(font, nullptr);
  for (const char* tag : {"a", "b", "c", "d", "e", "f"}) EXPECT_TRUE(font->HasTag(tag)) << tag;
  // The two commas before the long tag leave an empty piece, which must not end the splitting
  // early.
  EXPECT_TRUE(font->HasTag(longTag)) << "a tag longer than any fixed buffer";
}

// A group loaded on a worker while the main thread loads another: the worker stops after its
// first picture until the main thread's load is through (or, when that load waits for the
// worker's, a while). Each load that says its group is loaded has loaded all of it.
TEST_F(ResourceManagerTest, AGroupLoadedOnAnotherThreadMeanwhileLeavesBothGroupsWhole) {
  for (const char* name : {"a1", "a2", "a3", "b1", "b2"}) WriteOpaque(temp / (std::string("data/") + name + ".png"), 4, 4);
  struct PausingManager : ResourceManager {
    using ResourceManager::ResourceManager;
    // Runs on whichever thread loaded the record. Only a1 pauses, so the main thread's pictures
    // pass straight through and the hook cannot block both sides. The wait gives up the mutex
    // while it sleeps, which lets the main thread see paused and later set otherDone.
    void OnResourceLoaded(BaseRes& record) override {
      if (record.id != "a1") return;
      std::unique_lock lock(mutex);
      paused = true;
      changed.notify_all();
      // The time limit covers a manager that makes the second load wait for the first. The main
      // thread could then never set otherDone, and without the limit both would wait forever.
      changed.wait_for(lock, std::chrono::milliseconds(500), [this] { return otherDone; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool paused = false;
    bool otherDone = false;
  } pausing{&host};
  testing_support::WriteBytes(temp / "data/two.xml", Manifest(R"(<Resources id="Screen"><Image id="a1" path="data/a1.png"/>
    <Image id="a2" path="data/a2.png"/><Image id="a3" path="data/a3.png"/></Resources>
    <Resources id="Dialog"><Image id="b1" path="data/b1.png"/><Image id="b2" path="data/b2.png"/></Resources>)"));
  ASSERT_TRUE(pausing.ReadManifestFile("data/two.xml")) << pausing.GetErrorText();

  bool screenLoaded = false;
  std::thread worker([&] { screenLoaded = pausing.LoadResources("Screen"); });
  {
    std::unique_lock lock(pausing.mutex);
    // The second load must not start until the worker is stopped in the middle of its group,
    // otherwise the two loads might not overlap at all.
    pausing.changed.wait(lock, [&] { return pausing.paused; });
  }
  const bool dialogLoaded = pausing.LoadResources("Dialog");
  {
    std::lock_guard lock(pausing.mutex);
    pausing.otherDone = true;
  }
  pausing.changed.notify_all();
  // After the join the worker's result can be read without a lock.
  worker.join();

  ASSERT_TRUE(screenLoaded);
  ASSERT_TRUE(dialogLoaded);
  for (const char* id : {"a1", "a2", "a3", "b1", "b2"})
    EXPECT_NE(static_cast<ImageRes&>(*pausing.Images().at(id)).image.GetMemoryImage(), nullptr) << id;
}

// Every load adds one to a group's count and every release takes one off, and the contents go when
// the last one is released. Pictures are counted apart from that by the host, so one shared by two
// groups outlives the group freed first.
TEST_F(ResourceManagerTest, GroupsAreCountedAndFreedWhenNoLoadHoldsThem) {
  WriteOpaque(temp / "data/a.png", 4, 4);
  WriteOpaque(temp / "data/b.png", 4, 4);
  CopySound("tone16m.wav", "data/s.wav");
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="A"><Image id="a" path="data/a.png"/><Sound id="s" path="data/s"/></Resources>
    <Resources id="B"><Image id="b" path="data/b.png"/><Image id="a2" path="data/a.png"/></Resources>)")));

  ASSERT_TRUE(manager.LoadResources("A"));
  ASSERT_TRUE(manager.LoadResources("A")) << "a loaded group answers at once";
  EXPECT_EQ(manager.GetGroupRefCount("A"), 2);
  ASSERT_TRUE(manager.LoadResources("B"));
  EXPECT_EQ(host.requests, (std::vector<std::string>{"data/a.png", "data/b.png", "data/a.png"}))
      << "the second load of A asks for nothing; B's a2 shares a's image";
  EXPECT_EQ(host.UseCount("data/a.png"), 2);
  EXPECT_EQ(manager.GetImageOrThrow("a").GetMemoryImage(), manager.GetImageOrThrow("a2").GetMemoryImage());

  // The count falls from 2 to 1, so nothing is freed yet. The second release below brings it to 0
  // and lets the sound and this group's hold on the picture go.
  manager.ReleaseGroup("A");
  EXPECT_TRUE(manager.IsGroupLoaded("A"));
  EXPECT_NO_THROW(manager.GetSoundOrThrow("s"));
  manager.ReleaseGroup("A");
  EXPECT_FALSE(manager.IsGroupLoaded("A"));
  EXPECT_THROW(manager.GetSoundOrThrow("s"), ResourceManagerException);
  EXPECT_EQ(host.sounds.GetSoundCount(), 0);
  EXPECT_EQ(host.UseCount("data/a.png"), 1) << "B still holds the shared image";
  EXPECT_NE(manager.GetImageOrThrow("a2").GetMemoryImage(), nullptr);
  EXPECT_EQ(manager.Images().count("a"), 1u) << "records stay";

  // The records were kept, so the group can be loaded again without reading the manifest, and its
  // count starts over at 1.
  ASSERT_TRUE(manager.LoadResources("A")) << "a freed group loads again";
  EXPECT_EQ(manager.GetGroupRefCount("A"), 1);
  EXPECT_NO_THROW(manager.GetSoundOrThrow("s"));

  manager.ReleaseGroup("never");
  EXPECT_EQ(manager.GetGroupRefCount("never"), 0);
  manager.ReleaseGroup("never");
  EXPECT_EQ(manager.GetGroupRefCount("never"), -1);
}

// Runs each kind of loading failure after a good group has been loaded. A failure has to give its
// own text, leave its group unloaded and not touch what the good group holds.
TEST_F(ResourceManagerTest, BadDataGivesItsErrorAndKeepsWhatWasLoaded) {
  WriteOpaque(temp / "data/good.png", 4, 4);
  // The text begins with a real PNG signature, so it is recognised as a PNG and fails on what
  // follows.
  testing_support::WriteBytes(temp / "data/broken.png", "\x89PNG\r\n\x1a\n-- not really a picture --");
  CopySound("tone16m.wav", "data/ok.wav");
  testing_support::WriteBytes(temp / "data/bad.wav", "RIFF-cut");
  testing_support::WriteBytes(temp / "data/bad.txt", "CreateLayer Main; LayerSetImage Main 'absent.png';");
  testing_support::WriteBytes(temp / "data/strip.dat", "4 10\na 5\n");
  ASSERT_TRUE(Read(Manifest(R"(
    <Resources id="Good"><Image id="good" path="data/good.png"/><Sound id="ok" path="data/ok"/></Resources>
    <Resources id="MissingImage"><Image id="gone" path="data/gone.png"/><Image id="after" path="data/good.png"/></Resources>
    <Resources id="BrokenImage"><Image id="broken" path="data/broken.png"/></Resources>
    <Resources id="MissingSound"><Sound id="mute" path="data/none"/></Resources>
    <Resources id="BrokenSound"><Sound id="bad" path="data/bad"/></Resources>
    <Resources id="BadFont"><Font id="bad" path="data/bad.txt"/></Resources>
    <Resources id="NoStrip"><Font id="strip" path="data/strip.dat" image="data/nostrip.png"/></Resources>
    <Resources id="BadRef"><Font id="ref" path="!ref:nothing"/></Resources>
    )")));
  ASSERT_TRUE(manager.LoadResources("Good"));

  struct Case {
    std::string group;
    std::string text;
  } cases[] = {
      {"MissingImage", "Failed to load image: data/gone.png"},
      {"BrokenImage", "Failed to load image: data/broken.png"},
      {"MissingSound", "Failed to load sound: data/none"},
      {"BrokenSound", "Failed to load sound: data/bad"},
      {"BadFont", "Failed to load font: data/bad.txt"},
      {"NoStrip", "Failed to load image: data/nostrip.png"},
      {"BadRef", "Ref font not found: nothing"},
  };
  for (const Case& c : cases) {
    // Each load clears the error of the case before, which is why the texts can be compared one by
    // one on the same manager.
    EXPECT_FALSE(manager.LoadResources(c.group)) << c.group;
    EXPECT_EQ(manager.GetErrorText(), c.text) << c.group;
    EXPECT_FALSE(manager.IsGroupLoaded(c.group)) << c.group;
    EXPECT_EQ(manager.GetGroupRefCount(c.group), 1) << "a failed load is counted too: " << c.group;
    EXPECT_NE(manager.GetImageOrThrow("good").GetMemoryImage(), nullptr) << c.group;
    EXPECT_GE(manager.GetSoundOrThrow("ok"), 0) << c.group;
  }
  EXPECT_EQ(Image("after").image.GetMemoryImage(), nullptr) << "records after the failure are not loaded";
  EXPECT_EQ(FontRecord("strip").fontImage, nullptr);

  // This group is loaded already, so the call fetches nothing. It is needed to clear the error
  // left by the last case; otherwise the first throw below would carry that older text.
  manager.LoadResources("Good");
  try {
    manager.GetFontOrThrow("absent");
    ADD_FAILURE() << "no throw";
  } catch (const ResourceManagerException& e) {
    EXPECT_EQ(e.text, "Font resource not found: absent");
    EXPECT_STREQ(e.what(), "Font resource not found: absent");
  }
  try {
    manager.GetImageOrThrow("gone");
    ADD_FAILURE() << "no throw";
  } catch (const ResourceManagerException& e) {
    // The exception carries the recorded error and not the newest one. The missing picture was
    // looked up after the missing font, so the font's text is still the one reported.
    EXPECT_EQ(e.text, "Font resource not found: absent") << "the first error since the last clearing";
  }
}

TEST_F(ResourceManagerTest, AFailedGroupLoadsWhatIsStillMissingNextTime) {
  WriteOpaque(temp / "data/one.png", 4, 4);
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="one" path="data/one.png"/>
    <Image id="two" path="data/two.png"/><Image id="three" path="data/one.png" variant="v"/></Resources>)")));
  EXPECT_FALSE(manager.LoadResources("G"));
  EXPECT_NE(Image("one").image.GetMemoryImage(), nullptr);
  WriteOpaque(temp / "data/two.png", 4, 4);
  // The host keeps shared pictures by path and variant, and the failed one keeps its place there.
  // Without this the retry would find the failed entry again and not the new file.
  host.shared.erase({"data/two.png", ""});  // the application's purge of the failed picture
  host.requests.clear();
  ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
  // The first picture is held by its record and not asked for again. The second request is the
  // third record, which uses the same file under its own variant.
  EXPECT_EQ(host.requests, (std::vector<std::string>{"data/two.png", "data/one.png"}));
  EXPECT_TRUE(manager.IsGroupLoaded("G"));
}

// Steps load one record per call. False can mean a failure or the end of the group, and only
// HadError tells them apart, so a caller has to ask it before taking the group as finished.
TEST_F(ResourceManagerTest, StepwiseLoadingAndItsErrorFlag) {
  WriteOpaque(temp / "data/a.png", 4, 4);
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Image id="p" path="!program"/>
    <Image id="x" path="data/x.png"/><Image id="b" path="data/a.png" variant="b"/></Resources>)")));
  manager.BeginGroupLoading("G");
  // The first call loads a. The second passes over the program's picture, which has nothing to
  // load, and stops at x.
  EXPECT_TRUE(manager.LoadNextResource());
  EXPECT_FALSE(manager.LoadNextResource()) << "x is missing";
  EXPECT_EQ(manager.GetErrorText(), "Failed to load image: data/x.png");
  EXPECT_FALSE(manager.LoadNextResource()) << "nothing loads while an error is recorded";
  EXPECT_EQ(Image("b").image.GetMemoryImage(), nullptr);
  manager.ClearError();
  EXPECT_TRUE(manager.LoadNextResource()) << "the cursor went past x";
  EXPECT_FALSE(manager.LoadNextResource());
  EXPECT_FALSE(manager.HadError());
  EXPECT_FALSE(manager.IsGroupLoaded("G")) << "only the caller marks a stepwise load";

  ResourceManager idle(&host);
  EXPECT_FALSE(idle.LoadNextResource()) << "no group begun";
}

// A caller may load a whole group or read another manifest between two steps, for instance to show
// a dialog while loading. The cursor and the current group of the steps have to come through both
// unchanged.
TEST_F(ResourceManagerTest, AWholeGroupLoadAndAManifestReadBetweenTwoStepsLeaveTheStepsPlace) {
  WriteOpaque(temp / "data/a.png", 4, 4);
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Image id="b" path="data/a.png" variant="b"/>
    </Resources><Resources id="H"><Image id="h" path="data/a.png" variant="h"/></Resources>)")));
  manager.BeginGroupLoading("G");
  EXPECT_TRUE(manager.LoadNextResource());
  ASSERT_TRUE(manager.LoadResources("H")) << manager.GetErrorText();
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="K"><Image id="k" path="data/a.png" variant="k"/></Resources>)"), "more.xml"));
  // The current group belongs to the stepwise load, so reading the new manifest leaves it at G
  // even though the new record is filed under K.
  EXPECT_EQ(manager.GetCurrentGroup(), "G");
  EXPECT_EQ(manager.Images().at("k")->group, "K");
  EXPECT_TRUE(manager.LoadNextResource()) << "b is still to load";
  EXPECT_NE(Image("b").image.GetMemoryImage(), nullptr);
  EXPECT_FALSE(manager.LoadNextResource());
}

TEST_F(ResourceManagerTest, AlphaImagesAndGrids) {
  WriteOpaque(temp / "data/pic.png", 4, 2, 0xFF102030);
  // The alpha picture varies only in its blue byte, and that byte becomes the alpha. At (3, 1) it
  // is 3 * 60 + 1 = 181, so the pixel ends up as 0xB5102030.
  WritePicture(temp / "data/pic_a.png", 4, 2, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 60 + y); });
  WritePicture(temp / "data/grid.png", 2, 1, [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x ? 0x80 : 0x10); });
  WriteOpaque(temp / "data/small.png", 3, 2);
  // Each use of pic.png after the first has its own variant and so its own shared entry. Alpha
  // written into one of them would otherwise show up in the others.
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="Alpha"><Image id="pic" path="data/pic.png" alphaimage="data/pic_a.png" nopal="1"/></Resources>
    <Resources id="Grid"><Image id="g" path="data/pic.png" variant="g" cols="2" rows="2" alphagrid="data/grid.png" nopal="1"/></Resources>
    <Resources id="Mismatch"><Image id="m" path="data/pic.png" variant="m" alphaimage="data/small.png"/>
      <Image id="later" path="data/pic.png" variant="later"/></Resources>
    <Resources id="GridMismatch"><Image id="gm" path="data/pic.png" variant="gm" cols="0" alphagrid="data/grid.png"/></Resources>
    <Resources id="NoAlpha"><Image id="na" path="data/pic.png" variant="na" alphaimage="data/none.png"/></Resources>
  )")));

  ASSERT_TRUE(manager.LoadResources("Alpha")) << manager.GetErrorText();
  Gleam::MemoryImage* pic = manager.GetImageOrThrow("pic").GetMemoryImage();
  const uint32_t* bits = pic->GetBits();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(bits[y * 4 + x], static_cast<uint32_t>(x * 60 + y) << 24 | 0x102030u) << x << "," << y;
  EXPECT_TRUE(pic->hasAlpha);

  ASSERT_TRUE(manager.LoadResources("Grid")) << manager.GetErrorText();
  const uint32_t* grid = manager.GetImageOrThrow("g").GetMemoryImage()->GetBits();
  // Two columns and two rows cut the 4 by 2 picture into cells of 2 by 1, the size of the grid
  // picture. The grid is laid over each cell, so 0x10 and 0x80 alternate through all eight pixels.
  const uint32_t expected[] = {0x10, 0x80, 0x10, 0x80, 0x10, 0x80, 0x10, 0x80};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(grid[i] >> 24, expected[i]) << i;

  // The small picture is 3 wide where 4 are needed. The grid case has zero columns, which must end
  // in a size error and not in a division by zero.
  struct Case {
    std::string group;
    std::string text;
  } cases[] = {
      {"Mismatch", "AlphaImage size mismatch between data/pic.png and data/small.png"},
      {"GridMismatch", "GridAlphaImage size mismatch between data/pic.png and data/grid.png"},
      {"NoAlpha", "Failed to load image: data/none.png"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(manager.LoadResources(c.group)) << c.group;
    EXPECT_EQ(manager.GetErrorText(), c.text);
  }
  EXPECT_EQ(Image("m").image.GetMemoryImage(), nullptr) << "the handle is dropped";
  EXPECT_EQ(Image("later").image.GetMemoryImage(), nullptr);
  // The picture itself loaded well and only the alpha step failed. Had the record kept its handle,
  // the retry would take it as loaded and report success without the alpha.
  EXPECT_FALSE(manager.LoadResources("Mismatch")) << "a retry applies the alpha again instead of skipping it";
  EXPECT_EQ(manager.GetErrorText(), cases[0].text);
}

TEST_F(ResourceManagerTest, SoundVolumeAndPanReachTheSoundManager) {
  CopySound("tone16m.wav", "data/a.wav");
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Sound id="quiet" path="data/a" volume="0" pan="-200"/>
    <Sound id="own" path="data/a"/></Resources>)")));
  ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
  const int quiet = manager.GetSoundOrThrow("quiet");
  const int own = manager.GetSoundOrThrow("own");
  // Both records name the same file but get separate sound ids, because volume and pan are set for
  // the id and would otherwise affect both.
  EXPECT_NE(quiet, own);
  auto* a = static_cast<Gleam::DSoundInstance*>(host.sounds.GetSoundInstance(quiet));
  auto* b = static_cast<Gleam::DSoundInstance*>(host.sounds.GetSoundInstance(own));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // A volume of 0 has to arrive as silence and must not be taken for a missing value, which leaves
  // the sound at 1.0.
  EXPECT_DOUBLE_EQ(a->baseVolume, 0.0);
  EXPECT_EQ(a->basePan, -200);
  EXPECT_DOUBLE_EQ(b->baseVolume, 1.0) << "no volume: the sound keeps its own";
  // The instances were taken from the sound manager by this test, so it gives them back before the
  // manager goes.
  a->Release();
  b->Release();
}

TEST_F(ResourceManagerTest, WithoutFreeSoundIdsOrSoundManager) {
  CopySound("tone16m.wav", "data/a.wav");
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Sound id="s" path="data/a"/></Resources>)")));
  // Every id is filled first, so the load fails for want of an id although the file itself is
  // good.
  for (int id = 0; id < Gleam::DSoundManager::kSoundIds; ++id) ASSERT_TRUE(host.sounds.LoadSound(id, "data/a"));
  EXPECT_FALSE(manager.LoadResources("G"));
  EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
  host.sounds.ReleaseAllSounds();
  // The ids are free again at this point, so the second failure comes from switching sound off and
  // gives a different text.
  host.soundsOn = false;
  EXPECT_FALSE(manager.LoadResources("G"));
  EXPECT_EQ(manager.GetErrorText(), "Failed to load sound: data/a");
}

TEST_F(ResourceManagerTest, ASurfaceIsWantedOnlyForAPictureWithoutPartialAlpha) {
  WriteOpaque(temp / "data/opaque.png", 4, 4);
  // Alpha runs from 0x40 to 0x43 over the columns, so every pixel is partly see-through.
  WritePicture(temp / "data/soft.png", 4, 4, [](int x, int) { return static_cast<uint32_t>(0x40 + x) << 24 | 0x123456u; });
  // The third picture shows the same file as the first but has its own variant. Sharing the entry
  // would give it the surface setting of the first.
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="opaque" path="data/opaque.png" ddsurface="1"/>
    <Image id="soft" path="data/soft.png" ddsurface="1"/><Image id="plain" path="data/opaque.png" variant="p"/></Resources>)")));
  ASSERT_TRUE(manager.LoadResources("G")) << manager.GetErrorText();
  struct Case {
    const char* id;
    bool surface;
  } cases[] = {{"opaque", true}, {"soft", false}, {"plain", false}};
  for (const Case& c : cases) {
    auto* image = manager.GetImageOrThrow(c.id).GetDDImage();
    ASSERT_NE(image, nullptr) << c.id;
    // The soft picture asked for a surface and does not get one. The pixel copy is given up only
    // where a surface takes its place, so both fields follow the same condition.
    EXPECT_EQ(image->surfaceFromBits, c.surface) << c.id;
    EXPECT_EQ(image->wantsBitsDropped, c.surface) << c.id;
  }
}

TEST_F(ResourceManagerTest, CountsAndPlainLookups) {
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="A"><Image id="i" path="x.png"/><Image id="p" path="!program"/>
    <Sound id="s" path="x"/><Font id="f" path="!sys:Arial" size="8"/></Resources>
    <Resources id="B"><Image id="j" path="y.png"/></Resources>)")));
  // The program's picture is left out when one group is counted. An empty group name counts the
  // records of all groups instead, and there it is included: i, p and j make 3.
  EXPECT_EQ(manager.GetNumImages("A"), 1);
  EXPECT_EQ(manager.GetNumSounds("A"), 1);
  EXPECT_EQ(manager.GetNumFonts("A"), 1);
  EXPECT_EQ(manager.GetNumResources("A"), 3);
  EXPECT_EQ(manager.GetNumImages(""), 3) << "every record, the program's too";
  EXPECT_EQ(manager.GetNumResources("none"), 0);
  // A known picture that is not loaded gives an empty handle, and so does an unknown id. Neither
  // records an error or asks the host for anything.
  EXPECT_EQ(manager.GetImage("i").GetMemoryImage(), nullptr);
  EXPECT_EQ(manager.GetImage("unknown").entry, nullptr);
  EXPECT_EQ(manager.GetFont("f"), nullptr) << "lookups never load";
  EXPECT_TRUE(host.requests.empty());
}

// The whole load runs on another thread, and the results are used from this one after the join.
// The sound is named without an extension and found as an Ogg file, where the other tests use wave
// files.
TEST_F(ResourceManagerTest, AGroupLoadsOnTheLoadingThread) {
  WriteOpaque(temp / "data/a.png", 16, 16);
  CopySound("tone.ogg", "data/s.ogg");
  ASSERT_TRUE(Read(Manifest(R"(<Resources id="G"><Image id="a" path="data/a.png"/><Sound id="s" path="data/s"/>
    <Font id="f" path="!sys:Arial" size="10"/></Resources>)")));
  bool loaded = false;
  std::thread loader([&] { loaded = manager.LoadResources("G"); });
  loader.join();
  ASSERT_TRUE(loaded) << manager.GetErrorText();
  EXPECT_NE(manager.GetImageOrThrow("a").GetMemoryImage(), nullptr);
  EXPECT_GT(manager.GetFontOrThrow("f")->StringWidth(u"Hi"), 0);
  EXPECT_GE(manager.GetSoundOrThrow("s"), 0);
}

}  // namespace

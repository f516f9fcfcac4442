/*
 * Runs font descriptor commands, and the older metrics format, through FontData and checks the
 * layers, characters and defines that come out. Most tests write a descriptor into a temporary
 * folder, load it through the fixture's Load with a host that serves one image and collects
 * errors, and then read the fields of the FontData directly. Load's own result says little about
 * the descriptor: a faulty one also returns true, and success shows in initialised, with the
 * reason for a failure in errorText. The last group of tests feeds LoadLegacy an image strip and a
 * short text file instead.
 */
#include "framework/media/FontData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/common/Common.h"
#include "framework/media/ImageFont.h"
#include "support/FontTestHost.h"
#include "support/PakFiles.h"
#include "support/Pictures.h"
#include "support/TempFolder.h"

namespace {

using Gleam::CharData;
using Gleam::FontData;
using Gleam::FontLayer;
using testing_support::FontTestHost;
using testing_support::FreshPakInterface;
using testing_support::MakeFilled;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using testing_support::WritePak;

// Holds one FontData at a time and one reference to it. The fixture's members stay reachable after
// Load, so a test can inspect what a failed descriptor left behind.
class FontDataTest : public ::testing::Test {
 protected:
  // The image is 64 x 16, and the bounds cases below depend on those numbers: a rectangle may
  // reach x 64 and y 16 but not beyond.
  FontDataTest() { host.AddImage(temp / "glyphs.png", MakeFilled(64, 16, 0xFFFFFFFF)); }
  ~FontDataTest() override {
    // Gives back the one reference that Load took with AddRef; the object is counted and must not
    // be deleted directly.
    if (data != nullptr) data->Release();
  }

  // Loads the commands after a layer Main with its image, as the one descriptor of the test.
  bool Load(const std::string& commands, bool withLayer = true) {
    // A test may load several times. The earlier data goes and the host's messages are cleared, so
    // each run is judged by its own errors alone.
    if (data != nullptr) data->Release();
    host.errors.clear();
    const std::string path = temp / "font.txt";
    WriteBytes(path, (withLayer ? std::string("CreateLayer Main;\nLayerSetImage Main 'glyphs.png';\n") : "") + commands);
    data = new FontData();
    data->AddRef();
    // True is expected even for broken commands, so the helper returns initialised, which tells
    // whether the descriptor was accepted.
    EXPECT_TRUE(data->Load(&host, path));
    return data->initialised;
  }
  // Layers are keyed by their names in upper case, whatever the descriptor wrote.
  FontLayer& Main() { return *data->layerNames.at(u"MAIN"); }
  // The pointer from Find is used unchecked, so ask only for characters in a block that the
  // descriptor has already filled.
  const CharData& Char(char16_t c) { return *Main().Find(c); }
  // The last message, without the header and the command.
  std::string LastMessage() const { return Gleam::WideToString(data->errorText); }

  TempFolder temp;
  FontTestHost host;
  FontData* data = nullptr;
};

TEST_F(FontDataTest, CommandErrorsGiveTheirMessagesAndStopTheFile) {
  struct Case {
    const char* commands;
    const char* message;
  };
  // The rectangle cases miss the 64 x 16 image by one pixel: 60 + 5 = 65 is past the width and 10
  // + 7 = 17 past the height. The size cases pair lists of unequal length, such as two characters
  // with one width. Layer names match without regard to case, so creating main collides with Main.
  const Case cases[] = {
      {"Bogus 1", "Unknown Command"},
      {"LayerSetAscent Main", "Invalid Number of Parameters"},
      {"SetDefaultPointSize 1 2", "Invalid Number of Parameters"},
      {"Define SIZE 12; LayerSetAscent Main SIZE", "Invalid Paramater Type"},
      {"LayerSetAscent Main '12'", "Invalid Paramater Type"},
      {"LayerSetAscent Other 12", "Invalid Paramater Type"},
      {"LayerSetOffset Main (1, 2, 3)", "Invalid Paramater Type"},
      {"LayerSetDrawMode Main 2", "Invalid Paramater Type"},
      {"LayerSetColorMult Main (1, 1, 1)", "Invalid Paramater Type"},
      {"Define 1x 2", "Invalid Paramater Type"},
      {"CreateHorzSpanRectList R (1, 2, 3) (4)", "Invalid Paramater Type"},
      {"LayerSetCharWidths Main ('a', 'b') (5)", "List Size Mismatch"},
      {"SetCharMap ('a') ('b', 'c')", "List Size Mismatch"},
      {"LayerSetCharOffsets Main ('a') ((1, 2), (3, 4))", "List Size Mismatch"},
      {"CreateLayer main", "Layer Already Exists"},
      {"CreateLayerFrom MAIN Main", "Layer Already Exists"},
      {"LayerSetImage Main 'missing.png'", "Failed to Load Image"},
      {"CreateLayer Bare; LayerSetImageMap Bare ('a') ((0, 0, 1, 1))", "Layer image not set"},
      {"LayerSetImageMap Main ('a') ((60, 0, 5, 1))", "Image rectangle out of bounds"},
      {"LayerSetImageMap Main ('a') ((0, 10, 1, 7))", "Image rectangle out of bounds"},
      {"LayerSetImageMap Main ('a') ((-1, 0, 1, 1))", "Image rectangle out of bounds"},
      {"LayerSetCharWidths Main (a) (5)", "Invalid Paramater Type"},
      {"Define X (X 1)", "Unable to Dereference \"X\""},
      {"(a) b", "Missing Command"},
  };
  for (const Case& c : cases) {
    // The command added at the end is a probe: had execution gone on after the error, the default
    // point size would be 99.
    EXPECT_FALSE(Load(std::string(c.commands) + "; SetDefaultPointSize 99")) << c.commands;
    EXPECT_EQ(LastMessage(), c.message) << c.commands;
    EXPECT_NE(data->defaultPointSize, 99) << c.commands;
    EXPECT_FALSE(host.errors.empty()) << c.commands;
  }
}

TEST_F(FontDataTest, AnUndefinedLayerReportsItselfAndThenTheType) {
  // One bad name gives two messages: the layer lookup reports first, then the command rejects its
  // parameter. errorText has room for just one, so the test reads the host's list.
  EXPECT_FALSE(Load("LayerSetSpacing Nowhere 1"));
  ASSERT_EQ(host.errors.size(), 2u);
  EXPECT_NE(host.errors[0].find("Undefined Layer"), std::string::npos);
  EXPECT_NE(host.errors[1].find("Invalid Paramater Type"), std::string::npos);
}

TEST_F(FontDataTest, AReportNamesTheFileTheLineAndTheCommand) {
  EXPECT_FALSE(Load("\n\nLayerSetAscent\n  Main"));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Font Descriptor Error in " + (temp / "font.txt") +
                                "\r\nInvalid Number of Parameters on Line 5:\r\n\r\nLayerSetAscent\nMain");
}

TEST_F(FontDataTest, WithoutAnApplicationNothingIsShown) {
  const std::string path = temp / "font.txt";
  WriteBytes(path, "Bogus");
  FontData quiet;
  // With a null host the message still reaches errorText, while nothing is added to reports.
  EXPECT_TRUE(quiet.Load(nullptr, path));
  EXPECT_FALSE(quiet.initialised);
  EXPECT_EQ(quiet.errorText, u"Unknown Command");
  EXPECT_TRUE(quiet.reports.empty());
  WriteBytes(path, "SetDefaultPointSize 3");
  EXPECT_TRUE(quiet.Load(nullptr, path)) << "a failed load may be repeated";
  EXPECT_TRUE(quiet.initialised);
  WriteBytes(path, "SetDefaultPointSize 4");
  // Once initialised is set, a further Load is refused and the values of the first stay: the size
  // remains 3, not 4.
  EXPECT_FALSE(quiet.Load(nullptr, path)) << "a loaded font data is not loaded again";
  EXPECT_EQ(quiet.defaultPointSize, 3);
}

TEST_F(FontDataTest, LayerSettingsTakeTheirValues) {
  // Command and layer names are written in mixed case on purpose, numbers may be hexadecimal (0x10
  // is 16), and a define may stand in for a literal pair.
  ASSERT_TRUE(Load(
      "layersetascent main 12; LAYERSETASCENTPADDING Main -2; LayerSetLineSpacingOffset Main 3;\n"
      "LayerSetSpacing Main 0x2; LayerSetBaseOrder Main -5; LayerSetPointSize Main 16;\n"
      "LayerPointRange Main 8 -1; LayerSetDrawMode Main 1;\n"
      "Define OFF (1, 2); LayerSetOffset Main OFF;\n"
      "LayerSetColorMult Main (1, 0.5, 0, 1); LayerSetColorAdd Main (2, 0, 0, 1);\n"
      "LayerRequireTags Main ('bold', 'Big'); LayerExcludeTags Main ('italic');\n"
      "SetDefaultPointSize 0x10"));
  FontLayer& layer = Main();
  EXPECT_EQ(layer.ascent, 12);
  EXPECT_EQ(layer.ascentPadding, -2);
  EXPECT_EQ(layer.lineSpacingOffset, 3);
  EXPECT_EQ(layer.spacing, 2);
  EXPECT_EQ(layer.baseOrder, -5);
  EXPECT_EQ(layer.pointSize, 16);
  EXPECT_EQ(layer.minPointSize, 8);
  EXPECT_EQ(layer.maxPointSize, -1);
  EXPECT_EQ(layer.drawMode, 1);
  EXPECT_EQ(layer.offsetX, 1);
  EXPECT_EQ(layer.offsetY, 2);
  // Colour parts are fractions of 255, cut to whole numbers: 0.5 gives 127.5 and so 127. The next
  // line shows that they are not limited to 255, since 2 gives 510.
  EXPECT_EQ(layer.colourMult, Gleam::Color(255, 127, 0, 255));
  EXPECT_EQ(layer.colourAdd, Gleam::Color(510, 0, 0, 255));
  // Tags are stored in upper case, so later comparisons need not care how they were written.
  EXPECT_EQ(layer.requiredTags, (std::vector<std::u16string>{u"BOLD", u"BIG"}));
  EXPECT_EQ(layer.excludedTags, (std::vector<std::u16string>{u"ITALIC"}));
  EXPECT_EQ(data->defaultPointSize, 16);
}

TEST_F(FontDataTest, SetCharMapAppliesTheGoodPairsAroundABadOne) {
  // The lists have equal length, so the size check passes and the fault is found only at 'bc',
  // inside the loop. The pair after it is still applied, though the command as a whole fails.
  EXPECT_FALSE(Load("SetCharMap ('a', 'bc', 'd') ('A', 'B', 'D')"));
  EXPECT_EQ(LastMessage(), "Invalid Paramater Type");
  EXPECT_EQ(data->charMap['a'], 'A');
  // A character without a mapping of its own maps to itself.
  EXPECT_EQ(data->charMap['b'], 'b');
  EXPECT_EQ(data->charMap['d'], 'D');
}

TEST_F(FontDataTest, CharacterDataGoesIntoBlocksMadeOnDemand) {
  // The default height follows from these lines: a is 16 high with offset -2, which makes 14, and
  // b is 4 high with no offset, so 14 wins.
  ASSERT_TRUE(Load(
      "LayerSetCharWidths Main ('a', '\\u') (5, 6);\n"
      "LayerSetCharOrders Main ('a') (-3);\n"
      "LayerSetCharOffsets Main ('a') ((1, -2));\n"
      "LayerSetImageMap Main ('a', 'b') ((0, 0, 64, 16), (60, 12, 4, 4));\n"
      "LayerSetKerningPairs Main ('ab', 'aV', 'a!') (200, -128, 127)"));
  EXPECT_EQ(Char(u'a').width, 5);
  EXPECT_EQ(Char(u'a').order, -3);
  EXPECT_EQ(Char(u'a').offsetX, 1);
  EXPECT_EQ(Char(u'a').offsetY, -2);
  EXPECT_EQ(Char(u'b').imageX, 60);
  EXPECT_EQ(Char(u'b').imageHeight, 4);
  // Kerning is kept in a signed byte: 200 wraps to 200 - 256 = -56, while -128 and 127 are the
  // limits and pass unchanged.
  EXPECT_EQ(Char(u'a').kerning.at(u'b'), -56);
  EXPECT_EQ(Char(u'a').kerning.at(u'V'), -128);
  EXPECT_EQ(Char(u'a').kerning.at(u'!'), 127);
  // The tallest rectangle plus its character's offset.
  EXPECT_EQ(Main().defaultHeight, 14);
  // The high byte of a character selects one of 256 blocks. The characters used here have high
  // byte 0, so just the first block exists.
  EXPECT_NE(Main().blocks[0], nullptr);
  for (size_t b = 1; b < 256; ++b) EXPECT_EQ(Main().blocks[b], nullptr) << b;
}

TEST_F(FontDataTest, TypeErrorsInsideALoopKeepTheElementsBefore) {
  EXPECT_FALSE(Load("LayerSetCharWidths Main ('a', 'bc', 'd') (5, 6, 7)"));
  EXPECT_EQ(LastMessage(), "Invalid Paramater Type");
  EXPECT_EQ(Char(u'a').width, 5);
  EXPECT_EQ(Char(u'b').width, 0);
  // The width after the bad element is stored as well: the loop passes over 'bc' and reports the
  // failure without undoing its neighbours.
  EXPECT_EQ(Char(u'd').width, 7);
}

TEST_F(FontDataTest, KerningStopsAtAPairWithoutABlock) {
  FontData wide;
  FontLayer& layer = wide.AddLayer(u"W");
  // Char makes the block it needs, so block 0 exists before the command runs. Find, used below,
  // only looks.
  layer.Char(u'a').width = 1;
  wide.defines.clear();
  Gleam::ListDataElement command;
  ASSERT_TRUE(wide.Tokenize(u"LayerSetKerningPairs W ('ab', '\u0410a', 'ac') (1, 2, 3)", command, false));
  // The command counts as successful although it stops early. 'ab' is stored, the second pair
  // starts with U+0410, whose block 4 does not exist, and 'ac' behind it is never reached.
  EXPECT_TRUE(wide.ExecuteCommand(command));
  EXPECT_EQ(layer.Find(u'a')->kerning.size(), 1u);
  EXPECT_EQ(layer.blocks[4], nullptr);
}

TEST_F(FontDataTest, ImageMapAcceptsRectanglesThatEndAtTheEdges) {
  // Touching the edge is allowed: 63 + 1 = 64 and 15 + 1 = 16. In the second load a width of 65
  // starting at 0 is one too many.
  EXPECT_TRUE(Load("LayerSetImageMap Main ('a', 'b') ((63, 0, 1, 16), (0, 15, 64, 1))")) << LastMessage();
  EXPECT_FALSE(Load("LayerSetImageMap Main ('a', 'b') ((63, 0, 1, 16), (0, 15, 65, 1))"));
  EXPECT_EQ(Char(u'a').imageX, 63) << "the rectangles before the bad one stay";
}

TEST_F(FontDataTest, DefinesExpandAndHorizontalSpansBuildRectangles) {
  // A bare word with no define yet stands for itself, so X becomes the word X and Y, which expands
  // X once, gets the same. The spans start at x 10 and each begins where the last ended: 10, 10 +
  // 5 = 15, 15 + 7 = 22. The widths come from the second list; y and height are repeated.
  ASSERT_TRUE(Load(
      "Define X X; Define Y X; Define L (1, 'two', (3));\n"
      "CreateHorzSpanRectList R (10, 20, 0, 30) (5, 7, 9)"));
  EXPECT_EQ(Gleam::DescParserW::FormatElement(*data->FindDefine(u"x")), u"X");
  EXPECT_EQ(Gleam::DescParserW::FormatElement(*data->FindDefine(u"Y")), u"X");
  // FormatElement writes strings without their quotes, unlike ImageFont's GetDefine.
  EXPECT_EQ(Gleam::DescParserW::FormatElement(*data->FindDefine(u"L")), u"(1, two, (3))");
  EXPECT_EQ(Gleam::DescParserW::FormatElement(*data->FindDefine(u"r")),
            u"((10, 20, 5, 30), (15, 20, 7, 30), (22, 20, 9, 30))");
}

TEST_F(FontDataTest, AnImageIsLoadedOncePerResolvedPath) {
  WriteBytes(temp / "sub/x.txt", "");
  const std::string folder = Gleam::GetFileName(temp.path());
  ASSERT_TRUE(Load("CreateLayer Second; LayerSetImage Second './glyphs.png';\n"
                   "CreateLayer Third; LayerSetImage Third '../" + folder + "/glyphs.png'"))
      << LastMessage();
  // Three layers name the image in three ways, yet the host is asked once, because paths are
  // resolved before they are compared.
  EXPECT_EQ(host.requests, (std::vector<std::string>{temp / "glyphs.png"}));
  EXPECT_EQ(data->layerNames.at(u"THIRD")->Image(), Main().Image());
}

TEST_F(FontDataTest, CreateLayerFromCopiesTheCharactersAndSharesTheImage) {
  // The width of Shadow changes after the copy. Main must keep 5, which shows that the characters
  // are not shared, though the image is.
  ASSERT_TRUE(Load("LayerSetCharWidths Main ('a') (5); LayerSetAscent Main 9;\n"
                   "CreateLayerFrom Shadow Main; LayerSetCharWidths Shadow ('a') (6)"));
  FontLayer& shadow = *data->layerNames.at(u"SHADOW");
  EXPECT_EQ(shadow.ascent, 9);
  EXPECT_EQ(shadow.Find(u'a')->width, 6);
  EXPECT_EQ(Char(u'a').width, 5);
  EXPECT_EQ(shadow.Image(), Main().Image());
  EXPECT_EQ(data->layers.size(), 2u);
}

TEST_F(FontDataTest, DefinesCannotNestWithoutEnd) {
  std::string commands = "Define D0 (1);\n";
  // D0 is a list one level deep and each later define wraps the last in one more, so the chain
  // passes kMaxListDepth although no single line nests deeply.
  for (int i = 1; i <= Gleam::DescParserW::kMaxListDepth + 2; ++i)
    commands += "Define D" + std::to_string(i) + " (D" + std::to_string(i - 1) + ");\n";
  EXPECT_FALSE(Load(commands, false));
  EXPECT_EQ(LastMessage(), "Lists Nested Too Deeply");
}

TEST_F(FontDataTest, DefinesCannotExpandWithoutBound) {
  // Each define four times the last: 4^24 elements from a few hundred bytes.
  std::string chain = "Define D0 (1 1 1 1);\n";
  for (int i = 1; i <= 24; ++i) {
    const std::string last = "D" + std::to_string(i - 1);
    chain += "Define D" + std::to_string(i) + " (" + last + " " + last + " " + last + " " + last + ");\n";
  }
  // One long define copied by every later line: quadratic in the file.
  std::string copies = "Define Long (";
  for (int i = 0; i < 4000; ++i) copies += "1 ";
  copies += ");\n";
  // 1000 copies of 4000 elements make 4,000,000, from lines that are short themselves.
  for (int i = 0; i < 1000; ++i) copies += "Define C" + std::to_string(i) + " Long;\n";
  for (const std::string& text : {chain, copies}) {
    EXPECT_FALSE(Load(text, false)) << text.substr(0, 60);
    // The first message is checked, as it names the cause.
    ASSERT_FALSE(host.errors.empty());
    EXPECT_NE(host.errors.front().find("Defines Expand Too Far"), std::string::npos) << host.errors.front();
  }
  // Within the allowance a define is used as often as the file likes.
  std::string fine = "Define Row (1 2 3 4 5 6 7 8);\n";
  // Each line expands to 16 numbers, 8000 over the whole file, which the limit must still permit.
  // Together with Row that leaves 501 defines.
  for (int i = 0; i < 500; ++i) fine += "Define R" + std::to_string(i) + " (Row Row);\n";
  EXPECT_TRUE(Load(fine, false));
  EXPECT_EQ(data->defines.size(), 501u);
}

class LegacyFontTest : public ::testing::Test {
 protected:
  TempFolder temp;
  // The strip's height of 12 becomes the height of each glyph and the layer's default height.
  std::unique_ptr<Gleam::MemoryImage> strip = MakeFilled(40, 12, 0xFFFFFFFF);
};

TEST_F(LegacyFontTest, ReadsTheStripMetricsAndFoldsTheCase) {
  // The file starts with the width of a space and the ascent, followed by pairs of character and
  // width.
  WriteBytes(temp / "font.dat", "4 10\na 5 B 7 c 0 D 3\n");
  FontData data;
  ASSERT_TRUE(data.LoadLegacy(strip.get(), temp / "font.dat"));
  ASSERT_TRUE(data.initialised);
  const FontLayer& layer = data.layers.front();
  EXPECT_EQ(layer.ascent, 10);
  EXPECT_EQ(layer.defaultHeight, 12);
  EXPECT_EQ(layer.Find(u' ')->width, 4);
  // Glyphs lie side by side in the strip, so x is the sum of the widths before: 0, 5, 5 + 7 = 12,
  // and 12 again because c has width 0.
  const std::vector<std::tuple<char16_t, int, int>> expected = {{u'a', 0, 5}, {u'B', 5, 7}, {u'c', 12, 0}, {u'D', 12, 3}};
  for (const auto& [c, x, width] : expected) {
    EXPECT_EQ(layer.Find(c)->imageX, x) << static_cast<char>(c);
    EXPECT_EQ(layer.Find(c)->imageWidth, width) << static_cast<char>(c);
    EXPECT_EQ(layer.Find(c)->imageHeight, 12) << static_cast<char>(c);
  }
  // The letter case that has a width stands in for the one that lacks it, in either direction.
  EXPECT_EQ(data.charMap['A'], 'a');
  EXPECT_EQ(data.charMap['b'], 'B');
  EXPECT_EQ(data.charMap['d'], 'D');
  EXPECT_EQ(data.charMap['C'], 'C') << "neither c nor C has a width";
  EXPECT_EQ(data.charMap['c'], 'c');
  // The layer uses the very image passed in, which the fixture owns, so the strip has to outlive
  // the use of the font's image.
  EXPECT_EQ(layer.Image(), strip.get());
}

TEST_F(LegacyFontTest, AMetricsFileThatEndsEarlyEndsTheList) {
  // The texts break off before the first number, after the space width, after a character without
  // a width, and at a width that is no number. They all still load; only an absent file fails.
  const std::string files[] = {"", "7", "7 8 a", "7 8 a x b 2", "7 8 a 3 b"};
  for (const std::string& text : files) {
    WriteBytes(temp / "font.dat", text);
    FontData data;
    EXPECT_TRUE(data.LoadLegacy(strip.get(), temp / "font.dat")) << text;
  }
  FontData missing;
  EXPECT_FALSE(missing.LoadLegacy(strip.get(), temp / "absent.dat"));
  EXPECT_FALSE(missing.initialised);
}

TEST_F(LegacyFontTest, APackedLegacyFontLoadsThroughThePakLayer) {
  FreshPakInterface pak;
  // The entry is named with backslashes and requested with forward slashes, so the lookup has to
  // treat the two alike. No loose file of that name is written, which leaves the pak as the only
  // source.
  WritePak(temp / "main.pak", {{"data\\fonts\\packed.dat", "3 9 x 6"}});
  ASSERT_TRUE(pak->AddPakFile(temp / "main.pak"));
  testing_support::ScopedCurrentFolder here(temp.path());
  FontData data;
  ASSERT_TRUE(data.LoadLegacy(strip.get(), "data/fonts/packed.dat"));
  EXPECT_EQ(data.layers.front().ascent, 9);
  EXPECT_EQ(data.layers.front().Find(u'x')->width, 6);
}

}  // namespace

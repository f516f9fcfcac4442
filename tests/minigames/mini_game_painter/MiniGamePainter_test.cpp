/*
 * Drives a mini game through settings, drawing, update and clear, and pins down that its finished
 * test throws. Each test writes a small XML document to a temporary folder, loads it and builds
 * settings from one element chosen by key. The drawing test registers a skin that serves pictures
 * from memory, then compares both the names asked of it and the pixels that reach an in-memory
 * target. That skin is reached through a global pointer, so it is declared ahead of the painter
 * and outlives it.
 */
#include "minigames/mini_game_painter/MiniGamePainter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::mini_game_painter {
namespace {

constexpr uint32_t kBackground = 0xFF40A060u;

// Pictures by file: a 4 x 4 background under "painter/background" only; the names asked noted.
class PainterSkin : public gleam::SkinAccess {
 public:
  PainterSkin() { gleam::set_skin_access(this); }
  ~PainterSkin() override { gleam::set_skin_access(nullptr); }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    asked.push_back(file);
    if (file != "painter/background") return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(4, 4);
    for (int i = 0; i < 16; ++i) image->GetBits()[i] = kBackground;
    return image;
  }
  std::vector<std::string> asked;
};

// Compares byte by byte, so a carry between channels cannot hide a difference: 0xA0 against 0x9F
// passes, 0xA0 against 0x9E fails. The casts to int matter, because an unsigned subtraction would
// wrap below zero.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (x - y > 1 || y - x > 1) return false;
  }
  return true;
}

gleam::XmlAttributesReader document(const testing_support::TempFolder& folder, const std::string& body) {
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // reader opens the file.
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  EXPECT_TRUE(reader.load(folder / "mini_games.xml"));
  return reader;
}

TEST(MiniGamePainterTest, SettingsReadTheGraphicsFolderAndKeepThePositionCallback) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = document(folder, "<easel graphics_dir=\"painter\"/><bare size=\"3\"/>");
  MiniGamePainterSettings easel(reader, "easel", [] { return math::Point2<int>{7, 9}; });
  EXPECT_EQ(easel.graphics_dir, "painter");
  ASSERT_TRUE(easel.position);
  EXPECT_EQ(easel.position().x, 7);
  EXPECT_FALSE(easel.mouse_position) << "the base's callbacks are the screen's to set";
  MiniGamePainterSettings bare(reader, "bare", nullptr);
  EXPECT_EQ(bare.graphics_dir, "");
}

// It is built and drawn like any kind, but its finished test raises: there is no painter game.
TEST(MiniGamePainterTest, DrawsItsBackgroundAndCannotSayWhetherItIsWon) {
  testing_support::TempFolder folder;
  const gleam::XmlAttributesReader reader = document(folder, "<easel graphics_dir=\"painter\"/><bare/>");
  PainterSkin skin;
  for (const char* key : {"easel", "bare"}) {
    SCOPED_TRACE(key);
    // One skin serves both passes; without clearing, asked[0] in the second would still be the
    // first pass's name.
    skin.asked.clear();
    MiniGamePainter painter;
    auto settings = std::make_shared<MiniGamePainterSettings>(reader, key, nullptr);
    painter.create(settings, nullptr);
    EXPECT_EQ(painter.settings(), settings.get());
    Gleam::MemoryImage target;
    target.CreateBlank(8, 8);
    target.ClearAll();
    {
      Gleam::Graphics g(&target);
      painter.draw(g);
    }
    const bool easel = std::string(key) == "easel";
    ASSERT_FALSE(skin.asked.empty());
    EXPECT_EQ(skin.asked[0], easel ? "painter/background" : "/background");
    // Blended onto the empty target: the picture's colour to a unit of rounding.
    EXPECT_TRUE(Near(target.GetBits()[0], easel ? kBackground : 0u)) << std::hex << target.GetBits()[0];
    // Index 45 is pixel (5, 5) of the 8 wide target, outside the 4 x 4 picture drawn from the
    // corner.
    EXPECT_EQ(target.GetBits()[5 * 8 + 5], 0u) << "only the picture's own pixels";

    painter.update(0.5f);
    EXPECT_FLOAT_EQ(painter.play_time(), 0.5f);
    try {
      painter.is_finished();
      ADD_FAILURE() << "no exception";
    } catch (const varok::Exception& e) {
      EXPECT_STREQ(e.what(), "NOT IMPLEMENTED");
    }
    painter.clear();
    // The test still holds the settings, so null here means the painter dropped its own pointer.
    EXPECT_EQ(painter.settings(), nullptr);
  }
}

}  // namespace
}  // namespace varok::mini_game_painter

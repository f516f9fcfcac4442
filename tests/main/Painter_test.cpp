// The main menu's drawing board in the real program, headless on the software path: a stroke
// painted and partly erased; another player logged in (the first one's picture saved, the board
// empty) and back (the picture loaded); the saved file read by Pillow and pngcheck, and a
// picture Pillow wrote loaded. Player names with separators stay inside the board's folder.
#include "Gui/screens/Painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/MainMenuScreen.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "logic/LogCapture.h"
#include "main/GameApp.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/utils.h"
#include "support/GameProgram.h"
#include "support/RunProgram.h"
#include "support/SoftwareGameRun.h"

namespace {

namespace gui = varok::game::gui;
namespace fs = std::filesystem;

// Pillow's view of a saved picture against the raw RGBA bytes the board held.
constexpr const char* kCompare = R"(
import sys
import numpy as np
from PIL import Image
image = Image.open(sys.argv[1])
raw = np.fromfile(sys.argv[2], dtype=np.uint8).reshape(image.height, image.width, 4)
ok = image.mode == "RGBA" and image.size == (int(sys.argv[3]), int(sys.argv[4]))
ok = ok and np.array_equal(np.asarray(image), raw)
print(image.mode, image.size, "same" if ok else "different")
sys.exit(0 if ok else 1)
)";

// Pillow writes a picture of the size with a diagonal colour ramp (alpha rising along x).
constexpr const char* kWrite = R"(
import sys
import numpy as np
from PIL import Image
w, h = int(sys.argv[2]), int(sys.argv[3])
y, x = np.mgrid[0:h, 0:w]
a = np.stack([x % 256, y % 256, (x + y) % 256, (x * 255) // max(1, w - 1)], -1).astype(np.uint8)
Image.fromarray(a, "RGBA").save(sys.argv[1])
)";

// Pillow multiplies the board as drawn without its lighting by the lighting file and compares
// the result with the board as the program drew it with the lighting (RGB bytes of both).
constexpr const char* kMultiply = R"(
import sys
import numpy as np
from PIL import Image, ImageChops
size = (int(sys.argv[4]), int(sys.argv[5]))
plain = Image.frombytes("RGB", size, open(sys.argv[1], "rb").read())
lit = np.asarray(Image.frombytes("RGB", size, open(sys.argv[2], "rb").read()), dtype=np.int64)
expected = np.asarray(ImageChops.multiply(plain, Image.open(sys.argv[3]).convert("RGB")), dtype=np.int64)
worst = int(np.abs(lit - expected).max())
darkened = float((np.asarray(plain, dtype=np.int64) - lit).mean())
print("worst", worst, "mean darkening", darkened)
sys.exit(0 if worst <= 2 and darkened > 5 else 1)
)";

class PainterTest : public testing_support::SoftwareGameRun {
 protected:
  gui::Painter& Board(varok::game::GameApp& app) {
    auto* menu = dynamic_cast<gui::MainMenuScreen*>(app.game_screen_system()->top_screen());
    EXPECT_NE(menu, nullptr);
    EXPECT_NE(menu->painter(), nullptr) << "the demo skin places the board";
    return *menu->painter();
  }
  static varok::game::core::Session& SessionOf(varok::game::GameApp& app) {
    return *app.game_screen_system()->session_controller()->session();
  }
  void LogIn(varok::game::GameApp& app, const std::string& name) {
    varok::game::core::Session& session = SessionOf(app);
    session.profiles().add_unique(std::make_shared<varok::game::core::Profile>(name));
    session.log_in(session.profiles().profiles()[session.profiles().find(name)]);
    Step(app, 2);
  }
  void Drag(varok::game::GameApp& app, std::vector<std::pair<int, int>> points) {
    const auto at = [](int x, int y) { return static_cast<uint32_t>((y << 16) | x); };
    platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, at(points[0].first, points[0].second));
    Step(app);
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONDOWN, 1, at(points[0].first, points[0].second));
    Step(app);
    for (const auto& [x, y] : points) {
      platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 1, at(x, y));
      Step(app);
    }
  }
  void Release(varok::game::GameApp& app, int x, int y) {
    platform::send_message(app.GetMainWindow(), platform::WM_LBUTTONUP, 0, static_cast<uint32_t>((y << 16) | x));
    Step(app);
  }
  static std::vector<uint32_t> Pixels(Gleam::MemoryImage& image) {
    return {image.GetBits(), image.GetBits() + static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height())};
  }
  static uint32_t MaxAlpha(const std::vector<uint32_t>& pixels) {
    uint32_t most = 0;
    for (const uint32_t p : pixels) most = std::max(most, p >> 24);
    return most;
  }
  // The board's box of the frame on screen as RGB bytes.
  static std::string BoxOfFrame(const varok::math::Rect2<int>& box) {
    Gleam::MemoryImage screen;
    screen.CreateBlank(kWidth, kHeight);
    screen.ClearAll();
    varok::gleam::capture_screen(screen);
    std::string rgb;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) {
        const uint32_t p = screen.GetBits()[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
        rgb += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      }
    return rgb;
  }
};

TEST_F(PainterTest, AStrokeIsPaintedErasedSavedForItsPlayerAndLoadedBack) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app, u"Ann/../x");
  gui::Painter& board = Board(app);
  ASSERT_EQ(board.tubes().size(), 5u);
  EXPECT_TRUE(board.tubes()[4].eraser);
  for (const auto& tube : board.tube_buttons()) EXPECT_NE(tube->state_image(0), nullptr) << "each tube has its picture";
  const varok::math::Rect2<int> box = board.box();

  // From outside the board across it and out again: only the sheet inside the mask takes paint.
  Drag(app, {{box.left - 30, box.top + 60}, {box.left + 80, box.top + 80}, {box.left + 160, box.top + 120},
             {box.right + 20, box.top + 140}});
  EXPECT_TRUE(board.stroke_running());
  EXPECT_EQ(MaxAlpha(Pixels(board.picture())), 0u) << "the stroke stays on its own layer while the button is held";
  ExpectGolden(Area{"painter_stroke", 0, 0, kWidth, kHeight});
  Release(app, box.right + 20, box.top + 140);
  const std::vector<uint32_t> painted = Pixels(board.picture());
  EXPECT_EQ(MaxAlpha(painted), 230u) << "never above the brush's alpha";
  const int width = box.width();
  for (const int x : {0, 5, width - 3}) EXPECT_EQ(painted[static_cast<size_t>(box.top + 80 - box.top) * width + x] >> 24, 0u) << x;

  ClickControl(app, *board.tube_buttons()[4]);
  EXPECT_EQ(board.current_tube(), 4u);
  Drag(app, {{box.left + 120, box.top + 40}, {box.left + 120, box.top + 160}});
  Release(app, box.left + 120, box.top + 160);
  const std::vector<uint32_t> erased = Pixels(board.picture());
  size_t cleared = 0;
  for (size_t i = 0; i < erased.size(); ++i) {
    EXPECT_LE(erased[i] >> 24, painted[i] >> 24) << "the eraser never makes a pixel more opaque";
    cleared += (painted[i] >> 24) != 0 && (erased[i] >> 24) == 0;
  }
  EXPECT_GT(cleared, 100u);
  Step(app, 2);
  ExpectGolden(Area{"painter_erased", 0, 0, kWidth, kHeight});

  // Another player: the first one's picture is saved inside the board's folder, the board empties.
  LogIn(app, "Bob");
  const std::string ann = gui::Painter::picture_path("Ann/../x");
  EXPECT_NE(ann.find("/Painter/Ann%2F..%2Fx/image.png"), std::string::npos) << ann;
  ASSERT_TRUE(fs::exists(ann));
  EXPECT_EQ(MaxAlpha(Pixels(board.picture())), 0u);
  ExpectGolden(Area{"painter_other_player", 0, 0, kWidth, kHeight});
  const std::string raw = (fs::path(ann).parent_path() / "raw.bin").string();
  // ARGB words are B, G, R, A bytes; Pillow's RGBA wants R, G, B, A.
  std::vector<uint8_t> rgba(erased.size() * 4);
  for (size_t i = 0; i < erased.size(); ++i) {
    rgba[i * 4] = static_cast<uint8_t>(erased[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(erased[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(erased[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(erased[i] >> 24);
  }
  std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgba.data()),
                                              static_cast<std::streamsize>(rgba.size()));
  const testing_support::ProgramRun pillow = testing_support::RunProgram(
      {"/usr/bin/python3", "-c", kCompare, ann, raw, std::to_string(box.width()), std::to_string(box.height())}, true);
  EXPECT_EQ(pillow.exitCode, 0) << pillow.output;
  const testing_support::ProgramRun pngcheck = testing_support::RunProgram({"pngcheck", ann}, true);
  EXPECT_EQ(pngcheck.exitCode, 0) << pngcheck.output;

  // Back: the picture comes back as it was saved.
  LogIn(app, "Ann/../x");
  EXPECT_EQ(Pixels(board.picture()), erased);
  ExpectGolden(Area{"painter_loaded", 0, 0, kWidth, kHeight});

  // A picture Pillow wrote for a player is loaded as it is; one of another size is ignored.
  const struct {
    const char* player;
    int width, height;
    bool loaded;
  } cases[] = {{"Cy", box.width(), box.height(), true}, {"Di", 10, 10, false}};
  for (const auto& c : cases) {
    const std::string path = gui::Painter::picture_path(c.player);
    fs::create_directories(fs::path(path).parent_path());
    const testing_support::ProgramRun written = testing_support::RunProgram(
        {"/usr/bin/python3", "-c", kWrite, path, std::to_string(c.width), std::to_string(c.height)}, true);
    ASSERT_EQ(written.exitCode, 0) << written.output;
    LogIn(app, c.player);
    const std::vector<uint32_t> shown = Pixels(board.picture());
    if (!c.loaded) {
      EXPECT_EQ(MaxAlpha(shown), 0u) << c.player;
      continue;
    }
    const int x = 37;
    const int y = 21;
    const uint32_t expected = (static_cast<uint32_t>(x * 255 / (c.width - 1)) << 24) | (static_cast<uint32_t>(x) << 16) |
                              (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x + y);
    EXPECT_EQ(shown[static_cast<size_t>(y) * static_cast<size_t>(c.width) + x], expected) << c.player;
  }

  // Nobody logged in: an exit's save has no player to save for and writes nothing.
  SessionOf(app).logout();
  Step(app);
  const fs::path folder = fs::path(ann).parent_path().parent_path();
  size_t folders = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++folders;
  board.save_image();
  size_t after = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++after;
  EXPECT_EQ(after, folders);
}

// The lighting darkens the painted board as Pillow's multiply of the board without it by the
// lighting picture does: the same frame drawn with the lighting made transparent, which the
// multiply passes over, is the board without it. A quit in the middle of a stroke saves it.
TEST_F(PainterTest, TheLightingMultipliesAsPillowDoesAndAQuitMidStrokeSavesTheStroke) {
  testing_support::ProgramInItsFolder app;
  ToTheMainMenu(app, u"Eve");
  gui::Painter& board = Board(app);
  const varok::math::Rect2<int> box = board.box();
  const std::string path = gui::Painter::picture_path("Eve");
  fs::create_directories(fs::path(path).parent_path());
  const testing_support::ProgramRun written = testing_support::RunProgram(
      {"/usr/bin/python3", "-c", kWrite, path, std::to_string(box.width()), std::to_string(box.height())}, true);
  ASSERT_EQ(written.exitCode, 0) << written.output;
  board.on_logged_in();
  ASSERT_NE(MaxAlpha(Pixels(board.picture())), 0u) << "the painting shows under the lighting";
  // The mouse off the board: no tube cursor over it.
  platform::send_message(app.GetMainWindow(), platform::WM_MOUSEMOVE, 0, (2 << 16) | 2);
  Step(app, 2);
  const std::string lit = BoxOfFrame(box);

  auto* lighting = dynamic_cast<Gleam::MemoryImage*>(board.lighting());
  ASSERT_NE(lighting, nullptr);
  const size_t count = static_cast<size_t>(lighting->Width()) * static_cast<size_t>(lighting->Height());
  const std::vector<uint32_t> kept(lighting->GetBits(), lighting->GetBits() + count);
  std::fill_n(lighting->GetBits(), count, 0x00FFFFFFu);
  lighting->MarkBitsChanged();
  Step(app);
  const std::string plain = BoxOfFrame(box);
  std::copy(kept.begin(), kept.end(), lighting->GetBits());
  lighting->MarkBitsChanged();

  const fs::path folder = fs::path(path).parent_path();
  std::ofstream(folder / "plain.rgb", std::ios::binary) << plain;
  std::ofstream(folder / "lit.rgb", std::ios::binary) << lit;
  const testing_support::ProgramRun pillow = testing_support::RunProgram(
      {"/usr/bin/python3", "-c", kMultiply, (folder / "plain.rgb").string(), (folder / "lit.rgb").string(),
       program / "data/gui/menu/painter/lighting.png", std::to_string(box.width()),
       std::to_string(box.height())},
      true);
  EXPECT_EQ(pillow.exitCode, 0) << pillow.output;

  // Quitting with the button held ends the stroke, reported, and saves it with the picture.
  board.clear();
  Drag(app, {{box.left + 40, box.top + 100}, {box.left + 200, box.top + 100}});
  ASSERT_TRUE(board.stroke_running());
  varok::game::logic::test::LogCapture log;
  varok::game::logic::GameAction quit(varok::game::logic::game_action_app_exit);
  SessionOf(app).game_packet_sender().send(quit);
  EXPECT_TRUE(log.has("EXPECT: !m_lbutton_pushed")) << log.text();
  EXPECT_FALSE(board.stroke_running());
  const std::vector<uint32_t> ended = Pixels(board.picture());
  EXPECT_EQ(MaxAlpha(ended), 230u);
  std::unique_ptr<ImageLib::Image> saved(ImageLib::ReadImageFile(path, false));
  ASSERT_NE(saved, nullptr);
  EXPECT_TRUE(std::equal(ended.begin(), ended.end(), saved->GetBits()));
}

}  // namespace

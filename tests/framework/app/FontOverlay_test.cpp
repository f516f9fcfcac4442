#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftDirectDraw.h"
#include "framework/media/SysFont.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "support/HeadlessRun.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using Gleam::GleamAppBase;

// The program's text end to end on the headless video driver: the developer
// keys and F3 are typed into the real window, and the frame-rate box with its
// text reaches the presented frame, drawn in software and through the 3D
// device.
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// USB HID usages of the keys typed.
constexpr uint32_t kKeyD = 0x07;
constexpr uint32_t kKeyF3 = 0x3C;
constexpr uint32_t kKeyLeftCtrl = 0xE0;
constexpr uint32_t kKeyLeftAlt = 0xE2;

class OverlayApp : public GleamAppBase {
 public:
  static constexpr int kUpdatesBeforeKeys = 40;
  static constexpr int kUpdatesAfterKeys = 150;
  static constexpr int kGiveUpUpdates = 5000;

  explicit OverlayApp(bool use3D) {
    productName = "FontOverlayProduct";
    width = kWidth;
    height = kHeight;
    want3D = use3D;
  }

  bool KeepWorkingDirectory(const std::string& /*folder*/) override { return true; }
  bool PaceFrame(bool allowSleep) override {
    bool paced = GleamAppBase::PaceFrame(allowSleep);
    Script();
    if (!paced) platform::sleep_ms(1);
    return paced;
  }

  std::vector<uint32_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
  int keysUpdate = -1;
  bool drewIn3D = false;

 private:
  void Key(uint32_t key, bool down, uint32_t modifiers) {
    platform::RawEvent event;
    event.kind = down ? platform::RawEvent::Kind::KeyDown : platform::RawEvent::Kind::KeyUp;
    event.window = GetMainWindow();
    event.key = key;
    event.modifiers = modifiers;
    platform::inject(event);
  }

  void Script() {
    const int updates = GetUpdateCount();
    if (keysUpdate < 0) {
      if (updates < kUpdatesBeforeKeys || GetDrawCount() == 0) return;
      const uint32_t both = platform::kModCtrl | platform::kModAlt;
      Key(kKeyLeftCtrl, true, platform::kModCtrl);
      Key(kKeyLeftAlt, true, both);
      Key(kKeyD, true, both);
      Key(kKeyD, false, both);
      Key(kKeyLeftAlt, false, platform::kModCtrl);
      Key(kKeyLeftCtrl, false, 0);
      Key(kKeyF3, true, 0);
      Key(kKeyF3, false, 0);
      keysUpdate = updates;
    } else if (updates >= keysUpdate + kUpdatesAfterKeys && frame.empty()) {
      drewIn3D = Is3DAccelerated();
      Gleam::DDInterface* device = GetDisplayDevice();
      if (device != nullptr) {
        if (drewIn3D && device->d3d != nullptr)
          device->d3d->ReadFrame(frame, frameWidth, frameHeight);
        else
          Gleam::ReadPresentedFrame(device->directDraw, frame, frameWidth, frameHeight);
      }
      Shutdown();
    }
    if (updates >= kGiveUpUpdates) Shutdown();
  }
};

class FontOverlayTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!platform::video_available()) GTEST_SKIP() << "no video driver";
    // The 3D device even where GL rasterises in software.
    if (GetParam()) forced.emplace("VAROK_FORCE_GL", "1");
  }
  void TearDown() override { platform::clear_messages(); }

  testing_support::TempFolder temp;
  testing_support::HeadlessRun headless{temp};
  std::optional<testing_support::ScopedEnv> forced;
};

TEST_P(FontOverlayTest, F3ShowsTheFrameRateInTheCorner) {
  auto app = std::make_unique<OverlayApp>(GetParam());
  app->Init();
  ASSERT_TRUE(app->IsInitialised());
  app->Start();
  ASSERT_GE(app->keysUpdate, 0) << "the program never drew";
  ASSERT_EQ(app->frameWidth, kWidth);
  ASSERT_EQ(app->frameHeight, kHeight);
  EXPECT_EQ(app->drewIn3D, GetParam());

  // The box as the overlay paints it: black, the text in white at x 2 on the
  // font's ascent. The font and its image belong to the application's image
  // set, so they go before it.
  {
    Gleam::SysFont font(app.get(), "Tahoma", 8, Gleam::kAnsiCharSet, false, false, false);
    ASSERT_GT(font.GetHeight(), 8) << "the system font has its face";
    const int boxHeight = font.GetHeight() + 4;
    Gleam::MemoryImage expected(nullptr);
    expected.CreateBlank(50, boxHeight);
    Gleam::Graphics g(&expected);
    g.SetColor(Gleam::Color(0, 0, 0));
    g.FillRect(0, 0, 50, boxHeight);
    g.SetColor(Gleam::Color(255, 255, 255));
    g.SetFont(&font);
    g.DrawString(u"FPS: ", 2, font.GetAscent());
    // The figure varies with the run; the words before it do not.
    const int prefixWidth = 2 + font.StringWidth(u"FPS: ");

    const int left = kWidth - 50 - 10;
    const int top = kHeight - boxHeight - 10;
    // The screen surface's blitter and the memory image's blender round a full-coverage tinted
    // pixel apart by one (255 against 254); the 3D device filters and blends on its own.
    const int tolerance = GetParam() ? 24 : 1;
    int differing = 0;
    int lit = 0;
    const uint32_t* want = expected.GetBits();
    for (int y = 0; y < boxHeight; ++y) {
      for (int x = 0; x < 50; ++x) {
        const uint32_t got = app->frame[static_cast<size_t>((top + y) * kWidth + left + x)];
        if ((got & 0xFF) > 0x80) ++lit;
        if (x >= prefixWidth) continue;
        const uint32_t wanted = want[y * 50 + x];
        for (int shift : {0, 8, 16}) {
          if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) >
              tolerance) {
            ++differing;
            break;
          }
        }
      }
    }
    EXPECT_EQ(differing, 0) << "the words of the box differ from the system font's";
    EXPECT_GT(lit, 30) << "the box shows text";
    // Outside the box the screen stays black.
    EXPECT_EQ(app->frame[static_cast<size_t>((top - 2) * kWidth + left + 10)] & 0xFFFFFF, 0u);
  }
  {
    // The widgets and dialogs ask the application for their default face.
    std::unique_ptr<Gleam::Font> made = Gleam::MakeSystemFont({Gleam::kWidgetFontFace, 10});
    ASSERT_NE(dynamic_cast<Gleam::SysFont*>(made.get()), nullptr);
    EXPECT_GT(made->GetHeight(), 10);
    EXPECT_GT(made->StringWidth(u"Close Now"), 40);
  }
  app.reset();
  EXPECT_EQ(Gleam::MakeSystemFont({"Arial", 10}), nullptr) << "the application takes its font maker with it";
}

INSTANTIATE_TEST_SUITE_P(Drawing, FontOverlayTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "ThreeD" : "Software";
                         });

}  // namespace

// Input dispatch through a screen of 1,000 buttons (every mouse move walks them all), and the
// picture of a 1024 x 768 screen turned grey, as the inactive-screen drawer makes it once per
// covering.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/WinMessages.h"
#include "src/varok/gleam/AppAccess.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ScreenEffect.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/utils.h"

using namespace varok::gleam;

namespace {

constexpr int kScreensWidth = 1024;
constexpr int kScreensHeight = 768;

// The application's size and widget manager, without a display: screen pictures are rendered
// from the widgets, as under 3D drawing.
class BenchApp : public AppAccess, public Gleam::WidgetHost {
 public:
  // The body runs after manager has been built from this, so the two globals are given an object
  // whose manager is ready. Both must be set before a benchmark makes its ScreenSystem and
  // screens.
  BenchApp() {
    Gleam::SetWidgetHost(this);
    manager.width = kScreensWidth;
    manager.height = kScreensHeight;
    set_app_access(this);
  }
  // Withdraws the two registrations in reverse order. Each benchmark declares its BenchApp first,
  // so as a local it is destroyed last, after the screens and the ScreenSystem that refer to its
  // manager.
  ~BenchApp() override {
    set_app_access(nullptr);
    Gleam::SetWidgetHost(nullptr);
  }
  varok::math::Dimensions2 size() const override { return {kScreensWidth, kScreensHeight}; }
  int frame_time_ms() const override { return 10; }
  int cursor_type() const override { return 0; }
  void set_cursor_type(int) override {}
  // This accessor is const but hands out a pointer that can change the manager, which is why the
  // member is declared mutable.
  Gleam::WidgetManager* widget_manager() const override { return &manager; }
  Gleam::DDInterface* display() const override { return nullptr; }
  void switch_screen_mode(bool, bool) override {}
  void enable_custom_cursors(bool) override {}
  bool is_3d_supported() const override { return true; }
  void play_sound(const std::string&) override {}
  void SetCursorType(int) override {}
  void CopyToClipboard(const std::string&) override {}
  std::string GetClipboardText() override { return {}; }
  bool PumpAndUpdateStep(bool*) override { return false; }
  bool RemoveDialogById(int) override { return false; }
  Gleam::DDInterface* GetDisplayDevice() const override { return nullptr; }
  bool Is3DAccelerated() const override { return false; }
  Gleam::DialogListener* GetDefaultDialogListener() override { return nullptr; }

  mutable Gleam::WidgetManager manager{this};
};

class PaintedScreen : public BasicScreen {
 public:
  explicit PaintedScreen(ScreenSystem& system) : BasicScreen(system, "") {
    control().set_dimensions({kScreensWidth, kScreensHeight});
  }
  void on_draw(Gleam::Graphics& g) override {
    // Eight bands of 96 rows fill the screen: band 3 starts at 3 * 768 / 8 = 288. Red climbs from
    // 0 to 210 while green falls from 255 to 45, so the picture is in colour before it is turned
    // grey.
    for (int band = 0; band < 8; ++band) {
      g.SetColor(Gleam::Color(band * 30, 255 - band * 30, 90));
      g.FillRect(0, band * kScreensHeight / 8, kScreensWidth, kScreensHeight / 8);
    }
  }
};

// Packs a position as a mouse message carries it, x in the low 16 bits and y in the high 16:
// Point(5, 2) gives 0x00020005. Both must lie in 0 to 65535, or x would spill into y.
uint32_t Point(int x, int y) { return static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 16; }

void BM_MouseMovesThroughAThousandButtons(benchmark::State& state) {
  BenchApp app;
  ScreenSystem system(app.manager);
  PaintedScreen screen(system);
  std::vector<std::unique_ptr<BasicButton>> buttons;
  for (int i = 0; i < 1000; ++i) {
    auto button = std::make_unique<BasicButton>(screen.control(), "");
    // Lays the buttons out in 40 columns and 25 rows with gaps of 5 pixels. The last one, i = 999,
    // sits at column 39, row 24, which is (975, 720), and ends at (995, 745), still inside the
    // screen.
    button->set_position({(i % 40) * 25, (i / 40) * 30});
    button->set_dimensions({20, 25});
    buttons.push_back(std::move(button));
  }
  system.push(screen);
  system.calculate();
  int step = 0;
  for (auto _ : state) {
    ++step;
    // The pointer moves one pixel right per event and one down every seventh, wrapping at the
    // edges: step 1030 gives x = 6 and y = 147. The path therefore crosses both buttons and gaps.
    system.translate_message(platform::WM_MOUSEMOVE, 0, Point(step % kScreensWidth, (step / 7) % kScreensHeight));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["events_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The buttons were made on the screen's control, so they go while it still exists, and the
  // screen is popped before its own destructor runs.
  buttons.clear();
  system.pop();
  system.calculate();
}
BENCHMARK(BM_MouseMovesThroughAThousandButtons);

void BM_ScreenCaptureAndGrey1024x768(benchmark::State& state) {
  BenchApp app;
  ScreenSystem system(app.manager);
  PaintedScreen screen(system);
  system.push(screen);
  system.calculate();
  Gleam::MemoryImage image;
  // The image is made once, outside the timed loop, so its creation is not measured. Every pass
  // captures the coloured screen again before converting it.
  image.CreateBlank(kScreensWidth, kScreensHeight);
  for (auto _ : state) {
    capture_screen(image);
    InactiveScreenDrawer_BlackAndWhite::convert_to_grey(image);
    benchmark::DoNotOptimize(image.GetBits());
  }
  system.pop();
  system.calculate();
}
BENCHMARK(BM_ScreenCaptureAndGrey1024x768)->Unit(benchmark::kMillisecond);

void BM_ScreenPictureAndGrey1024x768(benchmark::State& state) {
  BenchApp app;
  ScreenSystem system(app.manager);
  PaintedScreen screen(system);
  for (auto _ : state) {
    // Unlike the capture above, each pass makes a new image and frees it, so that cost is part of
    // the time. The screen is pictured without being pushed onto the system.
    std::unique_ptr<Gleam::MemoryImage> picture = create_screen_image(screen);
    InactiveScreenDrawer_BlackAndWhite::convert_to_grey(*picture);
    benchmark::DoNotOptimize(picture->GetBits());
  }
}
BENCHMARK(BM_ScreenPictureAndGrey1024x768)->Unit(benchmark::kMillisecond);

void BM_GreyConversion1024x768(benchmark::State& state) {
  Gleam::MemoryImage image;
  // One plain colour fills the image, so this measures the conversion alone, without any drawing
  // or capturing.
  std::vector<uint32_t> pixels(static_cast<size_t>(kScreensWidth) * kScreensHeight, 0xFF405080u);
  image.SetBits(pixels.data(), kScreensWidth, kScreensHeight, false);
  for (auto _ : state) {
    InactiveScreenDrawer_BlackAndWhite::convert_to_grey(image);
    benchmark::DoNotOptimize(image.GetBits());
  }
}
BENCHMARK(BM_GreyConversion1024x768)->Unit(benchmark::kMillisecond);

}  // namespace

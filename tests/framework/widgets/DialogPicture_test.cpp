// A message dialog drawn on the software path with the system fonts the program gives its
// widgets (DejaVu through FreeType), compared with its golden picture to the bit.
#include "framework/widgets/Dialog.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/SysFont.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/StandardWidgetsTestSupport.h"
#include "framework/widgets/WidgetFont.h"
#include "support/FontGolden.h"

namespace {

// The widgets' fonts as the application makes them.
class RealSystemFonts {
 public:
  RealSystemFonts() {
    previous = Gleam::SetSystemFontMaker([](const Gleam::SystemFontRequest& request) -> std::unique_ptr<Gleam::Font> {
      return std::make_unique<Gleam::SysFont>(nullptr, request.face, request.pointSize, request.charSet, request.bold,
                                              request.italic, request.underline);
    });
  }
  RealSystemFonts(const RealSystemFonts&) = delete;
  RealSystemFonts& operator=(const RealSystemFonts&) = delete;
  ~RealSystemFonts() { Gleam::SetSystemFontMaker(previous); }

 private:
  Gleam::SystemFontMaker previous;
};

TEST(DialogPicture, AMessageDialogWithTitleTextAndButtonMatchesItsGoldenPicture) {
  standard_widgets_test::App app;
  RealSystemFonts fonts;
  // One button labelled with the footer; the body wraps over several lines.
  Gleam::Dialog dialog(nullptr, nullptr, 7, false, u"Leave the lighthouse?",
                       u"The keeper's telescope and the brass key are still hidden somewhere in this room. "
                       u"Your progress is kept for the next time you play.",
                       u"OK", 3);
  dialog.EnsureFonts();
  const int width = 320;
  dialog.Resize(10, 10, width, dialog.GetPreferredHeight(width));
  app.manager.AddWidget(&dialog);
  ASSERT_NE(dialog.firstButton, nullptr);
  EXPECT_EQ(dialog.secondButton, nullptr);

  Gleam::MemoryImage picture(nullptr);
  picture.CreateBlank(width + 20, dialog.height + 20);
  uint32_t* bits = picture.GetBits();
  for (int i = 0; i < picture.width * picture.height; ++i) bits[i] = 0xFF1E3A5Au;
  picture.MarkBitsChanged();
  Gleam::Graphics g(&picture);
  app.manager.RenderWidgetsToImage(&g);
  testing_support::ExpectMatchesFontGolden(picture, "message_dialog.png");
  app.manager.RemoveWidget(&dialog);
}

}  // namespace

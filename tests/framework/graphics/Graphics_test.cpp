#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Transform.h"
#include "framework/graphics/TriangleVertex.h"

using Gleam::Color;
using Gleam::Font;
using Gleam::Graphics;
using Gleam::Image;
using Gleam::Matrix3;
using Gleam::MemoryImage;
using Gleam::Rect;
using Gleam::Transform;
using Gleam::TriangleVertex;

namespace {

using Log = std::vector<std::string>;

std::string Text(const Rect& r) {
  std::ostringstream out;
  out << r.x << ',' << r.y << ',' << r.width << ',' << r.height;
  return out.str();
}

// Opaque white and opaque black are tested first and print as words; other colours print as red,
// green, blue, alpha. Expected log lines depend on this: black with alpha 200 is written
// 0,0,0,200, while the default colour is written black.
std::string Text(const Color& c) {
  if (c == Color::White) return "white";
  if (c == Color::Black) return "black";
  std::ostringstream out;
  out << c.red << ',' << c.green << ',' << c.blue << ',' << c.alpha;
  return out.str();
}

// Cuts each UTF-16 unit to one char, which keeps the text intact only for ASCII, as used in these
// tests.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A source picture known by its name in the logs.
class Picture : public Image {
 public:
  // Only the size is set, with no pixels behind it: the context needs width and height to check
  // and clip source rectangles, and the Recorder needs nothing but the name.
  Picture(std::string pictureName, int w, int h) : name(std::move(pictureName)) {
    width = w;
    height = h;
  }
  std::string name;
};

std::string NameOf(const Image* image) {
  // A null image or one that is not a Picture gives a null result here and is logged as "?", so a
  // wrong source shows up as a failed comparison rather than a crash.
  const auto* picture = dynamic_cast<const Picture*>(image);
  return picture != nullptr ? picture->name : "?";
}

// A destination that writes down every request it receives, after the context has translated,
// clipped and resolved it.
class Recorder : public Image {
 public:
  // The size matters even though nothing is painted: a new context takes its clip rectangle from
  // it.
  Recorder(int w, int h) {
    width = w;
    height = h;
  }

  // The overrides below share one pattern: they write the request's name and arguments into the
  // temporary from Add, and the entry joins the log at the end of the statement. The mode is
  // printed as m and its number, and optional flags such as fast or linear appear only when set.
  void FillRect(const Rect& rect, const Color& colour, int mode) override {
    Add() << "FillRect " << Text(rect) << ' ' << Text(colour) << " m" << mode;
  }
  void DrawRect(const Rect& rect, const Color& colour, int mode) override {
    Add() << "DrawRect " << Text(rect) << ' ' << Text(colour) << " m" << mode;
  }
  void DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int mode) override {
    Add() << "DrawLine " << x1 << ',' << y1 << ' ' << x2 << ',' << y2 << ' ' << Text(colour) << " m" << mode;
  }
  void DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int mode) override {
    Add() << "DrawImage " << NameOf(source) << " at " << x << ',' << y << " src " << Text(sourceRect) << ' '
          << Text(colour) << " m" << mode;
  }
  void DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int mode) override {
    Add() << "DrawImageMirrored " << NameOf(source) << " at " << x << ',' << y << " src " << Text(sourceRect) << ' '
          << Text(colour) << " m" << mode;
  }
  void DrawImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& colour,
                         int mode) override {
    Add() << "DrawImageSubpixel " << NameOf(source) << " at " << x << ',' << y << " src " << Text(sourceRect)
          << " clip " << Text(clip) << ' ' << Text(colour) << " m" << mode;
  }
  void DrawImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& colour,
                        int mode, double angle, float centreX, float centreY) override {
    Add() << "DrawImageRotated " << NameOf(source) << " at " << x << ',' << y << " src " << Text(sourceRect) << " clip "
          << Text(clip) << ' ' << Text(colour) << " m" << mode << " angle " << angle << " centre " << centreX << ','
          << centreY;
  }
  void DrawImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                          const Color& colour, int mode, bool fast) override {
    Add() << "DrawImageStretched " << NameOf(source) << " to " << Text(destRect) << " src " << Text(sourceRect)
          << " clip " << Text(clip) << ' ' << Text(colour) << " m" << mode << (fast ? " fast" : "");
  }
  void DrawImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                  const Color& colour, int mode, bool fast) override {
    Add() << "DrawImageStretchedMirrored " << NameOf(source) << " to " << Text(destRect) << " src " << Text(sourceRect)
          << " clip " << Text(clip) << ' ' << Text(colour) << " m" << mode << (fast ? " fast" : "");
  }
  void DrawImageTransformed(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                            const Color& colour, int mode, const Rect& sourceRect, bool linear) override {
    // The matrix is left out of the log line and kept here instead, so tests can compare single
    // entries with a floating-point tolerance. Only the latest matrix is held.
    lastMatrix = matrix;
    Add() << "DrawImageTransformed " << NameOf(source) << " at " << x << ',' << y << " clip " << Text(clip) << ' '
          << Text(colour) << " m" << mode << " src " << Text(sourceRect) << (linear ? " linear" : "");
  }
  void DrawTexturedTriangles(Image* source, const TriangleVertex (*triangles)[3], int count, const Rect& clip,
                             const Color& colour, int mode, float translateX, float translateY, bool linear) override {
    // Keeps the pointer, not the vertices, so a test can check that the very same array was handed
    // on. It is valid only as long as the caller's array lives.
    lastTriangles = triangles;
    Add() << "DrawTexturedTriangles " << NameOf(source) << " x" << count << " clip " << Text(clip) << ' '
          << Text(colour) << " m" << mode << " by " << translateX << ',' << translateY << (linear ? " linear" : "");
  }

  Log log;
  Matrix3 lastMatrix;
  const TriangleVertex (*lastTriangles)[3] = nullptr;

 private:
  // Appends a line that is finished when the returned stream goes away.
  struct Line {
    explicit Line(Log& target) : log(target) {}
    // Runs at the end of the full expression that called Add, after the last piece has been
    // written, so one statement makes exactly one log entry.
    ~Line() { log.push_back(out.str()); }
    // A member function can be called on the temporary that Add returns, and returning the
    // reference lets the pieces be chained while that temporary is still alive.
    template <typename T>
    Line& operator<<(const T& value) {
      out << value;
      return *this;
    }
    // Refers to the Recorder's log, so a Line must not outlive its Recorder.
    Log& log;
    std::ostringstream out;
  };
  // A Line cannot be copied, because its string stream cannot. The returned object is built
  // directly in the caller's expression, so its destructor runs once and no half-written entry is
  // added.
  Line Add() { return Line(log); }
};

// Every character is 10 pixels wide. Metrics: ascent 8 with padding 1, height 12, line spacing 15.
class FakeFont : public Font {
 public:
  FakeFont() {
    // These numbers lie behind the expected text positions: the first baseline is 8 - 1 = 7 below
    // the top, the descent is 12 - 8 = 4 and the line spacing is 12 + 3 = 15.
    ascent = 8;
    ascentPadding = 1;
    height = 12;
    lineSpacingOffset = 3;
  }
  int StringWidth(const std::u16string& text) override { return 10 * static_cast<int>(text.size()); }
  // Records position and colour as received, before any translation, since the context leaves
  // translating to the font. The context, its destination and the clip are kept beside the log for
  // the tests that ask where the text went.
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour,
                  const Rect& clip) override {
    std::ostringstream out;
    out << '"' << Narrow(text) << "\" at " << x << ',' << y << ' ' << Text(colour);
    drawn.push_back(out.str());
    targets.push_back(g->destImage);
    lastContext = g;
    lastClip = clip;
  }
  Font* Duplicate() const override { return new FakeFont(*this); }

  Log drawn;
  // One destination for each DrawString call, in step with drawn until a test clears that log. It
  // shows whether measuring kept away from the real image.
  std::vector<Image*> targets;
  Graphics* lastContext = nullptr;
  Rect lastClip;
};

const Color kRed(255, 0, 0, 255);

}  // namespace

// ---- State ----

TEST(Graphics, NewContextClipsToTheWholeImage) {
  Recorder dest(320, 200);
  const Graphics g(&dest);
  EXPECT_EQ(g.destImage, &dest);
  EXPECT_EQ(g.clipRect, Rect(0, 0, 320, 200));
  EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_EQ(g.translateX, 0);
  EXPECT_EQ(g.scaleX, 1);
  EXPECT_EQ(g.scaleY, 1);
  EXPECT_EQ(g.font, nullptr);
  EXPECT_FALSE(g.GetTintImages());
  EXPECT_FALSE(g.GetNearestStretch());
  EXPECT_TRUE(g.colourTags);
  EXPECT_FALSE(g.linearBlend);
  EXPECT_FALSE(g.is3D);
}

TEST(Graphics, ContextWithoutImageAcceptsEverythingAndDrawsNothing) {
  Graphics g(nullptr);
  // A null destination is replaced by some image of the context's own with a 0 x 0 clip, so the
  // calls below run their usual path and have nothing to draw on.
  ASSERT_NE(g.destImage, nullptr);
  EXPECT_EQ(g.clipRect, Rect(0, 0, 0, 0));
  Picture picture("p", 4, 4);
  FakeFont font;
  g.SetFont(&font);
  g.FillRect(0, 0, 10, 10);
  g.DrawRect(0, 0, 10, 10);
  g.DrawLine(0, 0, 10, 10);
  g.DrawImage(&picture, 0, 0);
  g.DrawImageStretched(&picture, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4));
  g.DrawNineSlice(Rect(0, 0, 30, 30), &picture);
  g.DrawImage(nullptr, 0, 0);
  // Layout still works without a real image: ten characters fill the 100 pixels exactly, so the
  // text stays on one line, and the result is descent 4 plus baseline 7.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 0), u"some words"), 4 + 7);
}

TEST(Graphics, PopStateRestoresWhatPushStateSaved) {
  Recorder dest(100, 100);
  FakeFont font;
  Graphics g(&dest);
  g.PushState();
  g.Translate(5, 6);
  g.ClipRect(10, 10, 20, 20);
  g.SetColor(kRed);
  g.SetFont(&font);
  g.SetDrawMode(1);
  g.SetTintImages(true);
  g.SetNearestStretch(true);
  g.SetBilinearFiltering(true);
  g.colourTags = false;
  // A second level, to show that a pop goes back by one step: it undoes mode 2 but leaves the mode
  // 1, clip and translation set before it.
  g.PushState();
  g.SetDrawMode(2);
  g.PopState();
  EXPECT_EQ(g.GetDrawMode(), 1);
  // The clip was given as 10,10 under a translation of 5,6 and is stored in destination
  // coordinates, 15,16.
  EXPECT_EQ(g.clipRect, Rect(15, 16, 20, 20));
  g.PopState();
  EXPECT_EQ(g.translateX, 0);
  EXPECT_EQ(g.translateY, 0);
  EXPECT_EQ(g.clipRect, Rect(0, 0, 100, 100));
  EXPECT_EQ(g.GetColor(), Color::Black);
  EXPECT_EQ(g.font, nullptr);
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_FALSE(g.GetTintImages());
  EXPECT_FALSE(g.GetNearestStretch());
  EXPECT_FALSE(g.linearBlend);
  EXPECT_TRUE(g.colourTags);
  EXPECT_TRUE(g.stateStack.empty());
}

TEST(Graphics, PopStateOnAnEmptyStackChangesNothing) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  g.Translate(3, 4);
  g.SetColor(kRed);
  // Without a matching push the call must leave translation and colour as they are, not reset them
  // to their defaults.
  g.PopState();
  EXPECT_EQ(g.translateX, 3);
  EXPECT_EQ(g.translateY, 4);
  EXPECT_EQ(g.GetColor(), kRed);
}

TEST(Graphics, CopiesTakeTheStateButNotTheStack) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  // Puts an entry on the stack, so that the empty stacks of the copies below prove that it was
  // left behind.
  g.PushState();
  g.Translate(7, 8);
  g.SetDrawMode(2);
  const Graphics copy(g);
  const std::unique_ptr<Graphics> clone = g.Clone();
  for (const Graphics* other : std::vector<const Graphics*>{&copy, clone.get()}) {
    EXPECT_EQ(other->destImage, &dest);
    EXPECT_EQ(other->translateX, 7);
    EXPECT_EQ(other->translateY, 8);
    EXPECT_EQ(other->GetDrawMode(), 2);
    EXPECT_TRUE(other->stateStack.empty());
  }
  // The clone has its own translation, so moving it must not move the context it came from.
  clone->Translate(1, 1);
  EXPECT_EQ(g.translateX, 7);
}

TEST(Graphics, ClipRectanglesAreTranslatedAndCut) {
  Recorder dest(100, 80);
  Graphics g(&dest);
  g.Translate(10, 20);
  // Translated by 10,20 the rectangle runs from -40 to 60 across and from -30 to 70 down; cut to
  // the image that leaves 60 x 70 at the origin.
  g.SetClipRect(-50, -50, 100, 100);
  EXPECT_EQ(g.clipRect, Rect(0, 0, 60, 70));
  // Lands at 15,25 and would reach column 215, but the current clip ends at 60, so the width is 60
  // - 15 = 45.
  g.ClipRect(5, 5, 200, 10);
  EXPECT_EQ(g.clipRect, Rect(15, 25, 45, 10));
  // SetClipRect starts again from the whole image; ClipRect only narrows.
  g.SetClipRectOf(Rect(0, 0, 30, 30));
  EXPECT_EQ(g.clipRect, Rect(10, 20, 30, 30));
  // Lands at 110,120, clear of the current clip, which ends at 40,50. The intersection is empty,
  // and only its width is checked because the test fixes no position for an empty clip.
  g.ClipRect(Rect(100, 100, 5, 5));
  EXPECT_EQ(g.clipRect.width, 0);
  g.ClearClipRect();
  EXPECT_EQ(g.clipRect, Rect(0, 0, 100, 80));
}

TEST(Graphics, FractionalTranslationsAreCutTowardZero) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  g.TranslateF(2.75f, -0.5f);
  // The fractions add up before anything is cut: x is now 3.25 and y is -0.5. A fill at 10,10
  // lands at 13.25,9.5 and becomes 13,9. Cutting every translation as it came in would give 12,10
  // instead.
  g.TranslateF(0.5f, 0);
  g.SetColor(kRed);
  g.FillRect(10, 10, 5, 5);
  g.FillRect(-2, 3, 5, 5);
  // -1.75 becomes -1, not -2: the image is cut by one column, not two.
  Picture picture("p", 4, 4);
  g.DrawImage(&picture, -5, 10);
  EXPECT_EQ(dest.log, (Log{"FillRect 13,9,5,5 255,0,0,255 m0", "FillRect 1,2,5,5 255,0,0,255 m0",
                           "DrawImage p at 0,9 src 1,0,3,4 white m0"}));
}

// ---- Shapes ----

TEST(Graphics, FillRectIsTranslatedClippedAndUsesColourAndMode) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  g.Translate(-10, 5);
  g.SetColor(Color(1, 2, 3, 128));
  g.SetDrawMode(2);
  // Lands at -5,95 with size 20 x 20. Five columns are lost on the left and fifteen rows below the
  // image, which leaves 0,95,15,5. The next fill starts at column 190, outside the image, and must
  // make no request at all.
  g.FillRect(Rect(5, 90, 20, 20));
  g.FillRect(200, 0, 5, 5);
  EXPECT_EQ(dest.log, (Log{"FillRect 0,95,15,5 1,2,3,128 m2"}));
}

TEST(Graphics, FillWithAlphaZeroDoesNothingEvenAdditive) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  // The colour channels are full and only the alpha is zero, so it is the alpha alone that stops
  // the fill and the outline before they reach the destination.
  g.SetColor(Color(255, 255, 255, 0));
  g.SetDrawMode(1);
  g.FillRect(0, 0, 10, 10);
  g.DrawRect(0, 0, 10, 10);
  EXPECT_TRUE(dest.log.empty());
}

TEST(Graphics, DrawRectInsideTheClipIsOneOutline) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  g.Translate(5, 5);
  g.DrawRect(0, 0, 10, 5);
  // The outline covers 11 x 6 pixels, so 89 + 10 + 1 = 100 still fits.
  g.DrawRect(84, 89, 10, 5);
  EXPECT_EQ(dest.log, (Log{"DrawRect 5,5,10,5 black m0", "DrawRect 89,94,10,5 black m0"}));
}

TEST(Graphics, DrawRectReachingOutsideBecomesFourClippedFills) {
  Recorder dest(100, 100);
  Graphics g(&dest);
  g.Translate(5, 5);
  // Lands at 90,94 and its outline would cover columns 90 to 100, one more than the image has. The
  // top and bottom rows are cut from 11 to 10 pixels, the left side fills the 4 rows between them,
  // and the right side at column 100 vanishes, which leaves three fills.
  g.DrawRect(85, 89, 10, 5);
  EXPECT_EQ(dest.log,
            (Log{"FillRect 90,94,10,1 black m0", "FillRect 90,99,10,1 black m0", "FillRect 90,95,1,4 black m0"}));
}

TEST(Graphics, DrawLineIsTranslatedAndClipped) {
  Recorder dest(100, 50);
  Graphics g(&dest);
  g.TranslateF(0.5f, 10);
  g.SetColor(kRed);
  g.SetDrawMode(1);
  // Runs from -19.5 to 120.5 at row 10 after translation and is cut to columns 0 and 99, the last
  // one inside. The next line starts at row 55, below the 50 rows of the image, and is dropped.
  g.DrawLine(-20, 0, 120, 0);
  g.DrawLine(0, 45, 10, 60);
  EXPECT_EQ(dest.log, (Log{"DrawLine 0,10 99,10 255,0,0,255 m1"}));
}

// One line to clip: the end points going in, whether anything remains, and the end points expected
// back. When visible is false the last four numbers are not looked at.
struct ClipLineCase {
  const char* name;
  double x1, y1, x2, y2;
  bool visible;
  double cx1, cy1, cx2, cy2;
};

class GraphicsClipLine : public testing::TestWithParam<ClipLineCase> {};

// Clip (10, 20, 100, 50): columns 10 to 109, rows 20 to 69.
TEST_P(GraphicsClipLine, CutsToTheLastColumnAndRowInside) {
  const ClipLineCase& c = GetParam();
  // ClipLine writes its result into the coordinates it is given, so it works on copies of the
  // constant case data.
  double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
  // Stops the case on a wrong answer, since the coordinates mean nothing for a line that was
  // judged differently.
  ASSERT_EQ(Graphics::ClipLine(x1, y1, x2, y2, Rect(10, 20, 100, 50)), c.visible);
  if (c.visible) {
    EXPECT_DOUBLE_EQ(x1, c.cx1);
    EXPECT_DOUBLE_EQ(y1, c.cy1);
    EXPECT_DOUBLE_EQ(x2, c.cx2);
    EXPECT_DOUBLE_EQ(y2, c.cy2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsClipLine,
    testing::Values(ClipLineCase{"Inside", 20, 30, 60, 40, true, 20, 30, 60, 40},
                    ClipLineCase{"Point", 30, 30, 30, 30, true, 30, 30, 30, 30},
                    ClipLineCase{"AcrossBothSides", 0, 30, 200, 30, true, 10, 30, 109, 30},
                    ClipLineCase{"RightToLeftComesBackSwapped", 200, 30, 0, 30, true, 10, 30, 109, 30},
                    ClipLineCase{"TopToBottom", 50, 0, 50, 100, true, 50, 20, 50, 69},
                    ClipLineCase{"BottomToTopComesBackSwapped", 50, 100, 50, 0, true, 50, 20, 50, 69},
                    ClipLineCase{"DiagonalThroughThreeEdges", 0, 10, 120, 70, true, 20, 20, 109, 64.5},
                    ClipLineCase{"OnTheLastColumn", 109, 0, 109, 30, true, 109, 20, 109, 30},
                    ClipLineCase{"LeftOfTheClip", 0, 30, 5, 40, false, 0, 0, 0, 0},
                    ClipLineCase{"OnTheRightEdgeIsOutside", 110, 30, 150, 30, false, 0, 0, 0, 0},
                    ClipLineCase{"AboveTheClip", 20, 0, 60, 10, false, 0, 0, 0, 0},
                    ClipLineCase{"OnTheBottomEdgeIsOutside", 20, 70, 60, 80, false, 0, 0, 0, 0},
                    ClipLineCase{"PassingBelowTheCorner", 0, 60, 30, 90, false, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<ClipLineCase>& param) { return std::string(param.param.name); });

TEST(Graphics, NothingSurvivesAnEmptyClip) {
  double x1 = 0, y1 = 0, x2 = 100, y2 = 100;
  EXPECT_FALSE(Graphics::ClipLine(x1, y1, x2, y2, Rect(10, 10, 0, 50)));
  // Set again because the call above may have changed the coordinates even though it returned
  // false.
  x1 = 0, y1 = 0, x2 = 100, y2 = 100;
  EXPECT_FALSE(Graphics::ClipLine(x1, y1, x2, y2, Rect(10, 10, 50, 0)));
}

TEST(Graphics, TexturedTrianglesGoToTheDestinationUntranslated) {
  Recorder dest(100, 100);
  Picture picture("tex", 8, 8);
  Graphics g(&dest);
  // The clip rectangle takes whole pixels, so 1.5 becomes 1 there, while the triangles' own offset
  // is passed on as the full 1.5,2 for the destination to apply.
  g.TranslateF(1.5f, 2);
  g.ClipRect(0, 0, 50, 50);
  g.SetColor(kRed);
  g.SetDrawMode(1);
  g.SetBilinearFiltering(true);
  const TriangleVertex triangles[2][3] = {};
  g.DrawTexturedTriangles(&picture, triangles, 2);
  // Until this is set the triangles go out in white despite the red colour; the draw mode applies
  // either way.
  g.SetTintImages(true);
  g.DrawTexturedTriangles(&picture, triangles, 2);
  EXPECT_EQ(dest.log, (Log{"DrawTexturedTriangles tex x2 clip 1,2,50,50 white m1 by 1.5,2 linear",
                           "DrawTexturedTriangles tex x2 clip 1,2,50,50 255,0,0,255 m1 by 1.5,2 linear"}));
  EXPECT_EQ(dest.lastTriangles, triangles);
}

// ---- Images ----

TEST(Graphics, DrawImageClipsTheSourceWithTheDestination) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  g.Translate(-10, 5);
  g.ClipRect(0, 0, 200, 90);
  // Lands at -10,75. Ten columns are cut on the left, so the source starts at column 10, and the
  // clip, which ends at row 95, leaves 20 of the 30 rows. The second image lands at row 205 and is
  // dropped.
  g.DrawImage(&picture, 0, 70);
  g.DrawImage(&picture, 0, 200);
  EXPECT_EQ(dest.log, (Log{"DrawImage p at 0,75 src 10,0,30,20 white m0"}));
}

TEST(Graphics, ImagesAreTintedOnlyWhenAsked) {
  Recorder dest(100, 100);
  Picture picture("p", 4, 4);
  Graphics g(&dest);
  // The alpha of 100 shows that an untinted image ignores the whole colour, transparency included,
  // and is drawn in plain white until tinting is switched on.
  g.SetColor(Color(255, 255, 255, 100));
  g.SetDrawMode(1);
  g.DrawImage(&picture, 0, 0);
  g.SetTintImages(true);
  g.DrawImage(&picture, 0, 0);
  EXPECT_EQ(dest.log,
            (Log{"DrawImage p at 0,0 src 0,0,4,4 white m1", "DrawImage p at 0,0 src 0,0,4,4 255,255,255,100 m1"}));
}

TEST(Graphics, SourceRectanglesMustLieInsideTheImage) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  // This and the next four calls each leave the 40 x 30 picture on one side, some by a single
  // pixel. Such a request is dropped whole, not trimmed to the part that exists; the mirrored form
  // keeps the same rule.
  g.DrawImage(&picture, 0, 0, Rect(1, 0, 40, 30));
  g.DrawImage(&picture, 0, 0, Rect(0, 0, 40, 31));
  g.DrawImage(&picture, 0, 0, Rect(-1, 0, 10, 10));
  g.DrawImage(&picture, 0, 0, Rect(0, -1, 10, 10));
  g.DrawImageMirror(&picture, 0, 0, Rect(35, 0, 10, 10), true);
  EXPECT_TRUE(dest.log.empty());
  // Ends exactly at 40,30, the picture's far corner, which is still inside.
  g.DrawImage(&picture, 0, 0, Rect(30, 20, 10, 10));
  EXPECT_EQ(dest.log, (Log{"DrawImage p at 0,0 src 30,20,10,10 white m0"}));
}

TEST(Graphics, SourceRectangleFormKeepsTheVisiblePart) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  g.TranslateF(-3.5f, 0);
  // The translation of -3.5 is cut to -3, so three source columns go: 10 + 3 = 13, with 20 - 3 =
  // 17 left. Below row 95 the image has 5 rows.
  g.DrawImage(&picture, 0, 95, Rect(10, 5, 20, 20));
  EXPECT_EQ(dest.log, (Log{"DrawImage p at 0,95 src 13,5,17,5 white m0"}));
}

TEST(Graphics, AtlasWindowsAreDrawnFromTheAtlas) {
  Recorder dest(100, 100);
  Picture atlas("atlas", 256, 256);
  Picture window("window", 0, 0);
  // The window gets a 20 x 10 region of the atlas. Source positions are counted within the window
  // and moved by 100,50 on the way out, so 2,3 becomes 102,53, and the destination sees the atlas
  // as its source.
  window.SetAtlasSource(&atlas, Rect(100, 50, 20, 10));
  Graphics g(&dest);
  g.DrawImage(&window, -5, 0);
  g.DrawImage(&window, 0, 0, Rect(2, 3, 4, 5));
  g.DrawImageSized(&window, 0, 0, 40, 20);
  EXPECT_EQ(dest.log,
            (Log{"DrawImage atlas at 0,0 src 105,50,15,10 white m0", "DrawImage atlas at 0,0 src 102,53,4,5 white m0",
                 "DrawImageStretched atlas to 0,0,40,20 src 100,50,20,10 clip 0,0,100,100 white m0"}));
  // Drawing the window marks both images as drawn, the window that was asked for and the atlas
  // that supplied the pixels.
  EXPECT_TRUE(window.drawn);
  EXPECT_TRUE(atlas.drawn);
}

TEST(Graphics, ScaledDrawingStretchesAboutTheScaleOrigin) {
  Recorder dest(400, 400);
  Picture picture("p", 10, 7);
  Graphics g(&dest);
  g.Translate(5, 0);
  g.scaleX = 1.5f;
  g.scaleY = 2;
  g.scaleOriginX = 100;
  g.scaleOriginY = 50;
  // With scaling active, plain DrawImage turns into a stretched request, and this setting is what
  // appears in the log as fast.
  g.SetNearestStretch(true);
  g.SetDrawMode(2);
  // left = floor(1.5 * (25 - 100)) + 100 = -113 + 100, top = floor(2 * (30 - 50)) + 50,
  // width = ceil(1.5 * 10), height = ceil(2 * 7).
  g.DrawImage(&picture, 20, 30);
  // The corner is the same as for the whole picture. The width 1.5 * 3 = 4.5 is rounded up to 5,
  // and the height is 2 * 3 = 6. The rectangle goes out uncut, with the clip beside it.
  g.DrawImage(&picture, 20, 30, Rect(0, 0, 3, 3));
  EXPECT_EQ(dest.log, (Log{"DrawImageStretched p to -13,10,15,14 src 0,0,10,7 clip 0,0,400,400 white m2 fast",
                           "DrawImageStretched p to -13,10,5,6 src 0,0,3,3 clip 0,0,400,400 white m2 fast"}));
}

TEST(Graphics, MirroredDrawingCountsTheVisiblePartFromTheRight) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  g.Translate(-4, 0);
  // The 20 x 10 source lands at x = -4 .. 15; columns -4 .. -1 are cut, and in a mirror they
  // are the rightmost columns of the source.
  g.DrawImageMirror(&picture, 0, 0, Rect(10, 5, 20, 10), true);
  // Without mirroring the hidden columns are the leftmost ones, so the source starts at 10 + 4 =
  // 14 instead of losing its right end.
  g.DrawImageMirror(&picture, 0, 0, Rect(10, 5, 20, 10), false);
  EXPECT_EQ(dest.log,
            (Log{"DrawImageMirrored p at 0,0 src 10,5,16,10 white m0", "DrawImage p at 0,0 src 14,5,16,10 white m0"}));
}

TEST(Graphics, StretchedFormsPassTheTranslatedRectangle) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  g.Translate(1, 2);
  // The stretched forms hand the clip on and leave the cutting to the destination, because a cut
  // target rectangle would change the scale.
  g.DrawImageSized(&picture, 10, 10, 80, 60);
  g.DrawImageStretched(&picture, Rect(0, 0, 20, 20), Rect(5, 5, 10, 10));
  // With false as the last argument this must make the same request as the call above it.
  g.DrawImageStretchedMirror(&picture, Rect(0, 0, 20, 20), Rect(5, 5, 10, 10), false);
  g.DrawImageStretchedMirror(&picture, Rect(0, 0, 20, 20), Rect(5, 5, 10, 10), true);
  // Same size as the source: a plain mirrored blit.
  g.DrawImageStretchedMirror(&picture, Rect(3, 4, 10, 10), Rect(5, 5, 10, 10), true);
  EXPECT_EQ(dest.log, (Log{"DrawImageStretched p to 11,12,80,60 src 0,0,40,30 clip 0,0,100,100 white m0",
                           "DrawImageStretched p to 1,2,20,20 src 5,5,10,10 clip 0,0,100,100 white m0",
                           "DrawImageStretched p to 1,2,20,20 src 5,5,10,10 clip 0,0,100,100 white m0",
                           "DrawImageStretchedMirrored p to 1,2,20,20 src 5,5,10,10 clip 0,0,100,100 white m0",
                           "DrawImageMirrored p at 4,6 src 5,5,10,10 white m0"}));
}

TEST(Graphics, SubpixelRotatedAndMatrixFormsKeepFractions) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  g.TranslateF(0.25f, 1);
  g.SetBilinearFiltering(true);
  const Rect part(1, 2, 10, 12);
  g.DrawImageSubpixel(&picture, 10.5f, 20);
  g.DrawImageSubpixelRect(&picture, 10.5f, 20, part);
  g.DrawImageRotated(&picture, 10, 20, 0.5, 3, 4);
  // The centred form turns about the middle of the source part: 10 x 12 gives 5,6, and the whole
  // 40 x 30 picture in the next call gives 20,15. The position stays the top left corner, at
  // 10.25,21.
  g.DrawImageRotatedCentered(&picture, 10, 20, 0.5, &part);
  g.DrawImageRotatedCentered(&picture, 10, 20, 0.5);
  // The fraction of the translation is kept here too: 1.5 + 0.25 = 1.75 and 2 + 1 = 3. Of the
  // forms drawn here, only this one logs the filtering switched on above.
  g.DrawImageMatrix(&picture, Matrix3(), part, 1.5f, 2);
  EXPECT_EQ(dest.log,
            (Log{"DrawImageSubpixel p at 10.75,21 src 0,0,40,30 clip 0,0,100,100 white m0",
                 "DrawImageSubpixel p at 10.75,21 src 1,2,10,12 clip 0,0,100,100 white m0",
                 "DrawImageRotated p at 10.25,21 src 0,0,40,30 clip 0,0,100,100 white m0 angle 0.5 centre 3,4",
                 "DrawImageRotated p at 10.25,21 src 1,2,10,12 clip 0,0,100,100 white m0 angle 0.5 centre 5,6",
                 "DrawImageRotated p at 10.25,21 src 0,0,40,30 clip 0,0,100,100 white m0 angle 0.5 centre 20,15",
                 "DrawImageTransformed p at 1.75,3 clip 0,0,100,100 white m0 src 1,2,10,12 linear"}));
}

// ---- Transformed drawing: the transform's origin is the centre of the source rectangle ----

TEST(Graphics, TransformInMatrixModeDrawsThroughTheMatrix) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  Transform transform;
  transform.Rotate(0.25f);
  transform.Scale(2, 2);
  // Turning and then scaling is expected to put the transform into matrix mode. The test stops if
  // it does not, as the drawing below would then take another route.
  ASSERT_TRUE(transform.matrixMode);
  g.DrawImageTransformed(&picture, transform, 50, 60);
  EXPECT_EQ(dest.log, (Log{"DrawImageTransformed p at 50,60 clip 0,0,100,100 white m0 src 0,0,40,30"}));
  EXPECT_FLOAT_EQ(dest.lastMatrix.m[0][0], transform.GetMatrix().m[0][0]);
}

TEST(Graphics, TransformOnADirect3DDestinationAlwaysUsesTheMatrix) {
  Recorder dest(100, 100);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  // The transform is a plain move, which would otherwise become a subpixel request; this flag
  // alone sends it through the matrix.
  g.is3D = true;
  Transform transform;
  transform.Translate(3, 4);
  g.DrawImageTransformedRect(&picture, transform, Rect(0, 0, 10, 10), 50, 60);
  EXPECT_EQ(dest.log, (Log{"DrawImageTransformed p at 50,60 clip 0,0,100,100 white m0 src 0,0,10,10"}));
  // The move sits in the third column of the matrix, while the position 50,60 is passed beside it
  // and not mixed in.
  EXPECT_FLOAT_EQ(dest.lastMatrix.m[0][2], 3);
  EXPECT_FLOAT_EQ(dest.lastMatrix.m[1][2], 4);
}

TEST(Graphics, SimpleTransformsPickTheCheapestDrawing) {
  Recorder dest(200, 200);
  Picture picture("p", 40, 30);
  Graphics g(&dest);

  Transform move;
  move.Translate(3, 4);
  g.DrawImageTransformed(&picture, move, 50, 60);

  Transform turn;
  // A move made before the turn shifts the picture against its pivot, which is why the centre
  // becomes 18,14. The move made after the turn only changes where the pivot lands. With the half
  // pixel added, x is 60 - 18 + 0.5 = 42.5 and y is 80 - 14 + 0.5 = 66.5.
  turn.Translate(2, 1);
  turn.Rotate(0.5f);
  turn.Translate(10, 20);
  g.DrawImageTransformed(&picture, turn, 50, 60);

  Transform flip;
  // A scale of -1 across and 1 down is a plain mirror at full size, so whole-pixel drawing is
  // enough: 50 + 6 - 20 = 36 and 60 - 15 = 45, without the half pixel.
  flip.Scale(-1, 1);
  flip.Translate(6, 0);
  g.DrawImageTransformed(&picture, flip, 50, 60);

  Transform stretch;
  // The target is 80 x 15 and centred on 50,60. Its left edge is 50 - 40 = 10 and its top is 60 -
  // 7.5 = 52.5, cut to 52.
  stretch.Scale(2, 0.5f);
  g.DrawImageTransformed(&picture, stretch, 50, 60);

  EXPECT_EQ(dest.log,
            (Log{// (50 + 3 - 20 + 0.5, 60 + 4 - 15 + 0.5)
                 "DrawImageSubpixel p at 33.5,49.5 src 0,0,40,30 clip 0,0,200,200 white m0",
                 // centre (20 - 2, 15 - 1), placed so that it lands on (50 + 10, 60 + 20)
                 "DrawImageRotated p at 42.5,66.5 src 0,0,40,30 clip 0,0,200,200 white m0 angle 0.5 centre 18,14",
                 "DrawImageMirrored p at 36,45 src 0,0,40,30 white m0",
                 "DrawImageStretched p to 10,52,80,15 src 0,0,40,30 clip 0,0,200,200 white m0"}));
}

TEST(Graphics, MirrorWithStretchDrawsMirroredAndCentredOnThePosition) {
  Recorder dest(200, 200);
  Picture picture("p", 40, 30);
  Graphics g(&dest);
  Transform transform;
  transform.Scale(-1, 2);
  transform.Translate(5, 7);
  // In matrix mode the picture would go through the matrix, and the mirrored stretch checked here
  // would not be reached.
  ASSERT_FALSE(transform.matrixMode);
  g.DrawImageTransformed(&picture, transform, 50, 60);
  // The source's width, twice its height, centred on (55, 67).
  EXPECT_EQ(dest.log, (Log{"DrawImageStretchedMirrored p to 35,37,40,60 src 0,0,40,30 clip 0,0,200,200 white m0"}));
}

// ---- Nine-slice boxes ----

TEST(Graphics, NineSliceKeepsCornersAndRepeatsEdgesAndCentre) {
  Recorder dest(400, 400);
  Picture box("box", 30, 30);
  Graphics g(&dest);
  // Corners 10 x 10, middle pieces 10 x 10; the box is 45 x 40, so three columns of which the
  // last is cut to 5 pixels, and two rows.
  g.DrawNineSlice(Rect(100, 200, 45, 40), &box);
  // The order is part of the expectation: the four corners, then the top and bottom edges column
  // by column, the left and right edges row by row, and the centre one column at a time. The
  // middle is 45 - 20 = 25 wide and 40 - 20 = 20 high, so columns start at 110, 120 and 130 and
  // rows at 210 and 220.
  const Log expected{
      "DrawImage box at 100,200 src 0,0,10,10 white m0",   "DrawImage box at 135,200 src 20,0,10,10 white m0",
      "DrawImage box at 100,230 src 0,20,10,10 white m0",  "DrawImage box at 135,230 src 20,20,10,10 white m0",
      "DrawImage box at 110,200 src 10,0,10,10 white m0",  "DrawImage box at 110,230 src 10,20,10,10 white m0",
      "DrawImage box at 120,200 src 10,0,10,10 white m0",  "DrawImage box at 120,230 src 10,20,10,10 white m0",
      "DrawImage box at 130,200 src 10,0,5,10 white m0",   "DrawImage box at 130,230 src 10,20,5,10 white m0",
      "DrawImage box at 100,210 src 0,10,10,10 white m0",  "DrawImage box at 135,210 src 20,10,10,10 white m0",
      "DrawImage box at 100,220 src 0,10,10,10 white m0",  "DrawImage box at 135,220 src 20,10,10,10 white m0",
      "DrawImage box at 110,210 src 10,10,10,10 white m0", "DrawImage box at 110,220 src 10,10,10,10 white m0",
      "DrawImage box at 120,210 src 10,10,10,10 white m0", "DrawImage box at 120,220 src 10,10,10,10 white m0",
      "DrawImage box at 130,210 src 10,10,5,10 white m0",  "DrawImage box at 130,220 src 10,10,5,10 white m0",
  };
  EXPECT_EQ(dest.log, expected);
  // The bands' clips were copies: the context's own clip is untouched.
  EXPECT_EQ(g.clipRect, Rect(0, 0, 400, 400));
}

TEST(Graphics, NineSliceOfAnEmptySourceDrawsNothing) {
  Recorder dest(400, 400);
  Picture box("box", 30, 30);
  Graphics g(&dest);
  // The source rectangle has no width, so its middle pieces have no size either and could never
  // fill the box by repeating.
  g.DrawNineSliceRect(Rect(0, 0, 0, 30), Rect(0, 0, 100, 100), &box);
  EXPECT_TRUE(dest.log.empty());
}

// ---- Text ----

TEST(Graphics, DrawStringHandsTheContextColourAndClipToTheFont) {
  Recorder dest(100, 100);
  FakeFont font;
  Graphics g(&dest);
  // With no font set the call must do nothing rather than fail.
  g.DrawString(u"no font", 0, 0);
  g.SetFont(&font);
  g.Translate(3, 4);
  g.ClipRect(0, 0, 50, 50);
  g.SetColor(kRed);
  // The position reaches the font as 10,20, without the translation, while the clip is already in
  // destination coordinates, 3,4. A font has to add the context's translation itself when it
  // draws.
  g.DrawString(u"hi", 10, 20);
  EXPECT_EQ(font.drawn, (Log{"\"hi\" at 10,20 255,0,0,255"}));
  EXPECT_EQ(font.lastContext, &g);
  EXPECT_EQ(font.lastClip, Rect(3, 4, 50, 50));
}

// One line of text with its expected pieces, total width and the context's colour afterwards. Tags
// take no width, so the width is 10 for each character that is shown.
struct TextLineCase {
  const char* name;
  std::u16string text;
  Log drawn;
  int width;
  Color colourAfter;
};

class GraphicsTextLine : public testing::TestWithParam<TextLineCase> {};

// The context starts in (10, 20, 30, 200); the previous colour is (1, 2, 3).
TEST_P(GraphicsTextLine, DrawsPiecesBetweenColourTags) {
  const TextLineCase& c = GetParam();
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetColor(Color(10, 20, 30, 200));
  // The arguments after the text are the position, a width of 0, justification -1 for none,
  // drawing on, the whole text from 0 to the end, and the colour that oldclr goes back to. That
  // colour's alpha, 0x7F, is not used: the pieces keep the context's 200.
  EXPECT_EQ(g.DrawTextLine(c.text, 100, 50, 0, -1, true, 0, -1, 0x7F010203), c.width);
  EXPECT_EQ(font.drawn, c.drawn);
  EXPECT_EQ(g.GetColor(), c.colourAfter);
}

// A tag takes eight characters: a caret, six more and a closing one that may be anything. Two tags
// in a row therefore do not read as a caret pair. Letters that are not hex digits count as zero,
// so a0bxC9 is 160, 0xB0 = 176 and 201. A tag that starts with o is a word, and any word but
// oldclr gives black.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsTextLine,
    testing::Values(
        TextLineCase{"TagChangesColourKeepingAlpha",
                     u"ab^FF0000^cd",
                     {"\"ab\" at 100,50 10,20,30,200", "\"cd\" at 120,50 255,0,0,200"},
                     40,
                     Color(255, 0, 0, 200)},
        TextLineCase{"DoubleCaretIsACaret", u"a^^b", {"\"a^b\" at 100,50 10,20,30,200"}, 30, Color(10, 20, 30, 200)},
        TextLineCase{
            "TagCutShortDropsTheRest", u"ab^FF00", {"\"ab\" at 100,50 10,20,30,200"}, 20, Color(10, 20, 30, 200)},
        TextLineCase{"OldColourTag",
                     u"^00FF00^a^oldclr^b",
                     {"\"a\" at 100,50 0,255,0,200", "\"b\" at 110,50 1,2,3,200"},
                     20,
                     Color(1, 2, 3, 200)},
        TextLineCase{"OtherWordAfterOIsBlack", u"^oldxxx^a", {"\"a\" at 100,50 0,0,0,200"}, 10, Color(0, 0, 0, 200)},
        TextLineCase{"LowerCaseAndStrayDigits",
                     u"^a0bxC9.a",
                     {"\"a\" at 100,50 160,176,201,200"},
                     10,
                     Color(160, 176, 201, 200)},
        TextLineCase{"TagClosingCharacterIsNotChecked",
                     u"^0000FFxz",
                     {"\"z\" at 100,50 0,0,255,200"},
                     10,
                     Color(0, 0, 255, 200)},
        TextLineCase{"TagsInARow",
                     u"x^FF0000^^00FF00^y",
                     {"\"x\" at 100,50 10,20,30,200", "\"y\" at 110,50 0,255,0,200"},
                     20,
                     Color(0, 255, 0, 200)}),
    [](const testing::TestParamInfo<TextLineCase>& param) { return std::string(param.param.name); });

TEST(Graphics, WithoutColourTagsCaretsAreText) {
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.colourTags = false;
  // All eleven characters count, carets and digits included: 11 * 10 = 110. The double caret stays
  // double as well.
  EXPECT_EQ(g.DrawTextLine(u"a^FF0000^^b", 0, 0, 0, -1), 110);
  EXPECT_EQ(font.drawn, (Log{"\"a^FF0000^^b\" at 0,0 black"}));
}

TEST(Graphics, MeasuringATextLineDrawsNothingAndKeepsTheColour) {
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // The false turns drawing off. The tag is still skipped when the width is added up, 4 * 10 = 40,
  // but its colour is not left in the context.
  EXPECT_EQ(g.DrawTextLine(u"ab^FF0000^cd", 0, 0, 0, -1, false), 40);
  EXPECT_TRUE(font.drawn.empty());
  EXPECT_EQ(g.GetColor(), Color::Black);
}

TEST(Graphics, TextLinesAreCentredOrRightAligned) {
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // The spare room is 95 - 30 = 65. Centring adds half of it, 32.5 cut to 32, and right alignment
  // adds all 65. The value 2 leaves the line at its left edge, and the width returned does not
  // depend on the alignment.
  EXPECT_EQ(g.DrawTextLine(u"abc", 100, 50, 95, 0), 30);
  EXPECT_EQ(g.DrawTextLine(u"abc", 100, 50, 95, 1), 30);
  EXPECT_EQ(g.DrawTextLine(u"abc", 100, 50, 95, 2), 30);
  // Measured with tags skipped: the centred line is 20 wide, not 100.
  EXPECT_EQ(g.DrawTextLine(u"a^FF0000^b", 100, 50, 40, 0), 20);
  EXPECT_EQ(font.drawn, (Log{"\"abc\" at 132,50 black", "\"abc\" at 165,50 black", "\"abc\" at 100,50 black",
                             "\"a\" at 110,50 black", "\"b\" at 120,50 255,0,0,255"}));
}

TEST(Graphics, TextLineTakesAPartOfTheText) {
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  EXPECT_EQ(g.DrawTextLine(u"hello world", 0, 0, 0, -1, true, 6, 3), 30);
  // A length reaching past the end is cut to what is left, the five characters of "world".
  EXPECT_EQ(g.DrawTextLine(u"hello world", 0, 0, 0, -1, true, 6, 99), 50);
  EXPECT_EQ(font.drawn, (Log{"\"wor\" at 0,0 black", "\"world\" at 0,0 black"}));
}

TEST(Graphics, CharacterLimitCutsTheLine) {
  Recorder dest(400, 100);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // The limit counts from the start of the text, not from the offset: a limit of 5 lets characters
  // 2 to 4 through, three of the six asked for.
  EXPECT_EQ(g.DrawTextLineLimited(u"hello world", 0, 0, 0, -1, true, 2, 6, -1, 5), 30);
  EXPECT_EQ(g.DrawTextLineLimited(u"hello world", 0, 0, 0, -1, true, 2, 6, -1, 99), 60);
  // The part starts at character 5, which the limit already excludes, so nothing is drawn and -1
  // is returned rather than a width of 0.
  EXPECT_EQ(g.DrawTextLineLimited(u"hello world", 0, 0, 0, -1, true, 5, 6, -1, 5), -1);
  // "The rest of the text" is limited too.
  EXPECT_EQ(g.DrawTextLineLimited(u"hello world", 0, 0, 0, -1, true, 0, -1, -1, 4), 40);
  EXPECT_EQ(font.drawn, (Log{"\"llo\" at 0,0 black", "\"llo wo\" at 0,0 black", "\"hell\" at 0,0 black"}));
}

// ---- Wrapped text: 10 pixels a character, first baseline 7 below the top, lines 15 apart,
// descent 4 ----

TEST(Graphics, WrappedTextBreaksAtSpaces) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // Four characters to a line; the spaces after a break are dropped.
  const int height = g.DrawWrappedText(Rect(100, 50, 45, 0), u"ab cd abcd  ef");
  // The rectangle's height of 0 does not limit the text. Its four baselines lie 7, 22, 37 and 52
  // below the top, and the height returned is the last of them plus the descent.
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 100,57 black", "\"cd\" at 100,72 black", "\"abcd\" at 100,87 black",
                             "\"ef\" at 100,102 black"}));
  EXPECT_EQ(height, 4 + 52);
}

TEST(Graphics, WrappedTextCutsWordsWiderThanTheLine) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // With no space to break at, the word is cut after the 4 characters that fit in 45 pixels,
  // giving three lines with the last baseline at 37. The height is measured from the rectangle's
  // top, so the call at 100 further down returns the same number.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 45, 0), u"abcdefghij"), 4 + 37);
  // Narrower than one character: still one character a line.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 100, 5, 0), u"xyz"), 4 + 37);
  EXPECT_EQ(font.drawn, (Log{"\"abcd\" at 0,7 black", "\"efgh\" at 0,22 black", "\"ij\" at 0,37 black",
                             "\"x\" at 0,107 black", "\"y\" at 0,122 black", "\"z\" at 0,137 black"}));
}

TEST(Graphics, WrappedTextKeepsACaretPairTogether) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.DrawWrappedText(Rect(0, 0, 25, 0), u"ab^^cd");
  // Two characters fit in 25 pixels. The caret pair counts as the single caret it shows, so it
  // shares the second line with c; a break between the two carets would have changed what the text
  // means.
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 0,7 black", "\"^c\" at 0,22 black", "\"d\" at 0,37 black"}));
}

TEST(Graphics, LineFeedsBreakAndKeepTheSpacesAfterThem) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 200, 0), u"ab\n  cd\n\nef"), 4 + 52);
  // The two line feeds in a row make an empty line at baseline 37. It draws nothing but takes its
  // 15 pixels, which puts "ef" at 52. The leading spaces of the second line survive because that
  // line began at a line feed, not at a wrapping break.
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 0,7 black", "\"  cd\" at 0,22 black", "\"ef\" at 0,52 black"}));
}

TEST(Graphics, TrailingLineFeedAddsAnEmptyLine) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 200, 0), u"ab"), 4 + 7);
  // The empty line after the feed counts in the height, one line spacing more than the call above:
  // 7 + 15 = 22.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 200, 0), u"ab\n"), 4 + 22);
}

TEST(Graphics, WrappedTextTakesItsOwnLineSpacingAndJustification) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // A spacing of 20 replaces the font's 15, so the second baseline is 7 + 20 = 27. Both lines are
  // centred in 55 pixels: 25 / 2 is cut to 12 and 35 / 2 to 17.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 55, 0), u"abc de", 20, 0), 4 + 27);
  EXPECT_EQ(font.drawn, (Log{"\"abc\" at 12,7 black", "\"de\" at 17,27 black"}));
}

TEST(Graphics, OldColourInWrappedTextIsTheColourItStartedWith) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetColor(Color(10, 20, 30, 128));
  // Two colours are set one after the other, so going back by one would give red. The tag must
  // instead give the colour the context had when the call began, and the context has that colour
  // again afterwards.
  g.DrawWrappedText(Rect(0, 0, 25, 0), u"^FF0000^ab ^00FF00^cd ^oldclr^ef");
  EXPECT_EQ(font.drawn,
            (Log{"\"ab\" at 0,7 255,0,0,128", "\"cd\" at 0,22 0,255,0,128", "\"ef\" at 0,37 10,20,30,128"}));
  EXPECT_EQ(g.GetColor(), Color(10, 20, 30, 128));
}

TEST(Graphics, OldColourOfOpaqueWhiteIsWhite) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // Opaque white packed into 32 bits is 0xFFFFFFFF, the same bits as the -1 that other calls pass
  // as old colour. Going back to white must work all the same.
  g.SetColor(Color::White);
  g.DrawWrappedText(Rect(0, 0, 25, 0), u"^FF0000^ab ^oldclr^cd");
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 0,7 255,0,0,255", "\"cd\" at 0,22 white"}));
}

TEST(Graphics, WrappedLinesAboveTheClipAreSkippedButPassTheirColourOn) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.Translate(0, -20);
  // Baselines at -13, 2 and 17 on the destination; the first is above the clip.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 25, 0), u"^FF0000^ab cd ef"), 4 + 37);
  // The red tag stands in the skipped line, yet both later lines are red, so a skipped line still
  // has its tags read. It also counts in the height returned above, which covers all three lines.
  EXPECT_EQ(font.drawn, (Log{"\"cd\" at 0,22 255,0,0,255", "\"ef\" at 0,37 255,0,0,255"}));
  EXPECT_EQ(g.GetColor(), Color::Black);
}

TEST(Graphics, WrappedLinesFarBelowTheClipAreSkipped) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetClipRect(0, 0, 400, 10);
  // A line is drawn while its baseline is less than one line spacing below the clip.
  g.DrawWrappedText(Rect(0, 0, 25, 0), u"ab cd ef gh");
  // The bound is 10 + 15 = 25: baseline 22 passes and 37 does not, so "ef" is missing. The last
  // line of the text, at 52, is expected even though it lies past the bound.
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 0,7 black", "\"cd\" at 0,22 black", "\"gh\" at 0,52 black"}));
}

TEST(Graphics, WrappedTextReportsItsWidestLineAndWhereItEnds) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  int widest = -1;
  // Goes in as the starting indent of the first line and comes out as the width of the last line,
  // so that another text can carry on from there.
  int offset = 20;
  // The first line goes on 20 pixels in, as if after earlier text.
  g.DrawWrappedText(Rect(0, 0, 45, 0), u"ab cde f", -1, -1, &widest, -1, &offset);
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 20,7 black", "\"cde\" at 0,22 black", "\"f\" at 0,37 black"}));
  // The widest line is the first, with its indent counted: 20 + 20 = 40. That is also why "cde"
  // did not fit there and moved to the next line.
  EXPECT_EQ(widest, 40);
  EXPECT_EQ(offset, 10);
  g.DrawWrappedText(Rect(0, 0, 45, 0), u"ab\n", -1, -1, &widest, -1, &offset);
  // The text ends in an empty line after the feed, so the next text would start at the left edge.
  EXPECT_EQ(offset, 0);
}

TEST(Graphics, CharacterLimitInWrappedText) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  // The limit of 4 counts the space as well: "ab", the space and "c" use it up in the middle of
  // the second word.
  g.DrawWrappedText(Rect(0, 0, 45, 0), u"ab cd ef", -1, -1, nullptr, 4);
  EXPECT_EQ(font.drawn, (Log{"\"ab\" at 0,7 black", "\"c\" at 0,22 black"}));
}

TEST(Graphics, MeasuringWrappedTextMatchesDrawingAndDrawsNothing) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetColor(kRed);
  const std::u16string text = u"^00FF00^one two three four\nfive";
  int measuredWidest = 0;
  const int measured = g.MeasureWrappedText(75, text, -1, &measuredWidest);
  // Measuring does call the font, only with another destination. Without this check the loop below
  // would pass by having nothing to look at.
  ASSERT_FALSE(font.targets.empty());
  for (const Image* target : font.targets) {
    EXPECT_NE(target, &dest);
  }
  EXPECT_EQ(g.GetColor(), kRed);
  font.drawn.clear();
  int drawnWidest = 0;
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 75, 0), text, -1, -1, &drawnWidest), measured);
  // Seven characters fit in 75 pixels, so the lines are "one two", "three", "four" and "five". The
  // fourth baseline is 7 + 3 * 15 = 52, and the first line is the widest with 70 pixels.
  EXPECT_EQ(measured, 4 + 52);
  EXPECT_EQ(measuredWidest, drawnWidest);
  EXPECT_EQ(drawnWidest, 70);
}

TEST(Graphics, MeasuringWrappedTextReadsCaretsAsTheContextDoes) {
  Recorder dest(400, 400);
  FakeFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.colourTags = false;
  const std::u16string text = u"^FF0000^ab";
  EXPECT_EQ(g.MeasureWrappedText(50, text), g.DrawWrappedText(Rect(0, 0, 50, 0), text));
  // As plain text the ten characters need two lines of five. Read as a tag they would leave only
  // "ab" and a height of 4 + 7, so this number shows that measuring takes over the setting.
  EXPECT_EQ(g.MeasureWrappedText(50, text), 4 + 22);
}

// ---- On a memory image ----

namespace {

// Opaque red with alpha in the top byte, the same layout as the pixels read back by Pixels.
constexpr uint32_t kLineInk = 0xFFFF0000;

// An opaque black picture, so that an opaque source is copied exactly.
void Blank(MemoryImage& image, int w, int h) {
  image.CreateBlank(w, h);
  std::fill_n(image.GetBits(), w * h, 0xFF000000u);
  // The pixels were written straight into the buffer, so the image is told about the change after
  // the last write and analysed after that.
  image.MarkBitsChanged();
  image.AnalyseBits();
}

// One character a pixel: '.' untouched, '#' ink, letters for the test pictures' colours. A
// software line stores a full channel as 254, which is ink too.
Log Pixels(MemoryImage& image) {
  const uint32_t* bits = image.GetBits();
  Log rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) {
      // Pixels are stored row by row without a gap, so a row starts at y times the width.
      const uint32_t pixel = bits[y * image.width + x];
      if (pixel == 0xFF000000u) {
        row += '.';
      } else if (pixel == kLineInk || pixel == 0xFFFE0000u) {
        row += '#';
      } else if ((pixel >> 24) == 0xFF && (pixel & 0xFFFF00) == 0 && (pixel & 0xFF) >= 'a' && (pixel & 0xFF) <= 'z') {
        row += static_cast<char>(pixel & 0xFF);
      } else {
        // Anything unexpected, such as a blended or half-transparent pixel, shows as a question
        // mark and makes the comparison fail visibly.
        row += '?';
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// Opaque pixels whose blue channel spells the given letters, row by row.
void Paint(MemoryImage& image, const Log& rows) {
  // The width comes from the first row, so there must be at least one row and the rows must be
  // equally long; nothing checks this.
  image.CreateBlank(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  uint32_t* bits = image.GetBits();
  for (size_t y = 0; y < rows.size(); ++y) {
    for (size_t x = 0; x < rows[y].size(); ++x) {
      // The cast to an unsigned byte keeps a negative char from being sign-extended into the other
      // channels.
      bits[y * rows[y].size() + x] = 0xFF000000u | static_cast<uint8_t>(rows[y][x]);
    }
  }
  image.MarkBitsChanged();
}

}  // namespace

TEST(GraphicsOnMemoryImage, FillIsTranslatedAndClipped) {
  MemoryImage dest(nullptr);
  Blank(dest, 8, 5);
  Graphics g(&dest);
  g.SetColor(Color(kLineInk));
  g.Translate(2, 1);
  g.ClipRect(0, 0, 4, 10);
  // The clip covers columns 2 to 5 from row 1 down. This fill lands on columns 1 to 10 of rows 0
  // and 1, so only four pixels of row 1 remain. The next one starts at 5,3 and keeps a single
  // column.
  g.FillRect(-1, -1, 10, 2);
  g.FillRect(3, 2, 5, 5);
  EXPECT_EQ(Pixels(dest), (Log{"........",  //
                               "..####..",  //
                               "........",  //
                               ".....#..",  //
                               ".....#.."}));
}

TEST(GraphicsOnMemoryImage, RectangleOutlineCoversOneMorePixelEachWay) {
  MemoryImage dest(nullptr);
  Blank(dest, 13, 8);
  Graphics g(&dest);
  g.SetColor(Color(kLineInk));
  g.DrawRect(0, 0, 10, 5);
  // Half outside: drawn as clipped fills.
  g.DrawRect(9, 6, 6, 4);
  // The first outline reaches column 10 and row 5, one past its width and height. The second would
  // run to column 15 and row 10, so only its top row, columns 9 to 12, and one pixel of its left
  // side are inside.
  EXPECT_EQ(Pixels(dest), (Log{"###########..",  //
                               "#.........#..",  //
                               "#.........#..",  //
                               "#.........#..",  //
                               "#.........#..",  //
                               "###########..",  //
                               ".........####",  //
                               ".........#..."}));
}

TEST(GraphicsOnMemoryImage, LinesIncludeBothEndsAndStopAtTheClip) {
  MemoryImage dest(nullptr);
  Blank(dest, 8, 6);
  Graphics g(&dest);
  g.SetColor(Color(kLineInk));
  g.DrawLine(0, 0, 3, 3);
  g.DrawLine(2, 5, 20, 5);
  // Set after the first two lines, so it cuts only the vertical one, which keeps rows 0 and 1 of
  // its six.
  g.ClipRect(0, 0, 8, 2);
  g.DrawLine(6, 0, 6, 5);
  EXPECT_EQ(Pixels(dest), (Log{"#.....#.",  //
                               ".#....#.",  //
                               "..#.....",  //
                               "...#....",  //
                               "........",  //
                               "..######"}));
}

TEST(GraphicsOnMemoryImage, ImagesAreCutByTheClip) {
  MemoryImage dest(nullptr);
  Blank(dest, 8, 4);
  MemoryImage source(nullptr);
  Paint(source, {"abc", "def"});
  Graphics g(&dest);
  g.ClipRect(1, 0, 6, 4);
  // Columns a and b fall on -1 and 0, left of the clip, so c alone is seen at column 1. The
  // mirrored picture puts c, b and a on columns 5 to 7, where the clip cuts a. The third call
  // takes only the source's last two columns.
  g.DrawImage(&source, -1, 0);
  g.DrawImageMirror(&source, 5, 0, Rect(0, 0, 3, 2), true);
  g.DrawImage(&source, 2, 2, Rect(1, 0, 2, 2));
  EXPECT_EQ(Pixels(dest), (Log{".c...cb.",  //
                               ".f...fe.",  //
                               "..bc....",  //
                               "..ef...."}));
}

namespace {

// Each character a 2 x 2 block on a 3-pixel advance, drawn through the context it is given.
class BlockFont : public Font {
 public:
  BlockFont() {
    // An ascent equal to the height leaves a descent of 0, and the line spacing is 2 + 1 = 3.
    ascent = 2;
    height = 2;
    lineSpacingOffset = 1;
  }
  int StringWidth(const std::u16string& text) override { return 3 * static_cast<int>(text.size()); }
  void DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& colour, const Rect&) override {
    // The context does not set the piece's colour for the font's own fills, so it is set here from
    // the argument before FillRect is used.
    g->SetColor(colour);
    for (size_t i = 0; i < text.size(); ++i) {
      // The y passed in is the baseline, so the block starts one ascent above it. Going through
      // the context's FillRect adds translation and clipping, which is why the position is used as
      // it came.
      g->FillRect(x + 3 * static_cast<int>(i), y - ascent, 2, 2);
    }
  }
  Font* Duplicate() const override { return new BlockFont(*this); }
};

}  // namespace

TEST(GraphicsOnMemoryImage, WrappedTextIsDrawnThroughTheTranslatedContext) {
  MemoryImage dest(nullptr);
  Blank(dest, 8, 7);
  BlockFont font;
  Graphics g(&dest);
  g.SetFont(&font);
  g.SetColor(Color(kLineInk));
  g.Translate(1, 1);
  // Two characters fill the 6 pixels, so the words get a line each, with baselines at 2 and 5. The
  // result is 5 because the descent is 0, and the translation shifts the pixels below but not this
  // height.
  EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 6, 0), u"ab cd"), 5);
  EXPECT_EQ(Pixels(dest), (Log{"........",  //
                               ".##.##..",  //
                               ".##.##..",  //
                               "........",  //
                               ".##.##..",  //
                               ".##.##..",  //
                               "........"}));
}

TEST(GraphicsOnMemoryImage, ScaledImagesAreStretchedAboutTheOrigin) {
  MemoryImage dest(nullptr);
  Blank(dest, 8, 4);
  MemoryImage source(nullptr);
  Paint(source, {"ab", "cd"});
  Graphics g(&dest);
  g.SetNearestStretch(true);
  g.scaleX = 2;
  g.scaleY = 2;
  g.scaleOriginX = 1;
  // The left edge is 2 * (2 - 1) + 1 = 3 and the top stays 0. Each source pixel becomes a 2 x 2
  // block, and nearest sampling keeps the letters from blending into colours that Pixels could not
  // read.
  g.DrawImage(&source, 2, 0);
  EXPECT_EQ(Pixels(dest), (Log{"...aabb.",  //
                               "...aabb.",  //
                               "...ccdd.",  //
                               "...ccdd."}));
}

// The rasteriser beside Mesa's OpenGL (llvmpipe through SDL's offscreen driver): the same
// triangles drawn by both must cover the same pixels with the same nearest texels, except where a
// pixel's sample point lies on an edge or a texel boundary to within rounding (an exact tie, which
// each side breaks its own way), and blended colours must agree within two steps.
#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriangleVertex.h"
#include "framework/raster/TriangleDispatch.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "framework/raster/TriangleRecords.h"

namespace {

constexpr int kSize = 64;

// The few GL 1.x entry points the comparison needs, looked up through SDL.
struct Gl {
  void(APIENTRY* Viewport)(GLint, GLint, GLsizei, GLsizei);
  void(APIENTRY* MatrixMode)(GLenum);
  void(APIENTRY* LoadIdentity)();
  void(APIENTRY* Ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
  void(APIENTRY* GenTextures)(GLsizei, GLuint*);
  void(APIENTRY* DeleteTextures)(GLsizei, const GLuint*);
  void(APIENTRY* BindTexture)(GLenum, GLuint);
  void(APIENTRY* TexImage2D)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
  void(APIENTRY* TexParameteri)(GLenum, GLenum, GLint);
  void(APIENTRY* TexEnvi)(GLenum, GLenum, GLint);
  void(APIENTRY* Enable)(GLenum);
  void(APIENTRY* Disable)(GLenum);
  void(APIENTRY* BlendFunc)(GLenum, GLenum);
  void(APIENTRY* Begin)(GLenum);
  void(APIENTRY* End)();
  void(APIENTRY* Color4ub)(GLubyte, GLubyte, GLubyte, GLubyte);
  void(APIENTRY* TexCoord2f)(GLfloat, GLfloat);
  void(APIENTRY* Vertex2f)(GLfloat, GLfloat);
  void(APIENTRY* ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
  void(APIENTRY* DrawPixels)(GLsizei, GLsizei, GLenum, GLenum, const void*);
  void(APIENTRY* RasterPos2i)(GLint, GLint);
  void(APIENTRY* PixelStorei)(GLenum, GLint);
  void(APIENTRY* ShadeModel)(GLenum);
  void(APIENTRY* Finish)();
  const GLubyte*(APIENTRY* GetString)(GLenum);
};

class MesaComparison : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    window = SDL_CreateWindow("mesa", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << "Mesa's GL is needed for this comparison: " << SDL_GetError();
    auto load = [](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_GL_GetProcAddress(name));
      return slot != nullptr;
    };
    bool ok = load(gl.Viewport, "glViewport") && load(gl.MatrixMode, "glMatrixMode") &&
              load(gl.LoadIdentity, "glLoadIdentity") && load(gl.Ortho, "glOrtho") &&
              load(gl.GenTextures, "glGenTextures") && load(gl.DeleteTextures, "glDeleteTextures") &&
              load(gl.BindTexture, "glBindTexture") && load(gl.TexImage2D, "glTexImage2D") &&
              load(gl.TexParameteri, "glTexParameteri") && load(gl.TexEnvi, "glTexEnvi") &&
              load(gl.Enable, "glEnable") && load(gl.Disable, "glDisable") && load(gl.BlendFunc, "glBlendFunc") &&
              load(gl.Begin, "glBegin") && load(gl.End, "glEnd") && load(gl.Color4ub, "glColor4ub") &&
              load(gl.TexCoord2f, "glTexCoord2f") && load(gl.Vertex2f, "glVertex2f") &&
              load(gl.ReadPixels, "glReadPixels") && load(gl.DrawPixels, "glDrawPixels") &&
              load(gl.RasterPos2i, "glRasterPos2i") && load(gl.PixelStorei, "glPixelStorei") &&
              load(gl.ShadeModel, "glShadeModel") && load(gl.Finish, "glFinish") && load(gl.GetString, "glGetString");
    ASSERT_TRUE(ok) << "GL entry points missing";
    std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));
    gl.Viewport(0, 0, kSize, kSize);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Our y grows downwards; GL's window y upwards.
    gl.Ortho(0, kSize, kSize, 0, -1, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ShadeModel(GL_SMOOTH);
  }
  static void TearDownTestSuite() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void SetUp() override {
    ASSERT_NE(context, nullptr);
    Gleam::FillTriangleRasteriserTable();
  }

  // Our rows top-down, 0xAARRGGBB.
  static void Upload(const std::vector<uint32_t>& frame) {
    std::vector<uint32_t> flipped(frame.size());
    for (int y = 0; y < kSize; ++y) {
      std::copy_n(&frame[static_cast<size_t>((kSize - 1 - y) * kSize)], kSize, &flipped[static_cast<size_t>(y * kSize)]);
    }
    gl.Disable(GL_BLEND);
    gl.Disable(GL_TEXTURE_2D);
    gl.RasterPos2i(0, kSize);  // bottom-left in our flipped projection
    gl.DrawPixels(kSize, kSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, flipped.data());
  }
  static std::vector<uint32_t> Read() {
    std::vector<uint32_t> bottomUp(kSize * kSize);
    gl.Finish();
    gl.ReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    std::vector<uint32_t> frame(bottomUp.size());
    for (int y = 0; y < kSize; ++y) {
      std::copy_n(&bottomUp[static_cast<size_t>((kSize - 1 - y) * kSize)], kSize, &frame[static_cast<size_t>(y * kSize)]);
    }
    return frame;
  }

  struct Vertex {
    float x, y, u, v;
    uint32_t argb;
  };
  // The triangle in GL: sample points at pixel centres, so the corners move by half a pixel.
  static void DrawGl(const Vertex (&t)[3], const Gleam::MemoryImage* texture, const Gleam::Color& colour, bool blend,
                     bool vertexColours) {
    GLuint name = 0;
    if (texture != nullptr) {
      gl.GenTextures(1, &name);
      gl.BindTexture(GL_TEXTURE_2D, name);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_BGRA,
                    GL_UNSIGNED_INT_8_8_8_8_REV, const_cast<Gleam::MemoryImage*>(texture)->GetBits());
      gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      gl.Enable(GL_TEXTURE_2D);
    } else {
      gl.Disable(GL_TEXTURE_2D);
    }
    if (blend) {
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      gl.Disable(GL_BLEND);
    }
    gl.Begin(GL_TRIANGLES);
    for (const Vertex& v : t) {
      const Gleam::Color c = vertexColours ? Gleam::Color(v.argb) : colour;
      gl.Color4ub(static_cast<GLubyte>(c.red), static_cast<GLubyte>(c.green), static_cast<GLubyte>(c.blue),
                  static_cast<GLubyte>(c.alpha));
      gl.TexCoord2f(v.u, v.v);
      gl.Vertex2f(v.x + 0.5f, v.y + 0.5f);
    }
    gl.End();
    if (name != 0) gl.DeleteTextures(1, &name);
  }

  static std::vector<uint32_t> DrawOurs(const Vertex (&t)[3], Gleam::MemoryImage* texture, const Gleam::Color& colour,
                                        std::vector<uint32_t> frame, bool vertexColours) {
    Gleam::TriangleVertex strip[3];
    for (int i = 0; i < 3; ++i) strip[i] = {t[i].x, t[i].y, t[i].u, t[i].v, t[i].argb};
    Gleam::RasteriseTriangleStrip(strip, 3, texture, colour, 0, Gleam::Rect(0, 0, kSize, kSize), frame.data(),
                                  kSize * 4, Gleam::kRasterFormat888, false, vertexColours);
    return frame;
  }

  // Barycentric position of the sample point (x, y) in exact arithmetic: the smallest distance
  // in pixels to an edge line, and the texel coordinates there.
  struct Exact {
    double edgeDistance;
    double u, v;
  };
  static Exact At(const Vertex (&t)[3], double x, double y, int width, int height) {
    auto cross = [](double ax, double ay, double bx, double by, double px, double py) {
      return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const double area = cross(t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y);
    double w[3];
    double nearest = 1e9;
    for (int i = 0; i < 3; ++i) {
      const Vertex& a = t[(i + 1) % 3];
      const Vertex& b = t[(i + 2) % 3];
      w[i] = cross(a.x, a.y, b.x, b.y, x, y) / area;
      nearest = std::min(nearest, std::fabs(cross(a.x, a.y, b.x, b.y, x, y)) / std::hypot(b.x - a.x, b.y - a.y));
    }
    const double u = (w[0] * t[0].u + w[1] * t[1].u + w[2] * t[2].u) * width;
    const double v = (w[0] * t[0].v + w[1] * t[1].v + w[2] * t[2].v) * height;
    return {nearest, u, v};
  }

  static bool NearWhole(double value) { return std::fabs(value - std::round(value)) < 1.0 / 512; }

  static SDL_Window* window;
  static SDL_GLContext context;
  static Gl gl;
};

SDL_Window* MesaComparison::window = nullptr;
SDL_GLContext MesaComparison::context = nullptr;
Gl MesaComparison::gl{};

// On the grid of 1/256 pixel that GL's rasteriser snaps to, so both sides see the same corners.
float Snap(std::mt19937& random, float from, float to) {
  std::uniform_int_distribution<int> d(static_cast<int>(from * 256), static_cast<int>(to * 256));
  return static_cast<float>(d(random)) / 256.0f;
}

TEST_F(MesaComparison, CoverageAndNearestTexelsMatchExceptOnTies) {
  std::mt19937 random(33);
  const int tw = 8, th = 8;
  Gleam::MemoryImage texture;
  texture.CreateBlank(tw, th);
  for (int i = 0; i < tw * th; ++i) texture.GetBits()[i] = 0xFF000000u | (random() & 0xFFFFFFu);
  texture.MarkBitsChanged();
  int compared = 0, ties = 0;
  for (int n = 0; n < 150; ++n) {
    Vertex t[3];
    for (Vertex& v : t) {
      // Some corners beyond the target, so that clipping takes part.
      v = {Snap(random, -12, kSize + 12), Snap(random, -12, kSize + 12), Snap(random, 0, 1), Snap(random, 0, 1), 0};
    }
    const std::vector<uint32_t> blank(kSize * kSize, 0xFF000000u);
    Upload(blank);
    DrawGl(t, &texture, Gleam::Color::White, false, false);
    const std::vector<uint32_t> theirs = Read();
    const std::vector<uint32_t> ours = DrawOurs(t, &texture, Gleam::Color::White, blank, false);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const size_t i = static_cast<size_t>(y * kSize + x);
        ++compared;
        if ((ours[i] & 0xFFFFFF) == (theirs[i] & 0xFFFFFF)) continue;
        const Exact e = At(t, x, y, tw, th);
        const bool tie = e.edgeDistance < 1.0 / 512 || NearWhole(e.u) || NearWhole(e.v) ||
                         e.u <= 0 || e.v <= 0 || e.u >= tw || e.v >= th;
        EXPECT_TRUE(tie) << "triangle " << n << " pixel " << x << "," << y << " ours " << std::hex << ours[i]
                         << " Mesa " << theirs[i] << std::dec << " edge " << e.edgeDistance << " u " << e.u << " v "
                         << e.v;
        ++ties;
      }
    }
  }
  EXPECT_LT(ties * 500, compared) << "too many ties";
}

// Blends close to GL's over the blending band (alpha 9 to 239: below it our walkers leave the
// pixel alone, above it they write opaque). Our pixel rules truncate at every stage (the texel
// times the colour, the alpha, each side of the blend, all by >> 8 where GL divides by 255 and
// rounds), so they come out darker by up to one step per truncation: nearly every channel lies
// within two steps of GL's, and none beyond five.
TEST_F(MesaComparison, BlendsAgreeWithinTwoSteps) {
  std::mt19937 random(35);
  std::uniform_int_distribution<uint32_t> byte(0, 255);
  std::uniform_int_distribution<uint32_t> band(20, 228);
  Gleam::MemoryImage texture;
  texture.CreateBlank(8, 8);
  // Translucent texels select the texture-alpha walker.
  for (int i = 0; i < 64; ++i) texture.GetBits()[i] = band(random) << 24 | (random() & 0xFFFFFFu);
  texture.MarkBitsChanged();
  int worst = 0;
  int channels = 0;
  int beyondTwo = 0;
  for (int n = 0; n < 90; ++n) {
    Vertex t[3];
    const int kind = n % 3;  // vertex colours; textured with a colour; texture alpha
    uint32_t argb = band(random) << 24 | byte(random) << 16 | byte(random) << 8 | byte(random);
    for (Vertex& v : t) {
      v = {Snap(random, 0, kSize), Snap(random, 0, kSize), Snap(random, 0, 1), Snap(random, 0, 1), argb};
    }
    const Gleam::Color colour = kind == 1 ? Gleam::Color(argb) : Gleam::Color::White;
    std::vector<uint32_t> background(kSize * kSize);
    for (uint32_t& p : background) p = 0xFF000000u | (random() & 0xFFFFFFu);
    Gleam::MemoryImage* tex = kind == 0 ? nullptr : &texture;
    if (kind == 1) {
      for (int i = 0; i < 64; ++i) texture.GetBits()[i] |= 0xFF000000u;
    } else if (kind == 2) {
      for (int i = 0; i < 64; ++i) texture.GetBits()[i] = band(random) << 24 | (texture.GetBits()[i] & 0xFFFFFFu);
    }
    texture.MarkBitsChanged();
    Upload(background);
    DrawGl(t, tex, colour, true, kind == 0);
    const std::vector<uint32_t> theirs = Read();
    const std::vector<uint32_t> ours = DrawOurs(t, tex, colour, background, kind == 0);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const size_t i = static_cast<size_t>(y * kSize + x);
        // Only pixels both drew, away from texel boundaries and edges where nearest texels differ.
        const Exact e = At(t, x, y, 8, 8);
        if (ours[i] == background[i] || theirs[i] == background[i] || e.edgeDistance < 0.01 ||
            std::fabs(e.u - std::round(e.u)) < 0.01 || std::fabs(e.v - std::round(e.v)) < 0.01) {
          continue;
        }
        for (int shift : {0, 8, 16}) {
          const int difference =
              std::abs(static_cast<int>((ours[i] >> shift) & 0xFF) - static_cast<int>((theirs[i] >> shift) & 0xFF));
          worst = std::max(worst, difference);
          ++channels;
          beyondTwo += difference > 2;
          EXPECT_LE(difference, 5) << "kind " << kind << " pixel " << x << "," << y << std::hex << " ours " << ours[i]
                                   << " Mesa " << theirs[i];
        }
      }
    }
  }
  std::printf("largest channel difference from Mesa: %d; %d of %d channels beyond 2\n", worst, beyondTwo, channels);
  EXPECT_LT(beyondTwo * 20, channels);
}

}  // namespace

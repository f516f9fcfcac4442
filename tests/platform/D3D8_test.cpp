/*
 * Drives the platform layer's Direct3D 8 interface against a 64 x 48 window and judges it by
 * result codes and by pixels read back from the back buffer. The fixture opens a window and a
 * Direct3D object for each test; the test then calls Create to get a device. Drawing tests go
 * through BeginScene, Standard, Fill and EndScene, then take the picture with Frame and look up
 * pixels with At, which needs the width Frame stored. Faults and altered caps come from hooks
 * shared by the whole process, so TearDown clears them before the next test.
 */
#include "platform/D3D8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Window.h"
#include "platform/WindowSdl.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using namespace platform;

namespace {

// The field order has to match kFormat, because the device reads vertices as raw memory with
// sizeof(Vertex) as the stride: 16 bytes of position, 8 of colours and 8 of texture coordinates
// make 32.
struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
// XYZRHW means the positions are already in screen pixels, so no test has to set a transform or a
// viewport.
constexpr uint32_t kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// A quad covering pixels [x, x + w) x [y, y + h) by the pixel-centre rule: corners half a pixel
// up and left.
void Quad(Vertex out[4], float x, float y, float w, float h, uint32_t colour) {
  // With x = 10 and w = 7 the edges lie at 9.5 and 16.5, so exactly the pixel centres 10 to 16
  // fall inside and none sits on an edge, where the fill rule would have to decide.
  const float l = x - 0.5f, t = y - 0.5f, r = l + w, b = t + h;
  // Top left, top right, bottom left, bottom right: the order a triangle strip needs to make the
  // quad from two triangles. The texture coordinates run from 0 to 1 over the quad, whatever its
  // size.
  out[0] = {l, t, 0, 1, colour, 0, 0, 0};
  out[1] = {r, t, 0, 1, colour, 0, 1, 0};
  out[2] = {l, b, 0, 1, colour, 0, 0, 1};
  out[3] = {r, b, 0, 1, colour, 0, 1, 1};
}

// Owns the window, the Direct3D object and the device as raw handles and gives them back in
// TearDown. A test that releases the device itself must also set the pointer to null.
class D3D8Test : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so that SDL finds its drivers chosen before a
  // window is opened. The last argument overwrites values already set by the caller's environment.
  static void SetUpTestSuite() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    // A skip or a failed assertion here keeps the test body from running, but TearDown still runs,
    // which is why it checks each handle.
    if (!video_available()) GTEST_SKIP() << "no video driver";
    register_window_class("D3D8Test", false, &default_window_proc);
    WindowDesc desc;
    desc.class_name = "D3D8Test";
    desc.client_width = 64;
    desc.client_height = 48;
    window = open_window(desc);
    ASSERT_NE(window, kNoWindowId);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  void TearDown() override {
    // Hooks go first so that no injected fault is active during the clean-up. The device is
    // released before the Direct3D object that made it and the window it draws in.
    set_d3d_test_hooks({});
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
    if (window != kNoWindowId) close_window(window);
    clear_messages();
  }
  // The back buffer size is separate from the window's 64 x 48 client area, which lets tests ask
  // for 40 x 30 or 32 x 16 and see that the parameters decide.
  D3DPresentParameters Params(uint32_t width = 64, uint32_t height = 48) const {
    D3DPresentParameters params;
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.swapEffect = D3DSWAPEFFECT_COPY;
    params.deviceWindow = window;
    params.windowed = true;
    return params;
  }
  // Writes straight into the fixture's device pointer, so a test may repeat the call only while
  // the earlier attempts have failed; a second success would lose the first device.
  D3DResult Create(uint32_t width = 64, uint32_t height = 48) {
    D3DPresentParameters params = Params(width, height);
    return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                             &params, &device);
  }
  // The states the framework draws with: alpha blending, the texture modulated by the colour.
  void Standard() {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Without culling, the winding of a quad's triangles has no say in whether it is drawn.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // In Direct3D 8 a vertex format code passed here selects the fixed-function pipeline, and
    // DrawPrimitiveUP then reads its vertices by that format.
    device->SetVertexShader(kFormat);
  }
  // Needs an open scene and a vertex format already set. A failed assertion leaves only this
  // helper, so the calling test goes on after it.
  void Fill(float x, float y, float w, float h, uint32_t colour) {
    Vertex quad[4];
    Quad(quad, x, y, w, h, colour);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  }
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Pixels come back
  // as 0x00RRGGBB, so the tests compare against colours without an alpha byte.
  std::vector<uint32_t> Frame() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_EQ(device->ReadBackBuffer(pixels, w, h), D3D_OK);
    frameWidth = w;
    return pixels;
  }
  // Rows follow each other from the top without padding: in a frame 64 wide, (1, 1) is index 65.
  // The coordinates are not checked against the frame.
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(frameWidth) + static_cast<size_t>(x)];
  }

  WindowId window = kNoWindowId;
  Direct3D8* d3d = nullptr;
  Direct3DDevice8* device = nullptr;
  int frameWidth = 0;

 private:
  // The device even on Mesa's software rasteriser, asked for before the window it draws in is
  // made (with GL only when the device may be wanted).
  testing_support::ScopedEnv forced{"VAROK_FORCE_GL", "1"};
};

TEST(D3D8SoftwareRenderer, MesaSoftwareRenderersAreRecognised) {
  for (const char* name : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer", "Mesa swrast"}) {
    EXPECT_TRUE(d3d_software_renderer(name)) << name;
  }
  // These are hardware renderers whose names also contain "LLVM" or "Mesa", so neither word alone
  // may count as a sign of software rendering.
  for (const char* name : {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)", "Mesa Intel(R) UHD Graphics 620"}) {
    EXPECT_FALSE(d3d_software_renderer(name)) << name;
  }
  EXPECT_FALSE(d3d_software_renderer(nullptr));
}

// A device folder with or without the nodes a GL driver draws through on a graphics card.
TEST(D3D8GraphicsDevice, OnlyACardOrRenderNodeCountsAsAGraphicsDevice) {
  struct Case {
    std::vector<const char*> nodes;
    bool present;
  };
  // The negative rows come close on purpose: a folder below dri with no node in it, and a render
  // node's name under the wrong folder.
  const Case cases[] = {
      {{}, false},
      {{"dri/by-path/"}, false},
      {{"null", "dri_not/renderD128"}, false},
      {{"dri/renderD128"}, true},
      {{"dri/card0"}, true},
      {{"nvidiactl"}, true},
      {{"dxg"}, true},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the nodes of one row from counting in the next.
    testing_support::TempFolder dev;
    std::string named;
    for (const char* node : c.nodes) {
      const std::filesystem::path path = std::filesystem::path(dev.path()) / node;
      named += std::string(node) + " ";
      std::filesystem::create_directories(path.parent_path());
      // A name ending in a slash has an empty file name and stands for a folder alone, which
      // create_directories has already made.
      if (path.filename().empty()) continue;
      std::ofstream(path).put('\n');
    }
    EXPECT_EQ(graphics_device_present(dev.path()), c.present) << named;
  }
}

// Headless, the GL is Mesa's software rasteriser: no device unless the tests ask for one.
TEST_F(D3D8Test, SoftwareGlIsRefusedWithItsReasonUnlessForced) {
  {
    // Takes the variable away for this block only; the fixture's "1" has to be back for the last
    // Create, which expects success.
    testing_support::ScopedEnv notForced{"VAROK_FORCE_GL", std::nullopt};
    EXPECT_EQ(Create(), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(device, nullptr);
  }
  const std::string reason = d3d_refusal_reason();
  EXPECT_NE(reason.find("rasterises in software"), std::string::npos) << reason;
  // Known from then on: the display copies frames without GL, and a refusal asked again (made
  // without a context) gives the same reason.
  EXPECT_TRUE(gl_renders_in_software(window));
  {
    // The value counts, not just the presence of the variable: "0" is refused like an unset one.
    testing_support::ScopedEnv zero{"VAROK_FORCE_GL", "0"};
    EXPECT_EQ(Create(), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d_refusal_reason(), reason);
  }
  EXPECT_EQ(Create(), D3D_OK);
  // A success wipes the earlier reason, so a caller doesn't read a stale refusal.
  EXPECT_EQ(d3d_refusal_reason(), "");
}

TEST_F(D3D8Test, CreatedDeviceHasAClearedBackBufferOfTheAskedSize) {
  // Differs from the window's 64 x 48, so a back buffer sized after the window would fail.
  ASSERT_EQ(Create(40, 30), D3D_OK);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_EQ(device->ReadBackBuffer(pixels, w, h), D3D_OK);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
}

TEST_F(D3D8Test, OnlyOurSdkVersionGivesDirect3D) {
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
}

TEST_F(D3D8Test, CreationFailsWithTheCodeOfItsCause) {
  struct Case {
    const char* name;
    uint32_t deviceType;
    bool badWindow;
    D3DResult injected;
    D3DResult expected;
  };
  // Each row has one cause of failure and is otherwise a valid request, so the code returned can
  // be put down to that cause.
  const Case cases[] = {
      {"reference device", D3DDEVTYPE_REF, false, D3D_OK, D3DERR_NOTAVAILABLE},
      {"no such window", D3DDEVTYPE_HAL, true, D3D_OK, D3DERR_INVALIDCALL},
      {"injected fault", D3DDEVTYPE_HAL, false, D3DERR_OUTOFVIDEOMEMORY, D3DERR_OUTOFVIDEOMEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const D3DResult injected = c.injected;
    // Returning D3D_OK lets the call go on as usual, so the first two rows pass the hook untouched
    // and fail in CreateDevice itself. The value is captured by copy because the hook stays
    // installed beyond this line.
    set_d3d_test_hooks({[injected](D3DCall call) { return call == D3DCall::CreateDevice ? injected : D3D_OK; }, {}});
    D3DPresentParameters params = Params();
    if (c.badWindow) params.deviceWindow = window + 1000;
    Direct3DDevice8* made = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, c.deviceType, c.badWindow ? window + 1000 : window, 0, &params, &made),
              c.expected);
    EXPECT_EQ(made, nullptr);
  }
}

TEST_F(D3D8Test, InjectedCreateGivesNoDirect3D) {
  // SetUp made the fixture's own Direct3D object before this hook was installed, so only the call
  // below is affected.
  set_d3d_test_hooks({[](D3DCall call) { return call == D3DCall::Create ? D3DERR_NOTAVAILABLE : D3D_OK; }, {}});
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
}

TEST_F(D3D8Test, CapsReportTheTextureSizeAndTheHookMayChangeThem) {
  ASSERT_EQ(Create(), D3D_OK);
  D3DCaps8 caps;
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_GE(caps.maxTextureWidth, 2048u);
  EXPECT_EQ(caps.maxTextureAspectRatio, 0u);
  // Installed after the device was made and still effective, so the caps pass through the hook
  // when they are asked for. The empty first member injects no faults.
  set_d3d_test_hooks({{}, [](D3DCaps8& c) { c.maxTextureWidth = 0; }});
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.maxTextureWidth, 0u);
}

TEST_F(D3D8Test, FilledQuadsCoverExactlyTheirPixels) {
  ASSERT_EQ(Create(), D3D_OK);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  Standard();
  device->SetTexture(0, nullptr);
  Fill(10, 5, 7, 3, 0xFFFF8000);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  const auto pixels = Frame();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // Half-open ranges, 7 x 3 = 21 pixels. Checking the whole frame catches a quad shifted by
      // half a pixel as an extra or missing row or column.
      const bool inside = x >= 10 && x < 17 && y >= 5 && y < 8;
      ASSERT_EQ(At(pixels, x, y), inside ? 0xFF8000u : 0u) << x << "," << y;
    }
}

TEST_F(D3D8Test, BlendModesCombineWithTheBackBuffer) {
  struct Case {
    const char* name;
    uint32_t source, dest;
    uint32_t colour;
    uint32_t expected;  // over a background of 0x404040
  };
  // Half alpha is 0x80 / 255 = 0.502, so white over 0x40 gives 128 + 31.9 = 159.9, stored as 0x9F
  // or 0xA0. Additive sums each channel: 0x30 + 0x40 = 0x70. Multiply scales the background by the
  // source colour.
  const Case cases[] = {
      {"alpha blend, half", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80FFFFFF, 0x9F9F9F},
      {"additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF302010, 0x706050},
      {"multiply by white", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFFFFFFFF, 0x404040},
      {"multiply by black", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF000000, 0x000000},
  };
  ASSERT_EQ(Create(), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the background for each case, since blending onto the previous result would change
    // the sums.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Standard();
    // Has to follow Standard, which sets both blend factors itself.
    device->SetRenderState(D3DRS_SRCBLEND, c.source);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest);
    Fill(0, 0, 4, 4, c.colour);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const auto pixels = Frame();
    const uint32_t got = At(pixels, 1, 1);
    // Blue, green and red are compared apart, each with a tolerance of one step for rounding in
    // the blender.
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((got >> shift) & 0xFF);
      const int b = static_cast<int>((c.expected >> shift) & 0xFF);
      EXPECT_NEAR(a, b, 1) << std::hex << got;
    }
  }
}

TEST_F(D3D8Test, TexturedQuadMapsTexelsOneToOneInEveryFormat) {
  struct Case {
    uint32_t format;
    uint32_t texel;     // as stored
    uint32_t black;     // opaque black as stored
    uint32_t expected;  // on screen
  };
  // Narrow channels widen to the full range: 0xF8C4 holds alpha F, red 8, green C and blue 4, and
  // repeating each digit gives 0x88CC44. R5G6B5 has no alpha, so its opaque black is plain zero.
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0xFF123456, 0xFF000000, 0x123456},
      {D3DFMT_A4R4G4B4, 0xF8C4, 0xF000, 0x88CC44},
      {D3DFMT_R5G6B5, 0xF800, 0x0000, 0xFF0000},
  };
  ASSERT_EQ(Create(), D3D_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Direct3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const int bytes = d3d_format_bytes(c.format);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // The top-left texel alone carries the colour; the rest stay black and opaque.
        const uint32_t value = x == 0 && y == 0 ? c.texel : c.black;
        // Copies the low bytes of the value, which come first on a little-endian machine, so one
        // line serves 2-byte and 4-byte formats. Rows advance by the pitch, which may be more than
        // 4 * bytes.
        std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * bytes, &value,
                    static_cast<size_t>(bytes));
      }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Standard();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    // Four texels over four pixels put each pixel centre on a texel centre, and white modulation
    // leaves the texel's colour as it is.
    Fill(20, 10, 4, 4, 0xFFFFFFFF);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetTexture(0, nullptr);
    texture->Release();
    const auto pixels = Frame();
    // The neighbours to the right, below and left must stay black: a shift by a texel or a blend
    // between texels would bring colour into them.
    EXPECT_EQ(At(pixels, 20, 10), c.expected);
    EXPECT_EQ(At(pixels, 21, 10), 0u);
    EXPECT_EQ(At(pixels, 20, 11), 0u);
    EXPECT_EQ(At(pixels, 19, 10), 0u);
  }
}

TEST_F(D3D8Test, DrawingOutsideAScenePresentingInsideOneAreInvalid) {
  ASSERT_EQ(Create(), D3D_OK);
  Vertex quad[4];
  Quad(quad, 0, 0, 2, 2, 0xFFFFFFFF);
  device->SetVertexShader(kFormat);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // The refused second BeginScene leaves the first scene open, as the EndScene below still
  // succeeds.
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), D3D_OK);
}

TEST_F(D3D8Test, ResetTakesTheNewSizeAndKeepsTextures) {
  ASSERT_EQ(Create(), D3D_OK);
  Direct3DTexture8* texture = nullptr;
  // Managed textures survive a Reset in Direct3D 8; the lock after it shows that this one is still
  // usable.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DPresentParameters params = Params(32, 16);
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  ASSERT_EQ(device->ReadBackBuffer(pixels, w, h), D3D_OK);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  D3DLockedRect locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  texture->Release();
}

TEST_F(D3D8Test, InjectedFaultsFailTheirCallOnly) {
  ASSERT_EQ(Create(), D3D_OK);
  // The hook is asked with the kind of call, so a lost device reported by TestCooperativeLevel
  // doesn't stop the scene calls.
  set_d3d_test_hooks(
      {[](D3DCall call) { return call == D3DCall::TestCooperativeLevel ? D3DERR_DEVICELOST : D3D_OK; }, {}});
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->EndScene(), D3D_OK);
}

TEST_F(D3D8Test, ATextureMayOutliveItsDevice) {
  ASSERT_EQ(Create(), D3D_OK);
  Direct3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  device->Release();
  // Keeps TearDown from releasing the device a second time.
  device = nullptr;
  D3DLockedRect locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Locking needs no device, but handing the pixels back does, so the loss shows at the unlock.
  // The texture still has to be released by its holder.
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_DEVICELOST);
  texture->Release();
}

TEST_F(D3D8Test, ATextureLetGoOnAnotherThreadLeavesTheContextAlone) {
  ASSERT_EQ(Create(), D3D_OK);
  const uint32_t before = device->GetAvailableTextureMem();
  Direct3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  // One level of 64 x 64 texels at 4 bytes each takes 16384 bytes from the count.
  EXPECT_EQ(device->GetAvailableTextureMem(), before - 64 * 64 * 4);
  // The join makes sure the release is over before the count is read; the memory is given back at
  // once, ahead of the next scene.
  std::thread([texture] { texture->Release(); }).join();
  EXPECT_EQ(device->GetAvailableTextureMem(), before);
  // The name goes at the device's next scene, on its own thread.
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  Standard();
  Fill(0, 0, 4, 4, 0xFFFFFFFF);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(At(Frame(), 1, 1), 0xFFFFFFu);
}

TEST_F(D3D8Test, ResultNamesAreTheSymbolicOnes) {
  EXPECT_STREQ(d3d_result_name(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(d3d_result_name(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  // A code without a name gives null rather than a placeholder text, so callers have to check
  // before printing it.
  EXPECT_EQ(d3d_result_name(MakeD3DError(1)), nullptr);
}

}  // namespace

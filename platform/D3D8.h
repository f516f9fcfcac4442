#pragma once
// Our Direct3D 8: the part of it that the framework's 3D device talks to, drawn with OpenGL
// (compatibility profile, GL 2.1-level calls) in a context on the SDL window. The framework keeps
// Direct3D's vocabulary (render and texture-stage states, formats, pre-transformed vertices,
// result codes) so that its 3D code reads as the device it was made for; the numbers are ours,
// chosen where Direct3D has well-known ones.
//
//   platform::Direct3D8* d3d = platform::Direct3DCreate8(platform::D3D_SDK_VERSION);
//   platform::D3DPresentParameters params{};  // size, format, swap effect, window, windowed
//   platform::Direct3DDevice8* device = nullptr;
//   d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device);
//   device->BeginScene(); ... device->DrawPrimitiveUP(...); device->EndScene();
//   device->Present(nullptr, nullptr, 0, nullptr);
//
// Rendering follows Direct3D 8's rules, not OpenGL's: pixel centres lie at integer coordinates
// (a quad that should cover pixels 0..w-1 exactly runs from -0.5 to w-0.5), y grows downwards,
// texel centres lie at (i + 0.5) / size. The back buffer is an off-screen target of the
// requested size; Present copies it into the window, scaled and letter-boxed when the window is
// larger (full screen), and keeps it, as Direct3D's copy swap effects do.
//
// Objects are reference counted: whoever creates an object holds one reference, Release drops
// it and deletes the object at zero. Textures keep a system copy (the managed pool), so they
// survive Reset. Every call belongs to the thread that created the device (the main thread).
#include <atomic>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

#include "platform/Window.h"

namespace platform {

using D3DResult = int32_t;

constexpr D3DResult MakeD3DError(uint32_t code) { return static_cast<D3DResult>(0x88760000u | code); }
// Success codes have the top bit clear, as with every COM result.
constexpr bool D3DFailed(D3DResult result) { return result < 0; }

inline constexpr uint32_t D3D_SDK_VERSION = 220;

inline constexpr D3DResult D3D_OK = 0;
inline constexpr D3DResult D3DERR_GENERIC = static_cast<D3DResult>(0x80004005u);        // E_FAIL
inline constexpr D3DResult D3DERR_OUTOFMEMORY = static_cast<D3DResult>(0x8007000Eu);    // E_OUTOFMEMORY
inline constexpr D3DResult D3DERR_INVALIDARG = static_cast<D3DResult>(0x80070057u);     // E_INVALIDARG
inline constexpr D3DResult D3DERR_WRONGTEXTUREFORMAT = MakeD3DError(2072);
inline constexpr D3DResult D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DError(2073);
inline constexpr D3DResult D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DError(2082);
inline constexpr D3DResult D3DERR_DRIVERINTERNALERROR = MakeD3DError(2087);
inline constexpr D3DResult D3DERR_OUTOFVIDEOMEMORY = MakeD3DError(380);
inline constexpr D3DResult D3DERR_NOTFOUND = MakeD3DError(2150);
inline constexpr D3DResult D3DERR_DEVICELOST = MakeD3DError(2152);
inline constexpr D3DResult D3DERR_DEVICENOTRESET = MakeD3DError(2153);
inline constexpr D3DResult D3DERR_NOTAVAILABLE = MakeD3DError(2154);
inline constexpr D3DResult D3DERR_INVALIDDEVICE = MakeD3DError(2155);
inline constexpr D3DResult D3DERR_INVALIDCALL = MakeD3DError(2156);

// The symbolic name of a code above ("D3DERR_DEVICELOST", "E_OUTOFMEMORY"); nullptr for another.
const char* d3d_result_name(D3DResult result);

// Devices.
inline constexpr uint32_t D3DADAPTER_DEFAULT = 0;
inline constexpr uint32_t D3DDEVTYPE_HAL = 1;
inline constexpr uint32_t D3DDEVTYPE_REF = 2;
inline constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

inline constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
inline constexpr uint32_t D3DSWAPEFFECT_FLIP = 2;
inline constexpr uint32_t D3DSWAPEFFECT_COPY = 3;
inline constexpr uint32_t D3DSWAPEFFECT_COPY_VSYNC = 4;

inline constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr uint32_t D3DPRESENT_INTERVAL_ONE = 1;
inline constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// Pixel formats.
inline constexpr uint32_t D3DFMT_UNKNOWN = 0;
inline constexpr uint32_t D3DFMT_A8R8G8B8 = 21;
inline constexpr uint32_t D3DFMT_X8R8G8B8 = 22;
inline constexpr uint32_t D3DFMT_R5G6B5 = 23;
inline constexpr uint32_t D3DFMT_A4R4G4B4 = 26;
inline constexpr uint32_t D3DFMT_P8 = 41;
// Bytes per texel of a texture format; 0 for one that textures cannot have here.
int d3d_format_bytes(uint32_t format);

inline constexpr uint32_t D3DPOOL_DEFAULT = 0;
inline constexpr uint32_t D3DPOOL_MANAGED = 1;
inline constexpr uint32_t D3DPOOL_SYSTEMMEM = 2;

inline constexpr uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;
inline constexpr uint32_t D3DCLEAR_STENCIL = 0x4;

inline constexpr uint32_t D3DLOCK_READONLY = 0x10;
inline constexpr uint32_t D3DLOCK_NOSYSLOCK = 0x800;
inline constexpr uint32_t D3DLOCK_DISCARD = 0x2000;

// Primitives.
inline constexpr uint32_t D3DPT_POINTLIST = 1;
inline constexpr uint32_t D3DPT_LINELIST = 2;
inline constexpr uint32_t D3DPT_LINESTRIP = 3;
inline constexpr uint32_t D3DPT_TRIANGLELIST = 4;
inline constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
inline constexpr uint32_t D3DPT_TRIANGLEFAN = 6;

// Vertex formats: what a vertex holds, in this order. Positions given with XYZRHW are screen
// pixels and are not transformed.
inline constexpr uint32_t D3DFVF_XYZ = 0x002;
inline constexpr uint32_t D3DFVF_XYZRHW = 0x004;
inline constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
inline constexpr uint32_t D3DFVF_SPECULAR = 0x080;
inline constexpr uint32_t D3DFVF_TEX1 = 0x100;

// Render states and their values.
inline constexpr uint32_t D3DRS_ZENABLE = 7;
inline constexpr uint32_t D3DRS_ZWRITEENABLE = 14;
inline constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
inline constexpr uint32_t D3DRS_SRCBLEND = 19;
inline constexpr uint32_t D3DRS_DESTBLEND = 20;
inline constexpr uint32_t D3DRS_CULLMODE = 22;
inline constexpr uint32_t D3DRS_DITHERENABLE = 26;
inline constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
inline constexpr uint32_t D3DRS_SPECULARENABLE = 29;
inline constexpr uint32_t D3DRS_LIGHTING = 137;

inline constexpr uint32_t D3DBLEND_ZERO = 1;
inline constexpr uint32_t D3DBLEND_ONE = 2;
inline constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
inline constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
inline constexpr uint32_t D3DBLEND_SRCALPHA = 5;
inline constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
inline constexpr uint32_t D3DBLEND_DESTALPHA = 7;
inline constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
inline constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
inline constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

inline constexpr uint32_t D3DCULL_NONE = 1;
inline constexpr uint32_t D3DCULL_CW = 2;
inline constexpr uint32_t D3DCULL_CCW = 3;

// Texture-stage states and their values.
inline constexpr uint32_t D3DTSS_COLOROP = 1;
inline constexpr uint32_t D3DTSS_COLORARG1 = 2;
inline constexpr uint32_t D3DTSS_COLORARG2 = 3;
inline constexpr uint32_t D3DTSS_ALPHAOP = 4;
inline constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
inline constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
inline constexpr uint32_t D3DTSS_ADDRESSU = 13;
inline constexpr uint32_t D3DTSS_ADDRESSV = 14;
inline constexpr uint32_t D3DTSS_MAGFILTER = 16;
inline constexpr uint32_t D3DTSS_MINFILTER = 17;
inline constexpr uint32_t D3DTSS_MIPFILTER = 18;

inline constexpr uint32_t D3DTOP_DISABLE = 1;
inline constexpr uint32_t D3DTOP_SELECTARG1 = 2;
inline constexpr uint32_t D3DTOP_SELECTARG2 = 3;
inline constexpr uint32_t D3DTOP_MODULATE = 4;

inline constexpr uint32_t D3DTA_DIFFUSE = 0;
inline constexpr uint32_t D3DTA_CURRENT = 1;
inline constexpr uint32_t D3DTA_TEXTURE = 2;

inline constexpr uint32_t D3DTADDRESS_WRAP = 1;
inline constexpr uint32_t D3DTADDRESS_MIRROR = 2;
inline constexpr uint32_t D3DTADDRESS_CLAMP = 3;

inline constexpr uint32_t D3DTEXF_NONE = 0;
inline constexpr uint32_t D3DTEXF_POINT = 1;
inline constexpr uint32_t D3DTEXF_LINEAR = 2;

inline constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
inline constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;

// Left, top, right, bottom; right and bottom are outside.
struct D3DRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct D3DPresentParameters {
  uint32_t backBufferWidth = 0;
  uint32_t backBufferHeight = 0;
  uint32_t backBufferFormat = D3DFMT_UNKNOWN;
  // 0 means one.
  uint32_t backBufferCount = 0;
  uint32_t multiSampleType = 0;
  uint32_t swapEffect = 0;
  WindowId deviceWindow = kNoWindowId;
  bool windowed = true;
  bool enableAutoDepthStencil = false;
  uint32_t autoDepthStencilFormat = D3DFMT_UNKNOWN;
  uint32_t flags = 0;
  uint32_t fullScreenRefreshRateInHz = 0;
  uint32_t fullScreenPresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
};

struct D3DViewport8 {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  float minZ = 0;
  float maxZ = 1;
};

// What the device can do, as far as the framework asks.
struct D3DCaps8 {
  uint32_t deviceType = D3DDEVTYPE_HAL;
  uint32_t adapterOrdinal = 0;
  uint32_t textureCaps = 0;
  // 0 for any of the three means the device reports no limit.
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxTextureAspectRatio = 0;
  uint32_t maxPrimitiveCount = 0;
  uint32_t maxVertexIndex = 0;
};

struct D3DLockedRect {
  int32_t pitch = 0;
  void* bits = nullptr;
};

struct D3DTextureDesc {
  uint32_t format = D3DFMT_UNKNOWN;
  uint32_t pool = D3DPOOL_MANAGED;
  uint32_t width = 0;
  uint32_t height = 0;
};

class D3DObject {
 public:
  D3DObject() = default;
  D3DObject(const D3DObject&) = delete;
  D3DObject& operator=(const D3DObject&) = delete;

  uint32_t AddRef();
  uint32_t Release();

 protected:
  virtual ~D3DObject();

 private:
  std::atomic<uint32_t> references{1};
};

class Direct3DTexture8 : public D3DObject {
 public:
  virtual D3DResult GetLevelDesc(uint32_t level, D3DTextureDesc* desc) = 0;
  // The whole level when rect is null. Texels are little-endian words in the texture's format
  // (0xAARRGGBB, 0xARGB, 5-6-5), rows `pitch` bytes apart. What was written reaches the device
  // at the unlock.
  virtual D3DResult LockRect(uint32_t level, D3DLockedRect* locked, const D3DRect* rect, uint32_t flags) = 0;
  virtual D3DResult UnlockRect(uint32_t level) = 0;
};

class Direct3DDevice8 : public D3DObject {
 public:
  // D3D_OK, D3DERR_DEVICELOST (wait, then Reset) or D3DERR_DEVICENOTRESET (Reset now).
  virtual D3DResult TestCooperativeLevel() = 0;
  virtual D3DResult GetDeviceCaps(D3DCaps8* caps) = 0;
  // Takes new presentation parameters; textures survive, render states go back to their defaults.
  virtual D3DResult Reset(D3DPresentParameters* params) = 0;
  // Shows the back buffer in the device window (or the given one). Rectangles and the dirty
  // region are accepted for the shape of the call; the whole buffer is always shown.
  virtual D3DResult Present(const D3DRect* source, const D3DRect* dest, WindowId overrideWindow,
                            const void* dirtyRegion) = 0;
  virtual D3DResult BeginScene() = 0;
  virtual D3DResult EndScene() = 0;
  // Without rectangles the viewport is cleared. Only the target is cleared: no depth or stencil
  // buffer exists.
  virtual D3DResult Clear(uint32_t count, const D3DRect* rects, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil) = 0;
  virtual D3DResult SetViewport(const D3DViewport8* viewport) = 0;
  virtual D3DResult GetViewport(D3DViewport8* viewport) = 0;
  virtual D3DResult SetRenderState(uint32_t state, uint32_t value) = 0;
  virtual D3DResult GetRenderState(uint32_t state, uint32_t* value) = 0;
  virtual D3DResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual D3DResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) = 0;
  // Only stage 0 draws; null unsets it, and untextured drawing then shows the vertex colours.
  virtual D3DResult SetTexture(uint32_t stage, Direct3DTexture8* texture) = 0;
  // The vertex format (D3DFVF_* bits) of the next draws.
  virtual D3DResult SetVertexShader(uint32_t fvf) = 0;
  virtual D3DResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
  // One level only; pools other than managed are kept like managed.
  virtual D3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  uint32_t format, uint32_t pool, Direct3DTexture8** out) = 0;
  virtual uint32_t GetAvailableTextureMem() = 0;

  // Not Direct3D's: the back buffer as width x height pixels 0x00RRGGBB, rows top first. Waits
  // for the drawing so far.
  virtual D3DResult ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height) = 0;
};

class Direct3D8 : public D3DObject {
 public:
  // D3DERR_NOTAVAILABLE when no OpenGL context can be made on the window (no video, no GL
  // driver, or a driver below what the device needs); D3DERR_INVALIDCALL for a bad window or
  // back-buffer size.
  virtual D3DResult CreateDevice(uint32_t adapter, uint32_t deviceType, WindowId focusWindow, uint32_t behaviour,
                                 D3DPresentParameters* params, Direct3DDevice8** out) = 0;
};

// Null when the SDK version is not ours or there is no video subsystem.
Direct3D8* Direct3DCreate8(uint32_t sdkVersion);

// A GL that rasterises in software (Mesa's llvmpipe, softpipe, swrast) is no graphics card: on
// it the software drawing path is several times faster, so CreateDevice refuses with
// D3DERR_NOTAVAILABLE and the display set-up takes its own software fallback. The environment
// variable "VAROK_FORCE_GL" (any value but "0") creates the device all the same, for tests and
// benchmarks of the 3D path.
bool d3d_software_renderer(const char* renderer);
// Why the last CreateDevice was refused (empty when it was not).
std::string d3d_refusal_reason();
// Whether the device folder (/dev) holds a node that a GL driver draws through on a graphics
// card: a DRM card or render node under "dri", NVIDIA's own nodes, or WSL's GPU node. Without
// one, any GL on the machine rasterises in software, and the device is refused before the GL
// driver (for Mesa, with LLVM, a large library) is loaded at all.
bool graphics_device_present(const std::string& device_folder);

// Test seam: every device call asks `fault` first, and an answer other than D3D_OK makes the
// call fail with that code without doing anything; `caps` edits what GetDeviceCaps reports.
enum class D3DCall {
  Create,  // Direct3DCreate8 gives null
  CreateDevice,
  GetDeviceCaps,
  TestCooperativeLevel,
  Reset,
  Present,
  BeginScene,
  EndScene,
  Clear,
  SetViewport,
  SetRenderState,
  SetTextureStageState,
  SetTexture,
  SetVertexShader,
  DrawPrimitiveUP,
  CreateTexture,
  LockRect,
  UnlockRect,
};
struct D3DTestHooks {
  std::function<D3DResult(D3DCall call)> fault;
  std::function<void(D3DCaps8& caps)> caps;
};
// Empty hooks switch the seam off.
void set_d3d_test_hooks(D3DTestHooks hooks);

}  // namespace platform

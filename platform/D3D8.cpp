/*
 * Carries out a small part of Direct3D 8 through OpenGL 2.1 on an SDL window. Creating a device
 * makes the context, turns a software rasteriser away unless GL is forced, and builds an
 * off-screen target of the back buffer's size; presenting copies that target into the window,
 * scaled to fit. Render and stage states are only recorded when set, and a draw brings the
 * differences to GL. Textures keep a copy in system memory that is locked for writing and uploaded
 * on unlock. GL work stays on the thread that made the device; a texture let go on another thread
 * queues its name until the next scene begins.
 */
#include "platform/D3D8.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/WindowSdl.h"

namespace platform {

namespace {

// A static inside the function is built on first use, so the hooks exist whichever source file
// asks first. Nothing locks them: install hooks while no other thread is inside a device call.
D3DTestHooks& hooks() {
  static D3DTestHooks installed;
  return installed;
}

// Called near the top of most entry points, before they change any state, so a failure made here
// leaves the device or texture as it was. With no hook installed, or one that answers D3D_OK, the
// call goes on as usual.
D3DResult injected(D3DCall call) {
  const auto& fault = hooks().fault;
  return fault ? fault(call) : D3D_OK;
}

// Every entry point of GL that we use beyond what a context gives without asking, fetched once
// through SDL (which keeps the library loaded for the whole run).
// OpenGL 1.x has no pointer types of its own; the declarations give them.
struct Gl {
  // The slots start null and are called without a check, so nothing may go through the table
  // before LoadAll has succeeded.
  decltype(&glGetString) GetString = nullptr;
  decltype(&glGetIntegerv) GetIntegerv = nullptr;
  decltype(&glViewport) Viewport = nullptr;
  decltype(&glScissor) Scissor = nullptr;
  decltype(&glEnable) Enable = nullptr;
  decltype(&glDisable) Disable = nullptr;
  decltype(&glBlendFunc) BlendFunc = nullptr;
  decltype(&glClearColor) ClearColor = nullptr;
  decltype(&glClear) Clear = nullptr;
  decltype(&glColorMask) ColorMask = nullptr;
  decltype(&glDepthMask) DepthMask = nullptr;
  decltype(&glCullFace) CullFace = nullptr;
  decltype(&glFrontFace) FrontFace = nullptr;
  decltype(&glMatrixMode) MatrixMode = nullptr;
  decltype(&glLoadIdentity) LoadIdentity = nullptr;
  decltype(&glOrtho) Ortho = nullptr;
  decltype(&glGenTextures) GenTextures = nullptr;
  decltype(&glDeleteTextures) DeleteTextures = nullptr;
  decltype(&glBindTexture) BindTexture = nullptr;
  decltype(&glTexImage2D) TexImage2D = nullptr;
  decltype(&glTexSubImage2D) TexSubImage2D = nullptr;
  decltype(&glTexParameteri) TexParameteri = nullptr;
  decltype(&glTexEnvi) TexEnvi = nullptr;
  decltype(&glPixelStorei) PixelStorei = nullptr;
  decltype(&glEnableClientState) EnableClientState = nullptr;
  decltype(&glDisableClientState) DisableClientState = nullptr;
  decltype(&glVertexPointer) VertexPointer = nullptr;
  decltype(&glColorPointer) ColorPointer = nullptr;
  decltype(&glTexCoordPointer) TexCoordPointer = nullptr;
  decltype(&glColor4ub) Color4ub = nullptr;
  decltype(&glDrawArrays) DrawArrays = nullptr;
  decltype(&glReadPixels) ReadPixels = nullptr;
  decltype(&glFinish) Finish = nullptr;
  decltype(&glGetError) GetError = nullptr;
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;

  bool loaded = false;

  // The slot's declared type decides the cast from SDL's untyped pointer, so a slot must have
  // exactly the signature of the GL function whose name is passed.
  template <typename F>
  bool Load(F& slot, const char* name) {
    slot = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return slot != nullptr;
  }

  // Needs a current context; false when something the device relies on is missing.
  bool LoadAll() {
    // The table serves the whole process: a second device finds it filled and skips the lookups.
    if (loaded) return true;
    bool ok = true;
// Load stands to the left of && so that it still runs after an earlier miss. The name is pasted
// into a string: GLEAM_GL(Clear) looks up "glClear" and fills the member Clear.
#define GLEAM_GL(name) ok = Load(name, "gl" #name) && ok
    GLEAM_GL(GetString);
    GLEAM_GL(GetIntegerv);
    GLEAM_GL(Viewport);
    GLEAM_GL(Scissor);
    GLEAM_GL(Enable);
    GLEAM_GL(Disable);
    GLEAM_GL(BlendFunc);
    GLEAM_GL(ClearColor);
    GLEAM_GL(Clear);
    GLEAM_GL(ColorMask);
    GLEAM_GL(DepthMask);
    GLEAM_GL(CullFace);
    GLEAM_GL(FrontFace);
    GLEAM_GL(MatrixMode);
    GLEAM_GL(LoadIdentity);
    GLEAM_GL(Ortho);
    GLEAM_GL(GenTextures);
    GLEAM_GL(DeleteTextures);
    GLEAM_GL(BindTexture);
    GLEAM_GL(TexImage2D);
    GLEAM_GL(TexSubImage2D);
    GLEAM_GL(TexParameteri);
    GLEAM_GL(TexEnvi);
    GLEAM_GL(PixelStorei);
    GLEAM_GL(EnableClientState);
    GLEAM_GL(DisableClientState);
    GLEAM_GL(VertexPointer);
    GLEAM_GL(ColorPointer);
    GLEAM_GL(TexCoordPointer);
    GLEAM_GL(Color4ub);
    GLEAM_GL(DrawArrays);
    GLEAM_GL(ReadPixels);
    GLEAM_GL(Finish);
    GLEAM_GL(GetError);
    GLEAM_GL(GenFramebuffers);
    GLEAM_GL(DeleteFramebuffers);
    GLEAM_GL(BindFramebuffer);
    GLEAM_GL(CheckFramebufferStatus);
    GLEAM_GL(GenRenderbuffers);
    GLEAM_GL(DeleteRenderbuffers);
    GLEAM_GL(BindRenderbuffer);
    GLEAM_GL(RenderbufferStorage);
    GLEAM_GL(FramebufferRenderbuffer);
    GLEAM_GL(BlitFramebuffer);
#undef GLEAM_GL
    // Set only when every lookup worked, so after a failure the next device tries them all again.
    loaded = ok;
    return ok;
  }
};

Gl& gl() {
  static Gl table;
  return table;
}

// 2 of the fan's vertices, 1 of the strip's, and so on: the vertices a primitive count takes.
uint32_t VertexCount(uint32_t type, uint32_t primitives) {
  // Two triangles take 6 vertices as a list but 4 as a strip or fan. The 0 for an unknown type is
  // what makes DrawPrimitiveUP refuse it.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

// The default stands for the fan alone: DrawPrimitiveUP has already turned away types unknown to
// VertexCount, so a type added there needs its case here too.
GLenum GlPrimitive(uint32_t type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

// Used for source and destination factors alike. A factor not listed becomes GL_ONE rather than an
// error, since SetRenderState takes any value.
GLenum GlBlend(uint32_t blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    // The back buffer has no alpha of its own (X8R8G8B8): its alpha reads as one.
    case D3DBLEND_DESTALPHA: return GL_ONE;
    // One minus that alpha of one. Both foldings hold only while the target's alpha is kept at
    // one, which the colour mask set in BuildTarget sees to.
    case D3DBLEND_INVDESTALPHA: return GL_ZERO;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

// How one Direct3D format goes to GL: internal is the storage GL is asked for, format and type
// describe the texels in the system copy, and bytes is the size of one texel there, from which
// pitches and offsets are worked out.
struct TexelFormat {
  GLint internal;
  GLenum format;
  GLenum type;
  int bytes;
};

// The packed types read a texel as one integer with the first-named channel in the top bits, which
// is how Direct3D lays it out: in A4R4G4B4, 0xF00F is opaque blue. On false, out is left
// untouched.
bool TexelFormatOf(uint32_t format, TexelFormat& out) {
  switch (format) {
    case D3DFMT_A8R8G8B8: out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4}; return true;
    // Storage without alpha makes the texture read as opaque whatever the unused top byte holds.
    case D3DFMT_X8R8G8B8: out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4}; return true;
    case D3DFMT_A4R4G4B4: out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2}; return true;
    case D3DFMT_R5G6B5: out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2}; return true;
    default: return false;
  }
}

// Sets SDL's context attributes for one creation and puts the previous ones back afterwards, so
// that the 2D display's renderer finds what it expects.
class ContextAttributes {
 public:
  // The matrix stack, client vertex arrays and texture environment used by the device do not exist
  // in a core profile, hence compatibility 2.1. The old values must be read before the first of
  // the new ones is set.
  ContextAttributes() {
    for (Saved& s : saved) SDL_GL_GetAttribute(s.attribute, &s.value);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  }
  // The attributes are global to SDL and read when a context is created, so callers keep this
  // object in a block that ends right after SDL_GL_CreateContext.
  ~ContextAttributes() {
    for (const Saved& s : saved) SDL_GL_SetAttribute(s.attribute, s.value);
  }
  ContextAttributes(const ContextAttributes&) = delete;
  ContextAttributes& operator=(const ContextAttributes&) = delete;

 private:
  struct Saved {
    SDL_GLattr attribute;
    int value;
  };
  // Only these three are read back from SDL's settings rather than from a current context.
  Saved saved[3] = {{SDL_GL_CONTEXT_PROFILE_MASK, 0}, {SDL_GL_CONTEXT_MAJOR_VERSION, 0},
                    {SDL_GL_CONTEXT_MINOR_VERSION, 0}};
};

class GlDevice;

// A texture of a single level. It owns its system copy; its GL name lives in the device's context,
// so uploading and deleting go through the device.
class GlTexture : public Direct3DTexture8 {
 public:
  GlTexture(GlDevice* owner, GLuint name, uint32_t w, uint32_t h, uint32_t d3dFormat, uint32_t texturePool,
            const TexelFormat& texel);

  D3DResult GetLevelDesc(uint32_t level, D3DTextureDesc* desc) override;
  D3DResult LockRect(uint32_t level, D3DLockedRect* locked, const D3DRect* rect, uint32_t flags) override;
  D3DResult UnlockRect(uint32_t level) override;

  // Brings the texture's own filter and address parameters to what stage 0 asks.
  void ApplySampling(GLint minify, GLint magnify, GLint wrapS, GLint wrapT);
  // Called by the dying device. Afterwards an unlock that wrote reports a lost device, and the
  // destructor leaves the GL name alone.
  void Orphan() { device = nullptr; }

  // Fixed for the texture's life. Reset keeps the context, so the name and the texels behind it
  // survive it.
  GLuint name;
  uint32_t width;
  uint32_t height;
  uint32_t format;
  // Only reported back by GetLevelDesc; it does not change how the texture is stored.
  uint32_t pool;
  TexelFormat texel;
  // The managed pool's system copy: what LockRect hands out.
  std::unique_ptr<uint8_t[]> copy;
  bool locked = false;
  // Whether the current lock may have changed texels; a read-only lock is undone without an
  // upload.
  bool lockWrites = false;
  D3DRect lockedRect;
  // What GL has for this texture now. Direct3D keeps filters and addressing with the stage, GL
  // with the texture, so each texture remembers its own. The initial values must match those
  // CreateTexture gives GL.
  GLint minFilter = GL_NEAREST;
  GLint magFilter = GL_NEAREST;
  GLint wrapS = GL_REPEAT;
  GLint wrapT = GL_REPEAT;

 protected:
  // Protected so that the object goes only through Release.
  ~GlTexture() override;

 private:
  // Not a reference, so a texture does not keep its device alive. Null once the device is gone.
  GlDevice* device;
};

// Sizes of the arrays that hold the states, indexed directly by Direct3D's state numbers; the
// setters and getters refuse anything at or beyond them.
constexpr uint32_t kRenderStateCount = 256;
constexpr uint32_t kStageStateCount = 32;

// Owns the GL context and the off-screen target, but not the window, which may vanish while the
// device lives. Calls that need GL begin with MakeCurrent and report a lost device when it fails.
class GlDevice : public Direct3DDevice8 {
 public:
  // From here on the context is the device's to delete, so a caller that gives up releases the
  // device and must not delete the context itself.
  GlDevice(WindowId windowId, SDL_Window* sdlWindow, SDL_GLContext glContext)
      : window(windowId), sdl(sdlWindow), context(glContext) {}

  D3DResult Initialise(const D3DPresentParameters& parameters);
  bool MakeCurrent();

  D3DResult TestCooperativeLevel() override;
  D3DResult GetDeviceCaps(D3DCaps8* caps) override;
  D3DResult Reset(D3DPresentParameters* params) override;
  D3DResult Present(const D3DRect* source, const D3DRect* dest, WindowId overrideWindow,
                    const void* dirtyRegion) override;
  D3DResult BeginScene() override;
  D3DResult EndScene() override;
  D3DResult Clear(uint32_t count, const D3DRect* rects, uint32_t flags, uint32_t colour, float z,
                  uint32_t stencil) override;
  D3DResult SetViewport(const D3DViewport8* newViewport) override;
  D3DResult GetViewport(D3DViewport8* out) override;
  D3DResult SetRenderState(uint32_t state, uint32_t value) override;
  D3DResult GetRenderState(uint32_t state, uint32_t* value) override;
  D3DResult SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  D3DResult GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) override;
  D3DResult SetTexture(uint32_t stage, Direct3DTexture8* texture) override;
  D3DResult SetVertexShader(uint32_t fvf) override;
  D3DResult DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
  D3DResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                          uint32_t pool, Direct3DTexture8** out) override;
  uint32_t GetAvailableTextureMem() override;
  D3DResult ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height) override;

  void ForgetTexture(GlTexture* texture);
  // Deletes at once on the device's own thread; a texture let go elsewhere (an image that dies
  // on a loading thread) leaves its name for the device's next call there.
  void DeleteName(GLuint name);
  void DeletePendingNames();
  // Binds a texture name unless it is bound already; every binding goes through here so that
  // the draw knows what GL has bound.
  void Bind(GLuint name);
  // Bytes taken by the live textures, counted at the size of their system copies. Changed and read
  // under guard.
  uint64_t textureBytes = 0;
  // The name bound in this context, 0 for none. A glBindTexture made outside Bind would leave this
  // wrong, and a later Bind could then skip a call it needs.
  GLuint boundName = 0;

 protected:
  ~GlDevice() override;

 private:
  // The id is looked up afresh and compared with the window the device was made for, so an id that
  // now leads nowhere or to another window counts as gone. The null test keeps two nulls from
  // passing as a match.
  bool WindowAlive() const { return sdl_window_of(window) == sdl && sdl != nullptr; }
  D3DResult BuildTarget(uint32_t width, uint32_t height);
  void DropTarget();
  void DefaultStates();
  void ApplyViewport();
  void ApplyRenderStates();
  void ApplyStageStates();
  void ApplySwapInterval();

  WindowId window;
  SDL_Window* sdl;
  SDL_GLContext context;
  D3DPresentParameters params;
  // GL names of the target, 0 while there is none; DropTarget relies on that.
  GLuint framebuffer = 0;
  GLuint colourBuffer = 0;
  uint32_t targetWidth = 0;
  uint32_t targetHeight = 0;
  D3DViewport8 viewport;
  // Drawing is allowed only while this is set, Present and Reset only while it is not.
  bool inScene = false;
  uint32_t renderStates[kRenderStateCount] = {};
  uint32_t stageStates[kStageStateCount] = {};
  // Direct3D's states are kept as set and brought to GL at the next draw, only where they
  // differ from what GL already has: the framework sets its blend states before every draw.
  bool renderDirty = true;
  // Covers only the colour and alpha operations and their arguments. It stays set through draws
  // without a texture and is served by the first draw that has one.
  bool combineDirty = true;
  // What GL has been told so far, so that a draw makes only the calls that change something. The
  // initial values must describe exactly what DefaultStates puts into GL.
  struct Applied {
    bool blend = false;
    GLenum source = GL_ONE;
    GLenum dest = GL_ZERO;
    uint32_t cull = D3DCULL_CCW;
    bool dither = false;
    bool texturing = false;
    bool colourArray = false;
    bool texCoordArray = false;
  } applied;
  // The vertex layout of the next draws as a flexible vertex format code; 0 means none was set,
  // and draws are refused.
  uint32_t vertexFormat = 0;
  // The texture of stage 0. The device holds a reference to it while it is set.
  GlTexture* bound = nullptr;
  GLint maxTextureSize = 0;
  // Textures hold no reference to the device; the device tells the ones left when it goes.
  std::set<GlTexture*> textures;
  // GL names whose textures went away where the context could not be used.
  std::vector<GLuint> pendingDeletes;
  // Guards the three above against textures released on other threads.
  std::mutex guard;
  // The thread that constructed the device, the only one on which DeleteName calls GL.
  std::thread::id owner = std::this_thread::get_id();
};

// The copy is zeroed by make_unique, so a fresh texture has defined contents when CreateTexture
// uploads it. Rows are packed without padding: 4 by 4 texels of 2 bytes take 32 bytes.
GlTexture::GlTexture(GlDevice* owner, GLuint textureName, uint32_t w, uint32_t h, uint32_t d3dFormat,
                     uint32_t texturePool, const TexelFormat& texelFormat)
    : name(textureName),
      width(w),
      height(h),
      format(d3dFormat),
      pool(texturePool),
      texel(texelFormat),
      copy(std::make_unique<uint8_t[]>(static_cast<size_t>(w) * h * static_cast<size_t>(texelFormat.bytes))),
      device(owner) {}

GlTexture::~GlTexture() {
  // A texture that outlived its device lost its GL name with the device's context.
  if (device == nullptr) return;
  // The texture leaves the device's list before anything else is torn down, while its size can
  // still be read to correct the byte count. Each of the two calls takes the device's lock itself,
  // so none may be held here.
  device->ForgetTexture(this);
  device->DeleteName(name);
}

D3DResult GlTexture::GetLevelDesc(uint32_t level, D3DTextureDesc* desc) {
  if (level != 0 || desc == nullptr) return D3DERR_INVALIDCALL;
  *desc = D3DTextureDesc{format, pool, width, height};
  return D3D_OK;
}

// Works on the system copy alone, so it needs neither the context nor the device's thread.
D3DResult GlTexture::LockRect(uint32_t level, D3DLockedRect* out, const D3DRect* rect, uint32_t flags) {
  if (const D3DResult fault = injected(D3DCall::LockRect); fault != D3D_OK) return fault;
  // One lock at a time: a second is refused until the first is undone, since only one rectangle is
  // remembered for the upload.
  if (level != 0 || out == nullptr || locked) return D3DERR_INVALIDCALL;
  D3DRect area{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  if (rect != nullptr) {
    // The right and bottom edges are exclusive. An empty rectangle or one reaching outside the
    // texture is refused, not clipped, because its bounds become an address in the copy.
    if (rect->left < 0 || rect->top < 0 || rect->right > area.right || rect->bottom > area.bottom ||
        rect->left >= rect->right || rect->top >= rect->bottom)
      return D3DERR_INVALIDCALL;
    area = *rect;
  }
  const int32_t pitch = static_cast<int32_t>(width) * texel.bytes;
  out->pitch = pitch;
  // The pointer goes to the rectangle's first texel, but the pitch stays that of a whole row. With
  // 64 texels of 4 bytes a row the pitch is 256, and a rectangle starting at left 2, top 3 begins
  // at byte 3 * 256 + 2 * 4 = 776.
  out->bits = copy.get() + static_cast<ptrdiff_t>(area.top) * pitch + static_cast<ptrdiff_t>(area.left) * texel.bytes;
  locked = true;
  lockWrites = (flags & D3DLOCK_READONLY) == 0;
  lockedRect = area;
  return D3D_OK;
}

D3DResult GlTexture::UnlockRect(uint32_t level) {
  // An injected failure returns before the lock is undone, so the texture is still locked and can
  // be unlocked again.
  if (const D3DResult fault = injected(D3DCall::UnlockRect); fault != D3D_OK) return fault;
  if (level != 0 || !locked) return D3DERR_INVALIDCALL;
  // The lock ends whatever becomes of the upload: a lost device does not leave the texture locked.
  locked = false;
  if (!lockWrites) return D3D_OK;
  if (device == nullptr) return D3DERR_DEVICELOST;
  if (!device->MakeCurrent()) return D3DERR_DEVICELOST;
  Gl& g = gl();
  device->Bind(name);
  // Rows of the copy have no padding, while GL's default expects each to start on a 4-byte
  // boundary; a texture one texel wide with 2-byte texels would be read wrongly.
  g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Counted in texels. A rectangle 16 wide in a 64-wide texture must step 64 texels from row to
  // row; without this GL would take its rows as lying 16 apart.
  g.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width));
  const uint8_t* first = copy.get() + static_cast<ptrdiff_t>(lockedRect.top) * width * texel.bytes +
                         static_cast<ptrdiff_t>(lockedRect.left) * texel.bytes;
  g.TexSubImage2D(GL_TEXTURE_2D, 0, lockedRect.left, lockedRect.top, lockedRect.right - lockedRect.left,
                  lockedRect.bottom - lockedRect.top, texel.format, texel.type, first);
  // Back to GL's default, on which the upload in CreateTexture relies.
  g.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  return g.GetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// Acts on whatever texture GL has bound, so the caller must bind this one first. It is called for
// every textured draw; the comparisons keep that cheap.
void GlTexture::ApplySampling(GLint minify, GLint magnify, GLint wantedS, GLint wantedT) {
  Gl& g = gl();
  if (minFilter != minify) {
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    minFilter = minify;
  }
  if (magFilter != magnify) {
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
    magFilter = magnify;
  }
  if (wrapS != wantedS) {
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wantedS);
    wrapS = wantedS;
  }
  if (wrapT != wantedT) {
    g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wantedT);
    wrapT = wantedT;
  }
}

GlDevice::~GlDevice() {
  // Let go before the lock below is taken: if this was the last reference, the texture's
  // destructor calls back into ForgetTexture, which takes the same non-recursive mutex. The
  // texture also still has its device at this point and can delete its name.
  if (bound != nullptr) bound->Release();
  bound = nullptr;
  {
    std::lock_guard lock(guard);
    // These textures are still held by others and may outlive the device; without this their
    // destructors would call into freed memory.
    for (GlTexture* texture : textures) texture->Orphan();
    textures.clear();
    // Dropping the list is enough, as the names go with the context.
    pendingDeletes.clear();
  }
  if (MakeCurrent()) DropTarget();
  // The context is released from this thread before it is deleted; another context that is current
  // here is left in place.
  if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext(context);
}

// The current context is a matter of each thread, so this answers for the caller's thread. When
// the context is already current it costs one lookup, which is why callers can ask every time.
bool GlDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() == context) return true;
  // A context whose window went away has nothing to be made current on; its objects go with it.
  if (!WindowAlive()) return false;
  return SDL_GL_MakeCurrent(sdl, context) == 0;
}

// The order matters: the function table needs a current context, the size limit needs the table,
// and the default states need a finished target. On failure the caller releases the device, which
// cleans up whatever was built.
D3DResult GlDevice::Initialise(const D3DPresentParameters& parameters) {
  if (!MakeCurrent()) return D3DERR_NOTAVAILABLE;
  Gl& g = gl();
  if (!g.LoadAll()) return D3DERR_NOTAVAILABLE;
  g.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  params = parameters;
  const D3DResult built = BuildTarget(params.backBufferWidth, params.backBufferHeight);
  if (built != D3D_OK) return built;
  DefaultStates();
  ApplySwapInterval();
  return D3D_OK;
}

// Replaces the target with one of the given size and clears it to black. The context must be
// current. A renderbuffer is enough because the target is only drawn to, copied and read back,
// never sampled.
D3DResult GlDevice::BuildTarget(uint32_t width, uint32_t height) {
  Gl& g = gl();
  DropTarget();
  g.GenFramebuffers(1, &framebuffer);
  g.GenRenderbuffers(1, &colourBuffer);
  g.BindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
  g.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  g.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
  // A size or format the driver cannot give shows up here; both names are dropped so that no
  // half-built target stays behind.
  if (g.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DropTarget();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  targetWidth = width;
  targetHeight = height;
  viewport = D3DViewport8{0, 0, width, height, 0, 1};

  // Direct3D's screen space: pixel centres at integer coordinates, y downwards. Row 0 of the
  // target is the top row, so reading it back needs no flip; the present flips instead.
  g.MatrixMode(GL_PROJECTION);
  g.LoadIdentity();
  // For a width of 640, x runs from -0.5 to 639.5, so a vertex at x 0 lands half a pixel in from
  // the edge, on the centre of the first pixel. The depth range is a formality, as only x and y
  // are passed.
  g.Ortho(-0.5, static_cast<double>(width) - 0.5, -0.5, static_cast<double>(height) - 0.5, -1.0, 1.0);
  g.MatrixMode(GL_MODELVIEW);
  g.LoadIdentity();
  g.Viewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // Direct3D's viewport becomes GL's scissor: the vertices already carry target coordinates, so a
  // viewport must only clip them, not move them. GL's own viewport stays the whole target.
  g.Enable(GL_SCISSOR_TEST);
  ApplyViewport();
  // X8R8G8B8: the alpha of the target stays one.
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The one time a target's alpha is written: the mask is open for this clear only.
  g.ClearColor(0, 0, 0, 1);
  g.Clear(GL_COLOR_BUFFER_BIT);
  // From here draws and clears leave alpha alone, which is what lets GlBlend treat the
  // destination's alpha as a constant.
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  return g.GetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// Does nothing for names that are 0, so it may run on a device whose set-up failed before the GL
// functions were loaded. With a target to drop, the context must be current.
void GlDevice::DropTarget() {
  Gl& g = gl();
  if (framebuffer != 0) {
    g.BindFramebuffer(GL_FRAMEBUFFER, 0);
    g.DeleteFramebuffers(1, &framebuffer);
  }
  if (colourBuffer != 0) g.DeleteRenderbuffers(1, &colourBuffer);
  framebuffer = 0;
  colourBuffer = 0;
}

// Used for a new device and after Reset. First Direct3D's defaults are recorded, then GL is put
// into the matching state outright, since after a Reset it can be in any state.
void GlDevice::DefaultStates() {
  std::fill(std::begin(renderStates), std::end(renderStates), 0u);
  std::fill(std::begin(stageStates), std::end(stageStates), 0u);
  // Kept so that GetRenderState answers as expected; nothing is drawn with depth.
  renderStates[D3DRS_ZENABLE] = params.enableAutoDepthStencil ? 1 : 0;
  renderStates[D3DRS_ZWRITEENABLE] = 1;
  renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
  renderStates[D3DRS_LIGHTING] = 1;
  stageStates[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  stageStates[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  stageStates[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  stageStates[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  stageStates[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  stageStates[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  stageStates[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
  stageStates[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
  stageStates[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
  stageStates[D3DTSS_MINFILTER] = D3DTEXF_POINT;
  stageStates[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
  vertexFormat = 0;
  // A reset takes the texture off the stage, so the reference held for it is given back.
  if (bound != nullptr) bound->Release();
  bound = nullptr;

  Gl& g = gl();
  g.Disable(GL_BLEND);
  g.BlendFunc(GL_ONE, GL_ZERO);
  g.Disable(GL_DEPTH_TEST);
  g.DepthMask(GL_FALSE);
  g.Disable(GL_LIGHTING);
  g.Disable(GL_DITHER);
  g.Disable(GL_TEXTURE_2D);
  g.FrontFace(GL_CCW);
  // Together with the front face above this is GL's side of D3DCULL_CCW, the default recorded
  // earlier.
  g.CullFace(GL_BACK);
  g.Enable(GL_CULL_FACE);
  g.DisableClientState(GL_COLOR_ARRAY);
  g.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  // The position array is on for good: every draw has positions.
  g.EnableClientState(GL_VERTEX_ARRAY);
  // True only because of the calls above. Changing a default in Applied or in those calls alone
  // would make a later draw skip a change that GL needs.
  applied = Applied{};
  renderDirty = true;
  combineDirty = true;
}

// Needs the context to be current, since boundName speaks of this context only.
void GlDevice::Bind(GLuint name) {
  if (boundName == name) return;
  gl().BindTexture(GL_TEXTURE_2D, name);
  boundName = name;
}

// The flag says that some recorded state changed; the comparisons then find which ones matter. A
// state set and put back between two draws costs no GL call.
void GlDevice::ApplyRenderStates() {
  if (!renderDirty) return;
  renderDirty = false;
  Gl& g = gl();
  const bool blend = renderStates[D3DRS_ALPHABLENDENABLE] != 0;
  if (blend != applied.blend) {
    if (blend)
      g.Enable(GL_BLEND);
    else
      g.Disable(GL_BLEND);
    applied.blend = blend;
  }
  // Factors are brought over even while blending is off, so switching it on later needs nothing
  // more.
  const GLenum source = GlBlend(renderStates[D3DRS_SRCBLEND]);
  const GLenum dest = GlBlend(renderStates[D3DRS_DESTBLEND]);
  if (source != applied.source || dest != applied.dest) {
    g.BlendFunc(source, dest);
    applied.source = source;
    applied.dest = dest;
  }
  const uint32_t cull = renderStates[D3DRS_CULLMODE];
  if (cull != applied.cull) {
    // Direct3D's clockwise, seen with y downwards, is a positive area here, which GL calls
    // counter-clockwise.
    if (cull == D3DCULL_NONE) {
      g.Disable(GL_CULL_FACE);
    } else {
      g.Enable(GL_CULL_FACE);
      // The triangle (0,0), (10,0), (0,10) is clockwise on screen and has area +50 here, so it is
      // a front face: D3DCULL_CCW removes back faces and keeps it, D3DCULL_CW drops it.
      g.CullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }
    applied.cull = cull;
  }
  const bool dither = renderStates[D3DRS_DITHERENABLE] != 0;
  if (dither != applied.dither) {
    if (dither)
      g.Enable(GL_DITHER);
    else
      g.Disable(GL_DITHER);
    applied.dither = dither;
  }
  // Depth, lighting and specular have nothing to act on: there is no depth buffer and the
  // vertices are already transformed and lit.
}

// GL counts scissor rows from the bottom, but row 0 of the target holds the top of the picture, so
// y goes through unchanged.
void GlDevice::ApplyViewport() {
  gl().Scissor(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
               static_cast<GLsizei>(viewport.height));
}

// Windowed devices say through the swap effect whether to wait, full-screen ones through the
// interval, where anything but immediate waits. The setting goes to the current context, so
// MakeCurrent comes first.
void GlDevice::ApplySwapInterval() {
  const bool vsync = params.windowed ? params.swapEffect == D3DSWAPEFFECT_COPY_VSYNC
                                     : params.fullScreenPresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  // Not every driver can wait for the refresh (the off-screen one cannot); that is no failure.
  SDL_GL_SetSwapInterval(vsync ? 1 : 0);
}

D3DResult GlDevice::TestCooperativeLevel() {
  if (const D3DResult fault = injected(D3DCall::TestCooperativeLevel); fault != D3D_OK) return fault;
  // Only the window decides here; the context itself is not asked.
  return WindowAlive() ? D3D_OK : D3DERR_DEVICENOTRESET;
}

D3DResult GlDevice::GetDeviceCaps(D3DCaps8* caps) {
  if (const D3DResult fault = injected(D3DCall::GetDeviceCaps); fault != D3D_OK) return fault;
  if (caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = D3DCaps8{};
  caps->deviceType = D3DDEVTYPE_HAL;
  // Textures are kept to powers of two, as the devices this program was made for wanted them.
  caps->textureCaps = D3DPTEXTURECAPS_POW2;
  // The limit GL reported, and the one CreateTexture enforces. Clamping at 0 keeps a negative
  // value from turning huge as an unsigned number.
  caps->maxTextureWidth = static_cast<uint32_t>(std::max(maxTextureSize, 0));
  caps->maxTextureHeight = static_cast<uint32_t>(std::max(maxTextureSize, 0));
  caps->maxTextureAspectRatio = 0;
  caps->maxPrimitiveCount = 0xFFFFF;
  caps->maxVertexIndex = 0xFFFFF;
  // Comes last, so a test can overrule any value filled in above.
  if (hooks().caps) hooks().caps(*caps);
  return D3D_OK;
}

// Builds a new target and puts the states back to their defaults. The context stays, so textures
// need not be released first and keep their contents.
D3DResult GlDevice::Reset(D3DPresentParameters* newParams) {
  if (const D3DResult fault = injected(D3DCall::Reset); fault != D3D_OK) return fault;
  if (newParams == nullptr || inScene) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  D3DPresentParameters wanted = *newParams;
  if (wanted.backBufferWidth == 0 || wanted.backBufferHeight == 0) {
    const WindowRect client = client_rect(window);
    // A client area of no width still gives a target one pixel wide, since GL cannot complete a
    // framebuffer of size zero.
    if (wanted.backBufferWidth == 0) wanted.backBufferWidth = static_cast<uint32_t>(std::max(client.width, 1));
    if (wanted.backBufferHeight == 0) wanted.backBufferHeight = static_cast<uint32_t>(std::max(client.height, 1));
  }
  // Stored before the rest because DefaultStates and ApplySwapInterval read the new parameters
  // from there.
  params = wanted;
  const D3DResult built = BuildTarget(params.backBufferWidth, params.backBufferHeight);
  if (built != D3D_OK) return built;
  DefaultStates();
  ApplySwapInterval();
  return D3D_OK;
}

// The arguments are ignored: the whole target always goes to the device's own window.
D3DResult GlDevice::Present(const D3DRect*, const D3DRect*, WindowId, const void*) {
  if (const D3DResult fault = injected(D3DCall::Present); fault != D3D_OK) return fault;
  if (inScene) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  Gl& g = gl();
  int outerWidth = 0;
  int outerHeight = 0;
  // In real pixels, which on a high-density display can be more than the window's logical size.
  SDL_GL_GetDrawableSize(sdl, &outerWidth, &outerHeight);
  // The part of the window that the picture fills; what lies around it stays black from the clear
  // below.
  const WindowRect box = letterbox(outerWidth, outerHeight, static_cast<int>(targetWidth),
                                   static_cast<int>(targetHeight));
  g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  g.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // The scissor is set in the target's coordinates and would cut both the clear and the copy in
  // the window.
  g.Disable(GL_SCISSOR_TEST);
  // Lets the clear write the window's alpha as well; draws run with it masked off.
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g.ClearColor(0, 0, 0, 1);
  g.Clear(GL_COLOR_BUFFER_BIT);
  // The window's y grows upwards: the target's top row goes to the top of the box.
  const bool scaled = box.width != static_cast<int>(targetWidth) || box.height != static_cast<int>(targetHeight);
  // The destination's y values run backwards to flip the picture. With an outer height of 1024 and
  // a box at y 32 of height 960, the target's row 0 goes to 992, near the window's top, and its
  // last row to 32. A copy at the same size uses nearest so that pixels stay exact.
  g.BlitFramebuffer(0, 0, static_cast<GLint>(targetWidth), static_cast<GLint>(targetHeight), box.x,
                    outerHeight - box.y, box.x + box.width, outerHeight - box.y - box.height, GL_COLOR_BUFFER_BIT,
                    scaled ? GL_LINEAR : GL_NEAREST);
  SDL_GL_SwapWindow(sdl);
  // Puts back what the draw path takes for granted: the target bound for drawing and reading,
  // alpha masked and the scissor on.
  g.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  g.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  g.Enable(GL_SCISSOR_TEST);
  // GL keeps an error until someone asks. Draws do not ask, so an error raised by one can be
  // reported here.
  return g.GetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

D3DResult GlDevice::BeginScene() {
  if (const D3DResult fault = injected(D3DCall::BeginScene); fault != D3D_OK) return fault;
  if (inScene) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  // The regular moment for textures released on other threads: this thread has the context, and no
  // draw is under way.
  DeletePendingNames();
  inScene = true;
  return D3D_OK;
}

// No GL work is due; ending the scene only lets Present and Reset through again.
D3DResult GlDevice::EndScene() {
  if (const D3DResult fault = injected(D3DCall::EndScene); fault != D3D_OK) return fault;
  if (!inScene) return D3DERR_INVALIDCALL;
  inScene = false;
  return D3D_OK;
}

D3DResult GlDevice::Clear(uint32_t count, const D3DRect* rects, uint32_t flags, uint32_t colour, float, uint32_t) {
  if (const D3DResult fault = injected(D3DCall::Clear); fault != D3D_OK) return fault;
  if (count > 0 && rects == nullptr) return D3DERR_INVALIDCALL;
  // There is no depth or stencil buffer, so a clear that asks only for those succeeds without
  // doing anything.
  if ((flags & D3DCLEAR_TARGET) == 0) return D3D_OK;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  Gl& g = gl();
  // The colour is packed as ARGB with its alpha ignored: 0x00FF8000 becomes red 1.0, green 128 /
  // 255 and blue 0.
  g.ClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
               static_cast<float>(colour & 0xFF) / 255.0f, 1.0f);
  if (count == 0) {
    // No rectangles means the whole viewport; the scissor that stands for it already limits the
    // clear.
    g.Clear(GL_COLOR_BUFFER_BIT);
  } else {
    const int32_t vx0 = static_cast<int32_t>(viewport.x);
    const int32_t vy0 = static_cast<int32_t>(viewport.y);
    const int32_t vx1 = vx0 + static_cast<int32_t>(viewport.width);
    const int32_t vy1 = vy0 + static_cast<int32_t>(viewport.height);
    // Each rectangle is cut to the viewport first, as setting its scissor replaces the one that
    // did the clipping. With a viewport from x 100 to 300, a rectangle from 50 to 150 clears 100
    // to 150.
    for (uint32_t i = 0; i < count; ++i) {
      const int32_t x0 = std::max(rects[i].left, vx0);
      const int32_t y0 = std::max(rects[i].top, vy0);
      const int32_t x1 = std::min(rects[i].right, vx1);
      const int32_t y1 = std::min(rects[i].bottom, vy1);
      // Nothing is left of it inside the viewport, and GL would reject a negative scissor size.
      if (x0 >= x1 || y0 >= y1) continue;
      g.Scissor(x0, y0, x1 - x0, y1 - y0);
      g.Clear(GL_COLOR_BUFFER_BIT);
    }
    // Without this the next draw would be clipped to the last rectangle.
    ApplyViewport();
  }
  return D3D_OK;
}

// Unlike render states this reaches GL at once, so it needs the context. A refused viewport leaves
// the old one in force.
D3DResult GlDevice::SetViewport(const D3DViewport8* wanted) {
  if (const D3DResult fault = injected(D3DCall::SetViewport); fault != D3D_OK) return fault;
  if (wanted == nullptr || wanted->x + wanted->width > targetWidth || wanted->y + wanted->height > targetHeight)
    return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  viewport = *wanted;
  ApplyViewport();
  return D3D_OK;
}

D3DResult GlDevice::GetViewport(D3DViewport8* out) {
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = viewport;
  return D3D_OK;
}

// Makes no GL call, so it works while the context cannot be made current. States that have no
// effect on GL are kept too, and GetRenderState gives them back.
D3DResult GlDevice::SetRenderState(uint32_t state, uint32_t value) {
  if (const D3DResult fault = injected(D3DCall::SetRenderState); fault != D3D_OK) return fault;
  if (state >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Setting a value already held leaves the flag alone, which spares the next draw the
  // comparisons.
  if (renderStates[state] != value) {
    renderStates[state] = value;
    renderDirty = true;
  }
  return D3D_OK;
}

D3DResult GlDevice::GetRenderState(uint32_t state, uint32_t* value) {
  if (state >= kRenderStateCount || value == nullptr) return D3DERR_INVALIDCALL;
  *value = renderStates[state];
  return D3D_OK;
}

D3DResult GlDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (const D3DResult fault = injected(D3DCall::SetTextureStageState); fault != D3D_OK) return fault;
  if (stage >= 8 || type >= kStageStateCount) return D3DERR_INVALIDCALL;
  // Only stage 0 draws; the others are remembered by nobody.
  if (stage != 0) return D3D_OK;
  if (stageStates[type] != value) {
    stageStates[type] = value;
    // Relies on Direct3D numbering the operations and their arguments before the other stage
    // states, with the second alpha argument last among them. Filters and address modes need no
    // flag: ApplySampling compares them at every textured draw.
    if (type <= D3DTSS_ALPHAARG2) combineDirty = true;
  }
  return D3D_OK;
}

// Stages other than 0 read as 0, whatever was set on them.
D3DResult GlDevice::GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) {
  if (stage >= 8 || type >= kStageStateCount || value == nullptr) return D3DERR_INVALIDCALL;
  *value = stage == 0 ? stageStates[type] : 0;
  return D3D_OK;
}

D3DResult GlDevice::SetTexture(uint32_t stage, Direct3DTexture8* texture) {
  if (const D3DResult fault = injected(D3DCall::SetTexture); fault != D3D_OK) return fault;
  if (stage >= 8) return D3DERR_INVALIDCALL;
  if (stage != 0) return D3D_OK;
  // Every texture handed in must come from CreateTexture; the cast does not check.
  auto* wanted = static_cast<GlTexture*>(texture);
  if (wanted == bound) return D3D_OK;
  // The reference lets a caller release its own while the texture is still set. GL learns of the
  // change only at the next draw.
  if (wanted != nullptr) wanted->AddRef();
  if (bound != nullptr) bound->Release();
  bound = wanted;
  return D3D_OK;
}

// In Direct3D 8 this call also takes a vertex format code in place of a shader. Only formats with
// transformed positions are accepted, because the device has no transform of its own.
D3DResult GlDevice::SetVertexShader(uint32_t fvf) {
  if (const D3DResult fault = injected(D3DCall::SetVertexShader); fault != D3D_OK) return fault;
  if ((fvf & D3DFVF_XYZRHW) == 0) return D3DERR_INVALIDCALL;
  vertexFormat = fvf;
  return D3D_OK;
}

// Brings stage 0 to GL in a fixed order: texturing on or off, then the binding, then the filters
// that go to the bound texture, then the combiner.
void GlDevice::ApplyStageStates() {
  Gl& g = gl();
  const bool texturing = bound != nullptr;
  if (texturing != applied.texturing) {
    // An unset texture reads as opaque white: modulating by it leaves the vertex colour.
    if (texturing)
      g.Enable(GL_TEXTURE_2D);
    else
      g.Disable(GL_TEXTURE_2D);
    applied.texturing = texturing;
  }
  // Without a texture the filters and the combiner have no effect; combineDirty keeps its value
  // for a later draw.
  if (!texturing) return;
  Bind(bound->name);
  // The mip filter plays no part, since textures have a single level.
  auto filter = [](uint32_t mode) { return mode == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; };
  auto wrap = [](uint32_t mode) {
    switch (mode) {
      case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
      case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
      default: return GL_REPEAT;
    }
  };
  bound->ApplySampling(filter(stageStates[D3DTSS_MINFILTER]), filter(stageStates[D3DTSS_MAGFILTER]),
                       wrap(stageStates[D3DTSS_ADDRESSU]), wrap(stageStates[D3DTSS_ADDRESSV]));
  // Combiner settings belong to GL's texture unit, not to the texture, so changing the texture
  // alone does not call for setting them again.
  if (!combineDirty) return;
  combineDirty = false;

  // The low four bits select the source and the rest are modifiers, which are dropped. At stage 0
  // the current colour is the vertex colour, so whatever is not the texture maps to it.
  auto source = [](uint32_t argument) { return (argument & 0xF) == D3DTA_TEXTURE ? GL_TEXTURE : GL_PRIMARY_COLOR; };
  // Sets the combiner for colour or for alpha, depending on the GL names passed in. Operations
  // without a case of their own multiply the two arguments.
  auto combine = [&](uint32_t op, uint32_t arg1, uint32_t arg2, GLenum combineMode, GLenum source0, GLenum source1) {
    GLint mode = GL_MODULATE;
    GLint first = source(arg1);
    GLint second = source(arg2);
    switch (op) {
      case D3DTOP_SELECTARG1: mode = GL_REPLACE; break;
      case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        // GL_REPLACE reads source 0 only, so the second argument has to move there.
        first = second;
        break;
      // A disabled stage passes the vertex colour through, whatever its arguments say.
      case D3DTOP_DISABLE:
        mode = GL_REPLACE;
        first = GL_PRIMARY_COLOR;
        break;
      default: break;
    }
    g.TexEnvi(GL_TEXTURE_ENV, combineMode, mode);
    g.TexEnvi(GL_TEXTURE_ENV, source0, first);
    g.TexEnvi(GL_TEXTURE_ENV, source1, second);
  };
  g.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  combine(stageStates[D3DTSS_COLOROP], stageStates[D3DTSS_COLORARG1], stageStates[D3DTSS_COLORARG2],
          GL_COMBINE_RGB, GL_SOURCE0_RGB, GL_SOURCE1_RGB);
  combine(stageStates[D3DTSS_ALPHAOP], stageStates[D3DTSS_ALPHAARG1], stageStates[D3DTSS_ALPHAARG2],
          GL_COMBINE_ALPHA, GL_SOURCE0_ALPHA, GL_SOURCE1_ALPHA);
  // Colours are taken from the sources' colours and alphas from their alphas, unchanged.
  g.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
  g.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
  g.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
  g.TexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
}

// Checks the call against the vertex format first, then brings the states over, then points GL at
// the caller's memory and draws.
D3DResult GlDevice::DrawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) {
  if (const D3DResult fault = injected(D3DCall::DrawPrimitiveUP); fault != D3D_OK) return fault;
  const uint32_t count = VertexCount(primitiveType, primitiveCount);
  if (!inScene || vertices == nullptr || count == 0 || vertexFormat == 0) return D3DERR_INVALIDCALL;
  const bool diffuse = (vertexFormat & D3DFVF_DIFFUSE) != 0;
  const bool specular = (vertexFormat & D3DFVF_SPECULAR) != 0;
  // Bits 8 to 11 of a flexible vertex format hold the number of texture coordinate sets.
  const uint32_t textureSets = (vertexFormat >> 8) & 0xF;
  // The transformed position comes first: x, y, z and rhw as four floats.
  const uint32_t colourOffset = 16;
  // Each colour takes 4 bytes, in the order diffuse, specular. With diffuse alone the coordinates
  // start at 20 and one set needs a stride of at least 28; with specular too it is 24 and 32. A
  // larger stride is fine.
  const uint32_t texOffset = colourOffset + (diffuse ? 4 : 0) + (specular ? 4 : 0);
  if (stride < texOffset + textureSets * 8) return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  ApplyRenderStates();
  ApplyStageStates();

  Gl& g = gl();
  const auto* base = static_cast<const uint8_t*>(vertices);
  const auto gStride = static_cast<GLsizei>(stride);
  // Only x and y are read; the stride steps over the rest of the vertex.
  g.VertexPointer(2, GL_FLOAT, gStride, base);
  if (diffuse != applied.colourArray) {
    if (diffuse)
      g.EnableClientState(GL_COLOR_ARRAY);
    else
      g.DisableClientState(GL_COLOR_ARRAY);
    applied.colourArray = diffuse;
  }
  // In memory a colour such as 0xFF102030 lies as 30 20 10 FF on a little-endian machine, which is
  // GL's BGRA order. White is set again for each draw without colours, as GL leaves the current
  // colour undefined after drawing with a colour array.
  if (diffuse)
    g.ColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, gStride, base + colourOffset);
  else
    g.Color4ub(255, 255, 255, 255);
  // Coordinates are of use only with a texture to look up; otherwise the array stays off so that
  // GL does not read it. Only the first set is used.
  const bool textured = textureSets > 0 && bound != nullptr;
  if (textured != applied.texCoordArray) {
    if (textured)
      g.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    else
      g.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    applied.texCoordArray = textured;
  }
  if (textured) g.TexCoordPointer(2, GL_FLOAT, gStride, base + texOffset);
  // GL has read the client arrays by the time this returns, so the caller may reuse its vertex
  // memory straight away.
  g.DrawArrays(GlPrimitive(primitiveType), 0, static_cast<GLsizei>(count));
  return D3D_OK;
}

D3DResult GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, uint32_t format,
                                  uint32_t pool, Direct3DTexture8** out) {
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const D3DResult fault = injected(D3DCall::CreateTexture); fault != D3D_OK) return fault;
  TexelFormat texel{};
  if (!TexelFormatOf(format, texel)) return D3DERR_WRONGTEXTUREFORMAT;
  // Levels 0 and 1 both give a single level, as LockRect and the upload know no other.
  if (width == 0 || height == 0 || levels > 1 || width > static_cast<uint32_t>(maxTextureSize) ||
      height > static_cast<uint32_t>(maxTextureSize))
    return D3DERR_INVALIDCALL;
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  Gl& g = gl();
  GLuint name = 0;
  g.GenTextures(1, &name);
  // Goes through Bind even here, so that the next draw sees that its own texture is no longer
  // bound.
  Bind(name);
  // Tells GL that level 0 is the only one it will ever be given.
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // These four must agree with the initial filter and wrap fields of GlTexture, or ApplySampling
  // would skip a change that is needed.
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  g.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  auto* texture = new GlTexture(this, name, width, height, format, pool, texel);
  {
    // Entered in the list and counted before the upload, because the release on failure goes
    // through the destructor, which takes both back.
    std::lock_guard lock(guard);
    textures.insert(texture);
    textureBytes += static_cast<uint64_t>(width) * height * static_cast<uint64_t>(texel.bytes);
  }
  g.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  g.TexImage2D(GL_TEXTURE_2D, 0, texel.internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
               texel.format, texel.type, texture->copy.get());
  // Usually too little memory for the storage. The release also deletes the GL name.
  if (g.GetError() != GL_NO_ERROR) {
    texture->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *out = texture;
  return D3D_OK;
}

// Must be called without the lock, which it takes itself to queue a name. A name also goes back in
// the queue when the owner's thread cannot make the context current.
void GlDevice::DeleteName(GLuint name) {
  if (std::this_thread::get_id() == owner && MakeCurrent()) {
    gl().DeleteTextures(1, &name);
    // GL unbinds a deleted texture.
    if (boundName == name) boundName = 0;
    return;
  }
  std::lock_guard lock(guard);
  pendingDeletes.push_back(name);
}

void GlDevice::DeletePendingNames() {
  std::vector<GLuint> names;
  {
    std::lock_guard lock(guard);
    if (pendingDeletes.empty()) return;
    // The names are taken out under the lock and deleted after it ends, because DeleteName may
    // need the same lock to queue one again.
    names.swap(pendingDeletes);
  }
  for (GLuint name : names) DeleteName(name);
}

// Reads the size from the texture, so it has to run while the object still exists, as it does from
// the destructor.
void GlDevice::ForgetTexture(GlTexture* texture) {
  std::lock_guard lock(guard);
  const uint64_t bytes = static_cast<uint64_t>(texture->width) * texture->height *
                         static_cast<uint64_t>(texture->texel.bytes);
  // Taking away at most what is there keeps the unsigned count from wrapping round.
  textureBytes -= std::min(textureBytes, bytes);
  textures.erase(texture);
}

// One 1024 by 1024 texture of 4-byte texels takes 4 MiB and leaves 252 of the 256. With the budget
// used up the answer is 0.
uint32_t GlDevice::GetAvailableTextureMem() {
  // GL does not tell; a budget the size of a modest card of the time, less what is in use.
  constexpr uint64_t kBudget = 256ull << 20;
  std::lock_guard lock(guard);
  return static_cast<uint32_t>(kBudget - std::min(kBudget, textureBytes));
}

// Rows come out from the top down, the first being the target's row 0. Calling it inside a scene
// is allowed and shows what has been drawn so far.
D3DResult GlDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height) {
  if (!MakeCurrent()) return D3DERR_DEVICELOST;
  Gl& g = gl();
  width = static_cast<int>(targetWidth);
  height = static_cast<int>(targetHeight);
  pixels.assign(static_cast<size_t>(targetWidth) * targetHeight, 0);
  g.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  g.PixelStorei(GL_PACK_ALIGNMENT, 4);
  g.ReadPixels(0, 0, static_cast<GLsizei>(targetWidth), static_cast<GLsizei>(targetHeight), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  // Drops the alpha, which leaves 0x00RRGGBB.
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return g.GetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// Keeps no state of its own: the devices it makes do not refer back to it.
class GlDirect3D : public Direct3D8 {
 public:
  D3DResult CreateDevice(uint32_t adapter, uint32_t deviceType, WindowId focusWindow, uint32_t behaviour,
                         D3DPresentParameters* params, Direct3DDevice8** out) override;
};

// Guards both strings below. It is not recursive, so set_refusal and whatever calls it must not be
// run with it held.
std::mutex gRefusalLock;
// Why the last CreateDevice turned the GL down; empty when it did not refuse for that reason.
std::string gRefusal;
// Whether the GL rasterises in software: -1 not known yet, else 0 or 1; and its name then.
std::atomic<int> gGlSoftware{-1};
std::string gSoftwareRenderer;

// Fetches the function itself because it runs before the device has filled the table. The string
// belongs to the current context and must be used before that context is deleted.
const char* current_gl_renderer() {
  using GetStringFn = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  return get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
}

void set_refusal(std::string reason) {
  std::lock_guard<std::mutex> hold(gRefusalLock);
  gRefusal = std::move(reason);
}

// The renderer's name when no context was made: the machine has no graphics device.
constexpr const char* kNoDeviceRenderer = "";

void refuse_software_renderer(const std::string& renderer) {
  const std::string which = renderer.empty() ? std::string("without a graphics device on this machine, any GL")
                                             : "the GL renderer \"" + renderer + "\"";
  set_refusal(which + " rasterises in software, slower than the software drawing path (VAROK_FORCE_GL=1 uses it)");
}

bool gl_forced() { return gl_forced_by_environment(); }

// Known once per process: the devices a machine has do not come and go during a start.
bool software_without_a_device() {
  static const bool without = !graphics_device_present("/dev");
  return without;
}

// Remembers the verdict for the rest of the process, so later questions need no context. A null
// name decides nothing and leaves the verdict as it was.
void note_renderer(const char* renderer) {
  if (renderer == nullptr) return;
  const bool software = d3d_software_renderer(renderer);
  if (software) {
    std::lock_guard<std::mutex> hold(gRefusalLock);
    gSoftwareRenderer = renderer;
  }
  // Set after the name, so that a thread which reads 1 here finds the name in place.
  gGlSoftware = software ? 1 : 0;
}

D3DResult GlDirect3D::CreateDevice(uint32_t adapter, uint32_t deviceType, WindowId focusWindow, uint32_t,
                                   D3DPresentParameters* params, Direct3DDevice8** out) {
  // Cleared first, so that the reason a caller reads afterwards speaks of this attempt and not an
  // earlier one.
  set_refusal({});
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (const D3DResult fault = injected(D3DCall::CreateDevice); fault != D3D_OK) return fault;
  if (params == nullptr || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
  if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // The window named in the parameters wins over the focus window.
  const WindowId target = params->deviceWindow != kNoWindowId ? params->deviceWindow : focusWindow;
  SDL_Window* sdl = sdl_window_of(target);
  if (sdl == nullptr) return D3DERR_INVALIDCALL;
  // A GL known to rasterise in software is refused without making a context again (and a window
  // made for such a GL has none).
  if (gl_known_to_render_in_software() && !gl_forced()) {
    std::string renderer;
    {
      // The name is copied in a block of its own because refuse_software_renderer takes the same
      // lock through set_refusal.
      std::lock_guard<std::mutex> hold(gRefusalLock);
      renderer = gSoftwareRenderer;
    }
    refuse_software_renderer(renderer);
    return D3DERR_NOTAVAILABLE;
  }
  // SDL can make a GL context only on a window created for OpenGL.
  if ((SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) return D3DERR_NOTAVAILABLE;

  D3DPresentParameters wanted = *params;
  if (wanted.backBufferWidth == 0 || wanted.backBufferHeight == 0) {
    const WindowRect client = client_rect(target);
    if (wanted.backBufferWidth == 0) wanted.backBufferWidth = static_cast<uint32_t>(std::max(client.width, 1));
    if (wanted.backBufferHeight == 0) wanted.backBufferHeight = static_cast<uint32_t>(std::max(client.height, 1));
  }

  SDL_GLContext context = nullptr;
  {
    // The block ends with the attributes put back, before anything else can create a context.
    ContextAttributes attributes;
    context = SDL_GL_CreateContext(sdl);
  }
  if (context == nullptr) return D3DERR_NOTAVAILABLE;
  // The renderer is asked before the device is set up: on a software rasteriser the set-up
  // alone (state validation, the shaders it compiles) costs a good part of a second of start.
  const char* renderer = SDL_GL_MakeCurrent(sdl, context) == 0 ? current_gl_renderer() : nullptr;
  note_renderer(renderer);
  // A missing name does not count as software, so the attempt goes on and Initialise decides.
  if (d3d_software_renderer(renderer) && !gl_forced()) {
    // Before the context goes, as the name is the context's own string.
    refuse_software_renderer(renderer);
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context);
    return D3DERR_NOTAVAILABLE;
  }
  auto* device = new GlDevice(target, sdl, context);
  const D3DResult ready = device->Initialise(wanted);
  if (ready != D3D_OK) {
    // Deletes the context as well, since the device owns it by now.
    device->Release();
    return ready;
  }
  *params = wanted;
  *out = device;
  return D3D_OK;
}

}  // namespace

// Looks for the names of known software rasterisers anywhere in the string, ignoring case:
// "llvmpipe (LLVM, 256 bits)" and "Software Rasterizer" both match.
bool d3d_software_renderer(const char* renderer) {
  if (renderer == nullptr) return false;
  std::string name(renderer);
  // The characters are taken as unsigned because tolower is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

// Any value but "0" forces GL, so VAROK_FORCE_GL=1 does and leaving it unset does not. It is read
// anew on each call.
bool gl_forced_by_environment() {
  const char* forced = std::getenv("VAROK_FORCE_GL");
  return forced != nullptr && std::strcmp(forced, "0") != 0;
}

bool graphics_device_present(const std::string& device_folder) {
  std::error_code error;
  // With an error code a missing dri folder gives an empty listing instead of an exception, and
  // the search goes on below.
  for (const auto& entry : std::filesystem::directory_iterator(device_folder + "/dri", error)) {
    const std::string name = entry.path().filename().string();
    // Finding the text at position 0 makes this a test of how the name begins: card0 and
    // renderD128 count, by-path does not.
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  // Some drivers put their nodes beside the dri folder and not inside it.
  for (const char* node : {"nvidiactl", "nvidia0", "dxg"})
    if (std::filesystem::exists(device_folder + "/" + node, error)) return true;
  return false;
}

// Never makes a context. True means that software is certain; false means either real hardware or
// not known yet.
bool gl_known_to_render_in_software() {
  if (const int known = gGlSoftware.load(); known >= 0) return known == 1;
  if (!software_without_a_device()) return false;
  {
    // The name is stored before the verdict, the same order as in note_renderer.
    std::lock_guard<std::mutex> hold(gRefusalLock);
    gSoftwareRenderer = kNoDeviceRenderer;
  }
  gGlSoftware = 1;
  return true;
}

// Makes a context on the window and asks it when nothing is known yet. False also comes back when
// the question could not be put; nothing is recorded then, so a later call tries again.
bool gl_renders_in_software(WindowId window) {
  if (gl_known_to_render_in_software()) return true;
  // Tells known hardware, which needs no further test, from a verdict still open.
  if (const int known = gGlSoftware.load(); known >= 0) return known == 1;
  SDL_Window* sdl = sdl_window_of(window);
  if (sdl == nullptr || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) == 0) return false;
  // Remembered first, because SDL makes a new context current as it creates it.
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_GLContext context = nullptr;
  {
    ContextAttributes attributes;
    context = SDL_GL_CreateContext(sdl);
  }
  if (context == nullptr) return false;
  const char* renderer = current_gl_renderer();
  const bool software = d3d_software_renderer(renderer);
  note_renderer(renderer);
  // Whatever was current before is current again.
  SDL_GL_MakeCurrent(previous != nullptr ? previous_window : nullptr, previous);
  SDL_GL_DeleteContext(context);
  return software;
}

// Returns a copy made under the lock, so a later CreateDevice cannot change it in the caller's
// hands.
std::string d3d_refusal_reason() {
  std::lock_guard<std::mutex> hold(gRefusalLock);
  return gRefusal;
}

D3DObject::~D3DObject() = default;

uint32_t D3DObject::AddRef() { return ++references; }

// The count is kept in a local because the object no longer exists once it has reached 0; a caller
// that gets 0 must not touch the pointer again.
uint32_t D3DObject::Release() {
  const uint32_t left = --references;
  if (left == 0) delete this;
  return left;
}

// The strings are literals and live for the whole run. An unknown code gives null, which callers
// must allow for.
const char* d3d_result_name(D3DResult result) {
  switch (result) {
    case D3D_OK: return "D3D_OK";
    case D3DERR_GENERIC: return "E_FAIL";
    case D3DERR_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case D3DERR_INVALIDARG: return "E_INVALIDARG";
    case D3DERR_WRONGTEXTUREFORMAT: return "D3DERR_WRONGTEXTUREFORMAT";
    case D3DERR_UNSUPPORTEDCOLOROPERATION: return "D3DERR_UNSUPPORTEDCOLOROPERATION";
    case D3DERR_UNSUPPORTEDTEXTUREFILTER: return "D3DERR_UNSUPPORTEDTEXTUREFILTER";
    case D3DERR_DRIVERINTERNALERROR: return "D3DERR_DRIVERINTERNALERROR";
    case D3DERR_OUTOFVIDEOMEMORY: return "D3DERR_OUTOFVIDEOMEMORY";
    case D3DERR_NOTFOUND: return "D3DERR_NOTFOUND";
    case D3DERR_DEVICELOST: return "D3DERR_DEVICELOST";
    case D3DERR_DEVICENOTRESET: return "D3DERR_DEVICENOTRESET";
    case D3DERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case D3DERR_INVALIDDEVICE: return "D3DERR_INVALIDDEVICE";
    case D3DERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
    default: return nullptr;
  }
}

// Knows the same four formats as TexelFormatOf, with the same sizes; a format added to one belongs
// in the other. 0 marks a format that CreateTexture refuses.
int d3d_format_bytes(uint32_t format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_R5G6B5: return 2;
    default: return 0;
  }
}

// Null stands for a wrong SDK version, missing video services or an injected failure alike. GL is
// not touched until CreateDevice.
Direct3D8* Direct3DCreate8(uint32_t sdkVersion) {
  if (injected(D3DCall::Create) != D3D_OK) return nullptr;
  if (sdkVersion != D3D_SDK_VERSION || !video_available()) return nullptr;
  return new GlDirect3D();
}

// Replaces the whole set at once; installing an empty D3DTestHooks takes all hooks away.
void set_d3d_test_hooks(D3DTestHooks installed) { hooks() = std::move(installed); }

}  // namespace platform

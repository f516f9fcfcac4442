/*
 * Lets display code run and be checked without a real screen. One FakeDisplayScript is shared by
 * reference among the library, the DirectDraw objects, the surfaces and the clippers, so it must
 * outlive them all. A test fills in the script, hands the code the library from MakeFakeLibrary
 * and reads the log afterwards. Calls that can fail by key go through the script's Fail first, and
 * a new object is made only once Fail has let the call pass. Blits are recorded as text and leave
 * the pixels as they were.
 */
#pragma once
// A DirectDraw for tests: surfaces in memory in a format the test chooses, every call written to
// a log, and failures injected by call name. The scan line is scripted; the screen size and the
// window's client origin are the script's.
//
// Failure keys: "DirectDrawCreateEx", "DirectDrawCreate", "QueryDirectDraw",
// "SetCooperativeLevel.Normal", "SetCooperativeLevel.Exclusive", "SetDisplayMode",
// "CreateSurface.Primary", "CreateSurface.Video", "CreateSurface.Plain.<w>x<h>", "CreateClipper",
// "GetAttachedSurface", "GetSurfaceDesc.Primary", "Blt.Primary", "Blt.Back", "Flip", "Lock".
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/DirectDraw.h"

namespace testing_support {

using Gleam::DDResult;

struct FakeFailure {
  DDResult result = Gleam::DDERR_GENERIC;
  // Calls that succeed before the failures start.
  int skip = 0;
  // Calls that fail after that; -1 for every one.
  int times = -1;
};

struct FakeDisplayScript {
  std::map<std::string, FakeFailure> failures;
  // Both flags are read once, in MakeFakeLibrary: false leaves that entry of the library unset,
  // and a later change does not reach a library already made.
  bool hasCreateEx = true;
  bool hasCreate = true;
  // A surface takes its pitch from bits when it is made, but Describe reads bits and masks afresh
  // on each call. Set them before the first surface and leave them, or the described format and
  // the pitch disagree.
  uint32_t bits = 32;
  uint32_t redMask = 0xFF0000;
  uint32_t greenMask = 0xFF00;
  uint32_t blueMask = 0xFF;
  DDResult monitorResult = Gleam::DD_OK;
  uint32_t monitorHertz = 60;
  // Answers of GetScanLine in order; once used up, DDERR_UNSUPPORTED.
  std::deque<std::pair<DDResult, uint32_t>> scanLines;
  Gleam::ScreenSize screen{1600, 1200};
  int32_t originX = 0;
  int32_t originY = 0;

  std::vector<std::string> calls;
  // Raised by the fakes' constructors and lowered by their destructors, so a return to 0 shows
  // that every object handed out was released.
  int liveObjects = 0;
  // Counts calls only for keys that have an entry in failures, so calls made before the entry was
  // added do not use up its skip.
  std::map<std::string, int> seen;

  // The failure to inject for this call, or DD_OK.
  DDResult Fail(const std::string& key) {
    calls.push_back(key);
    // The whole key has to match, sizes included, unlike in Count, which takes a prefix.
    auto it = failures.find(key);
    if (it == failures.end()) return Gleam::DD_OK;
    // With skip 2 and times 1, the first two calls see counts 0 and 1 and succeed, the third sees
    // 2 and fails, which takes times to 0, and the fourth succeeds again. A negative times is
    // never lowered, so its failures do not end.
    if (seen[key]++ < it->second.skip || it->second.times == 0) return Gleam::DD_OK;
    if (it->second.times > 0) --it->second.times;
    return it->second.result;
  }
  // A prefix gathers the variants of a call whatever its rectangles or sizes, but also longer
  // names: "DirectDrawCreate" counts the "DirectDrawCreateEx" calls too.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& call : calls)
      if (call.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

inline std::string RectText(const Gleam::DDRect* rect) {
  if (rect == nullptr) return "all";
  return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
         std::to_string(rect->bottom);
}

class FakeClipper : public Gleam::DirectDrawClipper {
 public:
  explicit FakeClipper(FakeDisplayScript& s) : script(s) { ++script.liveObjects; }
  DDResult SetHWnd(uint32_t, Gleam::WindowHandle) override { return script.Fail("SetHWnd"); }

 protected:
  ~FakeClipper() override { --script.liveObjects; }

 private:
  FakeDisplayScript& script;
};

class FakeSurface : public Gleam::DirectDrawSurface {
 public:
  // pixels is sized from pitch, so pitch must stay declared before it. A width of 100 gives a
  // pitch of 200 bytes at 16 bits and 400 at any other depth.
  FakeSurface(FakeDisplayScript& s, std::string surfaceName, uint32_t w, uint32_t h, uint32_t surfaceCaps)
      : script(s), name(std::move(surfaceName)), width(w), height(h), caps(surfaceCaps),
        pitch(static_cast<int32_t>(w * (s.bits == 16 ? 2 : 4))), pixels(static_cast<size_t>(pitch) * h) {
    ++script.liveObjects;
  }

  // The rectangle is ignored: the pointer is to the first byte of the whole surface. A second Lock
  // before Unlock is logged but refused as busy, and lockCalls counts only the locks that
  // succeeded.
  DDResult Lock(const Gleam::DDRect*, Gleam::DDSurfaceDesc* desc, uint32_t) override {
    const DDResult failure = script.Fail("Lock." + name);
    if (failure != Gleam::DD_OK) return failure;
    if (locked) return Gleam::DDERR_SURFACEBUSY;
    Describe(*desc);
    desc->surface = pixels.data();
    locked = true;
    ++lockCalls;
    return Gleam::DD_OK;
  }
  DDResult Unlock(const Gleam::DDRect*) override {
    if (!locked) return Gleam::DDERR_NOTLOCKED;
    locked = false;
    return Gleam::DD_OK;
  }
  DDResult Blt(const Gleam::DDRect* dest, Gleam::DirectDrawSurface* source, const Gleam::DDRect* sourceRect,
               uint32_t flags, const Gleam::DDBltFx* fx) override {
    // A null or foreign source is logged as "?". A whole-surface blit from the back buffer reads
    // "Blt.Primary all <- Back all"; " (no wait)" is added when the effects are absent or wrongly
    // sized, or the wait flag is not set.
    auto* from = dynamic_cast<FakeSurface*>(source);
    const bool fxReady = fx != nullptr && fx->size == Gleam::kBltFxSize && (flags & Gleam::DDBLT_WAIT) != 0;
    return script.Fail("Blt." + name + " " + RectText(dest) + " <- " + (from ? from->name : "?") + " " +
                       RectText(sourceRect) + (fxReady ? "" : " (no wait)"));
  }
  DDResult Flip(Gleam::DirectDrawSurface*, uint32_t) override { return script.Fail("Flip"); }
  DDResult GetSurfaceDesc(Gleam::DDSurfaceDesc* desc) override {
    const DDResult failure = script.Fail("GetSurfaceDesc." + name);
    if (failure != Gleam::DD_OK) return failure;
    Describe(*desc);
    return Gleam::DD_OK;
  }
  // Each call makes a new "Back" surface of this one's size, so two calls do not share pixels or
  // lock state.
  DDResult GetAttachedSurface(uint32_t, Gleam::DirectDrawSurface** out) override {
    const DDResult failure = script.Fail("GetAttachedSurface");
    if (failure != Gleam::DD_OK) return failure;
    *out = new FakeSurface(script, "Back", width, height, Gleam::DDSCAPS_BACKBUFFER);
    return Gleam::DD_OK;
  }
  DDResult SetClipper(Gleam::DirectDrawClipper*) override { return script.Fail("SetClipper"); }
  DDResult SetColorKey(uint32_t, const Gleam::DDColorKey* key) override {
    // The key is recorded even when the call is told to fail. A null key clears hasKey but leaves
    // the last colour in colourKey.
    hasKey = key != nullptr;
    if (key != nullptr) colourKey = *key;
    return script.Fail("SetColorKey");
  }

  void Describe(Gleam::DDSurfaceDesc& desc) const {
    desc.width = width;
    desc.height = height;
    desc.pitch = pitch;
    desc.caps = caps;
    desc.pixelFormat.rgbBitCount = script.bits;
    desc.pixelFormat.redMask = script.redMask;
    desc.pixelFormat.greenMask = script.greenMask;
    desc.pixelFormat.blueMask = script.blueMask;
  }

  FakeDisplayScript& script;
  std::string name;
  uint32_t width;
  uint32_t height;
  uint32_t caps;
  int32_t pitch;
  std::vector<uint8_t> pixels;
  bool locked = false;
  int lockCalls = 0;
  bool hasKey = false;
  Gleam::DDColorKey colourKey;

 protected:
  ~FakeSurface() override { --script.liveObjects; }
};

class FakeDirectDraw : public Gleam::DirectDraw {
 public:
  explicit FakeDirectDraw(FakeDisplayScript& s) : script(s) { ++script.liveObjects; }

  DDResult QueryDirectDraw(Gleam::DirectDraw** out) override {
    const DDResult failure = script.Fail("QueryDirectDraw");
    if (failure != Gleam::DD_OK) return failure;
    // The same object is handed out again, so it takes one more reference, to be released
    // separately, and liveObjects does not rise.
    AddRef();
    *out = this;
    return Gleam::DD_OK;
  }
  DDResult SetCooperativeLevel(Gleam::WindowHandle, uint32_t flags) override {
    return script.Fail((flags & Gleam::DDSCL_EXCLUSIVE) != 0 ? "SetCooperativeLevel.Exclusive"
                                                             : "SetCooperativeLevel.Normal");
  }
  DDResult SetDisplayMode(uint32_t w, uint32_t h, uint32_t bpp) override {
    return script.Fail("SetDisplayMode " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp));
  }
  DDResult RestoreDisplayMode() override { return script.Fail("RestoreDisplayMode"); }
  DDResult CreateSurface(Gleam::DDSurfaceDesc* desc, Gleam::DirectDrawSurface** out) override {
    std::string key;
    std::string name;
    // The primary flag is tested first, so a description with both flags counts as primary.
    // Neither flag gives a key with the size, such as "CreateSurface.Plain.64x32".
    if ((desc->caps & Gleam::DDSCAPS_PRIMARYSURFACE) != 0) {
      key = "CreateSurface.Primary";
      name = "Primary";
    } else if ((desc->caps & Gleam::DDSCAPS_VIDEOMEMORY) != 0) {
      key = "CreateSurface.Video";
      name = "Video";
    } else {
      key = "CreateSurface.Plain." + std::to_string(desc->width) + "x" + std::to_string(desc->height);
      name = "Plain";
    }
    // Stored before Fail, so that a refused call also shows the size it passed.
    lastDescSize = desc->size;
    const DDResult failure = script.Fail(key);
    if (failure != Gleam::DD_OK) return failure;
    uint32_t w = desc->width;
    uint32_t h = desc->height;
    // The primary surface covers the screen, so its size comes from the script and not from the
    // description.
    if (name == "Primary") {
      w = static_cast<uint32_t>(script.screen.width);
      h = static_cast<uint32_t>(script.screen.height);
    }
    *out = new FakeSurface(script, name, w, h, desc->caps);
    return Gleam::DD_OK;
  }
  DDResult CreateClipper(uint32_t, Gleam::DirectDrawClipper** out) override {
    const DDResult failure = script.Fail("CreateClipper");
    if (failure != Gleam::DD_OK) return failure;
    *out = new FakeClipper(script);
    return Gleam::DD_OK;
  }
  DDResult FlipToGDISurface() override { return script.Fail("FlipToGDISurface"); }
  DDResult WaitForVerticalBlank(uint32_t) override { return script.Fail("WaitForVerticalBlank"); }
  DDResult GetScanLine(uint32_t* line) override {
    script.calls.push_back("GetScanLine");
    if (script.scanLines.empty()) return Gleam::DDERR_UNSUPPORTED;
    // The pair is copied out, since pop_front destroys the element it came from.
    auto [result, value] = script.scanLines.front();
    script.scanLines.pop_front();
    *line = value;
    return result;
  }
  DDResult GetMonitorFrequency(uint32_t* hertz) override {
    // Logged directly, not through Fail: the outcome is monitorResult, and the frequency is
    // written even when that is an error.
    script.calls.push_back("GetMonitorFrequency");
    *hertz = script.monitorHertz;
    return script.monitorResult;
  }
  DDResult GetAvailableVidMem(uint32_t, uint32_t* total, uint32_t* free) override {
    *total = 0;
    *free = 0;
    return Gleam::DD_OK;
  }

  uint32_t lastDescSize = 0;

 protected:
  ~FakeDirectDraw() override { --script.liveObjects; }

 private:
  FakeDisplayScript& script;
};

inline Gleam::DirectDrawLibrary MakeFakeLibrary(FakeDisplayScript& script) {
  Gleam::DirectDrawLibrary library;
  auto create = [&script](const char* name) {
    // Captures the caller's script by reference, so it stays valid after the outer lambda is gone.
    // The out pointer is cleared first, so a failed creation leaves null.
    return [&script, name](Gleam::DirectDraw** out) -> DDResult {
      *out = nullptr;
      const DDResult failure = script.Fail(name);
      if (failure != Gleam::DD_OK) return failure;
      *out = new FakeDirectDraw(script);
      return Gleam::DD_OK;
    };
  };
  if (script.hasCreate) library.directDrawCreate = create("DirectDrawCreate");
  if (script.hasCreateEx) library.directDrawCreateEx = create("DirectDrawCreateEx");
  // Screen size and client origin are read at each call, so a test can change them while the code
  // runs.
  library.screenSize = [&script] { return script.screen; };
  library.clientOrigin = [&script](Gleam::WindowHandle, int32_t& x, int32_t& y) {
    x = script.originX;
    y = script.originY;
  };
  return library;
}

}  // namespace testing_support

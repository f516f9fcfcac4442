/*
 * Draws into an image whose picture may sit in a DirectDraw surface, in memory pixels, or, for the
 * screen image under 3D, with Direct3D. Each drawing call picks its route in that light: the 3D
 * functions, the memory image, or the surface. On the surface an installed loop does the work, or
 * else the touched area is copied to a scratch image, drawn there and written back. After a
 * surface drawing the memory copies are dropped, and GetBits reads the surface again when pixels
 * are wanted. Surfaces are built on demand, and locks nest through lockCount.
 */
#include "framework/graphics/DDImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDImage3D.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/graphics/SurfaceLoops.h"

namespace Gleam {

namespace {

// Holds the critical section for a scope, so the several returns of BuildSurface all leave it.
// Copying is forbidden because a copy would call Leave a second time.
class LockGuard {
 public:
  explicit LockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~LockGuard() { held.Leave(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  CriticalSection& held;
};

// Index 0 is red, 1 green and 2 blue. The mask gives a channel's place in the surface pixel, bits
// its width and shift the position of its lowest bit.
struct Channels {
  uint32_t mask[3];
  uint32_t bits[3];
  uint32_t shift[3];
};

// Masks from the locked surface, widths and shifts from the display; widths never exceed the
// byte they come from.
Channels ChannelsOf(const DDSurfaceDesc& locked, const NativeDisplay& display) {
  // The limits keep the later shift counts in range: 8 minus a width stays at zero or above, and a
  // 32-bit value is never shifted by more than 31.
  return {{locked.pixelFormat.redMask, locked.pixelFormat.greenMask, locked.pixelFormat.blueMask},
          {std::min(display.redBits, 8u), std::min(display.greenBits, 8u), std::min(display.blueBits, 8u)},
          {std::min(display.redShift, 31u), std::min(display.greenShift, 31u), std::min(display.blueShift, 31u)}};
}

// The top bits of each channel; nothing is rounded and alpha is dropped.
uint32_t ToSurface(uint32_t argb, const Channels& c) {
  // Each shift drags the higher channels along, and the mask cuts them off. For widths 5, 6, 5 at
  // shifts 11, 5, 0, the colour 0xFFFF8040 gives 0xF800 for red, 0x0400 for green and 0x0008 for
  // blue, together 0xFC08.
  return (((argb >> (24 - c.bits[0])) << c.shift[0]) & c.mask[0]) |
         (((argb >> (16 - c.bits[1])) << c.shift[1]) & c.mask[1]) |
         (((argb >> (8 - c.bits[2])) << c.shift[2]) & c.mask[2]);
}

// The reverse of one term of ToSurface; the final mask removes the channels above. Green of 0xFC08
// with 6 bits at shift 5 is 0x7E0, moved up by 2 to 0x1F80, and cut to 0x80.
uint32_t ChannelFromSurface(uint32_t pixel, const Channels& c, int i) {
  return ((pixel >> c.shift[i]) << (8 - c.bits[i])) & 0xFF;
}

// Low bits are not replicated, so a full 5-bit channel reads back as 248.
uint32_t FromSurface(uint32_t pixel, const Channels& c, uint32_t alpha) {
  return alpha << 24 | ChannelFromSurface(pixel, c, 0) << 16 | ChannelFromSurface(pixel, c, 1) << 8 |
         ChannelFromSurface(pixel, c, 2);
}

// The smallest value whose bit is clear, or `fallback` when all are set.
uint32_t SmallestUnused(const std::vector<uint32_t>& used, uint32_t fallback) {
  // Each word covers 32 values, and the count of its trailing ones is the position of its lowest
  // clear bit. With word 0 full and word 1 equal to 7, the answer is 32 + 3 = 35.
  for (size_t word = 0; word < used.size(); ++word) {
    if (used[word] == 0xFFFFFFFFu) continue;
    return static_cast<uint32_t>(word * 32 + static_cast<size_t>(std::countr_one(used[word])));
  }
  return fallback;
}

// Alpha 254 already counts as not opaque, so the keying below treats such a pixel as transparent.
bool IsOpaque(uint32_t argb) { return argb >> 24 == 255; }

Rect LineBounds(double x1, double y1, double x2, double y2) {
  // A pixel of slack on every side covers rounding and the anti-aliased fringe.
  const int left = static_cast<int>(std::floor(std::min(x1, x2))) - 2;
  const int top = static_cast<int>(std::floor(std::min(y1, y2))) - 2;
  const int right = static_cast<int>(std::ceil(std::max(x1, x2))) + 3;
  const int bottom = static_cast<int>(std::ceil(std::max(y1, y2))) + 3;
  return Rect(left, top, right - left, bottom - top);
}

// Turns a rectangle in surface coordinates into scratch image coordinates, with the offsets
// DrawThroughMemory hands to its callback.
Rect Moved(const Rect& rect, int dx, int dy) { return Rect(rect.x + dx, rect.y + dy, rect.width, rect.height); }

}  // namespace

// Without a graphics host the device is null; the image then gets no surface of its own and is
// drawn as a memory image.
DDImage::DDImage() : DDImage(GetGraphicsHost() != nullptr ? GetGraphicsHost()->GetDisplayDevice() : nullptr) {}

// The device's own application is preferred over the host's. The image registers with the device
// here and the destructor takes it off again, so the device must outlive the image.
DDImage::DDImage(DDInterface* device) : MemoryImage(device != nullptr ? device->app : GetGraphicsHost()), ddInterface(device) {
  lockedDesc.size = kSurfaceDescSize;
  if (ddInterface != nullptr) ddInterface->AddDDImage(this);
}

DDImage::~DDImage() {
  ReleaseAndClear(surface);
  if (ddInterface != nullptr) ddInterface->RemoveDDImage(this);
}

// True for one image at most per device, its screen image, and only while 3D is on. Other images
// of a 3D display fail the use3D test in UsesSurface and are drawn in memory.
bool DDImage::IsDrawnBy3D() const {
  return ddInterface != nullptr && ddInterface->use3D && ddInterface->GetScreenImage() == this;
}

// A null image, or one that is no DDImage, makes the cast yield null and the answer false.
bool IsImageDrawnBy3D(const Image* image) {
  const auto* surfaceImage = dynamic_cast<const DDImage*>(image);
  return surfaceImage != nullptr && surfaceImage->IsDrawnBy3D();
}

// --- Surface life cycle ---

DirectDrawSurface* DDImage::GetSurface() {
  // Builds the surface on first use. The answer can be null, for instance for an image with partly
  // transparent pixels or without a device, so callers have to test it.
  if (surface == nullptr) BuildSurface();
  return surface;
}

void DDImage::CreateSurface() { BuildSurface(); }

// Makes a surface of the image's size and fills it from the pixels; an existing surface is kept
// untouched and answers true. AnalyseBits has to run first, because hasAlpha decides whether a
// surface is possible at all.
bool DDImage::BuildSurface() {
  if (surface != nullptr) return true;
  AnalyseBits();
  // Partly transparent pixels cannot be keyed: such an image is always drawn as a memory image.
  if (hasAlpha) return false;
  if (ddInterface == nullptr) return false;
  // Set before creation is tried, so RestoreAfterModeChange tries again even if the steps below
  // fail.
  surfaceFromBits = true;
  // WriteSurfaceFromBits reads nothing but the 32-bit pixels, so a palette image has to be asked
  // for them first.
  if (colourTable) GetBits();

  DDSurfaceDesc desc;
  desc.size = kSurfaceDesc2Size;
  desc.flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  // A negative size would turn into a huge unsigned number, so it is taken as 0.
  desc.width = static_cast<uint32_t>(std::max(width, 0));
  desc.height = static_cast<uint32_t>(std::max(height, 0));
  desc.caps = wantVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

  // Held from the creation of the surface until its pixels are written, through every return
  // below.
  LockGuard lock(ddInterface->displayLock);
  if (DDFailed(ddInterface->CreateSurface(&desc, &surface))) return false;
  // LockSurface asks GetSurface, which would lead back here; the member is already set by
  // CreateSurface, so it does not recurse.
  if (!LockSurface()) return false;
  const bool converted = WriteSurfaceFromBits();
  UnlockSurface();
  return converted;
}

// Has a meaning only after a successful lock, which fills lockedDesc. The pixel loops know 16-bit
// and 32-bit rows, so callers give up on other depths.
bool DDImage::LockedBitsOk() const {
  return lockedDesc.pixelFormat.rgbBitCount == 16 || lockedDesc.pixelFormat.rgbBitCount == 32;
}

// Writes the pixels to the surface, which must be locked, with a device present. A surface drawn
// by colour key has no alpha, so each pixel that is not opaque is written as one key colour. If an
// opaque pixel already has that colour, an unused one takes its place. The key is remembered for
// GetBits. Without pixels in memory the surface content is left as it is.
bool DDImage::WriteSurfaceFromBits() {
  surfaceKeyed = false;
  if (!LockedBitsOk()) return false;
  const Channels c = ChannelsOf(lockedDesc, *ddInterface);
  // Widened before multiplying, so a large picture does not overflow int; an empty or negative
  // size counts as no pixels.
  const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  const uint32_t* pixels = bits ? bits.get() : nullptr;
  auto* target = static_cast<uint8_t*>(lockedDesc.surface);
  // Rows are stepped by the pitch, not by the width, because a surface row may be longer than its
  // visible pixels.
  const ptrdiff_t pitch = lockedDesc.pitch;
  const bool keyed = hasTransparency && pixels != nullptr;

  if (lockedDesc.pixelFormat.rgbBitCount == 16) {
    std::vector<uint16_t> converted(pixels != nullptr ? count : 0);
    uint32_t key = 0;
    bool keyFound = false;
    for (size_t i = 0; i < converted.size(); ++i) {
      converted[i] = static_cast<uint16_t>(ToSurface(pixels[i], c));
      // The first pixel that is not opaque proposes its own converted colour as the key.
      if (!keyFound && !IsOpaque(pixels[i])) {
        key = converted[i];
        keyFound = true;
      }
    }
    if (keyed) {
      bool collides = false;
      // The comparison uses converted values because different colours can meet in 16 bits: with 5
      // bits of blue at shift 0, a transparent 0x000000F8 and an opaque 0xFF0000FF both become
      // 0x001F. Without a new key that opaque blue would vanish in keyed blits.
      for (size_t i = 0; i < count && !collides; ++i) collides = IsOpaque(pixels[i]) && converted[i] == key;
      if (collides) {
        // One bit for each of the 65536 possible pixel values, 2048 words in all. Pixels with
        // alpha 0 are not entered, since the key overwrites them anyway.
        std::vector<uint32_t> used(65536 / 32, 0);
        for (size_t i = 0; i < count; ++i)
          if (pixels[i] >> 24 != 0) used[converted[i] / 32] |= 1u << (converted[i] % 32);
        key = SmallestUnused(used, key);
      }
    }
    if (pixels != nullptr) {
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(target + y * pitch);
        const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
          const size_t i = start + static_cast<size_t>(x);
          // Whatever colours the transparent pixels had, they all become the single key, because
          // the surface's key is a range of one value.
          row[x] = keyed && !IsOpaque(pixels[i]) ? static_cast<uint16_t>(key) : converted[i];
        }
      }
    }
    // The key is set even when there were no pixels to look at; it is then 0. A blit honours it
    // when the caller passes DDBLT_KEYSRC.
    if (hasTransparency) {
      const DDColorKey colourKey{key, key};
      surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
      surfaceKeyed = true;
      surfaceKey = key;
    }
    return true;
  }

  // The 32-bit case follows the same plan, but takes the key from the source pixel itself. With
  // alpha 0 that value is plain 0x00RRGGBB and compares directly with the low 24 bits of an opaque
  // pixel.
  if (keyed) {
    uint32_t key = 0;
    for (size_t i = 0; i < count; ++i)
      if (!IsOpaque(pixels[i])) {
        key = pixels[i];
        break;
      }
    bool collides = false;
    for (size_t i = 0; i < count && !collides; ++i) collides = IsOpaque(pixels[i]) && (pixels[i] & 0xFFFFFF) == key;
    if (collides) {
      // One bit for each 24-bit colour comes to 2 MB, which is why it is allocated only once a
      // collision is found.
      std::vector<uint32_t> used((1u << 24) / 32, 0);
      for (size_t i = 0; i < count; ++i)
        if (pixels[i] >> 24 != 0) {
          const uint32_t v = pixels[i] & 0xFFFFFF;
          used[v / 32] |= 1u << (v % 32);
        }
      key = SmallestUnused(used, key);
    }
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(target + y * pitch);
      const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixels[start + static_cast<size_t>(x)];
        row[x] = IsOpaque(v) ? ToSurface(v, c) : key;
      }
    }
    const DDColorKey colourKey{key, key};
    surface->SetColorKey(DDCKEY_SRCBLT, &colourKey);
    surfaceKeyed = true;
    surfaceKey = key;
  } else if (pixels != nullptr) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(target + y * pitch);
      const size_t start = static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = 0; x < width; ++x) row[x] = ToSurface(pixels[start + static_cast<size_t>(x)], c);
    }
  }
  return true;
}

// Makes the image show a surface created elsewhere, such as the display's own, and takes over its
// size. The new reference is added before the old one is released, so attaching the surface
// already held does not destroy it. Passing null changes nothing.
void DDImage::AttachSurface(DirectDrawSurface* attached) {
  if (attached == nullptr) return;
  attached->AddRef();
  // A surface held before would otherwise keep its reference for ever.
  ReleaseAndClear(surface);
  surfaceAttached = true;
  surface = attached;
  // An attached surface has no key of this image's making; with the flag left set, GetBits would
  // turn pixels of the old key colour transparent.
  surfaceKeyed = false;
  DDSurfaceDesc desc;
  desc.size = kSurfaceDescSize;
  desc.flags = DDSD_HEIGHT | DDSD_WIDTH;
  if (!DDFailed(surface->GetSurfaceDesc(&desc))) {
    width = static_cast<int>(desc.width);
    height = static_cast<int>(desc.height);
  }
  hardwareOnly = false;
}

// When the surface is the last copy of the picture, it is read back into memory before it goes.
// Pixels, a palette or texture data each count as another copy.
void DDImage::ReleaseSurface() {
  if (surface != nullptr && !bits && !colourTable && textureData == nullptr) GetBits();
  ReleaseAndClear(surface);
  surfaceAttached = false;
}

// The kind of memory is fixed at creation, so the surface is let go and the next GetSurface builds
// it in the new place. The pixels are fetched first, whatever other copies exist, because that
// rebuild starts from them.
void DDImage::SetSurfaceInVideoMemory(bool inVideoMemory) {
  if (inVideoMemory == wantVideoMemory) return;
  wantVideoMemory = inVideoMemory;
  GetBits();
  ReleaseSurface();
}

// Locks nest: the first call locks the surface and fills lockedDesc, later ones just count. Each
// success needs one UnlockSurface; after a failure the count is unchanged and nothing may be
// unlocked. The screen image under 3D has nothing to lock and is refused.
bool DDImage::LockSurface() {
  if (IsDrawnBy3D()) return false;
  if (lockCount == 0) {
    lockedDesc = DDSurfaceDesc{};
    lockedDesc.size = kSurfaceDescSize;
    // This may build the surface, and BuildSurface then locks and unlocks it on its own; lockCount
    // is back at 0 before the lock below.
    DirectDrawSurface* target = GetSurface();
    if (target == nullptr || DDFailed(target->Lock(nullptr, &lockedDesc, DDLOCK_WAIT))) return false;
  }
  ++lockCount;
  return true;
}

bool DDImage::UnlockSurface() {
  if (IsDrawnBy3D()) return false;
  // The pointer in lockedDesc stays good until the count reaches 0, so an inner unlock does not
  // disturb an outer user.
  --lockCount;
  if (lockCount == 0 && surface != nullptr) surface->Unlock(nullptr);
  return true;
}

// --- Pixels and memory ---

uint32_t* DDImage::GetBits() {
  // Pixels already in memory win, and the surface is read only when there are none. For that
  // reason each drawing on the surface has to be followed by DropMemoryCopies, or this would hand
  // out the picture from before the drawing.
  if (bits) return bits.get();
  if (surface == nullptr) return MemoryImage::GetBits();
  // Such an image does not give its surface to the processor, so callers must expect null.
  if (hardwareOnly) return nullptr;
  if (ddInterface == nullptr || !LockSurface()) return nullptr;
  if (!LockedBitsOk()) {
    UnlockSurface();
    return nullptr;
  }
  const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
  // One word more than the picture, so even an empty image gets an array; kSentinel stands behind
  // the last pixel.
  auto pixels = NewPooledArray<uint32_t>(count + 1);
  pixels[count] = kSentinel;
  const Channels c = ChannelsOf(lockedDesc, *ddInterface);
  const auto* source = static_cast<const uint8_t*>(lockedDesc.surface);
  // Only a surface whose alpha sits in the top byte gives its alpha back; from others the pixels
  // come back opaque, except those in the key colour.
  const bool keepsAlpha = lockedDesc.pixelFormat.alphaMask == 0xFF000000u;
  for (int y = 0; y < height; ++y) {
    uint32_t* out = pixels.get() + static_cast<size_t>(y) * static_cast<size_t>(width);
    // Key-coloured pixels were transparent when the surface was built; reading them back as
    // opaque would turn a keyed sprite into a solid box after a display change.
    if (lockedDesc.pixelFormat.rgbBitCount == 16) {
      const auto* row = reinterpret_cast<const uint16_t*>(source + y * static_cast<ptrdiff_t>(lockedDesc.pitch));
      for (int x = 0; x < width; ++x)
        out[x] = surfaceKeyed && row[x] == (surfaceKey & 0xFFFF) ? 0 : FromSurface(row[x], c, 255);
    } else {
      const auto* row = reinterpret_cast<const uint32_t*>(source + y * static_cast<ptrdiff_t>(lockedDesc.pitch));
      for (int x = 0; x < width; ++x)
        out[x] = surfaceKeyed && row[x] == surfaceKey ? 0 : FromSurface(row[x], c, keepsAlpha ? row[x] >> 24 : 255);
    }
  }
  UnlockSurface();
  bits = std::move(pixels);
  return bits.get();
}

void DDImage::AnalyseBits() {
  // Once a surface exists the flags stay as they were found before. BuildSurface calls this while
  // the surface is still null, so the pixels themselves are examined there.
  if (surface == nullptr) MemoryImage::AnalyseBits();
}

void DDImage::MarkBitsChanged() {
  // Called after the memory pixels were altered. A surface of the image's own is simply let go and
  // built anew on the next use; an attached one is refilled in place when its size fits and no
  // lock is open.
  MemoryImage::MarkBitsChanged();
  // The display's own surface stays the display's: it takes the changed pixels instead of being
  // let go, or the frame would no longer reach the window.
  if (surfaceAttached && surface != nullptr && bits && lockCount == 0 && ddInterface != nullptr) {
    DDSurfaceDesc desc;
    desc.size = kSurfaceDescSize;
    // WriteSurfaceFromBits writes width times height pixels without looking at the surface's size,
    // so a differing size would send it past the end.
    if (!DDFailed(surface->GetSurfaceDesc(&desc)) && static_cast<int>(desc.width) == width &&
        static_cast<int>(desc.height) == height && LockSurface()) {
      const bool savedTransparency = hasTransparency;
      // The display's surfaces are drawn without a key: every pixel is written as it is.
      hasTransparency = false;
      WriteSurfaceFromBits();
      hasTransparency = savedTransparency;
      UnlockSurface();
      return;
    }
  }
  // The memory side counts as newer, so the surface goes without being read back, unlike in
  // ReleaseSurface.
  ReleaseAndClear(surface);
  surfaceAttached = false;
}

void DDImage::CreateBlank(int newWidth, int newHeight) { MemoryImage::CreateBlank(newWidth, newHeight); }

// Saves memory by leaving the picture in one place. Without 3D that is the surface, if it was
// built from the pixels and exists or can be built again; otherwise the memory image decides. An
// attached surface is left alone.
void DDImage::DropBitsIfCopied() {
  if (surfaceAttached) return;
  wantsBitsDropped = true;
  AnalyseBits();
  if (app != nullptr && app->Is3DAccelerated()) {
    if (surface != nullptr) {
      // ReleaseSurface would skip the reading if a texture or palette copy existed, so the pixels
      // are asked for explicitly.
      GetBits();
      ReleaseSurface();
    }
    MemoryImage::DropBitsIfCopied();
  } else if (surfaceFromBits && BuildSurface()) {
    // BuildSurface answered true, so the surface holds the picture and GetBits can restore the
    // pixels from it.
    bits.reset();
    colourIndices.reset();
    colourTable.reset();
  } else {
    MemoryImage::DropBitsIfCopied();
  }
}

void DDImage::FreeNativeData() {
  if (surfaceAttached) return;
  // The memory image goes first, so ReleaseSurface judges by the copies that are left whether the
  // surface must be read back.
  MemoryImage::FreeNativeData();
  ReleaseSurface();
}

void DDImage::FreeDerivedAndTextureData() {
  if (surfaceAttached) return;
  MemoryImage::FreeDerivedAndTextureData();
  ReleaseSurface();
}

void DDImage::RestoreAfterModeChange() {
  MemoryImage::RestoreAfterModeChange();
  // Images whose surface was never built from pixels do not get one here; for a surface still held
  // the call returns at once.
  if (surfaceFromBits) BuildSurface();
}

bool DDImage::ReduceToPalette() {
  const bool reduced = MemoryImage::ReduceToPalette();
  // The reduced picture can give a new surface later, since BuildSurface expands a palette first.
  if (reduced) ReleaseSurface();
  return reduced;
}

// Forgets the memory forms of the picture that a drawing on the surface has made out of date. Call
// it only when the surface holds the current picture, because the pixels cannot be had from
// elsewhere afterwards.
void DDImage::DropMemoryCopies() {
  bits.reset();
  nativeData.reset();
  alphaRuns.reset();
  additiveRuns.reset();
  colourTable.reset();
  colourIndices.reset();
}

// --- Drawing ---

bool DDImage::UsesSurface() {
  // Decides between drawing on the surface and drawing in memory. Images with any transparency
  // stay in memory because the surface route treats each target pixel as opaque and would lose it.
  // The flags are brought up to date before they are read.
  AnalyseBits();
  return !hasAlpha && !hasTransparency && ddInterface != nullptr && !ddInterface->use3D;
}

// The general way to draw on a surface that has no loop for the job. It locks the surface, copies
// the wanted area, cut to the image, into a scratch image, lets the callback draw there, and
// writes the area back. True means the surface is current, also when the area was empty and
// nothing was drawn; false means nothing was changed.
template <typename Draw>
bool DDImage::DrawThroughMemory(const Rect& wanted, Draw draw) {
  const Rect area = wanted.Intersection(Rect(0, 0, width, height));
  if (hardwareOnly || ddInterface == nullptr || !LockSurface()) return false;
  if (!LockedBitsOk()) {
    UnlockSurface();
    return false;
  }
  if (area.width <= 0 || area.height <= 0) {
    UnlockSurface();
    return true;
  }
  const Channels c = ChannelsOf(lockedDesc, *ddInterface);
  const bool wide = lockedDesc.pixelFormat.rgbBitCount == 32;
  auto* base = static_cast<uint8_t*>(lockedDesc.surface);
  auto rowAt = [&](int y) { return base + static_cast<ptrdiff_t>(area.y + y) * lockedDesc.pitch; };

  std::vector<uint32_t> copy(static_cast<size_t>(area.width) * static_cast<size_t>(area.height));
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const uint32_t pixel = wide ? reinterpret_cast<const uint32_t*>(rowAt(y))[area.x + x]
                                  : reinterpret_cast<const uint16_t*>(rowAt(y))[area.x + x];
      copy[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)] =
          FromSurface(pixel, c, 255);
    }

  // A scratch image outside the application's set; its picture is opaque like the surface.
  MemoryImage scratch(nullptr);
  scratch.SetBits(copy.data(), area.width, area.height, false);
  scratch.ForceAlphaFlags(false, false);
  // The offsets move surface coordinates to the scratch image's origin: with the area starting at
  // x = 100, a point at 105 is drawn at 5.
  draw(scratch, -area.x, -area.y);

  const uint32_t* result = scratch.GetBits();
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      // Pixels the callback left alone keep their channel values: 31 in a 5-bit channel was read
      // as 248 and returns as 248 >> 3 = 31.
      const uint32_t value =
          ToSurface(result[static_cast<size_t>(y) * static_cast<size_t>(area.width) + static_cast<size_t>(x)], c);
      if (wide)
        reinterpret_cast<uint32_t*>(rowAt(y))[area.x + x] = value;
      else
        reinterpret_cast<uint16_t*>(rowAt(y))[area.x + x] = static_cast<uint16_t>(value);
    }
  UnlockSurface();
  return true;
}

// Lets DrawImage and DrawImageMirrored draw the two cursor images on their surfaces even while the
// display uses 3D.
bool DDImage::IsCursorImage() const {
  return ddInterface != nullptr &&
         (ddInterface->oldCursorImage.get() == this || ddInterface->newCursorImage.get() == this);
}

// Copies between surfaces on the device, without scaling or clipping, so the rectangles must
// already fit. True says the transfer was tried, and false that one of the surfaces is missing.
bool DDImage::BlitFromSurface(const DDImage& source, int x, int y, const Rect& sourceRect) {
  DirectDrawSurface* target = GetSurface();
  if (target == nullptr || source.surface == nullptr) return false;
  // DirectDraw refuses a blit to a locked surface, so an open lock is lifted around it. lockCount
  // stays as it is, and locking again refreshes lockedDesc, because the pixel address may have
  // changed.
  if (lockCount > 0) target->Unlock(nullptr);
  DDBltFx fx;
  fx.size = kBltFxSize;
  const uint32_t bltFlags = DDBLT_WAIT | (source.hasTransparency ? DDBLT_KEYSRC : 0u);
  // The right and bottom edges are exclusive: x = 10 with a width of 5 gives 10 to 15.
  const DDRect dest{x, y, x + sourceRect.width, y + sourceRect.height};
  const DDRect from{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height};
  // The result is not looked at: a failed transfer has no software fall-back.
  target->Blt(&dest, source.surface, &from, bltFlags, &fx);
  if (lockCount > 0) target->Lock(nullptr, &lockedDesc, DDLOCK_WAIT);
  return true;
}

bool DDImage::FillPolygonAccelerated(const Point* points, int count, const Rect& clip, const Color& colour,
                                     int drawMode, int translateX, int translateY) {
  // Only a Direct3D renderer fills polygons faster than the drawing context's span fill.
  if (!IsDrawnBy3D()) return false;
  return FillPolygon3D(*this, points, count, clip, colour, drawMode, translateX, translateY);
}

void DDImage::FillRect(const Rect& rect, const Color& colour, int drawMode) {
  if (IsDrawnBy3D()) return FillRect3D(*this, rect, colour, drawMode);
  // There is no multiply loop on the surface: the memory image multiplies, and an attached
  // surface takes its result back.
  if (!UsesSurface() || drawMode == 2) {
    MemoryImage::FillRect(rect, colour, drawMode);
    return;
  }
  bool drew = false;
  if (drawMode == 0)
    drew = FillRectNormal(rect, colour);
  else if (drawMode == 1)
    drew = FillRectAdditive(rect, colour);
  // If nothing was drawn, the memory copies still match the surface and are kept. A mode other
  // than 0 or 1 ends here without drawing.
  if (drew) DropMemoryCopies();
}

bool DDImage::FillRectNormal(const Rect& rect, const Color& colour) {
  // Both the table and its slot may be empty, so each is tested. The answer says whether the
  // surface was drawn on, which the caller needs to know for the memory copies.
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->fillNormal != nullptr) return loops->fillNormal(*this, rect, colour);
  return DrawThroughMemory(rect, [&](MemoryImage& target, int dx, int dy) {
    target.MemoryImage::FillRect(Moved(rect, dx, dy), colour, 0);
  });
}

bool DDImage::FillRectAdditive(const Rect& rect, const Color& colour) {
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->fillAdditive != nullptr) return loops->fillAdditive(*this, rect, colour);
  return DrawThroughMemory(rect, [&](MemoryImage& target, int dx, int dy) {
    target.MemoryImage::FillRect(Moved(rect, dx, dy), colour, 1);
  });
}

namespace {

// Conversions toward zero of coordinates that the drawing context has already clipped; anything
// beyond the int range is a caller's error and lands at its edge instead of being undefined.
int Truncate(double value) {
  // The comparisons are negated so that NaN, which fails every comparison, is caught here too and
  // gives the smallest int. Ordinary values lose their fraction: 3.9 becomes 3 and -3.9 becomes
  // -3.
  if (!(value > -2147483648.0)) return std::numeric_limits<int>::min();
  if (!(value < 2147483647.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

// Draws horizontal and vertical lines as rectangles one pixel thick with both ends included: x
// from 3.2 to 7.8 starts at 3 and is 7 - 3 + 1 = 5 wide. A line of no length becomes a single
// pixel. FillRect looks after the memory copies, so callers just return on true.
bool DDImage::LineAsFill(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  if (y1 == y2) {
    const int x = Truncate(std::min(x1, x2));
    FillRect(Rect(x, Truncate(y1), Truncate(std::max(x1, x2)) - x + 1, Truncate(y2 - y1 + 1)), colour, drawMode);
    return true;
  }
  if (x1 == x2) {
    const int y = Truncate(std::min(y1, y2));
    FillRect(Rect(Truncate(x1), y, Truncate(x2 - x1 + 1), Truncate(std::max(y1, y2)) - y + 1), colour, drawMode);
    return true;
  }
  return false;
}

// The order of the tests matters: the 3D screen image must be caught before anything touches a
// surface, and straight lines leave as rectangles before the line loops are asked.
void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  if (IsDrawnBy3D()) return DrawLine3D(*this, x1, y1, x2, y2, colour, drawMode);
  if (!UsesSurface()) return MemoryImage::DrawLine(x1, y1, x2, y2, colour, drawMode);
  if (LineAsFill(x1, y1, x2, y2, colour, drawMode)) return;
  AnalyseBits();
  bool drew = false;
  if (drawMode == 0)
    drew = DrawLineNormal(x1, y1, x2, y2, colour);
  else if (drawMode == 1)
    drew = DrawLineAdditive(x1, y1, x2, y2, colour);
  if (drew) DropMemoryCopies();
}

void DDImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& colour, int drawMode) {
  // The fall-backs draw the plain line: neither the device nor the memory image has an
  // anti-aliased one.
  if (IsDrawnBy3D()) return DrawLine3D(*this, x1, y1, x2, y2, colour, drawMode);
  if (!UsesSurface()) return MemoryImage::DrawLine(x1, y1, x2, y2, colour, drawMode);
  if (LineAsFill(x1, y1, x2, y2, colour, drawMode)) return;
  AnalyseBits();
  // The additive anti-aliased line has no loop on the surface and draws nothing.
  if (drawMode == 0 && DrawLineAntiAliasedNormal(x1, y1, x2, y2, colour)) DropMemoryCopies();
}

bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& colour) {
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->lineNormal != nullptr) return loops->lineNormal(*this, x1, y1, x2, y2, colour);
  // Both ends are shifted by the same offset as the copied area, so the line keeps its slope and
  // its fractional position.
  return DrawThroughMemory(LineBounds(x1, y1, x2, y2), [&](MemoryImage& target, int dx, int dy) {
    target.MemoryImage::DrawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy, colour, 0);
  });
}

bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& colour) {
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->lineAdditive != nullptr) return loops->lineAdditive(*this, x1, y1, x2, y2, colour);
  return DrawThroughMemory(LineBounds(x1, y1, x2, y2), [&](MemoryImage& target, int dx, int dy) {
    target.MemoryImage::DrawLine(x1 + dx, y1 + dy, x2 + dx, y2 + dy, colour, 1);
  });
}

bool DDImage::DrawLineAntiAliasedNormal(double x1, double y1, double x2, double y2, const Color& colour) {
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->lineAntiAliasedNormal != nullptr)
    return loops->lineAntiAliasedNormal(*this, x1, y1, x2, y2, colour);
  return DrawThroughMemory(LineBounds(x1, y1, x2, y2), [&](MemoryImage& target, int dx, int dy) {
    target.MemoryImage::DrawLineAntiAliased(x1 + dx, y1 + dy, x2 + dx, y2 + dy, colour, 0);
  });
}

void DDImage::FillSpansWithCoverage(const SpanRect* spans, int count, const Color& colour, int drawMode,
                                    const uint8_t* coverage, int coverageX, int coverageY, int coverageStride,
                                    int spare) {
  if (IsDrawnBy3D())
    return FillSpansWithCoverage3D(*this, spans, count, colour, drawMode, coverage, coverageX, coverageY,
                                   coverageStride);
  if (!UsesSurface())
    return MemoryImage::FillSpansWithCoverage(spans, count, colour, drawMode, coverage, coverageX, coverageY,
                                              coverageStride, spare);
  // The bounding box below starts from the first span, so an empty list has to leave here.
  if (count <= 0 || spans == nullptr) return;
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->coverageSpans != nullptr) {
    if (loops->coverageSpans(*this, spans, count, colour, coverage, coverageX, coverageY, coverageStride))
      DropMemoryCopies();
    // An installed loop has the last word: if it refuses, nothing else draws the spans.
    return;
  }
  // The smallest rectangle around the spans is the area copied for the fall-back. A span is one
  // row high, so its bottom edge is y + 1.
  int left = spans[0].x;
  int top = spans[0].y;
  int right = spans[0].x + spans[0].width;
  int bottom = spans[0].y + 1;
  for (int i = 1; i < count; ++i) {
    left = std::min(left, spans[i].x);
    top = std::min(top, spans[i].y);
    right = std::max(right, spans[i].x + spans[i].width);
    bottom = std::max(bottom, spans[i].y + 1);
  }
  const bool drew = DrawThroughMemory(Rect(left, top, right - left, bottom - top), [&](MemoryImage& target, int dx, int dy) {
    std::vector<SpanRect> moved(spans, spans + count);
    for (SpanRect& span : moved) {
      span.x += dx;
      span.y += dy;
    }
    // The coverage origin moves with the spans, so each pixel still finds the same coverage byte.
    target.FillSpansWithCoverage(moved.data(), count, colour, drawMode, coverage, coverageX + dx, coverageY + dy,
                                 coverageStride, spare);
  });
  if (drew) DropMemoryCopies();
}

void DDImage::DrawImage(Image* source, int x, int y, const Rect& sourceRect, const Color& colour, int drawMode) {
  if (source == nullptr) return;
  if (IsDrawnBy3D()) return DrawImage3D(*this, source, x, y, sourceRect, colour, drawMode);
  Rect from = sourceRect;
  Image* image = source;
  // A piece of an atlas is drawn from its parent: the source rectangle moves by the piece's place
  // in the parent, and the piece itself is marked as drawn too.
  if (image->atlasParent != nullptr) {
    from.x += image->atlasRect.x;
    from.y += image->atlasRect.y;
    image->drawn = true;
    image = image->atlasParent;
  }
  const Rect area = Rect(x, y, from.width, from.height).Intersection(Rect(0, 0, width, height));
  // Wholly outside: the source does not count as drawn.
  if (area.width <= 0 || area.height <= 0) return;
  image->drawn = true;
  // The source loses what the target lost: a picture 32 wide drawn at x = -10 is placed at 0,
  // starts 10 columns further into the source and is 22 wide.
  from.x += area.x - x;
  from.y += area.y - y;
  from.width = area.width;
  from.height = area.height;

  AnalyseBits();
  // The test of UsesSurface, widened so that cursor images take the surface route under 3D as
  // well.
  if (!hasAlpha && !hasTransparency && ddInterface != nullptr && (!ddInterface->use3D || IsCursorImage())) {
    bool drew = false;
    if (drawMode == 0)
      drew = DrawImageNormal(image, area.x, area.y, from, colour);
    else if (drawMode == 1)
      drew = DrawImageAdditive(image, area.x, area.y, from, colour);
    else if (drawMode == 2)
      drew = DrawImageMultiply(image, area.x, area.y, from, colour);
    if (drew) DropMemoryCopies();
    // There is no second try in memory: a failed blit or an unknown mode leaves the picture
    // unchanged.
    return;
  }
  MemoryImage::DrawImage(image, area.x, area.y, from, colour, drawMode);
}

// The blits by mode share one dispatch: the surface's loop when one is installed, else a memory
// copy of the touched area drawn by the memory image in the same mode.
bool DDImage::BlitByMode(SurfaceBlit SurfaceLoops::*slot, bool mirrored, int drawMode, Image* source, int x,
                         int y, const Rect& sourceRect, const Color& colour) {
  // The slot is a pointer to a member of the loop table. The mirrored flag and the mode reach only
  // the fall-back, so a caller must pass the slot that matches them.
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->*slot != nullptr) return (loops->*slot)(*this, source, x, y, sourceRect, colour);
  return DrawThroughMemory(Rect(x, y, sourceRect.width, sourceRect.height), [&](MemoryImage& target, int dx, int dy) {
    if (mirrored)
      target.MemoryImage::DrawImageMirrored(source, x + dx, y + dy, sourceRect, colour, drawMode);
    else
      target.MemoryImage::DrawImage(source, x + dx, y + dy, sourceRect, colour, drawMode);
  });
}

bool DDImage::DrawImageNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitNormal, false, 0, source, x, y, sourceRect, colour);
}

bool DDImage::DrawImageAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitAdditive, false, 1, source, x, y, sourceRect, colour);
}

bool DDImage::DrawImageMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitMultiply, false, 2, source, x, y, sourceRect, colour);
}

void DDImage::DrawImageSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                                const Color& colour, int drawMode) {
  if (IsDrawnBy3D()) return DrawImageSubpixel3D(*this, source, x, y, sourceRect, clip, colour, drawMode);
  // The rotated blit by the angle 0 places, clips and filters the fractional position.
  DrawImageRotated(source, x, y, sourceRect, clip, colour, drawMode, 0.0, 0.0F, 0.0F);
}

void DDImage::DrawImageRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                               const Color& colour, int drawMode, double angle, float centreX, float centreY) {
  if (source == nullptr) return;
  if (IsDrawnBy3D())
    return DrawImageRotated3D(*this, source, x, y, sourceRect, clip, colour, drawMode, angle, centreX, centreY);
  // ResolveAtlasSource gets its own copy of the rectangle, because it may move it into the parent
  // image.
  Rect from = sourceRect;
  Image* image = Image::ResolveAtlasSource(source, from);
  if (image == nullptr) return;
  image->drawn = true;
  if (hardwareOnly) return;
  if (!UsesSurface())
    return MemoryImage::DrawImageRotated(image, x, y, from, clip, colour, drawMode, angle, centreX, centreY);
  RectD box;
  const Rect visible = clip.Intersection(Rect(0, 0, width, height));
  // The box is computed for the installed loop, and a false answer ends the call before the
  // surface is locked.
  if (!ClipBltRectF(x, y, from, visible, angle, box, centreX, centreY)) return;
  bool drew = false;
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->rotated != nullptr) {
    drew = loops->rotated(*this, image, x, y, from, box, colour, drawMode, angle, centreX, centreY);
  } else {
    // The fall-back copies the whole visible clip area rather than the box, so its cost grows with
    // the clip, not with the picture.
    drew = DrawThroughMemory(visible, [&](MemoryImage& target, int dx, int dy) {
      target.DrawImageRotated(image, x + static_cast<float>(dx), y + static_cast<float>(dy), from,
                              Moved(visible, dx, dy), colour, drawMode, angle, centreX, centreY);
    });
  }
  if (drew) DropMemoryCopies();
}

void DDImage::DrawImageStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                 const Color& colour, int drawMode, bool fastStretch) {
  if (IsDrawnBy3D())
    return DrawImageStretched3D(*this, source, destRect, sourceRect, clip, colour, drawMode, fastStretch, false);
  // There is no multiply stretch on the surface; the memory image multiplies, and an attached
  // surface takes its result back.
  if (!UsesSurface() || drawMode == 2)
    return MemoryImage::DrawImageStretched(source, destRect, sourceRect, clip, colour, drawMode, fastStretch);
  DrawStretchedOnSurface(source, destRect, sourceRect, clip, colour, drawMode, fastStretch, false);
}

// Stretches onto the surface in one of three ways. An unmirrored stretch without the fast flag is
// filtered in memory and then drawn as an image. A plain fast one goes to the device if the source
// can have a surface. The rest goes to the stretch loop or its fall-back. Here `to` is the visible
// part of the target and `cut` the matching source part, with fractions.
void DDImage::DrawStretchedOnSurface(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                                     const Color& colour, int drawMode, bool fastStretch, bool mirrored) {
  Rect from = sourceRect;
  Image* image = Image::ResolveAtlasSource(source, from);
  if (image == nullptr) return;
  RectD cut;
  Rect to;
  const Rect visible = clip.Intersection(Rect(0, 0, width, height));
  const bool left = mirrored ? ClipStretchRectsMirrored(from, visible, destRect, cut, to)
                             : ClipStretchRects(from, visible, destRect, cut, to);
  if (!left || to.width <= 0 || to.height <= 0) return;
  // The loops do not clip the source: a rectangle reaching outside it is refused as a whole.
  if (from.x < 0 || from.y < 0 || from.width < 0 || from.height < 0 || from.x > image->width - from.width ||
      from.y > image->height - from.height)
    return;

  if (!mirrored && !fastStretch) {
    // Filtered: the area-weighted stretch goes into a picture of the visible size, which is then
    // drawn with the colour. The colour is applied there only, so a fade at half draws at half.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr) return;
    MemoryImage stretched(app);
    // The picture is only as large as the visible part, so a big stretch behind a small clip stays
    // cheap.
    stretched.CreateBlank(to.width, to.height);
    stretched.StretchBlitFiltered(memory, Rect(0, 0, to.width, to.height), cut, Color::White, 0);
    // Blended onto transparent pixels, the stretch leaves its colours weighted by their alpha;
    // the blit below weighs them again, so they are put back to full strength first.
    uint32_t* pixels = stretched.GetBits();
    const size_t count = static_cast<size_t>(to.width) * static_cast<size_t>(to.height);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t a = pixels[i] >> 24;
      // Alpha 0 has no colour to restore and would divide by zero; alpha 255 is at full strength
      // already.
      if (a == 0 || a == 255) continue;
      // Divides the weight out again, rounding up to make good for what the weighting cut off: 200
      // at alpha 128 was stored as 200 * 128 / 256 = 100, and (100 * 256 + 127) / 128 gives 200.
      // Rounding can pass 255, hence the limit.
      auto full = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 256 + a - 1) / a); };
      const uint32_t p = pixels[i];
      pixels[i] = a << 24 | full(p >> 16 & 0xFF) << 16 | full(p >> 8 & 0xFF) << 8 | full(p & 0xFF);
    }
    // The pixels were changed through the pointer, so the image has to be told before it is drawn.
    stretched.MarkBitsChanged();
    DrawImage(&stretched, to.x, to.y, Rect(0, 0, to.width, to.height), colour, drawMode);
    return;
  }

  // A sliver of less than one source pixel has no whole-pixel rectangle for the transfer; the
  // loop below still draws it.
  const DDRect part{static_cast<int32_t>(cut.x), static_cast<int32_t>(cut.y), static_cast<int32_t>(cut.x + cut.width),
                    static_cast<int32_t>(cut.y + cut.height)};
  // The device transfer can neither tint, blend by mode nor mirror here, so it is kept for plain
  // white in mode 0. The part must hold a whole pixel: a cut from 2.3 with width 0.5 becomes 2 to
  // 2, which is empty and goes to the loop.
  if (!mirrored && colour == Color::White && drawMode == 0 && part.left < part.right && part.top < part.bottom) {
    auto* other = dynamic_cast<DDImage*>(image);
    if (other != nullptr) {
      other->AnalyseBits();
      // A source with partly transparent pixels would need blending; one that is merely keyed is
      // handled by DDBLT_KEYSRC below.
      if (!other->hasAlpha && other->GetSurface() != nullptr) {
        DirectDrawSurface* target = GetSurface();
        if (target == nullptr) return;
        const DDRect dest{to.x, to.y, to.x + to.width, to.y + to.height};
        DDBltFx fx;
        fx.size = kBltFxSize;
        const uint32_t bltFlags = DDBLT_WAIT | (other->hasTransparency ? DDBLT_KEYSRC : 0u);
        // As in BlitFromSurface, an open lock is lifted for the transfer and taken again after it.
        if (lockCount > 0) target->Unlock(nullptr);
        // The result is not looked at: a failed transfer has no software fall-back.
        target->Blt(&dest, other->surface, &part, bltFlags, &fx);
        if (lockCount > 0 && target->Lock(nullptr, &lockedDesc, DDLOCK_WAIT) != DD_OK) return;
        DropMemoryCopies();
        return;
      }
    }
  }

  bool drew = false;
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->stretch != nullptr) {
    drew = loops->stretch(*this, image, to, cut, colour, drawMode, mirrored);
  } else {
    // The fall-back receives the whole target rectangle with `to` as the clip, so the scale is
    // that of the full stretch and not of its visible part.
    drew = DrawThroughMemory(to, [&](MemoryImage& target, int dx, int dy) {
      if (mirrored)
        target.MemoryImage::DrawImageStretchedMirrored(image, Moved(destRect, dx, dy), from, Moved(to, dx, dy),
                                                       colour, drawMode, fastStretch);
      else
        target.MemoryImage::DrawImageStretched(image, Moved(destRect, dx, dy), from, Moved(to, dx, dy), colour,
                                               drawMode, fastStretch);
    });
  }
  if (drew) DropMemoryCopies();
}

void DDImage::DrawImageTransformed(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                                   const Color& colour, int drawMode, const Rect& sourceRect, bool linearBlend) {
  if (IsDrawnBy3D())
    return DrawImageTransformed3D(*this, source, x, y, matrix, clip, colour, drawMode, sourceRect, linearBlend);
  if (!UsesSurface())
    return MemoryImage::DrawImageTransformed(source, x, y, matrix, clip, colour, drawMode, sourceRect, linearBlend);
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->transformed != nullptr) {
    // The loop gets the image and rectangle already resolved from the atlas, while the fall-back
    // below passes on the pair as it came in.
    Rect from = sourceRect;
    auto* image = dynamic_cast<MemoryImage*>(Image::ResolveAtlasSource(source, from));
    if (image != nullptr && loops->transformed(*this, image, x, y, matrix, clip, colour, drawMode, from, linearBlend))
      DropMemoryCopies();
    return;
  }
  // The bounds of the transformed picture are not worked out, so the whole clip area is copied and
  // written back.
  const bool drew = DrawThroughMemory(clip, [&](MemoryImage& target, int dx, int dy) {
    target.DrawImageTransformed(source, x + static_cast<float>(dx), y + static_cast<float>(dy), matrix,
                                Moved(clip, dx, dy), colour, drawMode, sourceRect, linearBlend);
  });
  if (drew) DropMemoryCopies();
}

void DDImage::DrawTexturedTriangles(Image* source, const TriangleVertex (*triangles)[3], int count, const Rect& clip,
                                    const Color& colour, int drawMode, float translateX, float translateY,
                                    bool linearBlend) {
  if (IsDrawnBy3D()) {
    DrawTexturedTriangles3D(*this, source, triangles, count, colour, drawMode, translateX, translateY, linearBlend);
    return;
  }
  if (!UsesSurface())
    return MemoryImage::DrawTexturedTriangles(source, triangles, count, clip, colour, drawMode, translateX,
                                              translateY, linearBlend);
  const SurfaceLoops* loops = GetSurfaceLoops();
  if (loops != nullptr && loops->triangles != nullptr) {
    // The loop takes the texture with its offset and scale for u and v beside it, so the
    // triangles' own coordinates are passed on unchanged.
    const TexelSource texels = TexelSourceOf(source);
    if (!texels.drawable) return;
    if (loops->triangles(*this, texels.texture, triangles, count, clip, colour, drawMode, translateX, translateY,
                         linearBlend, texels.uOffset, texels.vOffset, texels.uScale, texels.vScale))
      DropMemoryCopies();
    return;
  }
  const bool drew = DrawThroughMemory(clip, [&](MemoryImage& target, int dx, int dy) {
    target.DrawTexturedTriangles(source, triangles, count, Moved(clip, dx, dy), colour, drawMode,
                                 translateX + static_cast<float>(dx), translateY + static_cast<float>(dy),
                                 linearBlend);
  });
  if (drew) DropMemoryCopies();
}

// Unlike DrawImage, this does not cut the rectangle to the target first. In a mirrored picture,
// columns lost on the left of the target belong to the right of the source, so the loop or the
// memory image gets the full rectangle and does the cutting.
void DDImage::DrawImageMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& colour,
                                int drawMode) {
  if (source == nullptr) return;
  if (IsDrawnBy3D()) return DrawImageMirrored3D(*this, source, x, y, sourceRect, colour, drawMode);
  Rect from = sourceRect;
  Image* image = source;
  if (image->atlasParent != nullptr) {
    from.x += image->atlasRect.x;
    from.y += image->atlasRect.y;
    image->drawn = true;
    image = image->atlasParent;
  }
  AnalyseBits();
  // The same choice as in DrawImage: cursor images use their surface even under 3D, and a refused
  // blit is not repeated in memory.
  if (!hasAlpha && !hasTransparency && ddInterface != nullptr && (!ddInterface->use3D || IsCursorImage())) {
    bool drew = false;
    if (drawMode == 0)
      drew = DrawImageMirroredNormal(image, x, y, from, colour);
    else if (drawMode == 1)
      drew = DrawImageMirroredAdditive(image, x, y, from, colour);
    else if (drawMode == 2)
      drew = DrawImageMirroredMultiply(image, x, y, from, colour);
    if (drew) DropMemoryCopies();
    return;
  }
  MemoryImage::DrawImageMirrored(image, x, y, from, colour, drawMode);
}

bool DDImage::DrawImageMirroredNormal(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitMirroredNormal, true, 0, source, x, y, sourceRect, colour);
}

bool DDImage::DrawImageMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitMirroredAdditive, true, 1, source, x, y, sourceRect, colour);
}

bool DDImage::DrawImageMirroredMultiply(Image* source, int x, int y, const Rect& sourceRect, const Color& colour) {
  return BlitByMode(&SurfaceLoops::blitMirroredMultiply, true, 2, source, x, y, sourceRect, colour);
}

void DDImage::DrawImageStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                         const Rect& clip, const Color& colour, int drawMode, bool fastStretch) {
  if (IsDrawnBy3D())
    return DrawImageStretched3D(*this, source, destRect, sourceRect, clip, colour, drawMode, fastStretch, true);
  // Multiply has no stretch on the surface in either direction, so it goes to the memory image as
  // in DrawImageStretched.
  if (!UsesSurface() || drawMode == 2)
    return MemoryImage::DrawImageStretchedMirrored(source, destRect, sourceRect, clip, colour, drawMode,
                                                   fastStretch);
  // Mirrored, the surface is always stretched by nearest pixel; the fast flag only matters to
  // Direct3D.
  DrawStretchedOnSurface(source, destRect, sourceRect, clip, colour, drawMode, true, true);
}

}  // namespace Gleam

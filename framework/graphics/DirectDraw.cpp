/*
 * Counts references for the DirectDraw objects and turns result codes into their symbolic names.
 * The name lookup tries its own table first, then the platform's Direct3D names, and falls back to
 * "Unknown", so callers get a printable string for any code.
 */
#include "framework/graphics/DirectDraw.h"

#include "platform/D3D8.h"

namespace Gleam {

DDObject::~DDObject() = default;

uint32_t DDObject::AddRef() { return ++references; }

// The new count is kept in a local because the object may be gone after the delete, so the member
// cannot be read again. The decrement is atomic, so just one of several threads releasing together
// sees zero and deletes.
uint32_t DDObject::Release() {
  const uint32_t left = --references;
  if (left == 0) delete this;
  return left;
}

std::string DXErrorText(DDResult result) {
  struct Name {
    DDResult code;
    const char* text;
  };
  static constexpr Name kNames[] = {
      {DD_OK, "S_OK"},
      {DDERR_UNSUPPORTED, "E_NOTIMPL"},
      {DDERR_GENERIC, "E_FAIL"},
      {DDERR_OUTOFMEMORY, "E_OUTOFMEMORY"},
      {DDERR_INVALIDPARAMS, "E_INVALIDARG"},
      {DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
      {DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
      {DDERR_INVALIDPIXELFORMAT, "DDERR_INVALIDPIXELFORMAT"},
      {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
      {DDERR_NOCOOPERATIVELEVELSET, "DDERR_NOCOOPERATIVELEVELSET"},
      {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"},
      {DDERR_NOTFOUND, "DDERR_NOTFOUND"},
      {DDERR_OUTOFVIDEOMEMORY, "DDERR_OUTOFVIDEOMEMORY"},
      {DDERR_SURFACEBUSY, "DDERR_SURFACEBUSY"},
      {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
      {DDERR_VERTICALBLANKINPROGRESS, "DDERR_VERTICALBLANKINPROGRESS"},
      {DDERR_WASSTILLDRAWING, "DDERR_WASSTILLDRAWING"},
      {DDERR_EXCLUSIVEMODEALREADYSET, "DDERR_EXCLUSIVEMODEALREADYSET"},
      {DDERR_NOTFLIPPABLE, "DDERR_NOTFLIPPABLE"},
      {DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
      {DDERR_UNSUPPORTEDMODE, "DDERR_UNSUPPORTEDMODE"},
  };
  for (const Name& name : kNames)
    if (name.code == result) return name.text;
  // Direct3D's codes share the same lookup, as they did in the SDK.
  if (const char* direct3D = platform::d3d_result_name(result)) return direct3D;
  return "Unknown";
}

}  // namespace Gleam

#include "src/varok/gleam/SkinAccess.h"

namespace varok::gleam {

namespace {
SkinAccess& empty_skin() {
  static SkinAccess empty;
  return empty;
}
SkinAccess* g_skin = nullptr;
SkinAccess* g_common_skin = nullptr;
}  // namespace

SkinAccess& skin_access() { return g_skin != nullptr ? *g_skin : empty_skin(); }
SkinAccess& common_skin_access() { return g_common_skin != nullptr ? *g_common_skin : empty_skin(); }
void set_skin_access(SkinAccess* skin) { g_skin = skin; }
void set_common_skin_access(SkinAccess* skin) { g_common_skin = skin; }

}  // namespace varok::gleam

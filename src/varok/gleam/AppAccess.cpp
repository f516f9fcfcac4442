/*
 * Finds the access to the running application that other code calls through. An access set with
 * set_app_access comes first; without one, an adapter over gApp is made on demand and kept until
 * gApp points to another object. Most of the adapter's methods forward straight to the
 * application, while demo_value also packs a number into a block and back.
 */
#include "src/varok/gleam/AppAccess.h"

#include "framework/app/GleamAppBase.h"
#include "framework/common/Buffer.h"
#include "framework/graphics/DDInterface.h"
#include "platform/Window.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Sound.h"

namespace varok::gleam {

namespace {

// Holds the application by reference, so it must not be used after that object is gone.
class GleamAppAccess final : public AppAccess {
 public:
  explicit GleamAppAccess(Gleam::GleamAppBase& app) : m_app(app) {}
  math::Dimensions2 size() const override { return {m_app.width, m_app.height}; }
  int frame_time_ms() const override { return m_app.frameTime; }
  int cursor_type() const override { return m_app.GetCursorType(); }
  void set_cursor_type(int type) override { m_app.SetCursorType(type); }
  Gleam::WidgetManager* widget_manager() const override { return m_app.GetWidgetManager(); }
  Gleam::DDInterface* display() const override { return m_app.GetDisplayDevice(); }
  void switch_screen_mode(bool windowed, bool accelerated) override {
    m_app.SwitchScreenMode(windowed, accelerated, false);
  }
  void enable_custom_cursors(bool enabled) override { m_app.EnableCustomCursors(enabled); }
  bool custom_cursors_enabled() const override { return m_app.AreCustomCursorsEnabled(); }
  math::Point2<int> client_origin_on_screen() const override {
    int x = 0;
    int y = 0;
    // Without a main window the origin stays (0, 0).
    if (m_app.GetMainWindow() != Gleam::kNoWindow) platform::client_to_screen(m_app.GetMainWindow(), x, y);
    return {x, y};
  }
  bool is_3d_supported() const override { return m_app.Is3DSupported(); }
  // Once, not looped; a missing file stays silent and leaves no placeholder.
  void play_sound(const std::string& path) override { varok::gleam::play_sound(path, false, false); }
  bool demo_running() const override { return m_app.IsDemoPlaying() || m_app.IsDemoRecording(); }
  // The block may come back with other contents, so the answer is read from the buffer and not
  // from value. The casts keep the bits: 4294967295 is stored as -1 and read back as 4294967295.
  uint32_t demo_value(uint32_t value) override {
    if (!demo_running()) return value;
    Gleam::Buffer buffer;
    buffer.PutInt32(static_cast<int32_t>(value));
    m_app.ExchangeDemoBlock(buffer);
    // A block of another length is not this number's: the program's own stands.
    if (buffer.ByteLength() != 4) return value;
    buffer.RewindReading();
    return static_cast<uint32_t>(buffer.TakeInt32());
  }

 private:
  Gleam::GleamAppBase& m_app;
};

// Not owned: set_app_access deletes nothing, so the installer keeps the object alive while it is
// set.
AppAccess* g_installed = nullptr;

}  // namespace

AppAccess& app_access() {
  AppAccess* access = find_app_access();
  if (access == nullptr) throw_logic_error(VAROK_PLACE, "There is no application.");
  return *access;
}

AppAccess* find_app_access() {
  if (g_installed != nullptr) return g_installed;
  if (Gleam::gApp == nullptr) return nullptr;
  static Gleam::GleamAppBase* bound = nullptr;
  static GleamAppAccess* access = nullptr;
  // A changed gApp deletes the old adapter, so references from app_access should be fetched anew,
  // not stored.
  if (bound != Gleam::gApp) {
    delete access;
    access = new GleamAppAccess(*Gleam::gApp);
    bound = Gleam::gApp;
  }
  return access;
}

void set_app_access(AppAccess* access) { g_installed = access; }

}  // namespace varok::gleam

#include "main/ShellApp.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/common/Common.h"
#include "framework/media/DSoundManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace varok::game {

namespace {

constexpr const char* kCompanyName = "Vantorel41";
// Until data/properties.xml says otherwise.
constexpr const char* kDefaultProductVersion = "0.1";
constexpr const char* kPropertiesFile = "data/properties.xml";
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char* kPlaylist = "data/music/playlist.txt";
constexpr const char* kStartSound = "data/sounds/click";
// Volume steps per update: a second's fade at 100 updates a second.
constexpr double kMusicFadeSpeed = 0.01;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.' || c == ':';
}

// The inside of the first start tag named `element` (its attributes); nullopt when there is none.
// Enough for the one flat element read here; the full reader comes with the application layer.
std::optional<std::string_view> FindStartTag(std::string_view text, std::string_view element) {
  size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    ++at;
    if (text.compare(at, 3, "!--") == 0) {
      size_t end = text.find("-->", at);
      if (end == std::string_view::npos) return std::nullopt;
      at = end + 3;
      continue;
    }
    if (text.compare(at, element.size(), element) != 0) continue;
    size_t after = at + element.size();
    if (after >= text.size() || IsNameChar(text[after])) continue;
    size_t close = text.find('>', after);
    if (close == std::string_view::npos) return std::nullopt;
    return text.substr(after, close - after);
  }
  return std::nullopt;
}

std::optional<std::string> AttributeOf(std::string_view tag, std::string_view name) {
  size_t i = 0;
  while (i < tag.size()) {
    while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/')) ++i;
    size_t nameStart = i;
    while (i < tag.size() && IsNameChar(tag[i])) ++i;
    std::string_view attribute = tag.substr(nameStart, i - nameStart);
    if (attribute.empty()) return std::nullopt;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && IsSpace(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    char quote = tag[i++];
    size_t end = tag.find(quote, i);
    if (end == std::string_view::npos) return std::nullopt;
    if (attribute == name) {
      // Narrow text is the product's code page, byte for byte; only the entities need decoding.
      return Gleam::ToNarrowString(Gleam::DecodeXmlEntities(Gleam::ToWideString(std::string(tag.substr(i, end - i)))));
    }
    i = end + 1;
  }
  return std::nullopt;
}

}  // namespace

bool ReadProductProperties(const std::string& path, std::string& productName, std::string& productVersion) {
  std::optional<std::string> text = platform::read_whole_file(path);
  if (!text) return false;
  std::optional<std::string_view> tag = FindStartTag(*text, "app");
  if (!tag) return false;
  std::optional<std::string> name = AttributeOf(*tag, "ProdName");
  std::optional<std::string> version = AttributeOf(*tag, "ProductVersion");
  // An empty name would name no folder and no registry key.
  if (name && !name->empty()) productName = *name;
  if (version) productVersion = *version;
  return (name && !name->empty()) || version;
}

ShellApp::ShellApp() {
  companyName = kCompanyName;
  productName = kCompanyName;
  productVersion = kDefaultProductVersion;
  ReadProductProperties(kPropertiesFile, productName, productVersion);
  registryKey = companyName + "\\" + productName;
  // The skin names the window once there is one; until then the product does.
  windowTitle = Gleam::ToWideString(productName);
  vsyncUpdateMode = true;
}

void ShellApp::Init() {
  width = kScreenWidth;
  height = kScreenHeight;
  GleamAppBase::Init();
  // Decoded sounds are cached in the per-user folder, never beside the program.
  std::string userFolder = Gleam::GetAppDataFolder();
  if (GetSoundManager() && !userFolder.empty()) GetSoundManager()->SetCacheFolder(userFolder + "/cached");
  musicPlayer->set_fade_in_speed(kMusicFadeSpeed);
  musicPlayer->set_fade_out_speed(kMusicFadeSpeed);
  if (musicPlayer->load_playlist(kPlaylist)) {
    musicPlayer->set_order(0);
    musicPlayer->play();
  }
  varok::gleam::play_sound(kStartSound, false, false);
}

void ShellApp::UpdateOnce() {
  GleamAppBase::UpdateOnce();
  musicPlayer->update();
}

bool ShellApp::PaceFrame(bool allowSleep) {
  bool paced = GleamAppBase::PaceFrame(allowSleep);
  // Nothing due yet: give the processor back for a millisecond instead of spinning.
  if (!paced) platform::sleep_ms(1);
  return paced;
}

}  // namespace varok::game

#pragma once
// The fallback font of the standard widgets: a system font made on first need. System fonts come
// from the font module; it (or a test) installs the maker, and until one is installed widgets
// without a font of their own draw no text.
#include <functional>
#include <memory>
#include <string>

namespace Gleam {

class Font;

// Character sets with their Windows numbers.
inline constexpr int kAnsiCharSet = 0;
inline constexpr int kDefaultCharSet = 1;
// The face every standard widget asks for.
inline constexpr const char* kWidgetFontFace = "Arial Unicode MS";

struct SystemFontRequest {
  std::string face;
  int pointSize = 0;
  int charSet = kAnsiCharSet;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

using SystemFontMaker = std::function<std::unique_ptr<Font>(const SystemFontRequest&)>;

// Returns the maker it replaces.
SystemFontMaker SetSystemFontMaker(SystemFontMaker maker);
// Null while no maker is installed or the maker cannot make the font.
std::unique_ptr<Font> MakeSystemFont(const SystemFontRequest& request);

}  // namespace Gleam

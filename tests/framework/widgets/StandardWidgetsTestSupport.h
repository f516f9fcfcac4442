#pragma once
// What the tests of the standard widgets share: a font of fixed metrics whose copies all write
// into one log of drawn text, a destination image that writes every drawing request into a log,
// named source pictures, a system-font maker that records what the widgets ask for, and an
// application whose widget manager covers 1024 x 768. Input is scripted with the window-message
// driver of WidgetTestSupport.h.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetFont.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestHost.h"
#include "platform/Text.h"

namespace standard_widgets_test {

using Log = std::vector<std::string>;

inline std::string Utf8(const std::u16string& text) {
  return platform::from_utf16(text, platform::kCodePageUtf8).value_or("?");
}

inline std::string Text(const Gleam::Rect& r) {
  std::ostringstream out;
  out << r.x << ',' << r.y << ',' << r.width << ',' << r.height;
  return out.str();
}

inline std::string Text(const Gleam::Color& c) {
  std::ostringstream out;
  out << c.red << ',' << c.green << ',' << c.blue;
  if (c.alpha != 255) out << ',' << c.alpha;
  return out.str();
}

// Printable characters are 6 wide, control characters 0; ascent 8, height 10.
class TextFont : public Gleam::Font {
 public:
  explicit TextFont(std::shared_ptr<Log> log = std::make_shared<Log>()) : drawn(std::move(log)) {
    ascent = 8;
    height = 10;
  }
  int StringWidth(const std::u16string& text) override {
    int total = 0;
    for (char16_t c : text) total += CharWidth(c);
    return total;
  }
  int CharWidth(char16_t c) override { return c < 0x20 || c == 0x7F ? 0 : 6; }
  void DrawString(Gleam::Graphics* g, int px, int py, const std::u16string& text, const Gleam::Color& colour,
                  const Gleam::Rect& clip) override {
    std::ostringstream out;
    out << '"' << Utf8(text) << "\" at " << px + static_cast<int>(g->translateX) << ','
        << py + static_cast<int>(g->translateY) << " in " << Text(colour) << " clip " << Text(clip);
    drawn->push_back(out.str());
  }
  Font* Duplicate() const override { return new TextFont(*this); }

  std::shared_ptr<Log> drawn;
};

// A source picture known by its name in the logs.
class Picture : public Gleam::Image {
 public:
  Picture(std::string pictureName, int w, int h) : name(std::move(pictureName)) {
    width = w;
    height = h;
  }
  std::string name;
};

inline std::string NameOf(const Gleam::Image* image) {
  const auto* picture = dynamic_cast<const Picture*>(image);
  return picture != nullptr ? picture->name : "?";
}

// A destination that notes every request the drawing context hands it.
class RecordingImage : public Gleam::Image {
 public:
  RecordingImage(int w, int h) {
    width = w;
    height = h;
  }
  void FillRect(const Gleam::Rect& rect, const Gleam::Color& colour, int /*mode*/) override {
    ops.push_back("fill " + Text(rect) + " " + Text(colour));
  }
  void DrawRect(const Gleam::Rect& rect, const Gleam::Color& colour, int /*mode*/) override {
    ops.push_back("outline " + Text(rect) + " " + Text(colour));
  }
  void DrawImage(Gleam::Image* source, int px, int py, const Gleam::Rect& sourceRect, const Gleam::Color& colour,
                 int /*mode*/) override {
    std::ostringstream out;
    out << "image " << NameOf(source) << " at " << px << ',' << py << " src " << Text(sourceRect);
    if (colour != Gleam::Color::White) out << " tint " << Text(colour);
    ops.push_back(out.str());
  }
  void DrawImageStretched(Gleam::Image* source, const Gleam::Rect& destRect, const Gleam::Rect& sourceRect,
                          const Gleam::Rect& /*clip*/, const Gleam::Color& colour, int /*mode*/,
                          bool /*fast*/) override {
    std::ostringstream out;
    out << "stretch " << NameOf(source) << " to " << Text(destRect) << " src " << Text(sourceRect);
    if (colour != Gleam::Color::White) out << " tint " << Text(colour);
    ops.push_back(out.str());
  }

  Log ops;
};

// Makes TextFonts for the widgets' system fonts and notes what was asked for.
class SystemFonts {
 public:
  SystemFonts() {
    previous = Gleam::SetSystemFontMaker([this](const Gleam::SystemFontRequest& request) {
      std::ostringstream out;
      out << request.face << ' ' << request.pointSize << " charset " << request.charSet << (request.bold ? " bold" : "")
          << (request.italic ? " italic" : "") << (request.underline ? " underline" : "");
      requests.push_back(out.str());
      return std::make_unique<TextFont>(drawn);
    });
  }
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;
  ~SystemFonts() { Gleam::SetSystemFontMaker(previous); }

  Log requests;
  std::shared_ptr<Log> drawn = std::make_shared<Log>();

 private:
  Gleam::SystemFontMaker previous;
};

// A host with its widget manager mapped one to one onto 1024 x 768.
struct App {
  App() { manager.SetMouseMapping(Gleam::Rect(0, 0, 1024, 768), Gleam::Rect(0, 0, 1024, 768)); }

  widget_test::WidgetTestHost app;
  Gleam::WidgetManager& manager = *app.GetWidgetManager();
};

}  // namespace standard_widgets_test

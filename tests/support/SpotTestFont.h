#pragma once
// A font of fixed metrics for layout tests: every character is `advance` pixels wide (a pair
// listed in `kerning` narrows the second character), and drawing is recorded instead of done.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"

namespace testing_support {

class SpotTestFont : public Gleam::Font {
 public:
  struct Drawn {
    std::u16string text;
    int x;
    int y;
    Gleam::Color colour;
    Gleam::Rect clip;
  };

  explicit SpotTestFont(int char_advance = 10) : advance(char_advance) {
    ascent = 8;
    height = 12;
    lineSpacingOffset = 2;
  }

  int StringWidth(const std::u16string& text) override {
    int width = 0;
    for (size_t i = 0; i < text.size(); ++i) width += i == 0 ? CharWidth(text[i]) : CharWidthKerned(text[i], text[i - 1]);
    return width;
  }
  int CharWidth(char16_t) override { return advance; }
  int CharWidthKerned(char16_t c, char16_t previous) override {
    auto it = kerning.find({previous, c});
    return advance - (it != kerning.end() ? it->second : 0);
  }
  void DrawString(Gleam::Graphics* g, int x, int y, const std::u16string& text, const Gleam::Color& colour,
                  const Gleam::Rect& clip) override {
    drawn.push_back({text, x, y, colour, clip});
    if (paint && g != nullptr) {
      g->SetColor(colour);
      g->FillRect(x, y - ascent, StringWidth(text), height);
    }
  }
  Gleam::Font* Duplicate() const override { return new SpotTestFont(*this); }

  int advance;
  // Drawing fills each string's box in its colour.
  bool paint = false;
  std::map<std::pair<char16_t, char16_t>, int> kerning;
  std::vector<Drawn> drawn;
};

}  // namespace testing_support

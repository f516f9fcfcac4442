/*
 * Draws text for two kinds of spot and builds what it draws as late as it can: a change of text or
 * font drops the derived image or lines, and the next draw makes them again. The one-line spot
 * paints from a cached image, which a new colour also drops. The other keeps a list of broken
 * lines, where an empty list means that a layout is due. Its drawing walks that list and spends
 * two running counts across the lines, first the shown characters and then the faded ones.
 */
#include "src/varok/gleam/TextSpot.h"

#include <algorithm>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Profiler.h"

namespace varok::gleam {

namespace {

constexpr char16_t kLineBreak = u'\n';

// The search starts from the front after each replacement, so `to` must not contain `from`, or the
// loop would not end.
void replace_all(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from)) text.replace(at, from.size(), to);
}

}  // namespace

// --- StringSpot ---

struct StringSpot::Impl {
  std::u16string text;
  Gleam::Font* font = nullptr;
  Gleam::Color colour{0, 0, 0, 255};
  bool centered = false;
  float angle = 0;
  // Null until a draw renders it. The colour is painted into it, so a new colour must reset it;
  // angle and centring are applied while drawing and leave it alone.
  std::unique_ptr<Gleam::MemoryImage> image;
  math::Dimensions2 text_size;

  void measure() {
    // The extra 20 is a margin of 10 on both sides, since on_draw() starts the text at x = 10: a
    // text 80 wide gives an image 100 wide, with the text from 10 to 90.
    text_size = font != nullptr && !text.empty()
                    ? math::Dimensions2{font->StringWidth(text) + 20, font->GetHeight()}
                    : math::Dimensions2{};
    image.reset();
  }
};

StringSpot::StringSpot() : m_impl(std::make_unique<Impl>()) {}
StringSpot::~StringSpot() = default;

void StringSpot::set_text(const std::u16string& text) {
  if (text == m_impl->text) return;
  m_impl->text = text;
  m_impl->measure();
}

const std::u16string& StringSpot::text() const { return m_impl->text; }

void StringSpot::set_font(Gleam::Font* font) {
  if (font == m_impl->font) return;
  m_impl->font = font;
  m_impl->measure();
}

Gleam::Font* StringSpot::font() const { return m_impl->font; }

void StringSpot::set_color(const Gleam::Color& colour) {
  m_impl->colour = colour;
  m_impl->image.reset();
}

const Gleam::Color& StringSpot::color() const { return m_impl->colour; }

void StringSpot::set_angle(float angle) { m_impl->angle = angle; }
void StringSpot::set_centered() { m_impl->centered = true; }
bool StringSpot::centered() const { return m_impl->centered; }
math::Dimensions2 StringSpot::text_size() const { return m_impl->text_size; }

void StringSpot::on_draw(Gleam::Graphics& g) {
  Impl& d = *m_impl;
  if (d.font == nullptr || d.text.empty()) return;
  if (!d.image) {
    d.image = std::make_unique<Gleam::MemoryImage>();
    d.image->CreateBlank(d.text_size.width, d.text_size.height);
    Gleam::Graphics into(d.image.get());
    d.font->DrawString(&into, 10, d.font->GetAscent(), d.text, d.colour,
                       Gleam::Rect(0, 0, d.text_size.width, d.text_size.height));
  }
  // Unrotated, an image wider than the spot loses its right part. With an image of 120, a spot of
  // 100 and centring, w is 100 and the image starts 50 left of the spot's x.
  const int w = std::min(d.image->width, dimensions().width);
  const math::Point2<int> p = position();
  const int x = d.centered ? p.x - w / 2 : p.x;
  if (d.angle == 0) {
    g.DrawImage(d.image.get(), x, p.y, Gleam::Rect(0, 0, w, d.image->height));
  } else {
    g.DrawImageRotated(d.image.get(), x, p.y, d.angle, d.image->width / 2, d.image->height / 2);
  }
}

// --- TextSpot ---

struct TextSpot::Impl {
  std::u16string text;
  Gleam::Font* font = nullptr;
  Gleam::Color colour{0, 0, 0, 255};
  int align = 0;
  int rect_alignment_hor = 0;
  int rect_alignment_ver = 0;
  // Counted over the characters kept in the lines: a space or line break dropped where a line ends
  // uses up none of it.
  int shown = 0;
  int fading = 0;
  float fade = 0.5f;
  math::Dimensions2 extent;
  bool word_break = true;
  math::Point2<int> line_offset;
  std::function<void()> on_text_changed;
  std::vector<Line> lines;
  int layouts = 0;
  TextSpot* owner = nullptr;

  int line_spacing() const { return font->GetHeight() + font->GetLineSpacingOffset(); }

  void emit(int first, int last, math::Point2<int> offset) {
    const int count = std::max(last - first + 1, 0);
    lines.push_back({text.substr(static_cast<size_t>(first), static_cast<size_t>(count)), offset});
  }

  // Breaks the text greedily. line_start is the index of the last character used up before the
  // current line (-1 at first), and consumed stays equal to line_start + 1 at each break. With
  // characters 10 wide and a limit of 40, "ab cd" reaches 50 at the d, so "ab" is emitted up to
  // the space, consumed becomes 3 and the tail step below adds "cd".
  void layout() {
    lines.clear();
    extent = {};
    if (font == nullptr) return;
    ++layouts;
    const int limit = owner->dimensions().width;
    const int length = static_cast<int>(text.size());
    math::Point2<int> offset{line_offset.x, 0};
    int line_start = -1;
    int last_space = -1;
    int consumed = 0;
    for (int i = 0; i < length; ++i) {
      const char16_t c = text[static_cast<size_t>(i)];
      if (c == u' ') last_space = i;
      if (c == kLineBreak) {
        // Two line breaks in a row emit an empty line here, which keeps its height. A line break
        // at the very end of the text adds no further line.
        emit(line_start + 1, i - 1, offset);
        offset = line_offset;
        consumed += i - line_start;
        line_start = i;
        last_space = -1;
        continue;
      }
      const int width =
          font->StringWidth(text.substr(static_cast<size_t>(line_start + 1), static_cast<size_t>(i - line_start))) +
          offset.x;
      // A line exactly as wide as the limit still fits. This matters after fit_to_text(), which
      // makes the spot as wide as its widest line.
      if (width > limit) {
        if (last_space >= 0) {
          emit(line_start + 1, last_space - 1, offset);
          consumed += last_space - line_start;
          line_start = last_space;
          last_space = -1;
          offset = {};
        } else if (word_break) {
          // No space to break at, so the word is split before character i, which then opens the
          // next line. With characters 10 wide and a limit of 30, "abcdef" becomes "abc" and
          // "def".
          emit(line_start + 1, i - 1, offset);
          consumed += std::max(i - 1 - line_start, 0);
          line_start = i - 1;
          offset = {};
        }
      } else if (i == length - 1) {
        emit(line_start + 1, i, offset);
        consumed += i - line_start;
        offset = {};
      }
    }
    // Picks up what the loop left over: the rest after a wrap at the last character, or a word too
    // long for the limit while word_break is off.
    if (consumed < length) lines.push_back({text.substr(static_cast<size_t>(consumed)), offset});
    if (lines.empty()) return;
    for (const Line& line : lines) {
      extent.width = std::max(extent.width, line.offset.x + font->StringWidth(line.text));
      extent.height += line.offset.y + line_spacing();
    }
    // Line spacing counts between lines only. With a font height of 16 and a spacing offset of 4,
    // three lines give 3 * 20 - 4 = 56.
    extent.height -= font->GetLineSpacingOffset();
  }

  void ensure_layout() {
    if (lines.empty() && !text.empty()) layout();
  }

  // The alignment of single lines wins over that of the block. In a width of 200, align 1 puts a
  // line of 80 at x0 + 60; with align 0 and a block 120 wide, rect_alignment_hor 1 puts all lines
  // at x0 + 40, so their left edges stay in one column.
  int line_start_x(const std::u16string& line, int x0, int width) const {
    if (align == 1) return x0 + (width - font->StringWidth(line)) / 2;
    if (align == 2) return x0 + width - font->StringWidth(line);
    if (rect_alignment_hor == 1) return x0 + (width - extent.width) / 2;
    if (rect_alignment_hor == 2) return x0 + width - extent.width;
    return x0;
  }
};

TextSpot::TextSpot() : m_impl(std::make_unique<Impl>()) { m_impl->owner = this; }
TextSpot::~TextSpot() = default;

void TextSpot::on_dimensions_changed() { m_impl->lines.clear(); }

void TextSpot::set_text(const std::u16string& text) {
  Impl& d = *m_impl;
  if (text == d.text) return;
  d.text = text;
  replace_all(d.text, u"\\n", u"\n");
  replace_all(d.text, u"&quot;", u"\"");
  replace_all(d.text, u"\\t", u"    ");
  d.lines.clear();
  // Counted after the replacements, and it undoes an earlier set_shown_count(), so a caller that
  // reveals text sets its count after the text. An unchanged text returns above and keeps the
  // count.
  d.shown = static_cast<int>(d.text.size());
  if (d.on_text_changed) d.on_text_changed();
}

const std::u16string& TextSpot::text() const { return m_impl->text; }

void TextSpot::set_font(Gleam::Font* font) {
  m_impl->font = font;
  m_impl->lines.clear();
}

Gleam::Font* TextSpot::font() const { return m_impl->font; }
void TextSpot::set_color(const Gleam::Color& colour) { m_impl->colour = colour; }
const Gleam::Color& TextSpot::color() const { return m_impl->colour; }
void TextSpot::set_align(int align) { m_impl->align = align; }
void TextSpot::set_rect_alignment_hor(int align) { m_impl->rect_alignment_hor = align; }
void TextSpot::set_rect_alignment_ver(int align) { m_impl->rect_alignment_ver = align; }
void TextSpot::set_word_break(bool on) { m_impl->word_break = on; }
void TextSpot::set_line_offset(int x, int y) { m_impl->line_offset = {x, y}; }
void TextSpot::set_shown_count(int count) { m_impl->shown = count; }

void TextSpot::set_fading(int count, float factor) {
  m_impl->fading = count;
  m_impl->fade = factor;
}

void TextSpot::set_on_text_changed(std::function<void()> callback) { m_impl->on_text_changed = std::move(callback); }

void TextSpot::fit_to_text() {
  // Calls layout() even for an empty text, unlike ensure_layout(): only layout() resets the
  // extent, which would otherwise still be that of the previous text.
  if (m_impl->lines.empty()) m_impl->layout();
  set_dimensions(m_impl->extent);
}

math::Dimensions2 TextSpot::text_extent() {
  if (m_impl->lines.empty()) m_impl->layout();
  return m_impl->extent;
}

int TextSpot::line_count() {
  m_impl->ensure_layout();
  return static_cast<int>(m_impl->lines.size());
}

std::u16string TextSpot::line_text(int index) {
  m_impl->ensure_layout();
  if (index < 0 || index >= static_cast<int>(m_impl->lines.size())) return {};
  return m_impl->lines[static_cast<size_t>(index)].text;
}

math::Point2<int> TextSpot::line_offset(int index) {
  m_impl->ensure_layout();
  if (index < 0 || index >= static_cast<int>(m_impl->lines.size())) return {};
  return m_impl->lines[static_cast<size_t>(index)].offset;
}

int TextSpot::layout_count() const { return m_impl->layouts; }

void TextSpot::on_draw(Gleam::Graphics& g) {
  ProfileBlock profile("TextSpot::on_draw");
  Impl& d = *m_impl;
  if (d.text.empty() || d.font == nullptr) return;
  // Must come before the alignment below, which reads the extent that layout() computes.
  if (d.lines.empty()) d.layout();
  Gleam::Font& font = *d.font;
  const math::Rect2<int>& box = rect();
  const int width = box.width();
  const int height = box.height();
  int y = box.top + font.GetAscent();
  if (d.rect_alignment_ver == 1) y += (height - d.extent.height) / 2;
  if (d.rect_alignment_ver == 2) y += height - d.extent.height;
  int c = d.shown;
  int f = d.fading;
  Gleam::Color faded = d.colour;
  faded.alpha = static_cast<int>(static_cast<float>(d.colour.alpha) * d.fade);
  // The clip gets the graphics' translation added here, while the x and y given to DrawString stay
  // untranslated.
  const Gleam::Rect clip(box.left + static_cast<int>(g.translateX), box.top + static_cast<int>(g.translateY),
                         width + 1, height + 1);
  for (const Line& line : d.lines) {
    if (c == 0 && f == 0) break;
    // A fully shown line is drawn from the layout itself, without a copy: that is every line of
    // a text that is not being revealed.
    std::u16string rest;
    const std::u16string* shown_text = &line.text;
    if (line.text.find(kLineBreak) != std::u16string::npos) {
      rest = line.text;
      std::erase(rest, kLineBreak);
      shown_text = &rest;
    }
    const int size = static_cast<int>(shown_text->size());
    int x = line.offset.x + d.line_start_x(*shown_text, box.left, width);
    y += line.offset.y;
    // An empty line also passes here, with size 0, and just moves y down. For the lines "ab" and
    // "cd" with 3 shown, "ab" leaves c at 1, and the second line is split after its c.
    if (c >= size) {
      font.DrawString(&g, x, y, *shown_text, d.colour, clip);
      c -= size;
      y += d.line_spacing();
      continue;
    }
    if (shown_text != &rest) rest = line.text;
    if (c > 0) {
      const std::u16string head = rest.substr(0, static_cast<size_t>(c));
      font.DrawString(&g, x, y, head, d.colour, clip);
      const char16_t next = rest[static_cast<size_t>(c)];
      // Adds the kerning between the last shown and the first faded character, so that the split
      // does not shift the rest: a head 30 wide and a next character 10 wide alone but 8 kerned
      // move x by 28.
      x += font.StringWidth(head) + font.CharWidthKerned(next, head.back()) - font.CharWidth(next);
      rest.erase(0, static_cast<size_t>(c));
      c = 0;
    }
    if (f > 0 && !rest.empty()) {
      const int left = static_cast<int>(rest.size());
      // When the fading ends inside this line, f drops to 0 and the loop stops at the next line;
      // otherwise the remainder carries over to it.
      if (f < left) {
        font.DrawString(&g, x, y, rest.substr(0, static_cast<size_t>(f)), faded, clip);
        f = 0;
      } else {
        font.DrawString(&g, x, y, rest, faded, clip);
        f -= left;
      }
    }
    y += d.line_spacing();
  }
}

}  // namespace varok::gleam

/*
 * Builds the layers of a font, either by running descriptor commands or from a strip image with a
 * metrics file. Load sets the paths and the error header, then reads the descriptor;
 * ExecuteCommand handles one command at a time, changing the defines, the character map or a layer
 * found by its upper-cased name. LoadLegacy fills one unnamed layer directly. Both paths refuse to
 * run once initialised is set. Commands depend on earlier ones: a layer must be created before it
 * is set, and needs its image before its image map. Problems go through ReportError, which returns
 * false so that callers can pass the result on.
 */
#include "framework/media/FontData.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "framework/common/Common.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/MediaHost.h"
#include "framework/media/PakInterface.h"
#include "platform/Text.h"

namespace Gleam {

CharData::~CharData() = default;

FontLayer::FontLayer(FontData* layerOwner) : owner(layerOwner) {}

// The blocks are held by unique_ptr and cannot be copied in the initialiser list, so the body
// clones them one by one. A field added to the class must be added here by hand, or layers made by
// CreateLayerFrom silently lose it.
FontLayer::FontLayer(const FontLayer& other)
    : owner(other.owner),
      requiredTags(other.requiredTags),
      excludedTags(other.excludedTags),
      colourMult(other.colourMult),
      colourAdd(other.colourAdd),
      image(other.image),
      drawMode(other.drawMode),
      offsetX(other.offsetX),
      offsetY(other.offsetY),
      spacing(other.spacing),
      minPointSize(other.minPointSize),
      maxPointSize(other.maxPointSize),
      pointSize(other.pointSize),
      ascent(other.ascent),
      ascentPadding(other.ascentPadding),
      explicitHeight(other.explicitHeight),
      defaultHeight(other.defaultHeight),
      lineSpacingOffset(other.lineSpacingOffset),
      baseOrder(other.baseOrder) {
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (other.blocks[i]) blocks[i] = std::make_unique<CharBlock>(*other.blocks[i]);
  }
}

FontLayer::~FontLayer() = default;

// The high byte picks the block and the low byte the entry: U+0416 is entry 0x16 of block 4. A new
// block brings 256 entries with zero metrics, so setting one character also makes its 255
// neighbours exist.
CharData& FontLayer::Char(char16_t c) {
  auto& block = blocks[c >> 8];
  if (!block) block = std::make_unique<CharBlock>();
  return (*block)[c & 0xFF];
}

// The fallback keeps the low byte: without block 4, U+0416 gives entry 0x16 of block 0. It works
// on whole blocks, so a character never set inside an existing block gives its zeroed entry, not
// one from block 0.
const CharData* FontLayer::Find(char16_t c) const {
  const auto& block = blocks[c >> 8] ? blocks[c >> 8] : blocks[0];
  return block ? &(*block)[c & 0xFF] : nullptr;
}

FontData::FontData() {
  // Starts as the identity, so a character maps to itself until SetCharMap or LoadLegacy changes
  // its entry.
  for (size_t i = 0; i < charMap.size(); ++i) charMap[i] = static_cast<uint8_t>(i);
}

FontData::~FontData() {
  defines.clear();
  // The names hold plain pointers into the layers, so they go before the layers do.
  layerNames.clear();
  layers.clear();
  imageCache.clear();
}

// The count starts at 0, so the creator must call AddRef as well. The counter is a plain integer
// without any locking of its own.
void FontData::AddRef() { ++refCount; }

void FontData::Release() {
  // The object must have been made with new, and the caller may not touch it after this call.
  if (--refCount == 0) delete this;
}

bool FontData::Load(MediaHost* application, const std::string& path) {
  if (initialised) return false;
  app = application;
  commandText.clear();
  // The header and the path must be in place before reading starts: ReportError puts the first
  // before each message, and SetLayerImage resolves image names against the folder of the second.
  errorHeader = "Font Descriptor Error in " + path + "\r\n";
  sourcePath = path;
  initialised = ReadDescriptorFile(path);
  return true;
}

FontLayer& FontData::AddLayer(const std::u16string& name) {
  FontLayer& layer = layers.emplace_back(this);
  // The stored address stays valid because a std::list does not move its elements. A name already
  // in use would be redirected to the new layer, so CreateLayer checks for that first.
  layerNames[ToUpper(name)] = &layer;
  return layer;
}

// An unknown name is reported here, while a list in place of a name fails without a report and is
// left to the caller. On failure the layer is null.
bool FontData::FindLayer(const DataElement& value, FontLayer*& layer) {
  layer = nullptr;
  if (value.isList) return false;
  auto it = layerNames.find(ToUpper(static_cast<const SingleDataElementW&>(value).value));
  if (it == layerNames.end()) return ReportError(u"Undefined Layer");
  layer = it->second;
  return true;
}

namespace {

// The report buffer's size: each piece is cut to what fits, so that a report stays readable.
constexpr size_t kReportPieceLimit = 255;

std::string Narrowed(const std::u16string& text) {
  // Text that cannot be converted becomes an empty piece, so the rest of the report still goes
  // out.
  std::string narrow = platform::from_utf16(text).value_or(std::string());
  if (narrow.size() > kReportPieceLimit) narrow.resize(kReportPieceLimit);
  return narrow;
}

}  // namespace

bool FontData::ReportError(const std::u16string& message) {
  DescParserW::ReportError(message);
  if (app == nullptr) return false;
  std::string report = errorHeader + Narrowed(message);
  // Load empties the command text, so an error raised before any command has been taken up carries
  // no line number.
  if (!commandText.empty()) {
    report += " on Line ";
    report += FormatString("%d:\r\n\r\n", commandLineNumber);
    report += Narrowed(commandText);
  }
  reports.push_back(report);
  app->ShowFatalErrorA(report);
  return false;
}

namespace {

// Converting a double outside the range of int is undefined in C++, so the limits are tested
// first: 1e12 gives 2147483647. NaN is the one value unequal to itself, and gives 0.
int ClampToInt(double value) {
  if (!(value == value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(value);
}

// Plain text counts 0 and a list one more than its deepest element: (a b) is 1, ((a b) c) is 2,
// and an empty list is 1.
int Depth(const DataElement& value) {
  if (!value.isList) return 0;
  int deepest = 0;
  for (const DataElement* element : static_cast<const ListDataElement&>(value).elements)
    deepest = std::max(deepest, Depth(*element));
  return deepest + 1;
}

}  // namespace

bool FontData::SetLayerImage(FontLayer& layer, const std::u16string& file) {
  const std::string path = ResolvePathAgainst(WideToString(file), GetFileDir(sourcePath));
  // The key is the resolved path, so two spellings that resolve alike share one image. A failed
  // load is not stored, and a later command tries it again.
  auto cached = imageCache.find(path);
  if (cached != imageCache.end()) {
    layer.image = cached->second;
    return true;
  }
  SharedImageHandle handle;
  bool loadedNow = false;
  if (app != nullptr) handle = app->GetImageByPath(path, "", &loadedNow);
  if (handle.GetMemoryImage() == nullptr) return ReportError(u"Failed to Load Image");
  // Done only when this call brought the image in; one that was already loaded may be in use
  // elsewhere and is left as it is.
  if (loadedNow) handle.GetMemoryImage()->ReduceToPalette();
  layer.image = handle;
  imageCache.emplace(path, handle);
  return true;
}

// The list must hold at least the command's name, as plain text, in its first place. Most branches
// only raise one of the three flags below, and the report follows at the end; values written
// before a flag went up stay written.
bool FontData::ExecuteCommand(ListDataElement& values) {
  const auto& params = values.elements;
  const std::u16string& command = static_cast<const SingleDataElementW&>(*params[0]).value;
  const size_t count = params.size();
  bool countError = false;
  bool typeError = false;
  bool sizeError = false;

  // Names are matched without regard to the case of their ASCII letters.
  const std::u16string upperCommand = ToUpper(command);
  auto is = [&upperCommand](std::u16string_view name) {
    if (name.size() != upperCommand.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      const char16_t c = name[i] >= u'a' && name[i] <= u'z' ? static_cast<char16_t>(name[i] - u'a' + u'A') : name[i];
      if (c != upperCommand[i]) return false;
    }
    return true;
  };
  // The count includes the command's name, so needs(3) means two arguments.
  auto needs = [&](size_t wanted) {
    if (count != wanted) countError = true;
    return !countError;
  };
  auto name = [&](const DataElement& value, std::u16string& out) {
    if (value.isList) {
      typeError = true;
      return false;
    }
    out = ToUpper(static_cast<const SingleDataElementW&>(value).value);
    return true;
  };
  // An undefined layer has already been reported by FindLayer; the flag raised here adds the type
  // error at the end, so one bad name yields two reports.
  auto layerOf = [&](const DataElement& value) -> FontLayer* {
    FontLayer* layer = nullptr;
    if (!FindLayer(value, layer)) typeError = true;
    return layer;
  };
  auto intOf = [&](const DataElement& value, int& out) {
    if (value.isList || !WideStringToInt(static_cast<const SingleDataElementW&>(value).value, out)) {
      typeError = true;
      return false;
    }
    return true;
  };
  // The result looks at the shared flag, not just at this call, so an error in an earlier argument
  // also stops the command here. The next two helpers do the same.
  auto texts = [&](const DataElement& value, std::vector<std::u16string>& out) {
    if (!ResolveStringList(value, out)) typeError = true;
    return !typeError;
  };
  auto ints = [&](const DataElement& value, std::vector<int>& out) {
    if (!ResolveIntList(value, out)) typeError = true;
    return !typeError;
  };
  auto reals = [&](const DataElement& value, std::vector<double>& out) {
    if (!ResolveDoubleList(value, out)) typeError = true;
    return !typeError;
  };
  auto isChar = [&](const std::u16string& text) {
    if (text.size() != 1) typeError = true;
    return text.size() == 1;
  };
  // The layer and an int: the common shape of the layer's single settings.
  auto layerInt = [&](int32_t FontLayer::*member) {
    if (!needs(3)) return;
    FontLayer* layer = layerOf(*params[1]);
    int value = 0;
    if (layer != nullptr && intOf(*params[2], value)) layer->*member = value;
  };
  auto layerColour = [&](Color FontLayer::*member) {
    if (!needs(3)) return;
    FontLayer* layer = layerOf(*params[1]);
    // Channels are given as fractions of 255 and cut towards zero: (1 0.5 0 1) becomes 255, 127,
    // 0, 255. The clamp limits them to the range of int, not to 0..255.
    std::vector<double> channels;
    if (layer == nullptr || !reals(*params[2], channels)) return;
    if (channels.size() != 4) {
      typeError = true;
      return;
    }
    (layer->*member) = Color(ClampToInt(channels[0] * 255), ClampToInt(channels[1] * 255),
                             ClampToInt(channels[2] * 255), ClampToInt(channels[3] * 255));
  };
  auto layerTexts = [&](std::vector<std::u16string> FontLayer::*member) {
    if (!needs(3)) return;
    FontLayer* layer = layerOf(*params[1]);
    std::vector<std::u16string> tags;
    if (layer == nullptr || !texts(*params[2], tags)) return;
    // Tags are appended, so repeating the command adds to the list, and a layer copied from
    // another keeps the tags it inherited.
    for (const std::u16string& tag : tags) (layer->*member).push_back(ToUpper(tag));
  };
  // The layer, its characters and one int per character.
  auto layerCharInts = [&](int32_t CharData::*member) {
    if (!needs(4)) return;
    FontLayer* layer = layerOf(*params[1]);
    std::vector<std::u16string> chars;
    std::vector<int> numbers;
    if (layer == nullptr || !texts(*params[2], chars) || !ints(*params[3], numbers)) return;
    // The lists are matched by position: (a b) with (5 6) gives a 5 and b 6. Unequal lengths
    // change nothing, whereas a bad character in the middle is skipped and the others are still
    // set.
    if (chars.size() != numbers.size()) {
      sizeError = true;
      return;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
      if (isChar(chars[i])) layer->Char(chars[i][0]).*member = numbers[i];
    }
  };

  if (is(u"Define")) {
    if (needs(3)) {
      std::u16string key;
      if (params[1]->isList || IsLiteral(static_cast<const SingleDataElementW&>(*params[1]).value)) {
        typeError = true;
      } else {
        name(*params[1], key);
        // The old value goes before the new one is worked out, so a command that fails below
        // leaves the name undefined.
        defines.erase(key);
        std::unique_ptr<DataElement> value;
        if (params[2]->isList) {
          auto expanded = std::make_unique<ListDataElement>();
          if (!ExpandList(static_cast<const ListDataElement&>(*params[2]), *expanded)) return false;
          value = std::move(expanded);
        } else if (DataElement* known = FindDefine(static_cast<const SingleDataElementW&>(*params[2]).value)) {
          if (!ChargeExpansion(*known)) return false;
          // The define gets a copy of its own, so changing the other name later does not affect
          // it.
          value.reset(known->Clone());
        } else {
          value.reset(params[2]->Clone());
        }
        // Defines inside defines could nest without end, one level per command.
        if (Depth(*value) > kMaxListDepth) return ReportError(u"Lists Nested Too Deeply");
        defines[key] = std::move(value);
      }
    }
  } else if (is(u"CreateHorzSpanRectList")) {
    std::u16string key;
    std::vector<int> rect;
    std::vector<int> widths;
    if (needs(4) && name(*params[1], key) && ints(*params[2], rect) && ints(*params[3], widths)) {
      if (rect.size() != 4) {
        typeError = true;
      } else {
        // Turns widths into rectangles side by side: (10 0 0 20) with widths (5 7) gives (10 0 5
        // 20) and (15 0 7 20). Only the start, top and height come from the first list.
        auto list = std::make_unique<ListDataElement>();
        int64_t x = rect[0];
        for (int width : widths) {
          auto* entry = new ListDataElement();
          // The values are brought to one type because a braced list in a range-for must have a
          // single element type.
          for (int64_t number : {x, int64_t{rect[1]}, int64_t{width}, int64_t{rect[3]}})
            entry->elements.push_back(
                new SingleDataElementW(StringToWide(FormatString("%d", static_cast<int>(static_cast<int32_t>(number))))));
          list->elements.push_back(entry);
          // The sum is made in 64 bits and then narrowed, which avoids signed overflow in a long
          // row.
          x = static_cast<int32_t>(x + width);
        }
        defines[key] = std::move(list);
      }
    }
  } else if (is(u"SetDefaultPointSize")) {
    int value = 0;
    if (needs(2) && intOf(*params[1], value)) defaultPointSize = value;
  } else if (is(u"SetCharMap")) {
    std::vector<std::u16string> from;
    std::vector<std::u16string> to;
    if (needs(3) && texts(*params[1], from) && texts(*params[2], to)) {
      // With lists of unequal length the map is left untouched; a pair that is not two single
      // characters is passed over while the other pairs take effect.
      if (from.size() != to.size()) {
        sizeError = true;
      } else {
        for (size_t i = 0; i < from.size(); ++i) {
          bool both = isChar(from[i]);
          both = isChar(to[i]) && both;
          if (both) charMap[from[i][0] & 0xFF] = static_cast<uint8_t>(to[i][0] & 0xFF);
        }
      }
    }
  } else if (is(u"CreateLayer")) {
    std::u16string key;
    if (needs(2) && name(*params[1], key)) {
      if (layerNames.count(key) != 0) return ReportError(u"Layer Already Exists");
      AddLayer(key);
    }
  } else if (is(u"CreateLayerFrom")) {
    std::u16string key;
    if (needs(3) && name(*params[1], key)) {
      if (FontLayer* source = layerOf(*params[2])) {
        if (layerNames.count(key) != 0) return ReportError(u"Layer Already Exists");
        // Copying from an element of the same list is sound here because adding to a std::list
        // leaves the source where it is.
        FontLayer& copy = layers.emplace_back(*source);
        layerNames[key] = &copy;
      }
    }
  } else if (is(u"LayerRequireTags")) {
    layerTexts(&FontLayer::requiredTags);
  } else if (is(u"LayerExcludeTags")) {
    layerTexts(&FontLayer::excludedTags);
  } else if (is(u"LayerPointRange")) {
    if (needs(4)) {
      FontLayer* layer = layerOf(*params[1]);
      int low = 0;
      int high = 0;
      // Both bounds are read before either is written, so a bad number cannot leave half a range.
      if (layer != nullptr && intOf(*params[2], low) && intOf(*params[3], high)) {
        layer->minPointSize = low;
        layer->maxPointSize = high;
      }
    }
  } else if (is(u"LayerSetPointSize")) {
    layerInt(&FontLayer::pointSize);
  } else if (is(u"LayerSetImage")) {
    if (needs(3)) {
      FontLayer* layer = layerOf(*params[1]);
      std::u16string file;
      if (layer != nullptr) {
        if (!ResolveString(*params[2], file)) {
          typeError = true;
        } else if (!SetLayerImage(*layer, file)) {
          // SetLayerImage has made its own report, so the general checks at the end are passed by.
          return false;
        }
      }
    }
  } else if (is(u"LayerSetDrawMode")) {
    if (needs(3)) {
      FontLayer* layer = layerOf(*params[1]);
      int mode = 0;
      if (layer != nullptr && intOf(*params[2], mode)) {
        // The default of -1 cannot be restored by this command; once set, the mode is 0 or 1.
        if (mode == 0 || mode == 1)
          layer->drawMode = mode;
        else
          typeError = true;
      }
    }
  } else if (is(u"LayerSetColorMult")) {
    layerColour(&FontLayer::colourMult);
  } else if (is(u"LayerSetColorAdd")) {
    layerColour(&FontLayer::colourAdd);
  } else if (is(u"LayerSetAscent")) {
    layerInt(&FontLayer::ascent);
  } else if (is(u"LayerSetAscentPadding")) {
    layerInt(&FontLayer::ascentPadding);
  } else if (is(u"LayerSetLineSpacingOffset")) {
    layerInt(&FontLayer::lineSpacingOffset);
  } else if (is(u"LayerSetOffset")) {
    if (needs(3)) {
      FontLayer* layer = layerOf(*params[1]);
      std::vector<int> offset;
      if (layer != nullptr && ints(*params[2], offset)) {
        if (offset.size() != 2) {
          typeError = true;
        } else {
          layer->offsetX = offset[0];
          layer->offsetY = offset[1];
        }
      }
    }
  } else if (is(u"LayerSetCharWidths")) {
    layerCharInts(&CharData::width);
  } else if (is(u"LayerSetSpacing")) {
    layerInt(&FontLayer::spacing);
  } else if (is(u"LayerSetImageMap") || is(u"LayerSetCharOffsets")) {
    // Both commands pair characters with lists of numbers: four for an image rectangle, two for an
    // offset.
    const bool imageMap = is(u"LayerSetImageMap");
    if (needs(4)) {
      FontLayer* layer = layerOf(*params[1]);
      std::vector<std::u16string> chars;
      ListDataElement expanded;
      const ListDataElement* entries = nullptr;
      if (layer != nullptr && texts(*params[2], chars)) {
        entries = ResolveListView(*params[3], expanded);
        if (entries == nullptr) typeError = true;
      }
      // Passing this test means the entries were resolved: each failure above has raised the flag,
      // so the pointer is not null below.
      if (layer != nullptr && !typeError) {
        if (chars.size() != entries->elements.size()) {
          sizeError = true;
        } else if (imageMap && layer->Image() == nullptr) {
          return ReportError(u"Layer image not set");
        } else {
          const size_t wanted = imageMap ? 4 : 2;
          std::vector<int> numbers;
          for (size_t i = 0; i < chars.size(); ++i) {
            if (!isChar(chars[i])) continue;
            if (!ResolveIntList(*entries->elements[i], numbers) || numbers.size() != wanted) {
              typeError = true;
              continue;
            }
            CharData& data = layer->Char(chars[i][0]);
            if (!imageMap) {
              data.offsetX = numbers[0];
              data.offsetY = numbers[1];
              continue;
            }
            const int64_t x = numbers[0];
            const int64_t y = numbers[1];
            // The sums are 64-bit so that large numbers cannot wrap past the test. In an image 64
            // wide, x 60 with width 4 fits and width 5 does not. Characters handled before a
            // failing one keep their new rectangles.
            if (x < 0 || y < 0 || x + numbers[2] > layer->Image()->Width() ||
                y + numbers[3] > layer->Image()->Height())
              return ReportError(u"Image rectangle out of bounds");
            data.imageX = numbers[0];
            data.imageY = numbers[1];
            data.imageWidth = numbers[2];
            data.imageHeight = numbers[3];
          }
          if (imageMap) {
            // The height is taken over the whole layer, not just the characters named here: a
            // glyph 20 high with offset 3 reaches 23. Only the image map recomputes it, so
            // character offsets count if they were set earlier. A layer without blocks gets 0.
            std::optional<int64_t> tallest;
            for (const auto& block : layer->blocks) {
              if (!block) continue;
              for (const CharData& data : *block) {
                const int64_t reach = int64_t{data.imageHeight} + data.offsetY;
                if (!tallest || reach > *tallest) tallest = reach;
              }
            }
            layer->defaultHeight = static_cast<int32_t>(tallest.value_or(0));
          }
        }
      }
    }
  } else if (is(u"LayerSetKerningPairs")) {
    if (needs(4)) {
      FontLayer* layer = layerOf(*params[1]);
      std::vector<std::u16string> pairs;
      std::vector<int> offsets;
      if (layer != nullptr && texts(*params[2], pairs) && ints(*params[3], offsets)) {
        if (pairs.size() != offsets.size()) {
          sizeError = true;
        } else {
          for (size_t i = 0; i < pairs.size(); ++i) {
            // A pair belongs to its first character: "AV" is stored under A with V as the key.
            // Only the low eight bits of the offset are kept, so -2 stays -2 but 200 becomes -56.
            if (pairs[i].size() != 2) {
              typeError = true;
              continue;
            }
            // Kerning never makes a block: a pair whose first character has none ends the list.
            auto& block = layer->blocks[pairs[i][0] >> 8];
            if (!block) return true;
            (*block)[pairs[i][0] & 0xFF].kerning[pairs[i][1]] = static_cast<int8_t>(offsets[i] & 0xFF);
          }
        }
      }
    }
  } else if (is(u"LayerSetBaseOrder")) {
    layerInt(&FontLayer::baseOrder);
  } else if (is(u"LayerSetCharOrders")) {
    layerCharInts(&CharData::order);
  } else {
    return ReportError(u"Unknown Command");
  }

  // One report is made even if several flags are up: a wrong count hides a wrong type, which hides
  // a size mismatch.
  if (countError) return ReportError(u"Invalid Number of Parameters");
  if (typeError) return ReportError(u"Invalid Paramater Type");
  if (sizeError) return ReportError(u"List Size Mismatch");
  return true;
}

namespace {

// The formatted reading of a legacy metrics file: white space between items, "%d" numbers and
// " %c" characters, an end flag set by any read that reaches the end, as a C stream has.
class MetricsReader {
 public:
  explicit MetricsReader(std::string text) : bytes(std::move(text)) {}

  bool AtEnd() const { return ended; }

  bool ReadInt(int& value) {
    value = 0;
    SkipSpace();
    size_t start = position;
    bool negative = false;
    if (position < bytes.size() && (bytes[position] == '-' || bytes[position] == '+')) {
      negative = bytes[position] == '-';
      ++position;
    }
    size_t digits = position;
    int64_t number = 0;
    while (position < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[position]))) {
      // Growth stops once the number reaches 2^32, so endless digits cannot overflow the 64-bit
      // value; the remaining digits are still consumed.
      if (number < (int64_t{1} << 32)) number = number * 10 + (bytes[position] - '0');
      ++position;
    }
    // A number that runs up to the last byte sets the end flag and still succeeds, so callers must
    // use the value before asking AtEnd.
    if (position >= bytes.size()) ended = true;
    if (position == digits) {
      // Without digits the sign is given back too, so the next ReadChar can take a lone '-' as a
      // character.
      position = start;
      return false;
    }
    // Passing through uint32_t wraps modulo 2^32: 4294967301 gives 5.
    value = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(negative ? -number : number)));
    return true;
  }

  bool ReadChar(unsigned char& value) {
    value = 0;
    SkipSpace();
    if (position >= bytes.size()) {
      ended = true;
      return false;
    }
    // Taking the last byte does not set the end flag; the next read does. White space can never be
    // returned, which is why the metrics file gives the width of the space separately.
    value = static_cast<unsigned char>(bytes[position++]);
    return true;
  }

 private:
  void SkipSpace() {
    while (position < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[position]))) ++position;
    if (position >= bytes.size()) ended = true;
  }

  std::string bytes;
  size_t position = 0;
  bool ended = false;
};

// The whole file through the pak layer, so that a packed legacy font loads like any data file.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  PakFile* file = p_fopen(path.c_str(), "rb");
  // A file that cannot be opened gives no value, while an empty one gives an empty string.
  if (file == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = p_fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  p_fclose(file);
  return text;
}

}  // namespace

bool FontData::LoadLegacy(MemoryImage* image, const std::string& path) {
  if (initialised) return false;
  FontLayer& layer = AddLayer(u"");
  layer.image.ownImage = image;
  // The caller keeps ownership and must keep the image alive for as long as the layer uses it.
  layer.image.ownsImage = false;
  const int imageHeight = image != nullptr ? image->Height() : 0;
  layer.defaultHeight = imageHeight;
  layer.ascent = imageHeight;

  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return false;
  sourcePath = path;

  MetricsReader metrics(std::move(*text));
  CharBlock& block = *(layer.blocks[0] = std::make_unique<CharBlock>());
  int spaceWidth = 0;
  metrics.ReadInt(spaceWidth);
  block[' '].width = spaceWidth;
  int ascent = 0;
  metrics.ReadInt(ascent);
  layer.ascent = ascent;

  // Glyphs lie side by side in the strip, each starting where the last ended: "A 5 B 7" puts A at
  // 0 and B at 5, and the next would start at 12.
  int32_t x = 0;
  while (!metrics.AtEnd()) {
    unsigned char c = 0;
    int width = 0;
    metrics.ReadChar(c);
    metrics.ReadInt(width);
    // Ends the loop when only white space follows the last pair: the end flag is not yet set then,
    // but ReadChar finds nothing and leaves 0. Without this test, entry 0 would be overwritten.
    if (c == 0) break;
    CharData& data = block[c];
    data.imageX = x;
    data.imageY = 0;
    data.imageWidth = width;
    data.imageHeight = imageHeight;
    data.width = width;
    // Unsigned addition wraps where a signed overflow would be undefined.
    x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(width));
  }

  // A letter without a width borrows its other case, so a font with capitals only shows "a" as
  // "A". Both loops test the widths, which they do not change, so neither affects the other, and a
  // letter missing in both cases keeps its own entry.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto small = static_cast<unsigned char>(letter - 'A' + 'a');
    if (block[static_cast<unsigned char>(letter)].width == 0 && block[small].width != 0)
      charMap[static_cast<unsigned char>(letter)] = small;
  }
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const auto capital = static_cast<unsigned char>(letter - 'a' + 'A');
    if (block[static_cast<unsigned char>(letter)].width == 0 && block[capital].width != 0)
      charMap[static_cast<unsigned char>(letter)] = capital;
  }
  initialised = true;
  return true;
}

}  // namespace Gleam

// Reading resource manifests into records. Loading, lookup and groups are in
// ResourceManager_Load.cpp.
#include "framework/media/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <memory>

#include "framework/common/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ResourceHost.h"
#include "framework/media/XMLParser.h"

namespace Gleam {

namespace {

// The pointer leads into the element's own map, so it holds until that element changes or goes;
// the readers below copy whatever they keep.
const std::u16string* FindAttribute(const XMLElement& element, const char16_t* name) {
  auto it = element.attributes.find(name);
  return it != element.attributes.end() ? &it->second : nullptr;
}

bool HasAttribute(const XMLElement& element, const char16_t* name) { return FindAttribute(element, name) != nullptr; }

// Number texts are ASCII; any other code unit ends the number where it stands.
std::string NumberText(const std::u16string& text) {
  std::string narrow;
  narrow.reserve(text.size());
  // One char per code unit. A digit outside ASCII becomes 0x7F, which stops the number parsers,
  // where a plain narrowing cast could turn it into some other digit.
  for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '\x7f';
  return narrow;
}

// Leading white space, an optional sign, digits; 0 when there are none. Held to the range of
// int rather than wrapping on absurd values.
int ParseInteger(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Held at INT_MAX + 1, not INT_MAX, so that "-2147483648" still comes out exact once the sign
    // is applied. Holding it at each digit also keeps value * 10 well inside long long:
    // "99999999999" ends as 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

int ParseInteger(const std::u16string& text) { return ParseInteger(NumberText(text).c_str()); }

// A number from the start of the value and after each ",": an empty item gives 0.
std::vector<int> ParseIntegerList(const std::u16string& value) {
  // "10,,30" gives 10, 0, 30 and "10,20," gives 10, 20, 0. An empty text gives a single 0, so the
  // list is never empty; ReadImageEntry relies on that when it takes the largest delay.
  std::string text = NumberText(value);
  std::vector<int> list;
  size_t start = 0;
  for (;;) {
    list.push_back(ParseInteger(text.c_str() + start));
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return list;
}

// A grid of more cels than this is no animation that a loadable picture could show; the bound
// keeps a mistyped count from costing memory per cel (a ping-pong map holds two per cel).
constexpr int kMaxCels = 8192;
constexpr size_t kMaxListItems = 2 * kMaxCels;
// Longest delay of one frame, in milliseconds: with at most kMaxListItems frames the animation's
// total time still fits its int.
constexpr int kMaxFrameDelay = 100000;
// 100000 * 16384 is 1,638,400,000, under the 2,147,483,647 of INT_MAX. Raising either limit past
// that stops the build here.
static_assert(static_cast<long long>(kMaxFrameDelay) * kMaxListItems <= INT_MAX);

// Reads the integer attribute when present into `out`; a value above `maximum` fails the
// manifest with "Invalid <name> value.". Values below one already mean "none" or "one" to the
// animation; only the large ones cost.
bool ReadBoundedInteger(ResourceManager& manager, const XMLElement& element, const char16_t* name, int maximum,
                        int& out) {
  // An absent attribute leaves the caller's default in `out`, and so does a failure. For rows,
  // "9000" fails while "0" or "-3" is stored as it stands, so users of the value must cope with
  // numbers below one, as ApplyAlphaGrid does.
  const std::u16string* v = FindAttribute(element, name);
  if (v == nullptr) return true;
  const int value = ParseInteger(*v);
  if (value > maximum) return manager.Fail("Invalid " + WideToString(name) + " value.");
  out = value;
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Takes off one separator at most: "images/" gives "images", "images//" gives "images/".
std::string StripTrailingSeparator(std::string text) {
  if (!text.empty() && IsSeparator(text.back())) text.pop_back();
  return text;
}

// The text after the last separator, without the extension from its last ".".
std::string FileStem(const std::string& path) {
  // The folders go first so that a dot in a folder name is not taken for the extension:
  // "v1.2/logo" gives "logo", and "ui/title.big.png" gives "title.big".
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// Folds ASCII capitals of `text` only, so `word` must be given in lower case. The length test at
// the end rejects longer texts: "Loop" matches "loop", "loops" does not.
bool EqualsIgnoringCase(const std::u16string& text, const char* word) {
  size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return i == text.size();
}

}  // namespace

// A null application is allowed: manifests can still be read and system fonts loaded, while
// images, sounds and the other fonts fail to load.
ResourceManager::ResourceManager(ResourceHost* application) : app(application) {}

// DeleteResource is called explicitly because destroying a sound record does not give its id back.
// That call goes through the record's owner to the application's sound manager, so the application
// must outlive this object.
ResourceManager::~ResourceManager() {
  for (ResMap* map : {&images, &sounds, &fonts}) {
    for (auto& [id, record] : *map) {
      record->DeleteResource();
      record.reset();
    }
    map->clear();
  }
  delete parser;
}

void ResourceManager::ClearError() {
  errorText.clear();
  hadError = false;
}

bool ResourceManager::Fail(const std::string& text) {
  lastFailText = text;
  if (parser != nullptr) {
    if (parser->LineNumber() > 0) lastFailText += " on Line " + std::to_string(parser->LineNumber());
    if (!parser->FileName().empty()) lastFailText += " in File '" + parser->FileName() + "'";
  }
  if (hadError) return false;
  hadError = true;
  errorText = lastFailText;
  return false;
}

bool ResourceManager::NextElement(XMLElement& element) { return parser->NextElement(element); }

bool ResourceManager::ReadManifestFile(const std::string& fileName) {
  // The parser is the manager's while this runs, so that Fail can name the line and file.
  std::unique_ptr<XMLParser> owned = std::make_unique<XMLParser>();
  parser = owned.get();
  // A parser failure is recorded before the pointer is cleared, because Fail takes the line and
  // file from the parser. Clearing it also keeps later load errors from being decorated with a
  // manifest position.
  auto finish = [&] {
    if (parser->Failed()) Fail(WideToString(parser->ErrorText()));
    parser = nullptr;
    return !hadError;
  };

  if (!parser->OpenFile(fileName)) {
    Fail("Resource file not found: " + fileName);
    parser = nullptr;
    return false;
  }

  XMLElement element;
  // Elements before the root that are not start tags are skipped. A start tag with another name,
  // or the end of the document, leaves the loop for the failure below.
  while (!parser->Failed()) {
    if (!NextElement(element)) {
      if (parser->Failed()) Fail(WideToString(parser->ErrorText()));
      break;
    }
    if (element.kind == XMLElement::KindStart) {
      if (element.text == u"ResourceManifest") {
        ParseManifestBody();
        return finish();
      }
      break;
    }
  }
  // No root element first (or no element at all): the rest is still read so that its first
  // fault is not hidden, but the reading fails.
  Fail("Expecting ResourceManifest tag");
  ParseManifestBody();
  return finish();
}

// Reads one "Resources" element after another. End elements at this level are passed over, and the
// first fault ends the reading, so groups further down the manifest are not declared.
bool ResourceManager::ParseManifestBody() {
  if (parser->Failed()) return false;
  XMLElement element;
  while (NextElement(element)) {
    if (element.kind == XMLElement::KindStart) {
      if (element.text != u"Resources") {
        Fail("Invalid Section '" + WideToString(element.text) + "'");
        break;
      }
      const std::u16string* id = FindAttribute(element, u"id");
      groupNameBeingRead = id != nullptr ? WideToString(*id) : std::string();
      // Pointers to values of a std::map survive later insertions, so this one stays good while
      // other groups are added. A group named again, here or in another manifest, appends to its
      // existing list.
      groupBeingRead = &groups[groupNameBeingRead];
      if (groupNameBeingRead.empty()) {
        Fail("No id specified.");
        break;
      }
      if (!ReadGroupElement()) {
        // A parser failure is recorded only after the loop; the group needs its text now.
        if (parser->Failed()) Fail(WideToString(parser->ErrorText()));
        // The records read before the fault stay in the maps and in the group's list; this entry
        // is what makes BeginGroupLoading refuse them. emplace keeps the first text if the same
        // group is damaged twice.
        damagedGroups.emplace(groupNameBeingRead, lastFailText);
        break;
      }
    } else if (element.kind == XMLElement::KindText) {
      Fail("Element Not Expected '" + WideToString(element.text) + "'");
      break;
    }
  }
  // With this null, ReadCommonAttributes adds a record to its map but to no group list.
  groupBeingRead = nullptr;
  return !hadError;
}

// Dispatches each child to its reader, which sees the start element only; the matching end is
// consumed here. Any false from a reader ends the group and, through ParseManifestBody, the
// manifest.
bool ResourceManager::ReadGroupElement() {
  XMLElement element;
  for (;;) {
    if (!NextElement(element)) {
      // The document ended inside the group: a cut-off manifest must not read as a good one.
      if (!parser->Failed()) Fail("Unexpected End of File");
      return false;
    }
    if (element.kind == XMLElement::KindStart) {
      bool read = false;
      if (element.text == u"Image") {
        read = ReadImageEntry(element);
      } else if (element.text == u"Sound") {
        read = ReadSoundEntry(element);
      } else if (element.text == u"Font") {
        read = ReadFontEntry(element);
      } else if (element.text == u"SetDefaults") {
        read = ReadSetDefaults(element);
      } else {
        return Fail("Invalid Section '" + WideToString(element.text) + "'");
      }
      if (!read) return false;
      // An entry must have no content: whatever follows its start has to be its end. `element` is
      // reused for this, which is fine because the reader has already copied the attributes into
      // the record.
      if (!NextElement(element)) {
        if (!parser->Failed()) Fail("Unexpected End of File");
        return false;
      }
      if (element.kind != XMLElement::KindEnd) return Fail("Unexpected element found.");
    } else if (element.kind == XMLElement::KindText) {
      return Fail("Element Not Expected '" + WideToString(element.text) + "'");
    } else if (element.kind == XMLElement::KindEnd) {
      // The entries' own end elements were consumed above, so an end seen here closes the group
      // itself.
      return true;
    }
  }
}

// With a default path of "images/" and an id prefix of "IMG_", the path "title.png" without an id
// becomes "images/title.png" under the id "IMG_title". The prefix goes before a written id too.
bool ResourceManager::ReadCommonAttributes(const XMLElement& element, std::unique_ptr<BaseRes>& record, ResMap& map) {
  const std::u16string* path = FindAttribute(element, u"path");
  if (path == nullptr) return Fail("No path specified.");
  record->attributes = element.attributes;
  record->fromProgram = false;

  std::string value = WideToString(*path);
  // Special paths are not files below the default path, so they stay as written; LoadFontResource
  // and ReadFontEntry look for their prefixes at the very start.
  if (!value.empty() && value[0] == '!') {
    record->path = value;
    record->fromProgram = value == "!program";
  } else {
    record->path = defaultPath + value;
  }
  const std::u16string* id = FindAttribute(element, u"id");
  record->id = idPrefix + (id != nullptr ? WideToString(*id) : FileStem(record->path));
  record->group = groupNameBeingRead;

  BaseRes* raw = record.get();
  auto [it, added] = map.try_emplace(raw->id);
  // The lookup comes before the move, so a duplicate leaves the earlier record in place and the
  // new one is freed with the caller's pointer. Ids need to be unique per kind only, as each kind
  // has its own map.
  if (!added) return Fail("Resource already defined.");
  it->second = std::move(record);
  // The list holds plain pointers beside the owning map, so a record must not be erased from the
  // map while its group still lists it.
  if (groupBeingRead != nullptr) groupBeingRead->push_back(raw);
  return true;
}

// After ReadCommonAttributes succeeds `owned` is empty, but `record` still points at the object,
// now owned by the map. The image and font readers work the same way.
bool ResourceManager::ReadSoundEntry(const XMLElement& element) {
  std::unique_ptr<BaseRes> owned = std::make_unique<SoundRes>();
  auto* record = static_cast<SoundRes*>(owned.get());
  record->owner = this;
  if (!ReadCommonAttributes(element, owned, sounds)) return false;
  // Like "%lf" and "%d": a value that does not begin with a number leaves the default.
  if (const std::u16string* volume = FindAttribute(element, u"volume")) {
    double parsed = 0;
    // "0.5x" sets 0.5, while "loud" leaves -1, which LoadSoundResource takes as no volume given.
    if (std::sscanf(NumberText(*volume).c_str(), "%lf", &parsed) == 1) record->volume = parsed;
  }
  if (const std::u16string* pan = FindAttribute(element, u"pan")) {
    int parsed = 0;
    if (std::sscanf(NumberText(*pan).c_str(), "%d", &parsed) == 1) record->pan = parsed;
  }
  return true;
}

bool ResourceManager::ReadImageEntry(const XMLElement& element) {
  std::unique_ptr<BaseRes> owned = std::make_unique<ImageRes>();
  auto* record = static_cast<ImageRes*>(owned.get());
  if (!ReadCommonAttributes(element, owned, images)) return false;

  // These flags go by presence, not value: nopal="false" switches the palette off just like
  // nopal="true".
  if (HasAttribute(element, u"nopal")) record->palettise = false;
  if (HasAttribute(element, u"a4r4g4b4")) record->a4r4g4b4 = true;
  if (HasAttribute(element, u"a8r8g8b8")) record->a8r8g8b8 = true;
  if (HasAttribute(element, u"ddsurface")) record->ddsurface = true;
  if (HasAttribute(element, u"nobits")) record->nobits = true;
  if (app != nullptr) {
    // Decided once, when the manifest is read; a later change of 3D acceleration does not alter
    // the record. Without an application neither attribute has an effect.
    if (HasAttribute(element, u"nobits3d") && app->Is3DAccelerated()) record->nobits = true;
    if (HasAttribute(element, u"nobits2d") && !app->Is3DAccelerated()) record->nobits = true;
  }
  if (HasAttribute(element, u"minsubdivide")) record->minsubdivide = true;
  if (const std::u16string* v = FindAttribute(element, u"alphaimage")) record->alphaImagePath = defaultPath + WideToString(*v);
  if (const std::u16string* v = FindAttribute(element, u"alphacolor")) {
    unsigned parsed = 0;
    // "%x" accepts the digits with or without a leading "0x", so "FF00FF" and "0xFF00FF" give the
    // same colour.
    if (std::sscanf(NumberText(*v).c_str(), "%x", &parsed) == 1) record->alphaColor = parsed;
  }
  if (const std::u16string* v = FindAttribute(element, u"variant")) record->variant = WideToString(*v);
  if (const std::u16string* v = FindAttribute(element, u"alphagrid")) record->alphaGridPath = defaultPath + WideToString(*v);
  // From here on a failure leaves a half-filled record in the map and the group; the damage entry
  // for the group keeps it from being loaded.
  if (!ReadBoundedInteger(*this, element, u"rows", kMaxCels, record->rows) ||
      !ReadBoundedInteger(*this, element, u"cols", kMaxCels, record->cols)) {
    return false;
  }

  ImageAnimation& animation = record->animation;
  if (const std::u16string* v = FindAttribute(element, u"anim")) {
    if (EqualsIgnoringCase(*v, "none")) {
      animation.type = ImageAnimation::AnimNone;
    } else if (EqualsIgnoringCase(*v, "once")) {
      animation.type = ImageAnimation::AnimOnce;
    } else if (EqualsIgnoringCase(*v, "loop")) {
      animation.type = ImageAnimation::AnimLoop;
    } else if (EqualsIgnoringCase(*v, "pingpong")) {
      animation.type = ImageAnimation::AnimPingPong;
    } else {
      return Fail("Invalid animation type.");
    }
  }
  // Without an animation type the timing attributes are not looked at, so a bad framedelay goes
  // unreported there.
  if (animation.type != ImageAnimation::AnimNone) {
    int beginDelay = 0;
    int endDelay = 0;
    if (!ReadBoundedInteger(*this, element, u"framedelay", kMaxFrameDelay, animation.frameDelay) ||
        !ReadBoundedInteger(*this, element, u"begindelay", kMaxFrameDelay, beginDelay) ||
        !ReadBoundedInteger(*this, element, u"enddelay", kMaxFrameDelay, endDelay)) {
      return false;
    }
    if (const std::u16string* v = FindAttribute(element, u"perframedelay")) {
      std::vector<int> delays = ParseIntegerList(*v);
      if (delays.size() > kMaxListItems || *std::max_element(delays.begin(), delays.end()) > kMaxFrameDelay)
        return Fail("Invalid perframedelay value.");
      for (size_t i = 0; i < delays.size(); ++i) animation.SetFrameDelay(static_cast<int>(i), delays[i]);
    }
    if (const std::u16string* v = FindAttribute(element, u"framemap")) {
      animation.frameMap = ParseIntegerList(*v);
      if (animation.frameMap.size() > kMaxListItems) return Fail("Invalid framemap value.");
    }
    // Comes last because the delays and the frame map must be in place first. For a strip the
    // larger side is the number of cels: 1 row and 8 columns give 8.
    animation.SetUp(std::max(record->rows, record->cols), beginDelay, endDelay);
  }
  return true;
}

bool ResourceManager::ReadFontEntry(const XMLElement& element) {
  std::unique_ptr<BaseRes> owned = std::make_unique<FontRes>();
  auto* record = static_cast<FontRes*>(owned.get());
  if (!ReadCommonAttributes(element, owned, fonts)) return false;

  // Taken as written: unlike alphaimage, no default path is put in front.
  if (const std::u16string* v = FindAttribute(element, u"image")) record->imagePath = WideToString(*v);
  if (const std::u16string* v = FindAttribute(element, u"tags")) record->tags = WideToString(*v);

  static const std::string kSysPrefix = "!sys:";
  // "!sys:Arial" becomes the font name "Arial". The id was settled before this, so it should be
  // written out; otherwise it is derived from the path with the prefix still on.
  if (record->path.compare(0, kSysPrefix.size(), kSysPrefix) == 0) {
    record->sysFont = true;
    record->path.erase(0, kSysPrefix.size());
    const std::u16string* size = FindAttribute(element, u"size");
    if (size != nullptr) record->pointSize = ParseInteger(*size);
    // A size that is not a number parses as 0 and fails here along with a missing or negative one.
    if (size == nullptr || record->pointSize < 1) return Fail("SysFont needs point size");
    record->bold = HasAttribute(element, u"bold");
    record->italic = HasAttribute(element, u"italic");
    record->underline = HasAttribute(element, u"underline");
  }
  return true;
}

// Applies to the entries that follow, not to those already read. The defaults are members and are
// not reset per group or per manifest, so they carry over until another SetDefaults replaces them.
bool ResourceManager::ReadSetDefaults(const XMLElement& element) {
  if (const std::u16string* v = FindAttribute(element, u"path")) defaultPath = StripTrailingSeparator(WideToString(*v)) + "/";
  if (const std::u16string* v = FindAttribute(element, u"idprefix")) idPrefix = StripTrailingSeparator(WideToString(*v));
  return true;
}

}  // namespace Gleam

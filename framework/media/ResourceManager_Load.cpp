// Loading the manifest's records group by group, counting the groups, looking objects up.
#include <algorithm>
#include <cstring>
#include <memory>

#include "framework/common/Common.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/FontData.h"
#include "framework/media/ImageFont.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ResourceHost.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SysFont.h"

namespace Gleam {

// --- Records ---

void ResourceManager::ImageRes::DeleteResource() { image.Release(); }

// Setting the id to -1 makes a second call harmless and tells LoadNextResource that the record
// needs loading again.
void ResourceManager::SoundRes::DeleteResource() {
  if (soundId >= 0 && owner != nullptr && owner->app != nullptr) {
    if (DSoundManager* manager = owner->app->GetSoundManager()) manager->ReleaseSound(soundId);
  }
  soundId = -1;
}

// The kind is what LoadNextResource switches on before its static_cast, so it must match the type.
// Constructor and destructor are defined here because the header only forward-declares Font and
// MemoryImage, which the unique_ptr members need complete.
ResourceManager::FontRes::FontRes() { kind = KindFont; }

// Left to themselves, members are destroyed in reverse order of declaration, the strip image
// before the font that refers to it. Calling DeleteResource first avoids that.
ResourceManager::FontRes::~FontRes() { DeleteResource(); }

void ResourceManager::FontRes::DeleteResource() {
  // The font draws from its strip image: the font goes first.
  font.reset();
  fontImage.reset();
}

// --- Groups ---

void ResourceManager::BeginGroupLoading(const std::string& group) {
  std::lock_guard lock(groupLock);
  ClearError();
  currentGroup = group;
  // A name without records gets an empty list, so its loading ends at once without an error. The
  // list's address stays good while other groups are added to the map.
  cursorList = &groups[group];
  cursorIndex = 0;
  // Counted before anything can fail, so a failed load, or one of a group already loaded, also
  // needs its release.
  ++groupRefCounts[group];
  auto damaged = damagedGroups.find(group);
  // The recorded error makes LoadNextResource answer false from the first call, so none of the
  // cut-off group is loaded.
  if (damaged != damagedGroups.end()) Fail(damaged->second);
}

bool ResourceManager::LoadResources(const std::string& group) {
  std::lock_guard lock(groupLock);
  // A whole load can come between two steps of a stepwise loading (from another thread, or from
  // a hook of a loaded record): that loading goes on from where it stood.
  struct KeepCursor {
    // Restores the cursor in its destructor, so that it happens on every way out, including an
    // exception thrown by a load.
    ResourceManager& manager;
    std::string group;
    std::vector<BaseRes*>* list;
    size_t index;
    ~KeepCursor() {
      manager.currentGroup = std::move(group);
      manager.cursorList = list;
      manager.cursorIndex = index;
    }
  } keep{*this, currentGroup, cursorList, cursorIndex};
  BeginGroupLoading(group);
  // Tested after BeginGroupLoading so that the count has already gone up for this user of the
  // group.
  if (IsGroupLoaded(group)) return true;
  while (LoadNextResource()) {
  }
  // False from LoadNextResource means either finished or failed; hadError tells them apart. After
  // a failure the group stays unmarked, and another try skips the records that did load.
  if (hadError) return false;
  MarkGroupLoaded(group);
  return true;
}

// Loads at most one record per call, stepping over those that need no work. With a program record,
// a loaded image and an unloaded sound in the list, the first call passes the first two and loads
// the sound.
bool ResourceManager::LoadNextResource() {
  std::lock_guard lock(groupLock);
  if (hadError || cursorList == nullptr) return false;
  while (cursorIndex < cursorList->size()) {
    // An index rather than an iterator: a manifest read between two steps may lengthen the list
    // and move its storage.
    BaseRes* record = (*cursorList)[cursorIndex++];
    if (record->fromProgram) continue;
    switch (record->kind) {
      case KindImage: {
        auto* image = static_cast<ImageRes*>(record);
        if (image->image.GetDDImage() == nullptr) return LoadImageResource(*image);
        break;
      }
      case KindSound: {
        auto* sound = static_cast<SoundRes*>(record);
        if (sound->soundId == -1) return LoadSoundResource(*sound);
        break;
      }
      case KindFont: {
        auto* font = static_cast<FontRes*>(record);
        if (!font->font) return LoadFontResource(*font);
        break;
      }
      default:
        break;
    }
  }
  return false;
}

// A hook for derived managers, called once the record holds its object but before LoadResources
// marks the group. It may load another group, as the lock is recursive and LoadResources puts the
// cursor back.
void ResourceManager::OnResourceLoaded(BaseRes& /*record*/) {}

// LoadNextResource does not call this. After a stepwise loading the caller has to, once it answers
// false without an error; otherwise a later LoadResources walks the group again.
void ResourceManager::MarkGroupLoaded(const std::string& group) { loadedGroups.insert(group); }

bool ResourceManager::IsGroupLoaded(const std::string& group) const { return loadedGroups.count(group) != 0; }

// After two loads the first release lowers the count to 1 and returns; the second reaches 0 and
// frees the objects. A group that was never counted is entered at 0 and freed straight away.
void ResourceManager::ReleaseGroup(const std::string& group) {
  std::lock_guard lock(groupLock);
  auto [it, added] = groupRefCounts.try_emplace(group, 0);
  if (!added) --it->second;
  if (it->second != 0) return;
  FreeGroupObjects(images, group);
  FreeGroupObjects(sounds, group);
  FreeGroupObjects(fonts, group);
  // Without this the next LoadResources would return at once and leave the records empty.
  loadedGroups.erase(group);
}

// An empty name matches every record in the map. The records themselves stay, so the group can be
// loaded again.
void ResourceManager::FreeGroupObjects(ResMap& map, const std::string& group) {
  for (auto& [id, record] : map)
    if (group.empty() || record->group == group) record->DeleteResource();
}

// Uses find rather than operator[], so that asking about an unknown group does not create it.
const std::vector<ResourceManager::BaseRes*>* ResourceManager::GroupRecords(const std::string& group) const {
  auto it = groups.find(group);
  return it != groups.end() ? &it->second : nullptr;
}

std::string ResourceManager::GetGroupDamage(const std::string& group) const {
  auto it = damagedGroups.find(group);
  return it != damagedGroups.end() ? it->second : std::string();
}

int ResourceManager::GetGroupRefCount(const std::string& group) const {
  auto it = groupRefCounts.find(group);
  return it != groupRefCounts.end() ? it->second : 0;
}

// --- Images ---

bool ResourceManager::LoadImageResource(ImageRes& record) {
  if (app == nullptr) return Fail(FormatString("Failed to load image: %s", record.path.c_str()));
  // The alpha fill colour is the image library's, set only around this one request.
  ImageLib::AlphaFillColor = record.alphaColor;
  bool created = false;
  SharedImageHandle handle;
  try {
    handle = app->GetImageByPath(record.path, record.variant, &created);
  } catch (...) {
    // The colour is shared by the whole image library, so it must be put back even when the
    // request throws, or later images would be filled with this record's colour.
    ImageLib::AlphaFillColor = 0xFFFFFF;
    throw;
  }
  ImageLib::AlphaFillColor = 0xFFFFFF;

  DDImage* image = handle.GetDDImage();
  if (image == nullptr) return Fail(FormatString("Failed to load image: %s", record.path.c_str()));

  // Images are shared by path and variant, so one that already existed has had its alpha applied.
  // The flag is set before the work and cleared after it: a failure in between leaves it set, and
  // the next load tries again although `created` is then false.
  if (created || record.alphaPending) {
    record.alphaPending = true;
    if (!record.alphaImagePath.empty() && !ApplyAlphaImage(record, *image)) return false;
    // Runs after the alpha image, so where a record names both, the grid's alpha replaces the
    // other inside the cels.
    if (!record.alphaGridPath.empty() && !ApplyAlphaGrid(record, *image)) return false;
    record.alphaPending = false;
  }

  image->AnalyseBits();
  // Stored only after the alpha steps succeeded; until then the record counts as not loaded and
  // LoadNextResource will try it again.
  record.image = handle;
  image->wantsBitsDropped = record.nobits;

  if (record.ddsurface) {
    image->AnalyseBits();
    // An image with alpha keeps to the nobits setting alone; one without has its bits dropped even
    // if nobits was not given.
    if (!image->hasAlpha) {
      image->surfaceFromBits = true;
      image->wantsBitsDropped = true;
    }
  }
  if (record.palettise) {
    if (image->surface != nullptr)
      image->wantsPalette = true;
    else
      image->ReduceToPalette();
  }
  // Another record may share this image. Flags are only added, while rows and columns below are
  // overwritten, so the last record loaded decides those.
  if (record.a4r4g4b4) image->flags |= MemoryImage::FlagA4R4G4B4;
  if (record.a8r8g8b8) image->flags |= MemoryImage::FlagA8R8G8B8;
  if (record.minsubdivide) image->flags |= MemoryImage::FlagMinSubdivide;
  if (record.animation.type != ImageAnimation::AnimNone)
    image->animation = std::make_unique<ImageAnimation>(record.animation);
  image->rows = record.rows;
  image->columns = record.cols;
  // Kept for the end, as the alpha and palette steps above may still need the bits.
  if (image->wantsBitsDropped) image->DropBitsIfCopied();

  OnResourceLoaded(record);
  return true;
}

namespace {

// Every pixel keeps its colour and takes the alpha image's lowest byte as its alpha.
void MergeAlpha(uint32_t* target, int targetStride, const uint32_t* alpha, int alphaStride, int width, int height) {
  // Strides are counted in pixels, not bytes. An alpha pixel of 0xFF102080 over a target of
  // 0xFF336699 gives 0x80336699. Nothing is checked here, so callers must make sure that both
  // areas hold width by height pixels.
  for (int y = 0; y < height; ++y) {
    uint32_t* row = target + static_cast<size_t>(y) * static_cast<size_t>(targetStride);
    const uint32_t* alphaRow = alpha + static_cast<size_t>(y) * static_cast<size_t>(alphaStride);
    for (int x = 0; x < width; ++x) row[x] = (alphaRow[x] << 24) | (row[x] & 0xFFFFFF);
  }
}

}  // namespace

bool ResourceManager::ApplyAlphaImage(ImageRes& record, MemoryImage& image) {
  std::unique_ptr<ImageLib::Image> alpha(ImageLib::ReadImageFile(record.alphaImagePath, true));
  if (!alpha) return Fail(FormatString("Failed to load image: %s", record.alphaImagePath.c_str()));
  // The sizes must be equal because MergeAlpha walks both images with the same width and height.
  if (alpha->GetWidth() != image.width || alpha->GetHeight() != image.height)
    return Fail(FormatString("AlphaImage size mismatch between %s and %s", record.path.c_str(),
                             record.alphaImagePath.c_str()));
  uint32_t* bits = image.GetBits();
  if (bits == nullptr) return Fail(FormatString("Failed to load image: %s", record.path.c_str()));
  MergeAlpha(bits, image.width, alpha->GetBits(), alpha->GetWidth(), image.width, image.height);
  // Tells the image that its pixels were changed directly through the pointer from GetBits.
  image.MarkBitsChanged();
  return true;
}

bool ResourceManager::ApplyAlphaGrid(ImageRes& record, MemoryImage& image) {
  std::unique_ptr<ImageLib::Image> grid(ImageLib::ReadImageFile(record.alphaGridPath, true));
  if (!grid) return Fail(FormatString("Failed to load image: %s", record.alphaGridPath.c_str()));
  // Without a whole cel grid (rows or cols below 1) no grid can match.
  const int celWidth = record.cols >= 1 ? image.width / record.cols : -1;
  const int celHeight = record.rows >= 1 ? image.height / record.rows : -1;
  // The grid must be exactly one cel in size. The division drops remainders: a width of 100 in 3
  // columns needs a grid 33 wide, and the last pixel column keeps its alpha.
  if (grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
    return Fail(FormatString("GridAlphaImage size mismatch between %s and %s", record.path.c_str(),
                             record.alphaGridPath.c_str()));
  uint32_t* bits = image.GetBits();
  if (bits == nullptr) return Fail(FormatString("Failed to load image: %s", record.path.c_str()));
  // In a 128 by 64 image with 4 columns and 2 rows the cels are 32 by 32; row 1, column 2 starts
  // at 1 * 32 * 128 + 2 * 32 = 4160. The image's width is the stride of the target, the cel's
  // width that of the grid.
  for (int row = 0; row < record.rows; ++row)
    for (int col = 0; col < record.cols; ++col)
      MergeAlpha(bits + static_cast<size_t>(row) * celHeight * image.width + static_cast<size_t>(col) * celWidth,
                 image.width, grid->GetBits(), celWidth, celWidth, celHeight);
  image.MarkBitsChanged();
  return true;
}

// --- Sounds ---

bool ResourceManager::LoadSoundResource(SoundRes& record) {
  DSoundManager* manager = app != nullptr ? app->GetSoundManager() : nullptr;
  if (manager == nullptr) return Fail(FormatString("Failed to load sound: %s", record.path.c_str()));
  // The id is noted in the record only after LoadSound succeeds, so a failed record keeps -1 and
  // can be tried again.
  int id = manager->GetFreeSoundId();
  if (id < 0) return Fail("Out of free sound ids");
  if (!manager->LoadSound(id, record.path)) return Fail(FormatString("Failed to load sound: %s", record.path.c_str()));
  // Negative means that the manifest gave no volume; a volume of 0 is a real setting and is passed
  // on.
  if (record.volume >= 0) manager->SetBaseVolume(id, record.volume);
  if (record.pan != 0) manager->SetBasePan(id, record.pan);
  record.soundId = id;
  record.owner = this;
  OnResourceLoaded(record);
  return true;
}

// --- Fonts ---

bool ResourceManager::LoadFontResource(FontRes& record) {
  // Both objects are built in locals, so a failure leaves the record as it was.
  std::unique_ptr<Font> font;
  std::unique_ptr<MemoryImage> fontImage;
  static const std::string kRefPrefix = "!ref:";
  // The order decides when several forms apply: a system font needs no application, and an image
  // attribute wins over a "!ref:" path.
  if (record.sysFont) {
    font = std::make_unique<SysFont>(record.path, record.pointSize, record.bold && !IsWindows9x(), record.italic,
                                     record.underline);
  } else if (app == nullptr) {
    return Fail(FormatString("Failed to load font: %s", record.path.c_str()));
  } else if (!record.imagePath.empty()) {
    fontImage.reset(app->LoadImageFromFile(record.imagePath, true));
    if (!fontImage) return Fail(FormatString("Failed to load image: %s", record.imagePath.c_str()));
    // The font gets a plain pointer to the strip image. Moving the unique_ptr into the record
    // later does not move the image, so that pointer stays good.
    font = std::make_unique<ImageFont>(fontImage.get(), record.path);
  } else if (record.path.compare(0, kRefPrefix.size(), kRefPrefix) == 0) {
    std::string id = record.path.substr(kRefPrefix.size());
    // Nothing is loaded on demand: the font referred to must already be loaded, so within a group
    // it has to be declared first. The id is looked up as written, without the manifest's id
    // prefix.
    Font* original = GetFont(id);
    if (original == nullptr) return Fail("Ref font not found: " + id);
    font.reset(original->Duplicate());
  } else {
    font = std::make_unique<ImageFont>(app, record.path);
  }

  if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
    if (imageFont->fontData == nullptr || !imageFont->fontData->initialised)
      return Fail(FormatString("Failed to load font: %s", record.path.c_str()));
    if (!record.tags.empty()) {
      const std::string& tags = record.tags;
      size_t start = 0;
      // Splits at commas and white space and skips the empty pieces between them: "bold, large"
      // adds "bold" (0 to 4), finds nothing at 5, then adds "large" (6 to 11).
      while (start < tags.size()) {
        size_t end = tags.find_first_of(", \r\n\t", start);
        if (end == std::string::npos) end = tags.size();
        if (end > start) imageFont->AddTag(tags.substr(start, end - start));
        start = end + 1;
      }
      imageFont->EnsurePrepared();
    }
  }
  // A font image is kept only with the font it was made for.
  record.font = std::move(font);
  record.fontImage = std::move(fontImage);
  OnResourceLoaded(record);
  return true;
}

// --- Lookup ---

SharedImageHandle ResourceManager::GetImage(const std::string& id) const {
  auto it = images.find(id);
  if (it == images.end()) return SharedImageHandle();
  return static_cast<const ImageRes&>(*it->second).image;
}

// Also null for a known font that is not loaded. The record owns the font, so the pointer is good
// only until its group is freed.
Font* ResourceManager::GetFont(const std::string& id) const {
  auto it = fonts.find(id);
  return it != fonts.end() ? static_cast<const FontRes&>(*it->second).font.get() : nullptr;
}

// Throws for an unknown id and for a record that is not loaded alike. The failure is recorded too,
// so a stepwise loading stops until the error is cleared.
SharedImageHandle ResourceManager::GetImageOrThrow(const std::string& id) {
  auto it = images.find(id);
  if (it != images.end()) {
    const auto& record = static_cast<const ImageRes&>(*it->second);
    if (record.image.GetMemoryImage() != nullptr) return record.image;
  }
  Fail(FormatString("Image resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundOrThrow(const std::string& id) {
  auto it = sounds.find(id);
  if (it != sounds.end()) {
    const auto& record = static_cast<const SoundRes&>(*it->second);
    if (record.soundId != -1) return record.soundId;
  }
  Fail(FormatString("Sound resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::GetFontOrThrow(const std::string& id) {
  if (Font* font = GetFont(id)) return font;
  Fail(FormatString("Font resource not found: %s", id.c_str()));
  throw ResourceManagerException(GetErrorText());
}

// Counts declared records, whether loaded or not. The empty name takes the whole map, including
// program records, which the count for a named group leaves out.
int ResourceManager::CountRecords(const ResMap& map, const std::string& group) const {
  if (group.empty()) return static_cast<int>(map.size());
  return static_cast<int>(std::count_if(map.begin(), map.end(), [&](const auto& entry) {
    return entry.second->group == group && !entry.second->fromProgram;
  }));
}

int ResourceManager::GetNumImages(const std::string& group) const { return CountRecords(images, group); }
int ResourceManager::GetNumSounds(const std::string& group) const { return CountRecords(sounds, group); }
int ResourceManager::GetNumFonts(const std::string& group) const { return CountRecords(fonts, group); }
int ResourceManager::GetNumResources(const std::string& group) const {
  return GetNumImages(group) + GetNumSounds(group) + GetNumFonts(group);
}

}  // namespace Gleam

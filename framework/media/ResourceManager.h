#pragma once
// The program's images, sounds and fonts, declared by id in XML resource manifests and loaded
// group by group: a group is loaded whole (LoadResources) or one resource per call
// (BeginGroupLoading, then LoadNextResource until it answers false) for a loading screen.
// Groups are counted: a group's objects go when as many releases as loads have been made.
//
// Only the first error since the last clearing is kept; operations answer false, and only the
// throwing getters throw. The manager takes no lock: one thread at a time loads or looks up
// (the loading thread while it runs, the main thread otherwise).
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/ImageAnimation.h"
#include "framework/graphics/SharedImageHandle.h"

namespace Gleam {

class Font;
class MemoryImage;
class ResourceHost;
class XMLParser;
struct XMLElement;

class ResourceManagerException : public std::exception {
 public:
  explicit ResourceManagerException(std::string message) : text(std::move(message)) {}
  // The manager's error text, so that a report of the exception says what was missing.
  const char* what() const noexcept override { return text.c_str(); }
  std::string text;
};

class ResourceManager {
 public:
  enum ResourceKind { KindImage = 0, KindSound = 1, KindFont = 2 };

  struct BaseRes {
    BaseRes() = default;
    BaseRes(const BaseRes&) = delete;
    BaseRes& operator=(const BaseRes&) = delete;
    virtual ~BaseRes() = default;
    // Frees the loaded object; the record stays and can be loaded again.
    virtual void DeleteResource() {}

    int kind = KindImage;
    std::string id;
    std::string group;
    // The prefixed file path, or a special path beginning with "!" as written.
    std::string path;
    std::map<std::u16string, std::u16string> attributes;
    // "!program": the program makes the object; it is never loaded from a file.
    bool fromProgram = false;
  };

  struct ImageRes : BaseRes {
    ImageRes() { kind = KindImage; }
    void DeleteResource() override;

    SharedImageHandle image;
    std::string alphaImagePath;
    std::string alphaGridPath;
    std::string variant;
    bool palettise = true;
    bool a4r4g4b4 = false;
    bool a8r8g8b8 = false;
    bool ddsurface = false;
    bool nobits = false;
    bool minsubdivide = false;
    int rows = 1;
    int cols = 1;
    uint32_t alphaColor = 0xFFFFFF;
    ImageAnimation animation;
    // The alpha of this record's image could not be applied: the shared image it made stays in
    // the application's map until the next purge, so the next load applies the alpha again.
    bool alphaPending = false;
  };

  struct SoundRes : BaseRes {
    SoundRes() { kind = KindSound; }
    void DeleteResource() override;

    int soundId = -1;
    double volume = -1.0;
    int pan = 0;
    // The manager the id was loaded into, so that the record can give it back.
    ResourceManager* owner = nullptr;
  };

  struct FontRes : BaseRes {
    FontRes();
    ~FontRes() override;
    void DeleteResource() override;

    std::unique_ptr<Font> font;
    // The strip image of a font drawn from one; the font refers to it, so it goes after the font.
    std::unique_ptr<MemoryImage> fontImage;
    std::string imagePath;
    std::string tags;
    bool sysFont = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int pointSize = 0;
  };

  // Records by id, one map per kind; the map owns them.
  using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;

  explicit ResourceManager(ResourceHost* application);
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // Reads one manifest and adds its records; true when no error is recorded afterwards. An
  // error recorded earlier is kept.
  bool ReadManifestFile(const std::string& fileName);

  // --- Virtual operations: manifest reading ---
  // Path and id rules; on success the record moves into the map and joins the current group.
  virtual bool ReadCommonAttributes(const XMLElement& element, std::unique_ptr<BaseRes>& record, ResMap& map);
  virtual bool ReadSoundEntry(const XMLElement& element);
  virtual bool ReadImageEntry(const XMLElement& element);
  virtual bool ReadFontEntry(const XMLElement& element);
  virtual bool ReadSetDefaults(const XMLElement& element);
  // The children of the current "Resources" element up to its end.
  virtual bool ReadGroupElement();

  // --- Virtual operations: loading, lookup ---
  virtual void ReleaseGroup(const std::string& group);
  virtual void FreeGroupObjects(ResMap& map, const std::string& group);
  virtual bool LoadImageResource(ImageRes& record);
  virtual bool LoadFontResource(FontRes& record);
  virtual bool LoadSoundResource(SoundRes& record);
  virtual ~ResourceManager();
  // True when a resource was loaded; false when the group is done or a load failed.
  virtual bool LoadNextResource();
  virtual void OnResourceLoaded(BaseRes& record);
  virtual void BeginGroupLoading(const std::string& group);
  virtual void MarkGroupLoaded(const std::string& group);
  virtual bool LoadResources(const std::string& group);
  virtual SharedImageHandle GetImageOrThrow(const std::string& id);
  virtual int GetSoundOrThrow(const std::string& id);
  // The record keeps the font.
  virtual Font* GetFontOrThrow(const std::string& id);

  // The groups that follow the root start element.
  bool ParseManifestBody();
  // Records the error when none is recorded yet, with the manifest's line and file while one is
  // being read; always false.
  bool Fail(const std::string& text);
  std::string GetErrorText() const { return errorText; }
  bool HadError() const { return hadError; }
  void ClearError();

  bool IsGroupLoaded(const std::string& group) const;
  // A copy of the record's handle (empty for an unknown id); nothing is loaded.
  SharedImageHandle GetImage(const std::string& id) const;
  Font* GetFont(const std::string& id) const;
  // The group's records not from the program; for an empty name every record of the kind.
  int GetNumImages(const std::string& group) const;
  int GetNumSounds(const std::string& group) const;
  int GetNumFonts(const std::string& group) const;
  int GetNumResources(const std::string& group) const;
  // Puts the alpha of the record's alpha image (or grid, one cel repeated) into the image.
  bool ApplyAlphaImage(ImageRes& record, MemoryImage& image);
  bool ApplyAlphaGrid(ImageRes& record, MemoryImage& image);

  // Inspection, for the program's tools and tests.
  const ResMap& Images() const { return images; }
  const ResMap& Sounds() const { return sounds; }
  const ResMap& Fonts() const { return fonts; }
  // The group's records in declaration order; null for a group never declared.
  const std::vector<BaseRes*>* GroupRecords(const std::string& group) const;
  int GetGroupRefCount(const std::string& group) const;
  // The manifest error that cut the group's declaration short; empty for a whole group.
  std::string GetGroupDamage(const std::string& group) const;
  const std::string& GetCurrentGroup() const { return currentGroup; }
  ResourceHost* GetApplication() const { return app; }

 protected:
  ResMap images;
  ResMap sounds;
  ResMap fonts;
  XMLParser* parser = nullptr;
  std::string errorText;
  bool hadError = false;
  ResourceHost* app;
  std::string currentGroup;
  std::string defaultPath;
  std::string idPrefix;
  std::map<std::string, std::vector<BaseRes*>> groups;
  // The group that manifest reading appends to, apart from the loading cursor's and the current
  // group, so that reading a manifest never moves a loading in progress.
  std::string groupNameBeingRead;
  std::vector<BaseRes*>* groupBeingRead = nullptr;
  std::vector<BaseRes*>* cursorList = nullptr;
  size_t cursorIndex = 0;
  std::set<std::string> loadedGroups;
  std::map<std::string, int> groupRefCounts;
  // Groups whose declaration a manifest error cut short, with that error: loading one fails with
  // it rather than loading half a group.
  std::map<std::string, std::string> damagedGroups;
  // The text of the latest failure, decorated like the recorded one.
  std::string lastFailText;
  // Held by a whole group's load or release and by each step of a stepwise loading. Screens load
  // their groups on the main thread while a screen's data is loaded on a worker; both move the
  // one loading cursor, and a load that found its cursor moved would mark its group loaded with
  // records still empty. Recursive: a load's own hooks may load another group.
  std::recursive_mutex groupLock;

 private:
  int CountRecords(const ResMap& map, const std::string& group) const;
  // The next element of the manifest, or false at its end (or when the parser failed).
  bool NextElement(XMLElement& element);
};

}  // namespace Gleam
